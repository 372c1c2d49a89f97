/*
 * Implements the in-window modal: a ModalOverlay child of the window dims it and holds a
 * ModalPanel with the title, a scroll area or page bar, and the content. open() and close()
 * animate a progress value between 0 and 1, and layoutPanel() turns that progress, the drag offset
 * and the keyboard inset into the panel's geometry. The shared ModalOutcome links the overlay to
 * the awaiting coroutine. Its finish() stores the result, closes the overlay and resumes the
 * waiter once. The overlay deletes itself after its close animation, and while it is top-most it
 * keeps Escape, Enter and Tab inside.
 */
#include "ui/kit/modal_overlay.h"

#include "core/i18n/app_strings.h"
#include "core/theme/app_colors.h"
#include "ui/kit/painted_icons.h"
#include "ui/kit/qt_colors.h"
#include "ui/kit/scroll_styles.h"
#include "ui/kit/style_roles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEasingCurve>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace savdix {

namespace detail {

// Only the first call counts; later ones (such as from the destructor after a normal close) change
// nothing. An empty std::any means dismissed, and the awaiting side turns it into nullopt.
void ModalOutcome::finish(std::any result) {
    if (finished) {
        return;
    }
    finished = true;
    value = std::move(result);
    if (overlay) {
        overlay->close();
    }
    if (waiter) {
        // Resumed from the event loop: the click handler or destructor that ended the modal
        // finishes first, whatever the awaiting coroutine does next.
        const std::coroutine_handle<> handle = std::exchange(waiter, {});
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    }
}

// Once the overlay is destroyed, its pointer is cleared and these helpers do nothing.
void setModalDefaultButton(const ModalOutcome& outcome, QAbstractButton* button) {
    if (outcome.overlay) {
        outcome.overlay->setDefaultButton(button);
    }
}

void setModalDismissible(const ModalOutcome& outcome, bool dismissible) {
    if (outcome.overlay) {
        outcome.overlay->setHeldOpen(!dismissible);
    }
}

}  // namespace detail

namespace {
// Also the sheet's top content margin, so the handle strip stays free of content.
constexpr int handleZone = 28;  // the top strip of a sheet that can be dragged
constexpr int sheetSides = 20;
constexpr int sheetBottom = 24;
constexpr int dialogPadding = 24;
// The backdrop's peak opacity at progress 1, about 115 out of 255.
constexpr qreal dimAlpha = 0.45;
}  // namespace

