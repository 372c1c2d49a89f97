/*
 * Reads a printed PDF back as text with pdftotext and evens out its lines so they can be compared
 * with the text sent to the printer.
 */
#include "testkit/pdf_text.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace savdix::testkit {

bool havePdfToText() {
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

QStringList pdfPages(const QString& pdf) {
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                               QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(reader.waitForFinished(30000));
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    // pdftotext writes to stdout ("-") and ends pages with form feeds, so the split gives one
    // string per page; the blank pieces after the last feed are dropped.
    QStringList pages = QString::fromUtf8(reader.readAllStandardOutput()).split(QChar(0x0C));
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty()) {
        pages.removeLast();
    }
    return pages;
}

QStringList comparableLines(const QStringList& texts) {
    static const QRegularExpression runs(QStringLiteral("\\s+"));
    QStringList lines;
    for (const QString& text : texts) {
        for (QString line : text.split(QLatin1Char('\n'))) {
            line = line.replace(QChar(0x00A0), QLatin1Char(' ')).replace(runs, QStringLiteral(" ")).trimmed();
            if (!line.isEmpty()) {
                lines << line;
            }
        }
    }
    return lines;
}

}  // namespace savdix::testkit
