/*
 * Builds style-sheet text for the thin scroll bar and puts the handle colour from the current
 * palette's muted colour in on every call, then prefixes a transparent scroll-area rule. A palette
 * change needs a new call to pick up the new colour.
 */
#include "ui/kit/scroll_styles.h"

#include "core/theme/app_colors.h"
#include "ui/kit/qt_colors.h"

namespace savdix {

QString thinScrollBarRules() {
    return QStringLiteral(
               "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px 0; }"
               "QScrollBar::handle:vertical { background: %1; border-radius: 4px; min-height: 32px; }"
               "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
               "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
        .arg(cssColor(AppColors::current().muted));
}

QString transparentScrollAreaStyle() {
    return QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }") +
           thinScrollBarRules();
}

}  // namespace savdix
