#pragma once

#include <QProcess>
#include <QString>

#include <memory>

namespace savdix::testkit {

// A CUPS scheduler of the test's own: its configuration, spool and socket in one folder, so
// the machine's printers and settings are never touched. Programs reach it through
// CUPS_SERVER=<socket()>.
class PrivateCups {
public:
    // Starts cupsd in `folder` (a short path: the socket's name must fit a Unix socket address)
    // and waits until it answers; null with the reason in `whyNot` when it cannot start here.
    static std::unique_ptr<PrivateCups> start(const QString& folder, QString* whyNot);
    ~PrivateCups();

    QString socket() const;
    // Adds a queue that writes each job as a PDF to pdfFile() and makes it the scheduler's
    // default printer.
    bool addPdfQueueAsDefault(const QString& name, QString* whyNot);
    // Waits until no job is queued or printing; false when some still is after `timeoutMs`.
    bool waitUntilIdle(int timeoutMs) const;
    // The scheduler's log, for the message of a failed test.
    QString log() const;
    QString pdfFile() const;

private:
    explicit PrivateCups(QString folder);
    bool run(const QString& program, const QStringList& arguments, QString* whyNot,
             QString* output = nullptr) const;

    QString folder_;
    QProcess daemon_;
};

}  // namespace savdix::testkit
