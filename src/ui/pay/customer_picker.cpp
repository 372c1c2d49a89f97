/*
 * Builds the customer picker sheet. pickCustomer asks the DialogService for a sheet whose content
 * is a CustomerPickerContent. That content searches the repository for the session's branch on
 * every text change and uses a stacked layout to show a spinner, an empty label or the list. Each
 * search is tagged with a counter, so only the newest one fills the model. The search field keeps
 * the focus: its event filter moves the marked row with the arrow keys and completes with it on
 * Enter. A click, or a customer created through another dialog, also completes the result.
 */
#include "ui/pay/customer_picker.h"

#include "core/auth/auth_providers.h"
#include "core/customers/customer_providers.h"
#include "core/format/number_text.h"
#include "core/i18n/app_strings.h"
#include "core/theme/app_colors.h"
#include "ui/customers/new_customer_dialog.h"
#include "ui/kit/dialog_providers.h"
#include "ui/kit/dialog_service.h"
#include "ui/kit/painted_icons.h"
#include "ui/kit/progress_spinner.h"
#include "ui/kit/qt_colors.h"
#include "ui/kit/retranslatable.h"
#include "ui/kit/style_roles.h"
#include "ui/pay/customer_list_model.h"
#include "ui/pay/failure_snack.h"
#include "ui/pos/catalog_paint.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace savdix {

namespace {

constexpr double sheetShare = 0.75;
constexpr int sheetChrome = 96;  // the sheet's handle strip, title and bottom margin

// The picker's content: the search field, "Yangi" and the list. A search result is shown only
// when it answers the newest text typed, so a slow early search never replaces a later list.
class CustomerPickerContent final : public QWidget, public Retranslatable {
public:
    CustomerPickerContent(ProviderContainer& container, QWidget* host, ModalResult<Customer> result)
        : container_(container), host_(host), result_(std::move(result)) {
        setObjectName(QStringLiteral("customerPickerContent"));
        // The branch is read once here; without a session branchId_ stays empty and every search
        // is made without a branch.
        const std::optional<PosSession> session = container_.read(authProvider)->state().session;
        if (session) {
            branchId_ = session->branchId;
        }
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);

        // Made first, so that it takes the focus when the sheet opens.
        search_ = new QLineEdit(this);
        search_->setObjectName(QStringLiteral("customerSearch"));
        search_->setMinimumHeight(46);
        search_->setClearButtonEnabled(true);
        searchIcon_ = search_->addAction(QIcon(), QLineEdit::LeadingPosition);
        // The filter sees the field's keys before the field does, so Up, Down and Enter never
        // reach the line edit.
        search_->installEventFilter(this);
        auto* top = new QHBoxLayout();
        top->setSpacing(10);
        top->addWidget(search_, 1);
        add_ = new QPushButton(QStringLiteral("Yangi"), this);
        add_->setObjectName(QStringLiteral("customerPickerNew"));
        setRole(add_, role::filled);
        add_->setCursor(Qt::PointingHandCursor);
        add_->setMinimumHeight(46);
        // Tab focus only, so clicking the button does not take the focus away from the search
        // field.
        add_->setFocusPolicy(Qt::TabFocus);
        top->addWidget(add_);
        column->addLayout(top);

        auto* area = new QWidget(this);
        stack_ = new QStackedLayout(area);
        spinner_ = new ProgressSpinner(28, 3, area);
        spinner_->setObjectName(QStringLiteral("customerPickerLoading"));
        auto* spinnerBox = new QWidget(area);
        auto* spinnerLayout = new QVBoxLayout(spinnerBox);
        spinnerLayout->addWidget(spinner_, 0, Qt::AlignCenter);
        empty_ = new QLabel(QStringLiteral("Mijoz topilmadi"), area);
        empty_->setObjectName(QStringLiteral("customerPickerEmpty"));
        empty_->setAlignment(Qt::AlignCenter);
        setRole(empty_, role::muted);
        model_ = new CustomerListModel(this);
        list_ = newPaintedList(area, QStringLiteral("customerPickerList"), model_, new CustomerRowDelegate(model_, nullptr));
        // The order of these three sets the indices showState uses: 0 spinner, 1 empty label, 2
        // list.
        stack_->addWidget(spinnerBox);
        stack_->addWidget(empty_);
        stack_->addWidget(list_);
        column->addWidget(area, 1);

        connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { runSearch(text); });
        connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
            if (index.isValid()) {
                result_.done(model_->customer(index.row()));
            }
        });
        connect(add_, &QPushButton::clicked, this, [this] { addNew(); });
        restyle();
        retranslate();
        // The empty search fills the list when the sheet opens. loading_ starts true, so the
        // spinner shows until that search returns.
        runSearch(QString());
    }

    void retranslate() override { search_->setPlaceholderText(L::t(QStringLiteral("name_or_phone"))); }

    // 75 % of the window's height, the sheet's own margins included.
    QSize sizeHint() const override {
        // Uses the host's window while the host exists, otherwise the sheet's own. An 800 high
        // window gives 600 − 96 = 504. A 300 high window gives 225 − 96 = 129, which is raised to
        // the 200 minimum.
        const QWidget* window = host_ ? host_->window() : this->window();
        const int height = static_cast<int>(window->height() * sheetShare) - sheetChrome;
        return {QWidget::sizeHint().width(), std::max(200, height)};
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The keyboard walks the list from the search field; Enter takes the marked row.
        if (watched == search_ && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Arrow keys are consumed, auto-repeats included, so holding Down keeps walking the
            // list.
            if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
                moveCurrent(key->key() == Qt::Key_Down ? 1 : -1);
                return true;
            }
            // Enter's auto-repeats are skipped so holding it cannot complete twice. Enter is still
            // consumed while loading or when there are no rows, and then it does nothing.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat()) {
                const int row = model_->currentRow();
                if (!loading_ && row >= 0) {
                    result_.done(model_->customer(row));
                }
                return true;
            }
        }
        return QWidget::eventFilter(watched, event);
    }

    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
            restyle();
        }
        QWidget::changeEvent(event);
    }

private:
    void restyle() {
        const AppColors& c = AppColors::current();
        // Palette events can repeat for the same colours; comparing with the last applied colours
        // skips the icon and style-sheet rebuild then.
        if (c == colors_) {
            return;
        }
        colors_ = c;
        searchIcon_->setIcon(glyphIcon(Glyph::search, qColor(c.muted), 20));
        add_->setIcon(glyphIcon(Glyph::personAdd, Qt::white, 20));
        spinner_->setColor(qColor(c.brand));
        list_->setStyleSheet(scrollingListStyle());
    }

    void moveCurrent(int step) {
        const int rows = model_->rowCount();
        if (rows == 0) {
            return;
        }
        // Clamped at both ends: with 3 rows and row 2 marked, Down gives clamp(3, 0, 2) = 2 and
        // the mark stays put.
        const int next = std::clamp(model_->currentRow() + step, 0, rows - 1);
        model_->setCurrentRow(next);
        list_->scrollTo(model_->index(next));
    }

    void showState() {
        // Spinner while loading, otherwise the empty label when there are no rows, otherwise the
        // list.
        stack_->setCurrentIndex(loading_ ? 0 : model_->rowCount() == 0 ? 1 : 2);
    }

    QCoro::Task<void> runSearch(QString text) {
        QPointer<CustomerPickerContent> self(this);
        // Each call raises the counter and keeps its own number. When it resumes, a later call
        // will have raised the counter further.
        const int attempt = ++searches_;
        loading_ = true;
        showState();
        const std::shared_ptr<CustomerRepository> customers = container_.read(customerRepoProvider);
        std::vector<Customer> found;
        QString failure;
        try {
            found = co_await customers->search(text, branchId_);
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        // Results of an older search, or of a picker deleted meanwhile, are dropped; the newer
        // search owns loading_ and the view. Typing "a" then "ab": if the "a" search returns last,
        // its attempt 1 differs from 2, so it is ignored.
        if (!self || attempt != searches_) {
            co_return;
        }
        loading_ = false;
        // After a failure, found is still the empty vector it started as, so the model is emptied
        // and the empty label shows under the snack.
        if (!failure.isEmpty()) {
            showFailureSnack(this, failure);
        }
        model_->setCustomers(std::move(found));
        showState();
    }

    QCoro::Task<void> addNew() {
        QPointer<CustomerPickerContent> self(this);
        // The new-customer dialog is hosted on this content; the picker completes only if that
        // dialog returns a customer and the picker still exists.
        const std::optional<Customer> added = co_await askNewCustomer(this, container_, NewCustomerPlace::customerPicker);
        if (!self || !added) {
            co_return;
        }
        // The new customer is the one chosen: no further tap.
        result_.done(*added);
    }

    ProviderContainer& container_;
    QPointer<QWidget> host_;
    ModalResult<Customer> result_;
    std::optional<QString> branchId_;
    QLineEdit* search_ = nullptr;
    QAction* searchIcon_ = nullptr;
    QPushButton* add_ = nullptr;
    QStackedLayout* stack_ = nullptr;
    ProgressSpinner* spinner_ = nullptr;
    QLabel* empty_ = nullptr;
    QListView* list_ = nullptr;
    CustomerListModel* model_ = nullptr;
    AppColors colors_;
    bool loading_ = true;
    int searches_ = 0;
};

}  // namespace

QCoro::Task<std::optional<Customer>> pickCustomer(QWidget* host, ProviderContainer& container) {
    const std::shared_ptr<DialogService> dialogs = container.read(dialogServiceProvider);
    const ModalOptions options =
        ModalOptions::named(QStringLiteral("customerPicker")).withTitle(QStringLiteral("Mijoz tanlash"));
    auto build = [&container, host](ModalResult<Customer> result) -> QWidget* {
        return new CustomerPickerContent(container, host, std::move(result));
    };
    // Yields the customer passed to done, or nothing when the sheet is dismissed.
    std::optional<Customer> chosen = co_await dialogs->sheet<Customer>(host, options, build);
    co_return chosen;
}

}  // namespace savdix
