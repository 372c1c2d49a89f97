/*
 * Builds and runs the repayment sheet for one customer. showRepaySheet asks the dialog service for
 * a sheet whose body is a RepaySheet tied to a ModalResult<bool>. The sheet finishes that result
 * with true only after a successful repay call; a sheet closed without a result comes back as
 * false. Inside the sheet, amount_ is the value that gets paid. setAmount keeps it in step with
 * the field when code sets the amount, and clampToDebt does so when the cashier types. setMethod
 * keeps method_ and the checked segment together. retranslate sets the words and ends in restyle,
 * which palette changes also call to set the colours.
 */
#include "ui/customers/repay_sheet.h"

#include "core/customers/customer_controller.h"
#include "core/format/money_input.h"
#include "core/format/number_text.h"
#include "core/i18n/app_strings.h"
#include "core/theme/app_colors.h"
#include "ui/kit/app_snack.h"
#include "ui/kit/brand_button.h"
#include "ui/kit/dialog_providers.h"
#include "ui/kit/painted_icons.h"
#include "ui/kit/qt_colors.h"
#include "ui/kit/style_roles.h"
#include "ui/kit/thousands_separator_input_formatter.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <array>

namespace savdix {

namespace {

// One payment method: value is what is stored in method_ and sent to repay, key is the translation
// key of the segment's text, and name is the segment's object name.
struct MethodDef {
    const char* value;
    const char* key;
    const char* name;
};

// The segments are built in this order, so methods_[i] always pairs with methodDefs[i] in
// retranslate, restyle and setMethod. The first entry is the method the sheet starts with.
constexpr std::array<MethodDef, 3> methodDefs{{
    {"cash", "pay_cash", "repayCash"},
    {"card", "pay_card", "repayCard"},
    {"mobile", "pay_mobile", "repayMobile"},
}};

}  // namespace

// The build lambda holds the container by reference, so the container must outlive the sheet. The
// customer is copied into the lambda.
QCoro::Task<bool> showRepaySheet(ProviderContainer& container, QWidget* host, Customer customer) {
    const ModalOptions options = ModalOptions::named(QStringLiteral("repaySheet")).withMaxWidth(560);
    auto build = [&container, customer](ModalResult<bool> result) {
        return new RepaySheet(container, customer, result);
    };
    const std::shared_ptr<DialogService> dialogs = container.read(dialogServiceProvider);
    const std::optional<bool> repaid = co_await dialogs->sheet<bool>(host, options, build);
    // An empty optional, meaning the sheet closed without a result, counts the same as no
    // repayment.
    co_return repaid.value_or(false);
}

// method_ starts at the first definition, so the setMethod call at the end of the constructor
// checks that segment.
RepaySheet::RepaySheet(ProviderContainer& container, Customer customer, ModalResult<bool> result, QWidget* parent)
    : QWidget(parent),
      container_(container),
      customer_(std::move(customer)),
      result_(std::move(result)),
      method_(QString::fromLatin1(methodDefs[0].value)) {
    setObjectName(QStringLiteral("repaySheetContent"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    name_ = new QLabel(customer_.name, this);
    name_->setObjectName(QStringLiteral("repayName"));
    name_->setAlignment(Qt::AlignCenter);
    name_->setWordWrap(true);
    column->addWidget(name_);
    debt_ = new QLabel(this);
    debt_->setObjectName(QStringLiteral("repayDebt"));
    debt_->setAlignment(Qt::AlignCenter);
    column->addWidget(debt_);
    column->addSpacing(4);

    amountLabel_ = new QLabel(QStringLiteral("Toʻlov summasi"), this);
    column->addWidget(amountLabel_);
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("repayAmount"));
    QFont big = field_->font();
    big.setPixelSize(22);
    big.setBold(true);
    field_->setFont(big);
    ThousandsSeparatorInputFormatter::attach(field_);
    // The suffix label sits inside the line edit through a layout on the field itself. The 44px
    // right text margin set below keeps typed digits from running under it.
    auto* suffixLayout = new QHBoxLayout(field_);
    suffixLayout->setContentsMargins(0, 0, 18, 0);
    suffixLayout->addStretch(1);
    suffix_ = new QLabel(QStringLiteral("soʻm"), field_);
    suffixLayout->addWidget(suffix_);
    field_->setTextMargins(0, 0, 44, 0);
    amountLabel_->setBuddy(field_);
    column->addWidget(field_);
    // textEdited fires only for the user's own edits, not for setText, so the setText inside
    // setAmount does not call clampToDebt again.
    connect(field_, &QLineEdit::textEdited, this, [this] { clampToDebt(); });

    auto* payAllRow = new QHBoxLayout();
    payAllRow->addStretch(1);
    payAll_ = new QPushButton(this);
    payAll_->setObjectName(QStringLiteral("repayPayAll"));
    payAll_->setCursor(Qt::PointingHandCursor);
    payAll_->setFocusPolicy(Qt::TabFocus);
    // Pay all resets to the full debt. If the debt is zero or less, this clears the field and sets
    // amount_ to that value.
    connect(payAll_, &QPushButton::clicked, this, [this] { setAmount(customer_.debtBalance); });
    payAllRow->addWidget(payAll_);
    column->addLayout(payAllRow);

    auto* methodRow = new QHBoxLayout();
    methodRow->setSpacing(0);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (const MethodDef& def : methodDefs) {
        auto* segment = new QPushButton(this);
        segment->setObjectName(QString::fromLatin1(def.name));
        setRole(segment, role::segment);
        segment->setCheckable(true);
        segment->setCursor(Qt::PointingHandCursor);
        // A click leaves the keys in the amount, so Enter still accepts; Tab reaches it.
        segment->setFocusPolicy(Qt::TabFocus);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        group->addButton(segment);
        const QString value = QString::fromLatin1(def.value);
        connect(segment, &QPushButton::clicked, this, [this, value] { setMethod(value); });
        methodRow->addWidget(segment);
        methods_.push_back(segment);
    }
    column->addLayout(methodRow);
    column->addSpacing(4);

    accept_ = new BrandButton(QString(), this);
    accept_->setObjectName(QStringLiteral("repayAccept"));
    accept_->setAction([this] { accept(); });
    column->addWidget(accept_);
    result_.setDefaultButton(accept_);

    // When the balance is not positive, the field starts empty and amount_ stays 0.
    if (customer_.debtBalance > 0) {
        setAmount(customer_.debtBalance);
    }
    // Passing method_ itself only updates which segment is checked.
    setMethod(method_);
    retranslate();
    // The amount takes the keys at once: a cashier types what the customer hands over.
    QTimer::singleShot(0, field_, [field = QPointer<QLineEdit>(field_)] {
        if (field) {
            field->setFocus(Qt::OtherFocusReason);
            field->end(false);
        }
    });
}

// The debt line is the translated "debt" word, a colon, the formatted balance and the translated
// currency word. restyle runs last so that colours are set with the new texts.
void RepaySheet::retranslate() {
    debt_->setText(L::t(QStringLiteral("debt")) + QStringLiteral(": ") + formatAmount(customer_.debtBalance) +
                   QLatin1Char(' ') + L::t(QStringLiteral("sum")));
    payAll_->setText(L::t(QStringLiteral("pay_all")));
    for (std::size_t i = 0; i < methods_.size(); ++i) {
        methods_[i]->setText(L::t(QString::fromLatin1(methodDefs[i].key)));
    }
    accept_->setText(L::t(QStringLiteral("accept")));
    restyle();
}

// Only palette changes restyle here; language changes arrive through retranslate.
void RepaySheet::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        restyle();
    }
    QWidget::changeEvent(event);
}

