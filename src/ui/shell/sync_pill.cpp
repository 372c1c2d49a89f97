/*
 * Paints a rounded button showing how many outbox entries still wait, taken from the sync status
 * provider. The constructor subscribes to that provider, and each change runs refresh. refresh
 * stores the pending count and resets the label through retranslate, which then requests a new
 * layout and a repaint. sizeHint and paintEvent share the same spacing constants and the bold
 * 12-pixel font, so the measured width fits what is drawn.
 */
#include "ui/shell/sync_pill.h"

#include "core/i18n/app_strings.h"
#include "core/sync/sync_providers.h"
#include "core/theme/app_colors.h"
#include "ui/kit/painted_icons.h"
#include "ui/kit/qt_colors.h"
#include "ui/shell/sync_sheet.h"

#include <QPainter>
#include <QPainterPath>

namespace savdix {

namespace {
// sizeHint and paintEvent both use these values. For example, a label 60 px wide gives a hint
// width of 12*2 + 16 + 6 + 60 = 106.
constexpr int pillHeight = 32;
constexpr int glyphSize = 16;
constexpr int sidePadding = 12;
constexpr int gap = 6;

QFont pillFont(QFont base) {
    base.setPixelSize(12);
    base.setBold(true);
    return base;
}
}  // namespace

SyncPill::SyncPill(ProviderContainer& container, QWidget* parent)
    : QAbstractButton(parent), container_(container) {
    setObjectName(QStringLiteral("syncPill"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(pillHeight);
    container_.listen(syncStatusProvider, this, [this] { refresh(); });
    connect(this, &QAbstractButton::clicked, this, [this] { showSyncSheet(container_, this); });
    refresh();
}

void SyncPill::refresh() {
    // No status yet, or a failed stream, counts as nothing pending.
    const auto& state = container_.read(syncStatusProvider)->state();
    // A negative count is clamped to zero, so the pill then shows the synced state.
    pending_ = state.hasValue() ? std::max(0, state.value->pending) : 0;
    retranslate();
}

void SyncPill::retranslate() {
    setText(pending_ == 0 ? L::t(QStringLiteral("synced"))
                          : QString::number(pending_) + QLatin1Char(' ') + L::t(QStringLiteral("sync_pending")));
    setAccessibleName(text());
    // The label width changes with the count, so the layout must ask sizeHint again.
    updateGeometry();
    update();
}

QSize SyncPill::sizeHint() const {
    const QFontMetrics metrics(pillFont(font()));
    return {sidePadding * 2 + glyphSize + gap + metrics.horizontalAdvance(text()), pillHeight};
}

void SyncPill::paintEvent(QPaintEvent*) {
    const AppColors& colors = AppColors::current();
    const bool waiting = pending_ > 0;
    const QColor ink = waiting ? qColor(amberInk) : qColor(colors.brand);
    const QColor background = waiting ? qColor(amberBackground) : qColor(colors.brandSoft);

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(background);
    p.drawRoundedRect(area, pillHeight / 2.0, pillHeight / 2.0);
    if (hasFocus()) {
        p.setPen(QPen(ink, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(area.adjusted(1, 1, -1, -1), pillHeight / 2.0 - 1, pillHeight / 2.0 - 1);
    }
    const QPixmap icon = paintGlyph(waiting ? Glyph::cloudUpload : Glyph::cloudDone, ink, glyphSize, devicePixelRatioF());
    // The glyph is centred vertically: (32 - 16) / 2 puts it 8 px from the top.
    p.drawPixmap(QPoint(sidePadding, (pillHeight - glyphSize) / 2), icon);
    p.setFont(pillFont(font()));
    p.setPen(ink);
    p.drawText(QRect(sidePadding + glyphSize + gap, 0, width() - sidePadding * 2 - glyphSize - gap, pillHeight),
               Qt::AlignVCenter | Qt::AlignLeft, text());
}

}  // namespace savdix
