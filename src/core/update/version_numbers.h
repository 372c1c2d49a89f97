#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace savdix {

// The numbers of a version text: its runs of digits, in order, whatever stands between them
// ("v1.2.10-beta" → 1, 2, 10). Nothing when a run is too long to be a number.
std::optional<QList<qint64>> versionNumbers(const QString& text);

// Whether `offered` is a later version than `running`: the numbers are compared position by
// position, a missing position counting as 0, so "1.2" equals "1.2.0". A text that cannot be
// read is never newer.
bool isNewerVersion(const QString& offered, const QString& running);

// The installer's file name for a version, built from its numbers alone so that a version text
// can never name a folder: "2.0/../../x" gives "savdix-setup-2.0.exe". Empty when the version
// holds no number.
QString installerFileName(const QString& version);

}  // namespace savdix
