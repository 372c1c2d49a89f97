#pragma once

#include "core/theme/app_colors.h"

#include <QPalette>
#include <QString>

class QApplication;

namespace savdix {

// The Qt look of the whole program, built from the palette: a QPalette for everything Qt draws
// itself, plus one application style sheet for the shapes (radii, borders, heights) and the
// widget roles of style_roles.h.
class AppTheme {
public:
    static QPalette palette(const AppColors& colors);
    static QString styleSheet(const AppColors& colors);

    // Puts the current palette on the application; every open window repaints at once.
    static void apply(QApplication& app);
};

}  // namespace savdix
