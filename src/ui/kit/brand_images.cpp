#include "ui/kit/brand_images.h"

#include <QString>

// The pictures live in a static library: nothing would pull their resource object in without
// this call, which must be made outside any namespace.
static void loadBrandResources() {
    static const bool loaded = [] {
        Q_INIT_RESOURCE(brand);
        return true;
    }();
    (void)loaded;
}

namespace savdix {

namespace {
QIcon pair(const QString& name) {
    loadBrandResources();
    QIcon icon;
    icon.addFile(QStringLiteral(":/brand/%1.png").arg(name));
    icon.addFile(QStringLiteral(":/brand/%1@2x.png").arg(name));
    return icon;
}

// The pictures are drawn at one height; other heights keep their proportions.
QPixmap scaled(const QIcon& icon, int height, qreal devicePixelRatio) {
    const QSize natural = icon.availableSizes().value(0);
    if (natural.isEmpty()) {
        return {};
    }
    const QSize logical(natural.width() * height / natural.height(), height);
    return icon.pixmap(logical, devicePixelRatio);
}
}  // namespace

QPixmap brandIcon(int size, qreal devicePixelRatio) {
    static const QIcon icon = pair(QStringLiteral("savdix_icon"));
    return scaled(icon, size, devicePixelRatio);
}

QPixmap brandLogo(int height, qreal devicePixelRatio, bool darkTheme) {
    static const QIcon light = pair(QStringLiteral("savdix_logo"));
    static const QIcon dark = pair(QStringLiteral("savdix_logo_dark"));
    return scaled(darkTheme ? dark : light, height, devicePixelRatio);
}

QIcon brandWindowIcon() {
    loadBrandResources();
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/brand/savdix_icon_%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

}  // namespace savdix
