#pragma once

#include <QIcon>
#include <QPixmap>

namespace savdix {

// The program's own mark and word mark, from the pictures in the resources (drawn by
// tools/brand/draw_brand.cpp). Each comes in a 1× and a 2× picture, so it is sharp on every
// screen.

// The mark alone, `size` logical pixels square.
QPixmap brandIcon(int size, qreal devicePixelRatio);
// The mark with the name, `height` logical pixels high; its letters are light for dark themes.
QPixmap brandLogo(int height, qreal devicePixelRatio, bool darkTheme);
// The window and task bar icon, in every size the platform may ask for.
QIcon brandWindowIcon();

}  // namespace savdix
