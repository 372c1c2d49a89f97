/*
 * Builds the payment sheet's content and opens it as a modal sheet that yields the recorded sale.
 * PaymentContent keeps the cashier's choice in choice_: the method buttons, the tendered field,
 * the mixed rows, the provider chips and the customer picker each write into it and then call
 * refresh, which redraws every dependent part from choice_ and the payment_plan rules. confirm
 * passes a copy of that choice to the CheckoutController. While the call is awaited, busy_ blocks
 * a second confirm and the picker, and the sheet cannot be dismissed. A success closes the sheet
 * with the sale, and a failure leaves the choice as it was and shows a snack.
 */
#include "ui/pay/payment_sheet.h"

#include "core/format/money_input.h"
#include "core/format/number_text.h"
#include "core/i18n/app_strings.h"
#include "core/models/customer.h"
#include "core/pos/checkout_controller.h"
#include "core/pos/payment_plan.h"
#include "core/pos/pos_providers.h"
#include "core/theme/app_colors.h"
#include "ui/kit/app_snack.h"
#include "ui/kit/brand_button.h"
#include "ui/kit/dialog_providers.h"
#include "ui/kit/dialog_service.h"
#include "ui/kit/painted_icons.h"
#include "ui/kit/qt_colors.h"
#include "ui/kit/retranslatable.h"
#include "ui/kit/style_roles.h"
#include "ui/pay/customer_picker.h"
#include "ui/pay/customer_tile.h"
#include "ui/pay/failure_snack.h"
#include "ui/pay/mixed_rows_view.h"
#include "ui/pay/money_field.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace savdix {

namespace {

// Describes one payment method button: its choice code, its label key and its icon.
struct MethodDef {
    const char* code;
    const char* key;
    Glyph glyph;
};
// The order here is the order of methodButtons_, since buildMethodBar, retranslate, refresh and
// restyle all index both with the same i.
constexpr MethodDef methodDefs[] = {
    {"cash", "pay_cash", Glyph::banknotes},    {"card", "pay_card", Glyph::creditCard},
    {"mobile", "pay_mobile", Glyph::smartphone}, {"credit", "pay_credit", Glyph::wallet},
    {"mixed", "mixed", Glyph::split},
};

struct ProviderDef {
    const char* code;
    const char* label;  // a brand name, the same in every language
    const char* key;    // or a translated word
};
// retranslate sets the text of providerButtons_.back() from provider_other, so the entry without a
// brand label must stay last.
constexpr ProviderDef providerDefs[] = {
    {"click", "Click", nullptr},
    {"uzum", "UzumBank", nullptr},
    {"payme", "Payme", nullptr},
    {"other", nullptr, "provider_other"},
};

// Chips are round only when their radius (16) is at most half their height.
constexpr int chipHeight = 36;

QString sumWord() { return L::t(QStringLiteral("sum")); }

// Joins an amount text, a space and the translated unit word.
QString withSum(const QString& amount) { return amount + QStringLiteral(" ") + sumWord(); }

// An icon whose picture follows the button's checked state: ink when off, white when on.
QIcon segmentIcon(Glyph glyph, const AppColors& c) {
    // Pixmaps at 1x and 2x let Qt pick the sharper one on high-density screens, and QIcon shows
    // the On pixmap while the checkable button is checked.
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        icon.addPixmap(paintGlyph(glyph, qColor(c.ink), 24, ratio), QIcon::Normal, QIcon::Off);
        icon.addPixmap(paintGlyph(glyph, Qt::white, 24, ratio), QIcon::Normal, QIcon::On);
    }
    return icon;
}

