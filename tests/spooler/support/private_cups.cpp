/*
 * Runs a CUPS scheduler of a test's own inside one folder and drives it with the CUPS command-line
 * tools. start checks for cupsd, the PDF driver and root, builds the folder tree, writes
 * cups-files.conf and cupsd.conf, launches cupsd in the foreground and polls lpstat -r until it
 * answers; each failure returns null with the reason in whyNot. Every tool call goes through run,
 * which points CUPS_SERVER at the folder's socket, so queues and jobs go to this scheduler. The
 * destructor stops the daemon, so the object must outlive every queue and job a test uses.
 */
#include "spooler/support/private_cups.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QThread>

#include <unistd.h>

namespace savdix::testkit {

namespace {

const QString cupsd = QStringLiteral("/usr/sbin/cupsd");
// cups-filters' PDF printer: the job's PDF passes through the spooler's filters as a PDF. (The
// cups-pdf backend goes through PostScript and back, which loses what pdftotext needs to read
// the glyphs of an embedded font subset.)
const QString pdfDriver = QStringLiteral("/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd");

// True only when the file opened, its old content was truncated, and every UTF-8 byte was written.
bool writeFile(const QString& path, const QString& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(text.toUtf8()) == text.toUtf8().size();
}

}  // namespace

PrivateCups::PrivateCups(QString folder) : folder_(std::move(folder)) {}

// Asks the daemon to stop, kills it if it has not exited within 5 seconds, then waits again so it
// has ended before daemon_ is destroyed.
PrivateCups::~PrivateCups() {
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        if (!daemon_.waitForFinished(5000)) {
            daemon_.kill();
            daemon_.waitForFinished(5000);
        }
    }
}

// With a folder of /tmp/x/c this is /tmp/x/c/cups.sock, the address cupsd listens on and
// CUPS_SERVER names.
QString PrivateCups::socket() const { return QDir(folder_).filePath(QStringLiteral("cups.sock")); }

// whyNot is written on every failure path, so it must not be null.
std::unique_ptr<PrivateCups> PrivateCups::start(const QString& folder, QString* whyNot) {
    for (const QString& needed : {cupsd, pdfDriver}) {
        if (!QFileInfo::exists(needed)) {
            *whyNot = needed + QStringLiteral(" is missing (packages cups-daemon, cups-filters)");
            return nullptr;
        }
    }
    // The scheduler hands jobs to its filters as an unprivileged user, which needs root.
    if (geteuid() != 0) {
        *whyNot = QStringLiteral("a scheduler of its own needs root here");
        return nullptr;
    }
    const QDir root(folder);
    // The layout the cups-files.conf below names; mkpath also creates the folder itself.
    for (const char* sub : {"etc/ppd", "spool/tmp", "cache", "state", "log"}) {
        if (!root.mkpath(QString::fromLatin1(sub))) {
            *whyNot = QStringLiteral("cannot create ") + root.filePath(QString::fromLatin1(sub));
            return nullptr;
        }
    }
    // Filters run as an unprivileged user and read the job's file in the spool: the folders on
    // the way must let them through (a test's temporary folder is the owner's alone).
    const auto letThrough = [](const QString& path) {
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeGroup | QFileDevice::ExeOther);
    };
    // Only search bits are added, so other users can pass through the parent, the folder and spool
    // without listing them.
    letThrough(QFileInfo(folder).absolutePath());
    letThrough(folder);
    letThrough(root.filePath(QStringLiteral("spool")));
    // spool/tmp is the scheduler's TempDir: read, write and search for its owner and for others,
    // none for the group.
    QFile::setPermissions(root.filePath(QStringLiteral("spool/tmp")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                              QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    // Made before the configuration text because cupsd.conf needs socket(), which comes from the
    // folder.
    auto cups = std::unique_ptr<PrivateCups>(new PrivateCups(folder));
    const QString files = QStringLiteral(
                              "ServerRoot %1/etc\nRequestRoot %1/spool\nTempDir %1/spool/tmp\n"
                              "CacheDir %1/cache\nStateDir %1/state\nAccessLog %1/log/access_log\n"
                              "ErrorLog %1/log/error_log\nPageLog %1/log/page_log\nSystemGroup root\nFileDevice Yes\n")
                              .arg(folder);
    // Listens only on the socket with browsing off; every location, admin included, allows all
    // clients.
    const QString daemon = QStringLiteral(
                               "Listen %1\nLogLevel info\nBrowsing No\n"
                               "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                               "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                               "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                               .arg(cups->socket());
    if (!writeFile(root.filePath(QStringLiteral("etc/cups-files.conf")), files) ||
        !writeFile(root.filePath(QStringLiteral("etc/cupsd.conf")), daemon)) {
        *whyNot = QStringLiteral("cannot write the scheduler's configuration in ") + folder;
        return nullptr;
    }

    cups->daemon_.setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps cupsd in the foreground, so this QProcess owns it; -c and -s name the two files
    // written above.
    cups->daemon_.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"),
                                root.filePath(QStringLiteral("etc/cupsd.conf")), QStringLiteral("-s"),
                                root.filePath(QStringLiteral("etc/cups-files.conf"))});
    if (!cups->daemon_.waitForStarted(5000)) {
        *whyNot = QStringLiteral("cupsd does not start: ") + cups->daemon_.errorString();
        return nullptr;
    }
    // cupsd gets 10 seconds to answer, polled every 100 ms; the wait ends early if it exits, with
    // its merged output added to whyNot.
    const QDeadlineTimer deadline(10000);
    QString notYet;
    QString answer;
    // lpstat -r succeeds whether or not the scheduler answers; only its words tell.
    const auto answers = [&] {
        return cups->run(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &notYet, &answer) &&
               answer.trimmed() == QStringLiteral("scheduler is running");
    };
    while (!answers()) {
        if (cups->daemon_.state() == QProcess::NotRunning || deadline.hasExpired()) {
            *whyNot = QStringLiteral("cupsd does not answer: ") + notYet + answer +
                      QString::fromUtf8(cups->daemon_.readAll());
            return nullptr;
        }
        QThread::msleep(100);
    }
    return cups;
}

