#pragma once

#include "core/common/serial_worker.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <memory>

namespace savdix {

// The installer file while it is downloaded and checked. Every file operation runs on a thread
// of its own, in the order asked, so the UI never waits for the disk.
class InstallerFile {
public:
    explicit InstallerFile(QString path);
    ~InstallerFile();  // finishes what is queued; a file not yet closed is closed
    InstallerFile(const InstallerFile&) = delete;
    InstallerFile& operator=(const InstallerFile&) = delete;

    const QString& path() const { return path_; }

    // Creates the file, or empties one left by an earlier download. Throws std::runtime_error.
    QCoro::Task<void> open();
    // Queues a piece; a failed write is kept and reported by close().
    void append(QByteArray chunk);
    // Writes everything to disk and closes the file. Throws std::runtime_error when any write
    // failed.
    QCoro::Task<void> close();
    // Closes and deletes the file, whatever state it is in. Never throws.
    QCoro::Task<void> discard();

    // Runs a check of the closed file (signature, platform trust) after the queued writes.
    template <typename Fn>
    auto check(Fn fn) {
        return worker_->run(std::move(fn));
    }

private:
    struct State;

    QString path_;
    std::shared_ptr<State> state_;
    std::unique_ptr<SerialWorker> worker_;
};

}  // namespace savdix
