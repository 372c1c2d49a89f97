#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace savdix {

// One interface language: its code and its name written in that language.
struct LangDef {
    QString code;
    QString name;

    bool operator==(const LangDef&) const = default;
};

// The built-in languages in the order the settings screen offers them; the first is the default.
const std::vector<LangDef>& appLanguages();

// The language with that code; Uzbek (Latin) for an unknown, empty or absent code.
const LangDef& langByCode(const std::optional<QString>& code);

}  // namespace savdix
