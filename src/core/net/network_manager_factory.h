#pragma once

#include <QNetworkAccessManager>

#include <memory>

namespace savdix {

// A network access manager that connects straight to every host, whatever proxy the system or
// the process names. Every manager of the program is made here or by the environment's factory.
std::unique_ptr<QNetworkAccessManager> makeDirectNetworkManager();

}  // namespace savdix
