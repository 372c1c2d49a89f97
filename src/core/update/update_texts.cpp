/*
 * Builds the update texts that contain version numbers, taking the running version from the build
 * configuration.
 */
#include "core/update/update_texts.h"

#include "savdix/build_config.h"

namespace savdix {

QString UpdateTexts::runningVersion() { return QString::fromUtf8(build::version); }

// The offered version is inserted as the server sent it, after fetch has trimmed it.
QString UpdateTexts::dialogBody(const QString& offeredVersion) {
    return QStringLiteral("Savdix Kassa v") + offeredVersion + QStringLiteral(" chiqdi (sizda v") +
           runningVersion() +
           QStringLiteral(").\n\nYangilashda ilova yopilib, oʻrnatuvchi ishga tushadi \u2014 "
                          "oʻchirib qayta oʻrnatish shart emas, maʼlumotlar saqlanadi.");
}

QString UpdateTexts::latestInstalled() {
    return QStringLiteral("Eng soʻnggi versiya oʻrnatilgan (v") + runningVersion() +
           QStringLiteral(")");
}

}  // namespace savdix