QString PrivateCups::pdfFile() const { return QDir(folder_).filePath(QStringLiteral("printed.pdf")); }

// Creates and enables (-E) a queue whose device is pdfFile() with the generic PDF driver, then
// makes it the default with -d; the second lpadmin runs only if the first succeeded.
bool PrivateCups::addPdfQueueAsDefault(const QString& name, QString* whyNot) {
    return run(QStringLiteral("lpadmin"),
               {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                QStringLiteral("file://") + pdfFile(), QStringLiteral("-P"), pdfDriver},
               whyNot) &&
           run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), name}, whyNot);
}

// A failing lpstat counts as not idle yet, so the loop keeps polling until the deadline.
bool PrivateCups::waitUntilIdle(int timeoutMs) const {
    const QDeadlineTimer deadline(timeoutMs);
    QString whyNot;
    QString pending;
    // A backend writes its file before the job ends: only an empty queue means it is whole.
    while (!deadline.hasExpired()) {
        if (run(QStringLiteral("lpstat"), {QStringLiteral("-o")}, &whyNot, &pending) &&
            pending.trimmed().isEmpty()) {
            return true;
        }
        QThread::msleep(100);
    }
    return false;
}

// Empty when the error log does not exist or cannot be opened.
QString PrivateCups::log() const {
    QFile file(QDir(folder_).filePath(QStringLiteral("log/error_log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A timeout after 15 seconds, a crash or a nonzero exit all return false with the command line,
// its merged output and Qt's error string in whyNot; output is filled only on success and only
// when given.
bool PrivateCups::run(const QString& program, const QStringList& arguments, QString* whyNot,
                      QString* output) const {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CUPS_SERVER"), socket());
    // Answers are read by their words: the untranslated ones.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(15000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        *whyNot = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ") +
                  QString::fromUtf8(process.readAll()).trimmed() + process.errorString();
        return false;
    }
    if (output) {
        *output = QString::fromUtf8(process.readAll());
    }
    return true;
}

}  // namespace savdix::testkit
