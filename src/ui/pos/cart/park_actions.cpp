/*
 * Runs the two hold-cart flows on top of CartParking and the dialog service. parkCurrentCart
 * checks the cart, asks CartParking for the held count to propose a label, opens ParkLabelDialog
 * and then holds the cart under the chosen label. showParkSheet opens ParkSheet, which redraws
 * from parkedCartsProvider on every change and starts the free coroutines resumeFromSheet and
 * deleteFromSheet from its buttons. Those coroutines make their own CartParking and keep the host
 * only through a QPointer, so they can run to their end and report even after the sheet or the
 * host is gone; every failure ends in the same red snack.
 */
#include "ui/pos/cart/park_actions.h"

#include "core/i18n/app_strings.h"
#include "core/pos/cart_parking.h"
#include "core/pos/pos_providers.h"
#include "core/theme/app_colors.h"
#include "ui/kit/app_snack.h"
#include "ui/kit/dialog_providers.h"
#include "ui/kit/dialog_service.h"
#include "ui/kit/painted_icons.h"
#include "ui/kit/progress_spinner.h"
#include "ui/kit/qt_colors.h"
#include "ui/kit/style_roles.h"
#include "ui/pos/cart/cart_texts.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace savdix {

namespace {

// Only the translated "error" word is shown in the danger colour; the exception's own message is
// not passed on.
void showFailure(QWidget* host) {
    showAppSnack(host, L::t(QStringLiteral("error")), AppColors::current().danger, Glyph::error);
}

// The label of the cart to hold, offered as "Mijoz n+1"; a blank label saves that same one.
class ParkLabelDialog : public QWidget {
public:
    // The result handle is kept so that the Cancel and Save buttons and the modal's default button
    // all report through it.
    ParkLabelDialog(QString proposed, ModalResult<QString> result)
        : proposed_(std::move(proposed)), result_(std::move(result)) {
        setObjectName(QStringLiteral("parkLabelContent"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        auto* caption = new QLabel(QStringLiteral("Nomi (mijoz)"), this);
        setRole(caption, role::muted);
        // Made before the buttons, so that it takes the focus as the dialog opens.
        field_ = new QLineEdit(proposed_, this);
        field_->setObjectName(QStringLiteral("parkLabelField"));
        field_->setMinimumHeight(48);
        field_->addAction(glyphIcon(Glyph::person, qColor(AppColors::current().muted)),
                          QLineEdit::LeadingPosition);
        // Selecting the proposed label lets the first keystroke replace it instead of appending to
        // it.
        field_->selectAll();
        column->addWidget(caption);
        column->addWidget(field_);
        column->addSpacing(12);

        auto* buttons = new QHBoxLayout();
        buttons->addStretch(1);
        auto* cancel = new QPushButton(QStringLiteral("Bekor"), this);
        cancel->setObjectName(QStringLiteral("parkLabelCancel"));
        setRole(cancel, role::outlined);
        auto* save = new QPushButton(L::t(QStringLiteral("save")), this);
        save->setObjectName(QStringLiteral("parkLabelSave"));
        setRole(save, role::filled);
        for (QPushButton* button : {cancel, save}) {
            button->setMinimumHeight(44);
            button->setMinimumWidth(110);
            button->setCursor(Qt::PointingHandCursor);
            buttons->addWidget(button);
        }
        column->addLayout(buttons);

        connect(cancel, &QPushButton::clicked, this, [this] { result_.dismiss(); });
        connect(save, &QPushButton::clicked, this, [this] {
            // Trimming makes a whitespace-only entry count as blank, so "   " saves the proposed
            // label.
            const QString label = field_->text().trimmed();
            result_.done(label.isEmpty() ? proposed_ : label);
        });
        // Save becomes the modal's default button, so Enter in the field presses it.
        result_.setDefaultButton(save);
    }

private:
    QString proposed_;
    ModalResult<QString> result_;
    QLineEdit* field_ = nullptr;
};

// Takes the host as a QPointer and the sheet handle and cart by value, so nothing here depends on
// the ParkSheet that started it still existing. A failed resume shows the error snack and leaves
// the sheet open.
QCoro::Task<void> resumeFromSheet(QPointer<QWidget> host, ProviderContainer& container,
                                  ModalResult<ModalClosed> sheet, ParkedCart chosen) {
    CartParking parking(container);
    std::optional<CartParking::Resumed> resumed;
    try {
        resumed = co_await parking.resume(chosen);
    } catch (const std::exception&) {
        if (host) {
            showFailure(host);
        }
        co_return;
    }
    // The sheet may have been closed during the await; then neither done() nor the success snack
    // is issued.
    if (!sheet.isOpen()) {
        co_return;
    }
    // Closing with ModalClosed completes the sheet() await in showParkSheet.
    sheet.done(ModalClosed{});
    if (host) {
        // heldCurrent picks the wording: whether the cart on screen was held first before this one
        // was restored.
        const QString label = resumed->cart.label;
        showAppSnack(host, resumed->heldCurrent
                               ? QStringLiteral("Joriy savat saqlandi, \"") + label + QStringLiteral("\" tiklandi")
                               : QStringLiteral("\"") + label + QStringLiteral("\" savati tiklandi"));
    }
}

// The id is taken by value because the card that asked for it may be deleted while the removal is
// awaited; success shows no snack.
QCoro::Task<void> deleteFromSheet(QPointer<QWidget> host, ProviderContainer& container, QString cartId) {
    CartParking parking(container);
    try {
        co_await parking.remove(cartId);
    } catch (const std::exception&) {
        if (host) {
            showFailure(host);
        }
    }
}

// The held carts, following the list as it changes; a resume or delete started here runs to
// its end even when the sheet is closed meanwhile.
class ParkSheet : public QWidget {
public:
    // Builds the title and an empty body_ that render() refills as a whole each time.
    ParkSheet(QWidget* host, ProviderContainer& container, ModalResult<ModalClosed> result)
        : host_(host), container_(container), result_(std::move(result)) {
        setObjectName(QStringLiteral("parkSheetContent"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        auto* title = new QLabel(QStringLiteral("Kutib turgan savatlar"), this);
        title->setObjectName(QStringLiteral("parkSheetTitle"));
        title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
        column->addWidget(title);
        body_ = new QWidget(this);
        auto* bodyLayout = new QVBoxLayout(body_);
        bodyLayout->setContentsMargins(0, 0, 0, 0);
        bodyLayout->setSpacing(8);
        column->addWidget(body_);
        column->addStretch(1);

        // Every change of parkedCartsProvider redraws the list; the direct render() draws the
        // state already present when the sheet opens.
        container_.listen(parkedCartsProvider, this, [this] { render(); });
        render();
    }

protected:
    // Setting style sheets inside render() raises palette events too, so only a real change of
    // AppColors against the palette last drawn with triggers another render; otherwise this would
    // redraw endlessly.
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) &&
            !(AppColors::current() == colors_)) {
            render();
        }
    }

private:
    // Removes only the direct children of body_, i.e. the spinner, error label, empty placeholder
    // or cards; hiding first makes the old content vanish at once while deleteLater defers the
    // destruction until control returns to the event loop.
    void clearBody() {
        for (QWidget* child : body_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            // A button of the old list may be the one whose click led here.
            child->hide();
            child->deleteLater();
        }
    }

    // Draws exactly one of four states: a spinner while loading, the error text, an empty
    // placeholder, or one card per held cart in the provider's order; colors_ records the palette
    // used.
    void render() {
        const auto holder = container_.read(parkedCartsProvider);
        const AsyncValue<std::vector<ParkedCart>>& state = holder->state();
        clearBody();
        auto* layout = static_cast<QVBoxLayout*>(body_->layout());
        const AppColors& c = AppColors::current();
        colors_ = c;
        if (state.isLoading()) {
            auto* spinner = new ProgressSpinner(28, 3, body_);
            spinner->setObjectName(QStringLiteral("parkSheetLoading"));
            spinner->setColor(qColor(c.brand));
            layout->addWidget(spinner, 0, Qt::AlignHCenter);
        } else if (state.hasError()) {
            auto* error = new QLabel(L::t(QStringLiteral("error")) + QStringLiteral(": ") + state.error, body_);
            error->setObjectName(QStringLiteral("parkSheetError"));
            error->setWordWrap(true);
            setRole(error, role::danger);
            layout->addWidget(error);
        } else if (state.value->empty()) {
            auto* empty = new QWidget(body_);
            empty->setObjectName(QStringLiteral("parkSheetEmpty"));
            auto* emptyColumn = new QVBoxLayout(empty);
            emptyColumn->setContentsMargins(0, 24, 0, 24);
            auto* icon = new QLabel(empty);
            icon->setPixmap(paintGlyph(Glyph::pause, qColor(c.muted), 56, devicePixelRatioF()));
            icon->setAlignment(Qt::AlignCenter);
            auto* text = new QLabel(QStringLiteral("Kutayotgan savat yoʻq"), empty);
            text->setAlignment(Qt::AlignCenter);
            setRole(text, role::muted);
            emptyColumn->addWidget(icon);
            emptyColumn->addWidget(text);
            layout->addWidget(empty);
        } else {
            bool first = true;
            for (const ParkedCart& cart : *state.value) {
                QPushButton* resume = addCard(cart);
                // Only the first card's resume button takes the focus, and only while the sheet is
                // still open, so a redraw after closing does not grab focus.
                if (first && result_.isOpen()) {
                    // The cashier at the keyboard resumes the newest cart with Enter.
                    resume->setFocus(Qt::OtherFocusReason);
                    first = false;
                }
            }
        }
    }

    // Builds one card (badge, label, subtitle, delete and resume buttons) into body_ and returns
    // its resume button so render() can focus it.
    QPushButton* addCard(const ParkedCart& cart) {
        const AppColors& c = AppColors::current();
        auto* card = new QFrame(body_);
        card->setObjectName(QStringLiteral("parkCard"));
        setRole(card, role::card);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(12);

        auto* badge = new QLabel(card);
        badge->setFixedSize(40, 40);
        badge->setAlignment(Qt::AlignCenter);
        badge->setPixmap(paintGlyph(Glyph::pause, Qt::white, 20, devicePixelRatioF()));
        badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 20px; border: none;").arg(cssColor(c.brand)));
        row->addWidget(badge);

        auto* texts = new QVBoxLayout();
        texts->setSpacing(2);
        auto* label = new QLabel(cart.label, card);
        label->setObjectName(QStringLiteral("parkCardLabel"));
        label->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px; border: none;"));
        auto* subtitle = new QLabel(parkedCartSubtitle(cart), card);
        subtitle->setObjectName(QStringLiteral("parkCardSubtitle"));
        setRole(subtitle, role::muted);
        subtitle->setStyleSheet(QStringLiteral("border: none;"));
        texts->addWidget(label);
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);

        auto* remove = new QToolButton(card);
        remove->setObjectName(QStringLiteral("parkDelete"));
        remove->setIcon(glyphIcon(Glyph::trash, dangerText(c)));
        remove->setIconSize(QSize(22, 22));
        remove->setFixedSize(44, 44);
        remove->setAutoRaise(true);
        remove->setCursor(Qt::PointingHandCursor);
        // Enter never deletes: the keyboard reaches only the resume buttons.
        remove->setFocusPolicy(Qt::NoFocus);
        remove->setToolTip(L::t(QStringLiteral("delete")));
        row->addWidget(remove);

        auto* resume = new QPushButton(L::t(QStringLiteral("resume")), card);
        resume->setObjectName(QStringLiteral("parkResume"));
        setRole(resume, role::filled);
        resume->setMinimumHeight(44);
        resume->setCursor(Qt::PointingHandCursor);
        row->addWidget(resume);

        // Copies host, container and id into locals so the delete lambda captures no `this` and
        // the removal it starts does not depend on the sheet.
        const QPointer<QWidget> host = host_;
        ProviderContainer& container = container_;
        const QString id = cart.id;
        // The delete starts at once with no confirmation dialog.
        connect(remove, &QToolButton::clicked, this, [host, &container, id] { deleteFromSheet(host, container, id); });
        // The resume lambda captures the whole cart by value, since resumeFromSheet needs it after
        // the card is gone.
        connect(resume, &QPushButton::clicked, this, [this, host, &container, cart] {
            if (resuming_) {
                return;  // a double click resumes once
            }
            resuming_ = true;
            // result_ is passed as a copy so resumeFromSheet can close the sheet itself once the
            // resume succeeds.
            resumeFromSheet(host, container, result_, cart);
        });
        static_cast<QVBoxLayout*>(body_->layout())->addWidget(card);
        return resume;
    }

