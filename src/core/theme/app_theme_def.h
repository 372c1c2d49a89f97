#pragma once

#include "core/theme/argb.h"

#include <QString>

#include <optional>
#include <vector>

namespace savdix {

// One colour theme: a seed colour and a light or dark flag; everything else is derived from
// them (AppColors::apply). The display name is Uzbek only.
struct AppThemeDef {
    QString id;
    QString name;
    Argb seed = 0;
    bool dark = false;

    bool operator==(const AppThemeDef&) const = default;
};

// The eight built-in themes in the order the settings screen shows them; the first is the
// default.
const std::vector<AppThemeDef>& appThemes();

// The theme with that id; "emerald" for an unknown, empty or absent id.
const AppThemeDef& themeById(const std::optional<QString>& id);

}  // namespace savdix
