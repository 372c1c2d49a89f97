#pragma once

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

namespace savdix {

class ApiClient;

// The server calls of sign-in and of the company check. Failures arrive as HttpError (with the
// server's answer), FormatError (an answer of the wrong shape), AuthCheckError (company not
// found) or SecureStoreError.
class AuthRepository {
public:
    explicit AuthRepository(std::shared_ptr<ApiClient> api);

    // Signs in and returns the answer's "user". The tokens are stored before anything else, so
    // every later call of this sign-in carries them.
    QCoro::Task<nlohmann::ordered_json> login(QString loginCode, QString password);
    // The current user, as the server describes it.
    QCoro::Task<nlohmann::ordered_json> me();
    // The branch's terminals.
    QCoro::Task<std::vector<nlohmann::ordered_json>> terminals(QString branchId);
    // Confirms the company's tax number with the server, stores it and returns the company name.
    QCoro::Task<QString> checkAndSaveInn(QString inn);
    // Forgets the tokens; no request goes to the server.
    QCoro::Task<void> logout();

private:
    std::shared_ptr<ApiClient> api_;
};

}  // namespace savdix
