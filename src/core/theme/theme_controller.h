#pragma once

#include "core/common/per_user_choice.h"
#include "core/theme/app_theme_def.h"

namespace savdix {

// Holds the colour theme of the signed-in user and keeps the process-wide palette (AppColors)
// in step with it. Starts with "emerald"; each user's choice is remembered under
// "theme_" + user id.
class ThemeController : public PerUserChoice<AppThemeDef> {
    Q_OBJECT
public:
    explicit ThemeController(std::shared_ptr<SecureStore> store);
};

}  // namespace savdix
