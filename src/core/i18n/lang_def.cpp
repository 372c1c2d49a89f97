/*
 * Holds the fixed table of interface languages and the lookup by code, which falls back to the
 * table's first entry.
 */
#include "core/i18n/lang_def.h"

namespace savdix {

const std::vector<LangDef>& appLanguages() {
    // A function-local static is built once and never changes, so setCurrentLanguage can keep a
    // language as its index into this vector.
    static const std::vector<LangDef> languages{
        {QStringLiteral("uz"), QString::fromUtf8("Oʻzbekcha (lotin)")},
        {QStringLiteral("uz_cyrl"), QString::fromUtf8("Ўзбекча (крилл)")},
        {QStringLiteral("ru"), QString::fromUtf8("Русский")},
        {QStringLiteral("en"), QStringLiteral("English")},
    };
    return languages;
}

const LangDef& langByCode(const std::optional<QString>& code) {
    const auto& languages = appLanguages();
    if (code) {
        for (const LangDef& lang : languages) {
            if (lang.code == *code) {
                return lang;
            }
        }
    }
    // Absent, empty or unmatched codes all land here, giving "uz"; the table is never empty, so
    // front() is defined.
    return languages.front();
}

}  // namespace savdix
