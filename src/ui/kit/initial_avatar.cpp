/*
 * Turns a name into a one-letter initial and paints it centred on a filled circle, with both
 * colours taken from the current theme.
 */
#include "ui/kit/initial_avatar.h"

#include "core/theme/app_colors.h"
#include "ui/kit/qt_colors.h"

#include <QFont>
#include <QPainter>
#include <QRectF>

namespace savdix {

QString avatarInitial(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        return QStringLiteral("?");
    }
    // A high surrogate starts a pair, so both UTF-16 units are kept, as for a name that starts
    // with an emoji. A lone high surrogate at the end keeps only one unit.
    const int length = trimmed.at(0).isHighSurrogate() && trimmed.size() > 1 ? 2 : 1;
    return trimmed.left(length).toUpper();
}

void paintInitialAvatar(QPainter& painter, const QRectF& circle, const QString& name, const QFont& font,
                        int letterPixels) {
    const AppColors& c = AppColors::current();
    painter.setPen(Qt::NoPen);
    painter.setBrush(qColor(c.brandSoft));
    painter.drawEllipse(circle);
    QFont letter = font;
    letter.setPixelSize(letterPixels);
    letter.setBold(true);
    painter.setFont(letter);
    painter.setPen(qColor(c.brand));
    painter.drawText(circle, Qt::AlignCenter, avatarInitial(name));
}

}  // namespace savdix
