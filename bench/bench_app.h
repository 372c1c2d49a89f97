#pragma once

class QCoreApplication;

namespace savdix::bench {

// The process's Qt application object, made on first use.
QCoreApplication& application();

}  // namespace savdix::bench