void RepaySheet::restyle() {
    const AppColors& c = AppColors::current();
    // Every style sheet is rebuilt from AppColors::current() on each call, so the labels follow
    // whichever theme is active.
    name_->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold; color: %1;").arg(qColor(c.ink).name()));
    debt_->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600; color: %1;").arg(dangerText(c).name()));
    amountLabel_->setStyleSheet(QStringLiteral("font-size: 13px; color: %1;").arg(qColor(c.muted).name()));
    suffix_->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600; color: %1; background: transparent;")
                               .arg(qColor(c.muted).name()));
    payAll_->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-size: 14px; font-weight: 600; border: none;"
                                          " padding: 6px 10px; border-radius: 10px; background: transparent; }"
                                          "QPushButton:hover, QPushButton:focus { background: %2; }")
                               .arg(qColor(c.brand).name(), cssColor(c.brandSoft)));
    accept_->setIcon(glyphIcon(Glyph::check, Qt::white));
    // One row of segments: only the outer corners are round.
    for (std::size_t i = 0; i < methods_.size(); ++i) {
        // Worked example with three segments: i=0 gets left radius 12 and right radius 0, i=1 gets
        // 0 on both sides, and i=2 gets left radius 0 and right radius 12.
        const bool first = i == 0;
        const bool last = i + 1 == methods_.size();
        methods_[i]->setStyleSheet(
            QStringLiteral("QPushButton { border-top-left-radius: %1px; border-bottom-left-radius: %1px;"
                           " border-top-right-radius: %2px; border-bottom-right-radius: %2px; min-height: 30px;"
                           " font-size: 14px; font-weight: 600; }")
                .arg(first ? 12 : 0)
                .arg(last ? 12 : 0));
    }
}

