#pragma once

#include <QString>

class QFont;
class QPainter;
class QRectF;

namespace savdix {

// The letter on a customer's avatar: the first letter of the name in upper case, "?" for a
// blank name. Leading blanks are skipped; a letter outside the basic plane keeps both halves.
QString avatarInitial(const QString& name);

// A round avatar in `circle`: brandSoft with the name's initial in bold brand letters
// `letterPixels` high, in the family of `font`. Leaves the painter's pen, brush and font changed.
void paintInitialAvatar(QPainter& painter, const QRectF& circle, const QString& name, const QFont& font,
                        int letterPixels);

}  // namespace savdix
