#include "core/auth/auth_repository.h"

#include "core/auth/auth_error.h"
#include "core/auth/json_text.h"
#include "core/common/errors.h"
#include "core/net/api_client.h"

#include <optional>

namespace savdix {

namespace {

using json = nlohmann::ordered_json;

std::optional<QString> nonEmptyString(const json& value) {
    if (!value.is_string() || value.get_ref<const std::string&>().empty()) {
        return std::nullopt;
    }
    return QString::fromStdString(value.get<std::string>());
}

}  // namespace

AuthRepository::AuthRepository(std::shared_ptr<ApiClient> api) : api_(std::move(api)) {}

QCoro::Task<json> AuthRepository::login(QString loginCode, QString password) {
    json body = json::object();
    const std::optional<QString> inn = co_await api_->companyInn();
    if (inn && !inn->isEmpty()) {
        body["inn"] = inn->toStdString();
    }
    body["login_code"] = loginCode.toStdString();
    body["password"] = password.toStdString();

    const json answer = co_await api_->httpClient().post(QStringLiteral("/auth/login"), body);
    const json& accessToken = jsonMember(answer, "access_token");
    if (!accessToken.is_string()) {
        throw FormatError("the sign-in answer holds no access token");
    }
    co_await api_->saveTokens(QString::fromStdString(accessToken.get<std::string>()),
                              nonEmptyString(jsonMember(answer, "refresh_token")));
    const json& user = jsonMember(answer, "user");
    if (!user.is_object()) {
        throw FormatError("the sign-in answer holds no user");
    }
    co_return user;
}

QCoro::Task<json> AuthRepository::me() {
    json answer = co_await api_->httpClient().get(QStringLiteral("/auth/me"));
    if (!answer.is_object()) {
        throw FormatError("the current-user answer is not an object");
    }
    co_return answer;
}

QCoro::Task<std::vector<json>> AuthRepository::terminals(QString branchId) {
    const HttpClient::Query query{{QStringLiteral("branch_id"), branchId}};
    json answer = co_await api_->httpClient().get(QStringLiteral("/terminals"), query);
    if (!answer.is_array()) {
        throw FormatError("the terminals answer is not a list");
    }
    std::vector<json> terminals;
    terminals.reserve(answer.size());
    for (json& terminal : answer) {
        if (!terminal.is_object()) {
            throw FormatError("the terminals answer holds an entry that is not an object");
        }
        terminals.push_back(std::move(terminal));
    }
    co_return terminals;
}

QCoro::Task<QString> AuthRepository::checkAndSaveInn(QString inn) {
    json body = json::object();
    body["inn"] = inn.toStdString();
    const json answer = co_await api_->httpClient().post(QStringLiteral("/auth/check-inn"), body);
    const json& found = jsonMember(answer, "found");
    if (!found.is_boolean() || !found.get<bool>()) {
        throw AuthCheckError(
            jsonText(jsonMember(answer, "message")).value_or(QStringLiteral("Kompaniya topilmadi")));
    }
    // The server's spelling of the number is the one kept; an answer without it confirms the
    // number that was asked about.
    const QString confirmed = jsonText(jsonMember(answer, "inn")).value_or(inn);
    co_await api_->setCompanyInn(confirmed);
    co_return jsonText(jsonMember(answer, "company")).value_or(QString());
}

QCoro::Task<void> AuthRepository::logout() { co_await api_->clear(); }

}  // namespace savdix
