#pragma once

#include <QWidget>

namespace savdix {

// What a widget is in the look of the program. The application style sheet (AppTheme) draws
// each role from the palette, so screens mark their widgets and never write colours.
namespace role {
inline constexpr const char* card = "card";            // QFrame: surface, line border, radius 18
inline constexpr const char* filled = "filled";        // QPushButton: brand fill, white text
inline constexpr const char* segment = "segment";      // checkable QPushButton of a segmented row
inline constexpr const char* chip = "chip";            // checkable QPushButton, small and round
inline constexpr const char* filterChip = "filterChip";  // checkable QPushButton filtering a list: soft brand when chosen
inline constexpr const char* filterChipFilled = "filterChipFilled";  // the same, brand-filled when chosen
inline constexpr const char* topBar = "topBar";        // QFrame at the top of a screen
inline constexpr const char* topBarTitle = "topBarTitle";  // QLabel: 20 bold
inline constexpr const char* bottomNav = "bottomNav";  // QFrame: the 64 high navigation bar
inline constexpr const char* navItem = "navItem";      // checkable QToolButton in bottomNav
inline constexpr const char* divider = "divider";      // QFrame: a 1 high line
inline constexpr const char* muted = "muted";          // QLabel: secondary text
inline constexpr const char* danger = "danger";        // QLabel: error text
inline constexpr const char* success = "success";      // QLabel: a good result (success colour)
inline constexpr const char* warning = "warning";      // QLabel: needs a look (amber)
inline constexpr const char* accentText = "accentText";  // QLabel: brand-coloured text
inline constexpr const char* badge = "badge";          // QLabel: white on brand, pill-shaped
inline constexpr const char* badgeSoft = "badgeSoft";  // QLabel: brand on brandSoft, pill-shaped
inline constexpr const char* outlined = "outlined";    // QPushButton: line border, brand text
}  // namespace role

inline void setRole(QWidget* widget, const char* name) {
    widget->setProperty("appRole", QString::fromLatin1(name));
}

}  // namespace savdix