    QPointer<QWidget> host_;
    ProviderContainer& container_;
    ModalResult<ModalClosed> result_;
    QWidget* body_ = nullptr;
    AppColors colors_;  // the palette the cards were drawn in
    bool resuming_ = false;
};

}  // namespace

// The guard turns null if the host is destroyed during any await below; each later snack checks it
// first.
QCoro::Task<void> parkCurrentCart(QWidget* host, ProviderContainer& container) {
    QPointer<QWidget> guard(host);
    const auto cart = container.read(cartProvider);
    // An empty cart gets a muted info snack and no dialog; host is used directly here because
    // nothing has been awaited yet.
    if (cart->lines().empty()) {
        showAppSnack(host, QStringLiteral("Savat bo\u02BBsh"), AppColors::current().muted, Glyph::info);
        co_return;
    }
    CartParking parking(container);
    int held = 0;
    try {
        // The number of carts already held feeds CartParking::labelFor for the proposed label.
        held = co_await parking.heldCount();
    } catch (const std::exception&) {
        if (guard) {
            showFailure(guard);
        }
        co_return;
    }
    // If the host died while the count was fetched, no dialog is opened over it.
    if (!guard) {
        co_return;
    }
    const auto dialogs = container.read(dialogServiceProvider);
    const ModalOptions options =
        ModalOptions::named(QStringLiteral("parkLabelDialog")).withTitleKey(QStringLiteral("park_title"));
    const QString proposed = CartParking::labelFor(held);
    // proposed is captured by reference, which holds only while this frame waits in the co_await;
    // ParkLabelDialog takes its own copy.
    auto build = [&proposed](ModalResult<QString> result) { return new ParkLabelDialog(proposed, result); };
    const std::optional<QString> label = co_await dialogs->dialog<QString>(host, options, build);
    // No value means the dialog was dismissed (Cancel or Escape), and nothing is held.
    if (!label) {
        co_return;
    }
    try {
        // A failed hold shows the error snack and returns before the success message.
        co_await parking.hold(*label);
    } catch (const std::exception&) {
        if (guard) {
            showFailure(guard);
        }
        co_return;
    }
    if (guard) {
        showAppSnack(guard, QStringLiteral("Savat kutib turishga qo\u02BByildi"));
    }
}

// Completes when the sheet closes, either dismissed or closed by a successful resume; host is
// passed raw and ParkSheet wraps it in a QPointer.
QCoro::Task<void> showParkSheet(QWidget* host, ProviderContainer& container) {
    const auto dialogs = container.read(dialogServiceProvider);
    const ModalOptions options = ModalOptions::named(QStringLiteral("parkSheet"));
    auto build = [host, &container](ModalResult<ModalClosed> result) {
        return new ParkSheet(host, container, result);
    };
    co_await dialogs->sheet<ModalClosed>(host, options, build);
}

}  // namespace savdix
