#pragma once

#include <QString>

namespace savdix {

// What the update check says. These texts are fixed Uzbek (Latin) and do not follow the chosen
// language.
struct UpdateTexts {
    // The version of this program, as the server's version is compared with it.
    static QString runningVersion();

    static QString dialogTitle() { return QStringLiteral("Yangi versiya mavjud"); }
    // "Savdix Kassa v<offered> chiqdi (sizda v<running>)." and what updating does.
    static QString dialogBody(const QString& offeredVersion);
    static QString later() { return QStringLiteral("Keyinroq"); }
    static QString update() { return QStringLiteral("Yangilash"); }

    static QString latestInstalled();
    static QString downloading() { return QStringLiteral("Yuklab olinmoqda..."); }
    static QString cancel() { return QStringLiteral("Bekor qilish"); }
    static QString downloadFailed() {
        return QStringLiteral("Yuklab olishda xato \u2014 internetni tekshiring");
    }
    // This build names no key to check installers with, so it never starts one.
    static QString installingOff() {
        return QStringLiteral(
            "Bu nusxada yangilanishni oʻrnatish oʻchirilgan (imzo kaliti yoʻq) \u2014 "
            "administratorga murojaat qiling");
    }
};

}  // namespace savdix
