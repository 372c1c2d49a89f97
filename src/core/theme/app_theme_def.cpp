/*
 * Keeps the fixed list of colour themes in a function-local static vector built on the first call,
 * and looks themes up in it by id, falling back to the first entry.
 */
#include "core/theme/app_theme_def.h"

namespace savdix {

const std::vector<AppThemeDef>& appThemes() {
    // Built once and never changed, so the references returned from here and from themeById stay
    // valid for the whole run.
    static const std::vector<AppThemeDef> themes{
        {QStringLiteral("emerald"), QStringLiteral("Yashil"), 0xFF0E7A57, false},
        {QStringLiteral("blue"), QString::fromUtf8("Koʻk"), 0xFF2563EB, false},
        {QStringLiteral("indigo"), QStringLiteral("Binafsha"), 0xFF7C3AED, false},
        {QStringLiteral("orange"), QStringLiteral("Apelsin"), 0xFFEA580C, false},
        {QStringLiteral("teal"), QStringLiteral("Marjon"), 0xFF0D9488, false},
        {QStringLiteral("rose"), QStringLiteral("Pushti"), 0xFFE11D48, false},
        {QStringLiteral("dark_emerald"), QString::fromUtf8("Tungi · yashil"), 0xFF10B981, true},
        {QStringLiteral("dark_blue"), QString::fromUtf8("Tungi · koʻk"), 0xFF3B82F6, true},
    };
    return themes;
}

const AppThemeDef& themeById(const std::optional<QString>& id) {
    const auto& themes = appThemes();
    if (id) {
        for (const AppThemeDef& theme : themes) {
            if (theme.id == *id) {
                return theme;
            }
        }
    }
    // Reached for an absent id and for any id that matches no entry, an empty one included;
    // front() has an element to return because the list is fixed and non-empty.
    return themes.front();
}

}  // namespace savdix
