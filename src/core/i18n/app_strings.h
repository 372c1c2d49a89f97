#pragma once

#include <QString>

namespace savdix {

// The translation lookup: every text that follows the chosen language goes through L::t.
// Callable from anywhere; it reads the process-wide current language (current_language.h).
class L {
public:
    // The text of `key` in the current language, else its Uzbek (Latin) text, else the key.
    static QString t(const QString& key);

    // The text of `key` in the language `code`, with the same fallbacks.
    static QString in(const QString& code, const QString& key);

    // Every key of the table, in table order.
    static QStringList keys();
};

}  // namespace savdix