// Keys 0 to 9 count, keypad digits included, because KeypadModifier is not excluded. With Ctrl,
// Alt or Meta held, the keys are left to shortcuts.
bool isDigitKey(const QKeyEvent* event) {
    return event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9 &&
           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// The sheet's content. It gathers the cashier's choice (PaymentChoice) and draws what the rules
// of payment_plan.h say about it; CheckoutController decides and records.
class PaymentContent final : public QWidget, public Retranslatable {
public:
    // The tendered field is created before the layout and is reparented into the cash box later.
    // Every member widget must exist before restyle and retranslate run at the end, because both
    // of them touch all the widgets.
    PaymentContent(ProviderContainer& container, double amountToPay, ModalResult<Sale> result)
        : container_(container), amountToPay_(amountToPay), result_(std::move(result)) {
        setObjectName(QStringLiteral("paymentContent"));
        // Made first, so that it is the first to take the focus when the sheet opens: the digits
        // the cashier types at once land in it.
        tendered_ = new MoneyField(this);
        tendered_->setObjectName(QStringLiteral("tenderedField"));
        tendered_->setMinimumHeight(52);
        QFont big = tendered_->font();
        big.setPixelSize(20);
        big.setBold(true);
        tendered_->setFont(big);
        // An empty leading action reserves the icon slot, and restyle gives it the wallet glyph.
        tenderedIcon_ = tendered_->addAction(QIcon(), QLineEdit::LeadingPosition);

        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(14);

        amount_ = new QLabel(this);
        amount_->setObjectName(QStringLiteral("paymentAmount"));
        amount_->setAlignment(Qt::AlignCenter);
        column->addWidget(amount_);

        // The method bar sits at index 1, right after the amount; placeCustomerTile relies on the
        // order amount, bar, tile.
        column->addLayout(buildMethodBar());

        customerTile_ = new CustomerTile(this);
        // A click opens the picker with fromKey false, so picking a customer this way never
        // switches the method.
        connect(customerTile_, &QPushButton::clicked, this, [this] { chooseCustomer(false); });
        column->addWidget(customerTile_);

        column->addWidget(buildCashBox());

        mixed_ = new MixedRowsView(amountToPay_, this);
        // The rows view owns the row data, and the sheet copies it into choice_ after every
        // change.
        connect(mixed_, &MixedRowsView::rowsChanged, this, [this] {
            choice_.rows = mixed_->rows();
            refresh();
        });
        column->addWidget(mixed_);

        column->addWidget(buildProviderBox());

        confirm_ = new BrandButton(QString(), this);
        confirm_->setObjectName(QStringLiteral("paymentConfirm"));
        // setAction runs confirm, whose task is not awaited here; confirm's own busy_ check drops
        // repeated presses.
        confirm_->setAction([this] { confirm(); });
        column->addSpacing(4);
        column->addWidget(confirm_);
        result_.setDefaultButton(confirm_);

        // Every edit of the tendered text, whether typed or from a chip, updates choice_ and
        // redraws the change.
        connect(tendered_, &QLineEdit::textChanged, this, [this] {
            choice_.tendered = tendered_->amount();
            refresh();
        });

        restyle();
        retranslate();
    }

    // Sets every text again in place, then refresh redraws the parts whose text depends on the
    // state, such as the confirm label and the change amount.
    void retranslate() override {
        amount_->setText(withSum(formatAmount(amountToPay_)));
        for (std::size_t i = 0; i < std::size(methodDefs); ++i) {
            methodButtons_[i]->setText(L::t(QString::fromLatin1(methodDefs[i].key)));
        }
        givenLabel_->setText(L::t(QStringLiteral("given_amount")));
        tendered_->setSuffix(sumWord());
        changeCaption_->setText(L::t(QStringLiteral("change_due")));
        providerLabel_->setText(L::t(QStringLiteral("select_provider")));
        // The brand chips keep their fixed labels; only the last chip, the translated one,
        // changes.
        providerButtons_.back()->setText(L::t(QStringLiteral("provider_other")));
        customerTile_->retranslate();
        mixed_->retranslate();
        refresh();
    }

protected:
    bool event(QEvent* event) override {
        // The sheet's own keys win over the shortcuts of the screen beneath it.
        if (event->type() == QEvent::ShortcutOverride &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_F6) {
            // Accepting the override makes Qt deliver F6 as a key press, which travels from the
            // focused child up to keyPressEvent here instead of triggering a shortcut.
            event->accept();
            return true;
        }
        return QWidget::event(event);
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_F6) {
            // Holding F6 opens the picker only once. The repeats are still accepted so that they
            // go no further.
            if (!event->isAutoRepeat()) {
                chooseCustomer(true);
            }
            event->accept();
            return;
        }
        // Digits typed while a button has the focus still mean the money handed over.
        if (choice_.method == QLatin1String("cash") && isDigitKey(event)) {
            tendered_->setFocus(Qt::ShortcutFocusReason);
            // end(false) moves the cursor to the end without selecting anything, so the digit is
            // appended instead of replacing a selection.
            tendered_->end(false);
            tendered_->insert(event->text());
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
    }

    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
            restyle();
        }
        QWidget::changeEvent(event);
    }

