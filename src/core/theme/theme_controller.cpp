/*
 * Builds the theme controller as a per-user choice stored under "theme_": stored ids resolve
 * through themeById, a theme is saved by its id, and each applied theme goes to AppColors.
 */
#include "core/theme/theme_controller.h"

#include "core/theme/app_colors.h"

namespace savdix {

ThemeController::ThemeController(std::shared_ptr<SecureStore> store)
    : PerUserChoice<AppThemeDef>(
          std::move(store),
          {QStringLiteral("theme_"),
           [](std::optional<QString> id) -> const AppThemeDef& { return themeById(id); },
           [](const AppThemeDef& theme) { return theme.id; },
           [](const AppThemeDef& theme) { AppColors::apply(theme); }}) {}

}  // namespace savdix
