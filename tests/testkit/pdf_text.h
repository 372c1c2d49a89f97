#pragma once

#include <QString>
#include <QStringList>

namespace savdix::testkit {

// Whether pdftotext (poppler-utils) is installed.
bool havePdfToText();
// The text of every page of a PDF, read back with `pdftotext -layout`.
QStringList pdfPages(const QString& pdf);
// The non-blank lines of `texts` in order, spaced alike: no-break spaces read as blanks and
// runs of blanks as one, since a PDF reader spaces a line its own way.
QStringList comparableLines(const QStringList& texts);

}  // namespace savdix::testkit