private:
    // Builds one checkable tool button per methodDefs entry in an exclusive group. The group keeps
    // a single button checked when the cashier clicks, and refresh sets the checks from choice_.
    QHBoxLayout* buildMethodBar() {
        auto* bar = new QHBoxLayout();
        bar->setSpacing(8);
        auto* group = new QButtonGroup(this);
        group->setExclusive(true);
        for (const MethodDef& def : methodDefs) {
            auto* button = new QToolButton(this);
            const QString code = QString::fromLatin1(def.code);
            button->setObjectName(QStringLiteral("method_") + code);
            button->setProperty("paySegment", true);
            button->setCheckable(true);
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            button->setIconSize(QSize(24, 24));
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            button->setMinimumHeight(66);
            button->setCursor(Qt::PointingHandCursor);
            button->setFocusPolicy(Qt::StrongFocus);
            group->addButton(button);
            // The code is captured by value, and a click only records it through selectMethod.
            connect(button, &QToolButton::clicked, this, [this, code] { selectMethod(code); });
            bar->addWidget(button, 1);
            methodButtons_.push_back(button);
        }
        return bar;
    }

    QWidget* buildCashBox() {
        cashBox_ = new QWidget(this);
        cashBox_->setObjectName(QStringLiteral("cashBox"));
        auto* column = new QVBoxLayout(cashBox_);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        givenLabel_ = new QLabel(cashBox_);
        setRole(givenLabel_, role::muted);
        givenLabel_->setBuddy(tendered_);
        column->addWidget(givenLabel_);
        // The field made first in the constructor moves under the cash box here, so it is hidden
        // together with the other cash parts.
        tendered_->setParent(cashBox_);
        column->addWidget(tendered_);

        auto* chips = new QHBoxLayout();
        chips->setSpacing(8);
        int index = 0;
        // Adds one chip for each amount from quickAmounts, named quickAmount0, quickAmount1 and so
        // on; the amount is cut to whole units both for the chip's label and for the field.
        for (const double quick : quickAmounts(amountToPay_)) {
            auto* chip = new QPushButton(groupThousands(static_cast<qint64>(quick)), cashBox_);
            chip->setObjectName(QStringLiteral("quickAmount%1").arg(index++));
            setRole(chip, role::chip);
            chip->setMinimumHeight(chipHeight);
            chip->setCursor(Qt::PointingHandCursor);
            // The chip takes focus only by Tab, so a click leaves the focus where it was and the
            // handler then puts it in the tendered field.
            chip->setFocusPolicy(Qt::TabFocus);
            connect(chip, &QPushButton::clicked, this, [this, quick] {
                // Setting the text fires textChanged, which updates choice_.tendered and the
                // change shown.
                tendered_->setText(groupThousands(static_cast<qint64>(quick)));
                tendered_->end(false);
                tendered_->setFocus(Qt::OtherFocusReason);
            });
            chips->addWidget(chip);
        }
        chips->addStretch(1);
        column->addLayout(chips);

        changeBox_ = new QFrame(cashBox_);
        changeBox_->setObjectName(QStringLiteral("changeBox"));
        auto* row = new QHBoxLayout(changeBox_);
        row->setContentsMargins(16, 12, 16, 12);
        changeCaption_ = new QLabel(changeBox_);
        changeCaption_->setObjectName(QStringLiteral("changeCaption"));
        changeValue_ = new QLabel(changeBox_);
        changeValue_->setObjectName(QStringLiteral("changeValue"));
        row->addWidget(changeCaption_);
        row->addStretch(1);
        row->addWidget(changeValue_);
        column->addWidget(changeBox_);
        return cashBox_;
    }

    QWidget* buildProviderBox() {
        providerBox_ = new QWidget(this);
        providerBox_->setObjectName(QStringLiteral("providerBox"));
        auto* column = new QVBoxLayout(providerBox_);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        providerLabel_ = new QLabel(providerBox_);
        setRole(providerLabel_, role::muted);
        column->addWidget(providerLabel_);
        auto* chips = new QHBoxLayout();
        chips->setSpacing(8);
        auto* group = new QButtonGroup(this);
        group->setExclusive(true);
        for (const ProviderDef& def : providerDefs) {
            const QString code = QString::fromLatin1(def.code);
            // A null label leaves the chip empty until retranslate fills it in.
            auto* chip = new QPushButton(def.label ? QString::fromLatin1(def.label) : QString(), providerBox_);
            chip->setObjectName(QStringLiteral("provider_") + code);
            setRole(chip, role::chip);
            chip->setMinimumHeight(chipHeight);
            chip->setCheckable(true);
            chip->setCursor(Qt::PointingHandCursor);
            group->addButton(chip);
            // The click only records the provider; whether the box is shown at all is decided by
            // offersProviders in refresh.
            connect(chip, &QPushButton::clicked, this, [this, code] {
                choice_.provider = code;
                refresh();
            });
            chips->addWidget(chip);
            providerButtons_.push_back(chip);
        }
        chips->addStretch(1);
        column->addLayout(chips);
        return providerBox_;
    }

    void selectMethod(const QString& code) {
        // Switching clears nothing: the tendered amount, the rows and the provider stay.
        choice_.method = code;
        refresh();
        // The focus follows the method so the cashier can type at once: the tendered field for
        // cash, the first typed row for mixed.
        if (code == QLatin1String("cash")) {
            tendered_->setFocus(Qt::OtherFocusReason);
        } else if (code == QLatin1String("mixed")) {
            mixed_->focusFirstAmount();
        }
    }

    // Redraws everything that depends on choice_, and every change handler ends here. It sets the
    // checks itself, so the buttons match choice_ even when the choice changes from code, as it
    // does with F6.
    void refresh() {
        const QString& method = choice_.method;
        for (std::size_t i = 0; i < std::size(methodDefs); ++i) {
            methodButtons_[i]->setChecked(method == QLatin1String(methodDefs[i].code));
        }
        for (std::size_t i = 0; i < std::size(providerDefs); ++i) {
            providerButtons_[i]->setChecked(choice_.provider == QLatin1String(providerDefs[i].code));
        }
        // offersCredit decides both whether the customer tile is shown and which text the confirm
        // button carries.
        const bool credit = offersCredit(choice_);
        placeCustomerTile();
        customerTile_->setVisible(credit);
        cashBox_->setVisible(method == QLatin1String("cash"));
        mixed_->setVisible(method == QLatin1String("mixed"));
        providerBox_->setVisible(offersProviders(choice_));

        // The change is computed even while the cash box is hidden; the box is simply not shown
        // then.
        const double change = changeDue(amountToPay_, choice_.tendered);
        changeValue_->setText(withSum(formatWholeAmount(change)));
        const bool owesChange = change > 0;
        // The property starts out unset, so the first refresh always styles the box. After that,
        // the style sheet is rebuilt only when the owes state flips, for example when the change
        // first becomes positive.
        if (changeBox_->property("owesChange").toBool() != owesChange || !changeBox_->property("owesChange").isValid()) {
            changeBox_->setProperty("owesChange", owesChange);
            restyleChange();
        }

        confirm_->setText(L::t(credit ? QStringLiteral("sell_on_credit") : QStringLiteral("confirm")));
        // The button shows its loading state for as long as confirm awaits the controller.
        confirm_->setLoading(busy_);
    }

    // The tile follows the method bar on credit, and the rows (under "Add row") when mixed.
    void placeCustomerTile() {
        const bool mixed = choice_.method == QLatin1String("mixed");
        // tileUnderRows_ starts false, which matches the tile's place after the method bar at
        // construction, so only a switch to or from mixed moves the tile.
        if (tileUnderRows_ == mixed) {
            return;
        }
        tileUnderRows_ = mixed;
        auto* column = static_cast<QVBoxLayout*>(layout());
        column->removeWidget(customerTile_);
        // Indices close up after the removal. With amount 0, bar 1, tile 2, cash 3 and rows 4,
        // removing the tile moves the rows to 3, so mixed inserts the tile at 4, right after the
        // rows. Going back, the amount is still at 0, and 0 + 2 puts the tile after the bar.
        const int at = mixed ? column->indexOf(mixed_) + 1 : column->indexOf(amount_) + 2;
        column->insertWidget(at, customerTile_);
    }

    void restyle() {
        const AppColors& c = AppColors::current();
        if (c == colors_) {
            return;  // the style of a child changed, not the palette
        }
        colors_ = c;
        for (std::size_t i = 0; i < std::size(methodDefs); ++i) {
            methodButtons_[i]->setIcon(segmentIcon(methodDefs[i].glyph, c));
        }
        tenderedIcon_->setIcon(glyphIcon(Glyph::wallet, qColor(c.muted), 20));
        confirm_->setIcon(glyphIcon(Glyph::check, Qt::white));
        QFont amountFont = amount_->font();
        amountFont.setPixelSize(30);
        amountFont.setBold(true);
        amount_->setFont(amountFont);
        // The method buttons are picked out by their paySegment property. The checked state uses
        // the brand colour with white text, which matches the white On pixmaps from segmentIcon.
        setStyleSheet(QStringLiteral(
                          "QToolButton[paySegment=\"true\"] { background: %1; color: %2; border: 1px solid %3;"
                          " border-radius: 12px; padding: 6px 4px; font-size: 13px; font-weight: 600; }"
                          "QToolButton[paySegment=\"true\"]:hover { border-color: %4; }"
                          "QToolButton[paySegment=\"true\"]:focus { border: 2px solid %4; }"
                          "QToolButton[paySegment=\"true\"]:checked { background: %4; color: white; border-color: %4; }")
                          .arg(cssColor(c.surface), cssColor(c.ink), cssColor(c.line), cssColor(c.brand)));
        // The change box has its own style sheet, since its colours also depend on whether change
        // is owed.
        restyleChange();
    }

    // Reads the owesChange property that refresh sets; this runs both on a palette change and when
    // that state flips.
    void restyleChange() {
        const AppColors& c = AppColors::current();
        const bool owes = changeBox_->property("owesChange").toBool();
        // The change to hand back stands out in the accent colour; none is plain.
        changeBox_->setStyleSheet(
            QStringLiteral("QFrame#changeBox { background: %1; border: 1px solid %2; border-radius: 14px; }"
                           "QLabel#changeCaption { color: %3; font-size: 15px; font-weight: 600; }"
                           "QLabel#changeValue { color: %4; font-size: 22px; font-weight: 700; }")
                .arg(cssColor(owes ? c.brandSoft : c.surface), cssColor(owes ? c.accent : c.line),
                     cssColor(owes ? c.accent : c.muted), cssColor(owes ? c.accent : c.ink)));
    }

    QCoro::Task<void> chooseCustomer(bool fromKey) {
        // The call does nothing while a picker is already open or a confirm is in flight.
        if (busy_ || picking_) {
            co_return;
        }
        picking_ = true;
        // The sheet may be closed and deleted while the picker is open. The guarded pointer
        // becomes null then, and nothing after the wait touches members.
        QPointer<PaymentContent> self(this);
        const std::optional<Customer> picked = co_await pickCustomer(this, container_);
        if (!self) {
            co_return;
        }
        // picking_ is cleared only after the wait, so F6 or a tile click while the picker is open
        // is ignored.
        picking_ = false;
        if (!picked) {
            co_return;  // dismissed: the chosen customer stays as it was
        }
        customer_ = picked;
        choice_.customerId = picked->id;
        customerTile_->setCustomer(customer_);
        // F6 on a single-method sheet that offers no credit means "this goes on the customer's
        // credit"; mixed rows are the cashier's own split and stay as they are.
        if (fromKey && !offersCredit(choice_) && choice_.method != QLatin1String("mixed")) {
            choice_.method = QStringLiteral("credit");
        }
        refresh();
    }

    QCoro::Task<void> confirm() {
        // The call also does nothing once result_ is no longer open.
        if (busy_ || !result_.isOpen()) {
            co_return;  // a second press while the first is recorded
        }
        busy_ = true;
        // A sale being recorded is the caller's to announce: the sheet stays until it is known.
        result_.setDismissible(false);
        refresh();
        QPointer<PaymentContent> self(this);
        const std::shared_ptr<CheckoutController> checkout = container_.read(checkoutProvider);
        // The controller gets a copy, so edits to choice_ during the wait cannot change what is
        // recorded.
        PaymentChoice choice = choice_;
        const Outcome<Sale> outcome = co_await checkout->confirm(std::move(choice), amountToPay_);
        // If the sheet was destroyed during the wait, nothing more is done with the outcome.
        if (!self) {
            co_return;
        }
        busy_ = false;
        // Dismissal is allowed again before the outcome is looked at, for success and failure
        // alike.
        result_.setDismissible(true);
        if (outcome) {
            // The recorded sale closes the sheet and becomes the value that openPaymentSheet
            // returns.
            result_.done(outcome.value());
            co_return;
        }
        refresh();
        const Failure& failure = outcome.failure();
        // A refusal shows its own text in red with the info glyph and without the error prefix. An
        // error goes through showFailureSnack, and a failure that is neither of the two shows
        // nothing.
        if (failure.isRefused()) {
            showAppSnack(this, failure.text, AppColors::current().danger, Glyph::info);
        } else if (failure.isError()) {
            // Nothing was recorded: the cashier sees why and may press again.
            showFailureSnack(this, failure.text);
        }
    }

    ProviderContainer& container_;
    const double amountToPay_;
    ModalResult<Sale> result_;
    // The single record of what the cashier chose; every control writes into it, and refresh reads
    // only from it.
    PaymentChoice choice_;
    // The whole customer is kept for the tile, while choice_ carries only the id.
    std::optional<Customer> customer_;
    // True while confirm awaits the controller. It blocks a second confirm and the picker, and it
    // drives the button's loading state.
    bool busy_ = false;
    bool picking_ = false;
    // Records where the customer tile sits now: false means after the method bar, true means under
    // the mixed rows.
    bool tileUnderRows_ = false;
    // The palette that was last applied, which lets restyle skip its work when the palette is
    // unchanged.
    AppColors colors_;

    QLabel* amount_ = nullptr;
    std::vector<QToolButton*> methodButtons_;
    CustomerTile* customerTile_ = nullptr;
    QWidget* cashBox_ = nullptr;
    QLabel* givenLabel_ = nullptr;
    MoneyField* tendered_ = nullptr;
    QAction* tenderedIcon_ = nullptr;
    QFrame* changeBox_ = nullptr;
    QLabel* changeCaption_ = nullptr;
    QLabel* changeValue_ = nullptr;
    MixedRowsView* mixed_ = nullptr;
    QWidget* providerBox_ = nullptr;
    QLabel* providerLabel_ = nullptr;
    std::vector<QPushButton*> providerButtons_;
    BrandButton* confirm_ = nullptr;
};

}  // namespace

// Opens the sheet over host and waits for it. The result is whatever optional sale the dialog
// service returns for the sheet.
QCoro::Task<std::optional<Sale>> openPaymentSheet(QWidget* host, ProviderContainer& container,
                                                  double amountToPay) {
    const std::shared_ptr<DialogService> dialogs = container.read(dialogServiceProvider);
    const ModalOptions options =
        ModalOptions::named(QStringLiteral("paymentSheet")).withTitleKey(QStringLiteral("payment"));
    // The dialog service calls build with the ModalResult that the content closes through, and
    // each content gets the same container and amount to pay.
    auto build = [&container, amountToPay](ModalResult<Sale> result) -> QWidget* {
        return new PaymentContent(container, amountToPay, std::move(result));
    };
    std::optional<Sale> sale = co_await dialogs->sheet<Sale>(host, options, build);
    co_return sale;
}

}  // namespace savdix
