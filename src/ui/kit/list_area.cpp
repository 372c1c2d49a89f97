/*
 * Builds a stack of three pages (spinner, message with an optional glyph, list view) and switches
 * between them by changing the current widget. The message page keeps its glyph and danger flag in
 * fields, so restyle() can redraw it from the current theme colours. That happens at construction,
 * on each showMessage and on each palette change.
 */
#include "ui/kit/list_area.h"

#include "core/theme/app_colors.h"
#include "ui/kit/progress_spinner.h"
#include "ui/kit/scroll_styles.h"
#include "ui/kit/qt_colors.h"

#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

namespace savdix {

// Pages are added in the order loading, message, list. Their object names derive from listName:
// "orders" gives "ordersLoading", "ordersMessage" and "orders".
ListArea::ListArea(const QString& listName, QAbstractItemModel* model, QWidget* parent)
    : QStackedWidget(parent) {
    loading_ = new QWidget(this);
    loading_->setObjectName(listName + QStringLiteral("Loading"));
    auto* loadingLayout = new QVBoxLayout(loading_);
    spinner_ = new ProgressSpinner(36, 3.5, loading_);
    loadingLayout->addWidget(spinner_, 0, Qt::AlignCenter);
    addWidget(loading_);

    messagePage_ = new QWidget(this);
    auto* messageLayout = new QVBoxLayout(messagePage_);
    messageLayout->setContentsMargins(24, 48, 24, 24);
    messageLayout->setSpacing(12);
    messageIcon_ = new QLabel(messagePage_);
    messageIcon_->setAlignment(Qt::AlignCenter);
    messageLayout->addWidget(messageIcon_);
    message_ = new QLabel(messagePage_);
    message_->setObjectName(listName + QStringLiteral("Message"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    messageLayout->addWidget(message_);
    messageLayout->addStretch(1);
    addWidget(messagePage_);

    list_ = new QListView(this);
    list_->setObjectName(listName);
    list_->setModel(model);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setFocusPolicy(Qt::StrongFocus);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setUniformItemSizes(true);
    list_->setMouseTracking(true);
    list_->viewport()->setAutoFillBackground(false);
    addWidget(list_);

    // Styling runs before any page is shown, so the spinner and text already carry theme colours.
    // A new area always starts on the loading page.
    restyle();
    showLoading();
}

void ListArea::showLoading() { setCurrentWidget(loading_); }

// The glyph and flag are stored before restyle() reads them, so the icon and text colour match
// this call.
void ListArea::showMessage(const QString& text, std::optional<Glyph> glyph, bool danger) {
    glyph_ = glyph;
    danger_ = danger;
    message_->setText(text);
    restyle();
    setCurrentWidget(messagePage_);
}

void ListArea::showList() { setCurrentWidget(list_); }

bool ListArea::isLoadingShown() const { return currentWidget() == loading_; }

bool ListArea::isListShown() const { return currentWidget() == list_; }

void ListArea::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        restyle();
    }
    QStackedWidget::changeEvent(event);
}

// Also runs on palette changes, so every colour is read again from AppColors::current(). The glyph
// pixmap is painted at the widget's device pixel ratio. With no glyph the icon label is hidden, so
// the text moves up.
void ListArea::restyle() {
    const AppColors& c = AppColors::current();
    spinner_->setColor(qColor(c.brand));
    const QColor textColor = danger_ ? dangerText(c) : qColor(c.muted);
    message_->setStyleSheet(QStringLiteral("color: %1; font-size: 15px;").arg(textColor.name()));
    if (glyph_) {
        messageIcon_->setPixmap(paintGlyph(*glyph_, qColor(c.muted), 56, devicePixelRatioF()));
        messageIcon_->show();
    } else {
        messageIcon_->clear();
        messageIcon_->hide();
    }
    list_->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; outline: none; }") +
                         thinScrollBarRules());
}

}  // namespace savdix
