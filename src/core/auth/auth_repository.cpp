/*
 * Performs the HTTP calls of sign-in through the ApiClient's httpClient and hands each answer to
 * the auth_answers readers. Tokens and the confirmed company INN are passed back to the ApiClient
 * to keep. logout sends nothing to the server and only clears the client.
 */
#include "core/auth/auth_repository.h"

#include "core/auth/auth_answers.h"
#include "core/common/errors.h"
#include "core/net/api_client.h"

namespace savdix {

using json = nlohmann::ordered_json;

AuthRepository::AuthRepository(std::shared_ptr<ApiClient> api) : api_(std::move(api)) {}

QCoro::Task<json> AuthRepository::login(QString loginCode, QString password) {
    json body = json::object();
    const std::optional<QString> inn = co_await api_->companyInn();
    // The INN goes into the body only when one is stored and it is not empty.
    if (inn && !inn->isEmpty()) {
        body["inn"] = inn->toStdString();
    }
    body["login_code"] = loginCode.toStdString();
    body["password"] = password.toStdString();

    const json answer = co_await api_->httpClient().post(QStringLiteral("/auth/login"), body);
    // readLoginAnswer throws before saveTokens, so a malformed answer stores no token.
    LoginAnswer read = readLoginAnswer(answer);
    co_await api_->saveTokens(read.accessToken, read.refreshToken);
    co_return std::move(read.user);
}

QCoro::Task<json> AuthRepository::me() {
    json answer = co_await api_->httpClient().get(QStringLiteral("/auth/me"));
    if (!answer.is_object()) {
        throw FormatError("the current-user answer is not an object");
    }
    co_return answer;
}

QCoro::Task<std::vector<json>> AuthRepository::terminals(QString branchId) {
    // The branch id travels as the "branch_id" query parameter.
    const HttpClient::Query query{{QStringLiteral("branch_id"), branchId}};
    json answer = co_await api_->httpClient().get(QStringLiteral("/terminals"), query);
    co_return readTerminalList(std::move(answer));
}

QCoro::Task<QString> AuthRepository::checkAndSaveInn(QString inn) {
    json body = json::object();
    body["inn"] = inn.toStdString();
    const json answer = co_await api_->httpClient().post(QStringLiteral("/auth/check-inn"), body);
    // readInnAnswer throws when the company is not found, so setCompanyInn runs only for a
    // confirmed company, using the server's spelling of the number.
    const InnAnswer read = readInnAnswer(answer, inn);
    co_await api_->setCompanyInn(read.inn);
    co_return read.company;
}

QCoro::Task<void> AuthRepository::logout() { co_await api_->clear(); }

}  // namespace savdix