// The surface the content sits on: rounded, with a drag handle on sheets. It takes every mouse
// press, so that only clicks beside it reach the overlay and dismiss.
class ModalPanel : public QWidget {
public:
    // ClickFocus lets a click on empty panel space take the focus away from the screen beneath.
    ModalPanel(ModalOverlay* overlay, ModalKind kind) : QWidget(overlay), overlay_(overlay), kind_(kind) {
        setFocusPolicy(Qt::ClickFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& colors = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the 1 px outline on pixel centres, so it stays sharp.
        const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        if (kind_ == ModalKind::page) {
            p.fillRect(rect(), qColor(colors.bg));
            return;
        }
        if (kind_ == ModalKind::sheet) {
            // Only the top corners are round: the sheet continues below the window's edge.
            const qreal r = ModalOverlay::sheetRadius;
            // The path starts below the bottom edge and is left open. drawPath strokes the sides
            // and the top but no bottom line, while fillPath closes it for the fill.
            shape.moveTo(area.left(), area.bottom() + 1);
            shape.lineTo(area.left(), area.top() + r);
            shape.arcTo(QRectF(area.left(), area.top(), 2 * r, 2 * r), 180, -90);
            shape.lineTo(area.right() - r, area.top());
            shape.arcTo(QRectF(area.right() - 2 * r, area.top(), 2 * r, 2 * r), 90, -90);
            shape.lineTo(area.right(), area.bottom() + 1);
        } else {
            shape.addRoundedRect(area, ModalOverlay::dialogRadius, ModalOverlay::dialogRadius);
        }
        p.fillPath(shape, qColor(colors.surface));
        p.setPen(QPen(qColor(colors.line), 1));
        p.drawPath(shape);
        if (kind_ == ModalKind::sheet) {
            QColor handle = qColor(colors.muted);
            handle.setAlphaF(0.55f);
            p.setPen(Qt::NoPen);
            p.setBrush(handle);
            // A 36×4 handle centred at y 10, inside the 28 px drag strip.
            p.drawRoundedRect(QRectF((width() - 36) / 2.0, 10, 36, 4), 2, 2);
        }
    }

    // Every press is accepted so it never reaches the overlay, whose own press handler dismisses.
    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        if (kind_ == ModalKind::sheet && event->position().y() < handleZone) {
            // A global y is kept because the panel moves under the pointer during the drag, and
            // local coordinates would drift with it.
            dragStart_ = event->globalPosition().toPoint().y();
            dragging_ = true;
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (dragging_) {
            // The total offset from the press is passed, not a step, so the sheet tracks the
            // pointer exactly.
            overlay_->dragBy(event->globalPosition().toPoint().y() - dragStart_);
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        event->accept();
        if (dragging_) {
            dragging_ = false;
            overlay_->dragEnded();
        }
    }

private:
    ModalOverlay* overlay_;
    ModalKind kind_;
    bool dragging_ = false;
    int dragStart_ = 0;
};

// The constructor leaves the overlay hidden. open() shows it, and setContent() must come before
// open() so the first layout can measure the content.
ModalOverlay::ModalOverlay(QWidget* window, ModalKind kind, ModalOptions options,
                           std::shared_ptr<detail::ModalOutcome> outcome, int keyboardInset)
    : QWidget(window),
      kind_(kind),
      options_(std::move(options)),
      outcome_(std::move(outcome)),
      keyboardInset_(keyboardInset) {
    setObjectName(QStringLiteral("modalOverlay"));
    setFocusPolicy(Qt::NoFocus);
    // Lets finish() close this overlay, and lets the default-button and dismissible helpers reach
    // it.
    outcome_->overlay = this;

    panel_ = new ModalPanel(this, kind_);
    panel_->setObjectName(options_.name);
    panelLayout_ = new QVBoxLayout(panel_);
    if (kind_ == ModalKind::page) {
        panelLayout_->setContentsMargins(0, 0, 0, 0);
        panelLayout_->setSpacing(0);
        auto* bar = new QFrame(panel_);
        setRole(bar, role::topBar);
        bar->setFixedHeight(56);
        auto* barLayout = new QHBoxLayout(bar);
        barLayout->setContentsMargins(8, 0, 16, 0);
        barLayout->setSpacing(8);
        auto* back = new QToolButton(bar);
        back_ = back;
        back->setObjectName(QStringLiteral("pageBack"));
        back->setIcon(glyphIcon(Glyph::arrowBack, qColor(AppColors::current().ink)));
        back->setIconSize(QSize(24, 24));
        back->setAutoRaise(true);
        back->setFocusPolicy(Qt::StrongFocus);
        // A non-dismissible page still shows its back arrow, but disabled.
        back->setEnabled(options_.dismissible);
        connect(back, &QToolButton::clicked, this, &ModalOverlay::dismissIfAllowed);
        barLayout->addWidget(back);
        title_ = new QLabel(titleText(), bar);
        title_->setObjectName(QStringLiteral("modalTitle"));
        setRole(title_, role::topBarTitle);
        barLayout->addWidget(title_, 1);
        panelLayout_->addWidget(bar);
    } else if (kind_ == ModalKind::sheet) {
        panelLayout_->setContentsMargins(sheetSides, handleZone, sheetSides, sheetBottom);
    } else {
        panelLayout_->setContentsMargins(dialogPadding, dialogPadding, dialogPadding, dialogPadding);
    }
    panelLayout_->setSpacing(12);
    // A sheet or dialog gets a wrapped title only when the text is non-empty. Otherwise title_
    // stays null and panelRect() adds no title height.
    if (kind_ != ModalKind::page && !titleText().isEmpty()) {
        title_ = new QLabel(titleText(), panel_);
        title_->setObjectName(QStringLiteral("modalTitle"));
        title_->setWordWrap(true);
        title_->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
        panelLayout_->addWidget(title_);
    }
    scroll_ = new QScrollArea(panel_);
    scroll_->setObjectName(QStringLiteral("modalScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(transparentScrollAreaStyle());
    // Stretch 1 makes the scroll area take the panel's height beyond the title. When the content
    // is taller than the panel allows, it scrolls here.
    panelLayout_->addWidget(scroll_, 1);

    animation_ = new QVariantAnimation(this);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    // The animation's values drive everything visible: panel position and backdrop darkness.
    connect(animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setProgress(value.toReal()); });

    // Watches the window for resizes; see eventFilter().
    window->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { keepFocusInside(now); });
    hide();
}

ModalOverlay::~ModalOverlay() {
    // The window went away with the modal still open: its awaiting coroutine gets no value.
    outcome_->overlay = nullptr;
    outcome_->finish(std::any());
}

QString ModalOverlay::titleText() const {
    // A non-empty translation key wins and is looked up again on each call, so retranslate()
    // follows a language change. Otherwise the literal title is used.
    return options_.titleKey.isEmpty() ? options_.title : L::t(options_.titleKey);
}

void ModalOverlay::retranslate() {
    if (title_) {
        title_->setText(titleText());
    }
}

// A null content leaves the panel with only its chrome.
void ModalOverlay::setContent(QWidget* content) {
    content_ = content;
    if (content_ && kind_ == ModalKind::page) {
        // A page is as big as the window; its content scrolls on its own where it must.
        scroll_->hide();
        panelLayout_->addWidget(content_, 1);
    } else if (content_) {
        content_->setAutoFillBackground(false);
        scroll_->setWidget(content_);
        // Contents that fill in later (a list that loads) make the panel grow with them.
        content_->installEventFilter(this);
    }
}

void ModalOverlay::open() {
    // Remembered so close() can hand the focus back.
    focusBefore_ = QApplication::focusWidget();
    // Enter reaches the modal before the focused control: a line edit would take it otherwise.
    qApp->installEventFilter(this);
    // The panel is placed at the current progress before show(), so the first frame starts from
    // the closed position rather than a default geometry.
    setGeometry(parentWidget()->rect());
    layoutPanel();
    show();
    raise();
    if (QWidget* first = firstFocusable()) {
        first->setFocus(Qt::PopupFocusReason);
    } else {
        panel_->setFocus(Qt::PopupFocusReason);
    }
    animation_->stop();
    animation_->setDuration(openMs);
    // Starting from the current progress rather than 0 lets an interrupted animation continue
    // without a jump.
    animation_->setStartValue(progress_);
    animation_->setEndValue(1.0);
    animation_->start();
}

void ModalOverlay::close() {
    if (closing_) {
        return;
    }
    closing_ = true;
    qApp->removeEventFilter(this);
    // Clicks during the fade-out pass through to the widgets beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The focus goes back where it was, unless that is gone or another modal holds it now.
    if (focusBefore_ && topOf(parentWidget()) == nullptr) {
        focusBefore_->setFocus(Qt::PopupFocusReason);
    } else if (ModalOverlay* below = topOf(parentWidget())) {
        // topOf() skips overlays that are closing, so this finds the modal that lies below this
        // one, if any.
        if (QWidget* target = below->lastFocus_ ? below->lastFocus_.data() : below->firstFocusable()) {
            target->setFocus(Qt::PopupFocusReason);
        }
    }
    animation_->stop();
    animation_->setDuration(closeMs);
    animation_->setStartValue(progress_);
    animation_->setEndValue(0.0);
    // Deleted only after the fade. The destructor then calls finish() again, which does nothing
    // because the outcome is already finished.
    connect(animation_, &QVariantAnimation::finished, this, &QObject::deleteLater);
    animation_->start();
}

void ModalOverlay::setKeyboardInset(int height) {
    // Negative heights count as 0.
    keyboardInset_ = std::max(0, height);
    layoutPanel();
}

ModalOverlay* ModalOverlay::topOf(const QWidget* window) {
    if (!window) {
        return nullptr;
    }
    // Only direct children of the window are searched, walking back from the last. Hidden or
    // closing overlays never count, so a modal that is fading out is never top-most.
    const auto overlays = window->findChildren<ModalOverlay*>(QString(), Qt::FindDirectChildrenOnly);
    for (auto it = overlays.crbegin(); it != overlays.crend(); ++it) {
        if (!(*it)->closing_ && (*it)->isVisible()) {
            return *it;
        }
    }
    return nullptr;
}

QRect ModalOverlay::panelRect() const {
    const QRect area = rect();
    if (kind_ == ModalKind::page) {
        return area;
    }
    // Default widths: 640 for sheets, 420 for dialogs. On an 800×600 window a sheet is 640 wide at
    // x 80, and a dialog is min(800−32, 420) = 420 wide at x 190.
    const int maxWidth = options_.maxWidth > 0 ? options_.maxWidth
                                               : (kind_ == ModalKind::sheet ? 640 : 420);
    const bool sheet = kind_ == ModalKind::sheet;
    const int width = std::max(0, std::min(sheet ? area.width() : area.width() - 32, maxWidth));
    const QMargins margins = panelLayout_->contentsMargins();
    const int inner = std::max(0, width - margins.left() - margins.right());
    int chrome = margins.top() + margins.bottom();
    if (title_) {
        chrome += title_->heightForWidth(inner) + panelLayout_->spacing();
    }
    int contentHeight = 0;
    if (content_) {
        // Content that knows its height for a width is measured at the panel's inner width. Other
        // content uses its size hint.
        contentHeight = content_->hasHeightForWidth() ? content_->heightForWidth(inner)
                                                      : content_->sizeHint().height();
    }
    const int free = area.height() - keyboardInset_;
    // The keyboard shrinks the free area. At a 600 px window with a 250 px inset, free is 350, so
    // a sheet may be at most 310 tall and a dialog 286.
    const int maxHeight = std::max(0, sheet ? free - 40 : free - 64);
    const int height = std::min(chrome + contentHeight, maxHeight);
    const int x = (area.width() - width) / 2;
    // A sheet rests on the bottom of the free area, just above the keyboard. A dialog is centred
    // in it.
    const int y = sheet ? free - height : (free - height) / 2;
    return {x, y, width, height};
}

void ModalOverlay::layoutPanel() {
    if (!parentWidget()) {
        return;
    }
    QRect place = panelRect();
    if (kind_ == ModalKind::sheet) {
        // Slides in from below the window's edge, and follows a drag on its handle.
        const int hidden = qRound((1.0 - progress_) * (place.height() + keyboardInset_));
        place.translate(0, hidden + drag_);
    } else {
        // Dialogs and pages rise 24 px while they fade in.
        place.translate(0, qRound((1.0 - progress_) * 24));
    }
    panel_->setGeometry(place);
    update();
}

void ModalOverlay::setProgress(qreal progress) {
    progress_ = progress;
    layoutPanel();
}

void ModalOverlay::dragBy(int dy) {
    // Upward drags count as 0, so a sheet never rises above its resting place.
    drag_ = std::max(0, dy);
    layoutPanel();
}

void ModalOverlay::dragEnded() {
    const int distance = std::exchange(drag_, 0);
    // A drag past a third of the panel's height dismisses: a 300 px sheet needs more than 100 px.
    // A shorter drag, or a held modal, snaps back at once.
    if (options_.dismissible && !held_ && distance > panelRect().height() / 3) {
        outcome_->finish(std::any());
        return;
    }
    layoutPanel();
}

void ModalOverlay::dismissIfAllowed() {
    // held_ comes from setHeldOpen, so content can forbid dismissal for a while even when the
    // options allow it.
    if (options_.dismissible && !held_ && !closing_) {
        outcome_->finish(std::any());
    }
}

bool ModalOverlay::pressEnter() {
    // A focused button is what the cashier means; otherwise the default one.
    auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    // A focused button counts only when it lies inside this panel.
    QAbstractButton* target = focused && panel_->isAncestorOf(focused) ? focused : defaultButton_.data();
    if (!target) {
        return false;
    }
    if (target->isEnabled() && target->isVisible()) {
        target->click();
    }
    // True even when the button is disabled or hidden, so the Enter is used up and does not reach
    // the control beneath. False only when there is neither a focused button nor a default one.
    return true;
}

bool ModalOverlay::eventFilter(QObject* watched, QEvent* event) {
    // Only for events inside this panel while it is the top modal, so a modal below lets its own
    // keys pass.
    if (event->type() == QEvent::ShortcutOverride && !closing_ && watched->isWidgetType() &&
        panel_->isAncestorOf(static_cast<QWidget*>(watched)) && topOf(parentWidget()) == this) {
        // Escape and Enter belong to the modal, whatever shortcuts the screen beneath has.
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        const int key = keyEvent->key();
        if ((key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) &&
            (keyEvent->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && !closing_ && watched->isWidgetType() &&
        panel_->isAncestorOf(static_cast<QWidget*>(watched)) && topOf(parentWidget()) == this) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        const int key = keyEvent->key();
        // In multi-line editors Enter inserts a line break, so it is left to them.
        const bool multiLine = watched->inherits("QPlainTextEdit") || watched->inherits("QTextEdit");
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !multiLine) {
            // A held Enter repeats; only its first press counts (one sale, one print).
            if (keyEvent->isAutoRepeat() || pressEnter()) {
                return true;
            }
        }
    }
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        // The overlay keeps covering the whole window, and the panel is placed again for the new
        // size.
        setGeometry(parentWidget()->rect());
        layoutPanel();
    } else if (watched == content_ && event->type() == QEvent::LayoutRequest) {
        // After the content's own layout has taken the request.
        QTimer::singleShot(0, this, &ModalOverlay::layoutPanel);
    }
    // All other events pass on unchanged.
    return QWidget::eventFilter(watched, event);
}

void ModalOverlay::changeEvent(QEvent* event) {
    // A page stays open while the theme is changed on it (the settings page): its back arrow
    // is painted, not styled, so it is painted again in the new ink.
    if (back_ && (event->type() == QEvent::PaletteChange ||
                  event->type() == QEvent::ApplicationPaletteChange)) {
        back_->setIcon(glyphIcon(Glyph::arrowBack, qColor(AppColors::current().ink)));
    }
    QWidget::changeEvent(event);
}

void ModalOverlay::paintEvent(QPaintEvent*) {
    if (kind_ == ModalKind::page) {
        return;
    }
    QPainter p(this);
    // At progress 0.5 the alpha is round(255 × 0.45 × 0.5) = 57. Pages paint nothing, since their
    // panel covers the window.
    p.fillRect(rect(), QColor(0, 0, 0, qRound(255 * dimAlpha * progress_)));
}

void ModalOverlay::keyPressEvent(QKeyEvent* event) {
    if (closing_) {
        event->ignore();
        return;
    }
    // Reached only by keys that no widget inside the panel used.
    const bool ownKey = event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
                        event->key() == Qt::Key_Enter;
    if (ownKey && event->isAutoRepeat()) {
        // A held key acts once, on its first press.
        event->accept();
        return;
    }
    switch (event->key()) {
        case Qt::Key_Escape:
            dismissIfAllowed();
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            pressEnter();
            event->accept();
            return;
        default:
            // Other keys go on to the window beneath.
            event->ignore();
    }
}

// Only presses beside the panel arrive here, since the panel accepts its own.
void ModalOverlay::mousePressEvent(QMouseEvent* event) {
    event->accept();
    dismissIfAllowed();
}

QWidget* ModalOverlay::firstFocusable() const {
    QWidget* w = panel_;
    // The guard bounds the walk if the focus chain never returns to the panel. The first enabled,
    // visible child that takes Tab wins; with none, the result is null.
    for (int guard = 0; guard < 10000; ++guard) {
        w = w->nextInFocusChain();
        if (w == panel_) {
            break;
        }
        if (panel_->isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(panel_) &&
            (w->focusPolicy() & Qt::TabFocus)) {
            return w;
        }
    }
    return nullptr;
}

bool ModalOverlay::focusNextPrevChild(bool next) {
    QWidget* start = QApplication::focusWidget();
    if (!start || !panel_->isAncestorOf(start)) {
        // When the focus is outside the panel, the walk starts from the panel itself.
        start = panel_;
    }
    QWidget* w = start;
    for (int guard = 0; guard < 10000; ++guard) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w == start) {
            break;
        }
        if (panel_->isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(panel_) &&
            (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    // True even when nothing was found, so Tab never moves the focus out of the modal.
    return true;
}

void ModalOverlay::keepFocusInside(QWidget* now) {
    if (closing_ || !now || topOf(parentWidget()) != this) {
        return;
    }
    if (panel_->isAncestorOf(now) || now == panel_) {
        // Remembered so the focus can be given back here, and so a modal closing above this one
        // can return it.
        lastFocus_ = now;
        return;
    }
    // Focus in another window, such as a popup, is left alone.
    if (now->window() != parentWidget()->window()) {
        return;
    }
    // Something behind the modal took the focus (a screen's own focus keeper): give it back.
    QTimer::singleShot(0, this, [this] {
        if (closing_) {
            return;
        }
        // Deferred so the focus change that triggered this finishes first. Returns to the last
        // focused widget, else the first focusable one, else the panel.
        QWidget* target = lastFocus_ ? lastFocus_.data() : firstFocusable();
        (target ? target : panel_)->setFocus(Qt::PopupFocusReason);
    });
}

}  // namespace savdix
