// Draws the program's mark and word mark into the PNG files of src/ui/resources/brand.
// Run it again after changing the drawing and commit the pictures:
//   g++ -std=c++20 -fPIC tools/brand/draw_brand.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_brand
//   QT_QPA_PLATFORM=offscreen /tmp/draw_brand src/ui/resources/brand
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// The mark: a white "S" drawn as two arcs on a rounded emerald tile, with a small amber coin.
void paintMark(QPainter& p, qreal s) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient tile(0, 0, s, s);
    tile.setColorAt(0, QColor(0xFF14A06F));
    tile.setColorAt(1, QColor(0xFF0A5A40));
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, s, s), s * 0.23, s * 0.23);
    p.fillPath(shape, tile);

    QPainterPath letter;
    const QRectF top(s * 0.335, s * 0.19, s * 0.31, s * 0.31);
    const QRectF bottom(s * 0.335, s * 0.50, s * 0.31, s * 0.31);
    letter.arcMoveTo(top, 28);
    letter.arcTo(top, 28, 242);
    letter.arcTo(bottom, 90, -242);
    p.setPen(QPen(Qt::white, s * 0.115, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(letter);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFFFBBF24));
    p.drawEllipse(QPointF(s * 0.765, s * 0.235), s * 0.075, s * 0.075);
    p.restore();
}

QImage mark(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paintMark(p, size);
    return image;
}

// The word mark: the mark followed by "savdix" in bold, in `ink`.
QImage wordMark(int height, const QColor& ink) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(qRound(height * 0.74));
    font.setLetterSpacing(QFont::PercentageSpacing, 98);
    const QFontMetricsF metrics(font);
    const QString word = QStringLiteral("savdix");
    const qreal gap = height * 0.28;
    const int width = qCeil(height + gap + metrics.horizontalAdvance(word) + height * 0.06);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paintMark(p, height);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(ink);
    const qreal baseline = (height + metrics.capHeight()) / 2.0;
    p.drawText(QPointF(height + gap, baseline), word);
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    bool ok = true;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        ok &= mark(size).save(QStringLiteral("%1/savdix_icon_%2.png").arg(folder).arg(size));
    }
    ok &= mark(88).save(folder + QStringLiteral("/savdix_icon.png"));
    ok &= mark(176).save(folder + QStringLiteral("/savdix_icon@2x.png"));
    ok &= wordMark(26, QColor(0xFF0F1F1A)).save(folder + QStringLiteral("/savdix_logo.png"));
    ok &= wordMark(52, QColor(0xFF0F1F1A)).save(folder + QStringLiteral("/savdix_logo@2x.png"));
    ok &= wordMark(26, QColor(0xFFE7EDF2)).save(folder + QStringLiteral("/savdix_logo_dark.png"));
    ok &= wordMark(52, QColor(0xFFE7EDF2)).save(folder + QStringLiteral("/savdix_logo_dark@2x.png"));
    return ok ? 0 : 1;
}
