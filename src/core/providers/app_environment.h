#pragma once

#include "core/common/clock.h"

#include <QString>

#include <functional>
#include <memory>

namespace savdix {

class SecureStore;

// What differs between the real program and a test: folders, time and the platform services
// that core only knows through interfaces. The program fills it in main(); tests fill it with
// temporary folders, a fake clock and an in-memory store.
struct AppEnvironment {
    QString dataDir;  // the database and other private files
    QString tempDir;  // receipt files, downloads
    std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    std::function<std::shared_ptr<SecureStore>()> makeSecureStore;
};

}  // namespace savdix