void RepaySheet::setAmount(double amount) {
    // The field holds whole so'm (its filter keeps digits only): a debt with a fraction shows
    // rounded, and the amount itself stays exact.
    amount_ = amount;
    // An amount of zero or less empties the field.
    field_->setText(amount > 0 ? formatWholeAmount(amount) : QString());
    field_->end(false);
}

void RepaySheet::clampToDebt() {
    // moneyFieldValue turns the formatted text back into a number. Example with a debt of 50 000:
    // typing 70 000 calls setAmount(50000), which rewrites the field. Typing 30 000 sets amount_
    // to 30000 and leaves the text as typed.
    const double typed = static_cast<double>(moneyFieldValue(field_->text()));
    if (typed > customer_.debtBalance) {
        setAmount(customer_.debtBalance);
    } else {
        amount_ = typed;
    }
}

// Checks the segment whose definition value equals the given method.
void RepaySheet::setMethod(const QString& method) {
    method_ = method;
    for (std::size_t i = 0; i < methods_.size(); ++i) {
        methods_[i]->setChecked(method_ == QLatin1String(methodDefs[i].value));
    }
}

// busy_ stops a second Enter or click from starting another repayment while one is being written.
// repayAmount receives both the amount and the debt, and a result of zero or less returns before
// any state changes.
QCoro::Task<void> RepaySheet::accept() {
    if (busy_) {
        co_return;
    }
    const double paid = CustomerController::repayAmount(amount_, customer_.debtBalance);
    if (paid <= 0) {
        co_return;
    }
    busy_ = true;
    accept_->setLoading(true);
    // Escape or a drag must not close the sheet while the repayment is being written.
    result_.setDismissible(false);
    // The coroutine resumes after the await. If by then the sheet has been destroyed or its result
    // is no longer open, nothing is touched.
    QPointer<RepaySheet> self(this);
    const auto customers = container_.read(customerControllerProvider);
    const Outcome<Customer> repaid = co_await customers->repay(customer_, method_, paid);
    if (!self || !result_.isOpen()) {
        co_return;
    }
    if (repaid) {
        // On success the result completes with true, which showRepaySheet returns to its caller.
        result_.done(true);
        co_return;
    }
    // On failure, busy_, the loading spinner and dismissibility are restored, and the typed amount
    // stays so the cashier can try again.
    busy_ = false;
    accept_->setLoading(false);
    result_.setDismissible(true);
    // A snack is shown only for failures that are marked as errors; any other failure returns
    // without a message.
    if (repaid.failure().isError()) {
        showAppSnack(this, repaid.failure().text, AppColors::current().danger, Glyph::error);
    }
}

}  // namespace savdix
