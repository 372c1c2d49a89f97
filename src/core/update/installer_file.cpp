/*
 * Writes a downloaded installer through one serial worker, so open, append, close and discard run
 * in the order they are called. All of these tasks share a State holding the file and a sticky
 * write-failure flag. Appends are not awaited, so a failed append only shows up when close() runs
 * after it.
 */
#include "core/update/installer_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace savdix {

// Held by shared_ptr and captured by every queued task, so a task still waiting keeps the file
// alive while the owner is being destroyed.
struct InstallerFile::State {
    QFile file;
    bool writeFailed = false;
};

InstallerFile::InstallerFile(QString path)
    : path_(std::move(path)),
      state_(std::make_shared<State>()),
      worker_(std::make_unique<SerialWorker>("installer-file")) {}

InstallerFile::~InstallerFile() {
    // Queued rather than done directly, so the close comes after any writes already waiting.
    worker_->post([state = state_] { state->file.close(); });
    worker_.reset();
}

QCoro::Task<void> InstallerFile::open() {
    return worker_->run([state = state_, path = path_] {
        QDir().mkpath(QFileInfo(path).absolutePath());
        state->file.setFileName(path);
        state->writeFailed = false;
        if (!state->file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            throw std::runtime_error("cannot create the installer file: " +
                                     state->file.errorString().toStdString());
        }
    });
}

void InstallerFile::append(QByteArray chunk) {
    worker_->post([state = state_, chunk = std::move(chunk)] {
        // After one failed write, or with no open file, later chunks are dropped, so a gap in the
        // file is never followed by data that looks complete.
        if (state->writeFailed || !state->file.isOpen()) {
            state->writeFailed = true;
            return;
        }
        if (state->file.write(chunk) != chunk.size()) {
            state->writeFailed = true;
        }
    });
}

QCoro::Task<void> InstallerFile::close() {
    return worker_->run([state = state_] {
        const bool flushed = state->file.isOpen() && state->file.flush();
        state->file.close();
        if (state->writeFailed || !flushed) {
            throw std::runtime_error("the installer file could not be written completely");
        }
    });
}

QCoro::Task<void> InstallerFile::discard() {
    return worker_->run([state = state_, path = path_] {
        state->file.close();
        QFile::remove(path);
    });
}

}  // namespace savdix
