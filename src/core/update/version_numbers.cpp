/*
 * Compares version texts by their runs of digits, and derives the installer's file name from those
 * numbers alone.
 */
#include "core/update/version_numbers.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace savdix {

std::optional<QList<qint64>> versionNumbers(const QString& text) {
    // Any run of non-digits separates numbers, so "v1.2-beta3" gives 1, 2, 3 and a text without
    // digits gives an empty list.
    static const QRegularExpression separators(QStringLiteral("[^0-9]+"));
    QList<qint64> numbers;
    for (const QString& piece : text.split(separators, Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 number = piece.toLongLong(&ok);
        // This fails only when a run of digits overflows qint64.
        if (!ok) {
            return std::nullopt;
        }
        numbers.append(number);
    }
    return numbers;
}

bool isNewerVersion(const QString& offered, const QString& running) {
    const auto a = versionNumbers(offered);
    const auto b = versionNumbers(running);
    if (!a || !b) {
        return false;
    }
    // Missing numbers count as 0, so 1.2 equals 1.2.0, and numbers compare by value, so 1.10 is
    // newer than 1.9.
    const qsizetype length = std::max(a->size(), b->size());
    for (qsizetype i = 0; i < length; ++i) {
        const qint64 x = i < a->size() ? a->at(i) : 0;
        const qint64 y = i < b->size() ? b->at(i) : 0;
        if (x != y) {
            return x > y;
        }
    }
    return false;
}

QString installerFileName(const QString& version) {
    const auto numbers = versionNumbers(version);
    // Empty for unparsable or digit-less versions; downloadAndRun then downloads nothing.
    if (!numbers || numbers->isEmpty()) {
        return {};
    }
    QStringList pieces;
    for (const qint64 number : *numbers) {
        pieces.append(QString::number(number));
    }
    return QStringLiteral("savdix-setup-") + pieces.join(QLatin1Char('.')) + QStringLiteral(".exe");
}

}  // namespace savdix
