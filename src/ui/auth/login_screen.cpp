/*
 * Builds and runs the sign-in screen: a form of login code, password and button whose look follows
 * AuthController's state each time it changes. The constructor builds the widgets, fills the texts
 * and subscribes to the auth provider. It leaves the store reads to openingSteps, which restores
 * the last login code and then, if no tax number is stored, asks for one through a modal. submit
 * hands the fields to AuthController. onAuthChanged re-renders and compares with lastStatus_ so it
 * reacts once to each transition, moving focus after a failure or opening the terminal list. Each
 * coroutine holds a QPointer to this and stops if the screen is gone after an await.
 */
#include "ui/auth/login_screen.h"

#include "core/auth/auth_providers.h"
#include "core/i18n/app_strings.h"
#include "core/net/net_providers.h"
#include "core/theme/app_colors.h"
#include "savdix/build_config.h"
#include "ui/auth/inn_prompt.h"
#include "ui/auth/terminal_dialog.h"
#include "ui/kit/app_snack.h"
#include "ui/kit/brand_button.h"
#include "ui/kit/brand_images.h"
#include "ui/kit/dialog_providers.h"
#include "ui/kit/painted_icons.h"
#include "ui/kit/qt_colors.h"
#include "ui/kit/screen_layout.h"
#include "ui/kit/style_roles.h"
#include "ui/shell/pages.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace savdix {

namespace {
constexpr int formWidth = 400;

// Shared style for the captions above the two fields; retranslate sets their text later.
QLabel* fieldLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    setRole(label, role::muted);
    label->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 600;"));
    return label;
}
}  // namespace

LoginScreen::LoginScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("LoginScreen"));
    buildForm();
    // retranslate ends by calling render, so the form shows the current auth state before any
    // change arrives.
    retranslate();
    container_.listen(authProvider, this, [this] { onAuthChanged(); });
    // The direct call seeds lastStatus_ from empty. If the state is already terminal choice, the
    // list opens now, because an empty previous status counts as a transition.
    onAuthChanged();
    // Store reads wait for the first frame: the window appears before anything is read.
    afterFirstFrame(this, [this] { openingSteps(); });
}

void LoginScreen::buildForm() {
    // The form lives in a column of formWidth, 400 px, centred by addCentredColumn; everything
    // below is laid out inside it.
    QWidget* column = addCentredColumn(this, formWidth);

    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* tile = new QLabel(column);
    tile->setObjectName(QStringLiteral("loginIcon"));
    tile->setFixedSize(112, 112);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(brandIcon(88, devicePixelRatioF()));
    tile->setStyleSheet(QStringLiteral("background: white; border-radius: 28px;"));
    layout->addWidget(tile, 0, Qt::AlignHCenter);
    layout->addSpacing(14);

    product_ = new QLabel(QString::fromUtf8(savdix::build::vendorSite), column);
    product_->setObjectName(QStringLiteral("loginProduct"));
    product_->setAlignment(Qt::AlignCenter);
    product_->setStyleSheet(QStringLiteral("color: white; font-size: 28px; font-weight: bold; background: transparent;"));
    layout->addWidget(product_);
    layout->addSpacing(24);

    auto* card = new QFrame(column);
    card->setObjectName(QStringLiteral("loginCard"));
    setRole(card, role::card);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(24, 24, 24, 20);
    cardLayout->setSpacing(6);
    layout->addWidget(card);

    title_ = new QLabel(card);
    title_->setObjectName(QStringLiteral("loginTitle"));
    title_->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold;"));
    title_->setWordWrap(true);
    cardLayout->addWidget(title_);
    subtitle_ = new QLabel(card);
    setRole(subtitle_, role::muted);
    subtitle_->setWordWrap(true);
    cardLayout->addWidget(subtitle_);
    cardLayout->addSpacing(12);

    errorBox_ = new QFrame(card);
    errorBox_->setObjectName(QStringLiteral("loginError"));
    auto* errorLayout = new QHBoxLayout(errorBox_);
    errorLayout->setContentsMargins(12, 10, 12, 10);
    errorLayout->setSpacing(10);
    auto* errorIcon = new QLabel(errorBox_);
    errorIcon->setObjectName(QStringLiteral("loginErrorIcon"));
    errorIcon->setFixedSize(20, 20);
    errorLayout->addWidget(errorIcon, 0, Qt::AlignTop);
    errorText_ = new QLabel(errorBox_);
    errorText_->setObjectName(QStringLiteral("loginErrorText"));
    errorText_->setWordWrap(true);
    errorText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    errorLayout->addWidget(errorText_, 1);
    cardLayout->addWidget(errorBox_);
    cardLayout->addSpacing(6);

    codeLabel_ = fieldLabel(card);
    cardLayout->addWidget(codeLabel_);
    code_ = new QLineEdit(card);
    code_->setObjectName(QStringLiteral("loginCode"));
    code_->setPlaceholderText(QStringLiteral("K001"));
    code_->setInputMethodHints(Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText);
    codeLabel_->setBuddy(code_);
    // The leading icon is attached empty here and painted in render, where the theme's muted
    // colour is known.
    codeIcon_ = code_->addAction(QIcon(), QLineEdit::LeadingPosition);
    cardLayout->addWidget(code_);
    cardLayout->addSpacing(8);

    passwordLabel_ = fieldLabel(card);
    cardLayout->addWidget(passwordLabel_);
    password_ = new QLineEdit(card);
    password_->setObjectName(QStringLiteral("loginPassword"));
    password_->setEchoMode(QLineEdit::Password);
    password_->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));
    passwordLabel_->setBuddy(password_);
    lockIcon_ = password_->addAction(QIcon(), QLineEdit::LeadingPosition);
    // The trailing action toggles password visibility; its icon is also set in render.
    eye_ = password_->addAction(QIcon(), QLineEdit::TrailingPosition);
    eye_->setObjectName(QStringLiteral("passwordEye"));
    connect(eye_, &QAction::triggered, this, [this] {
        // Flipping the echo mode and re-rendering swaps the glyph between eye and eyeOff, because
        // render picks it from the current mode.
        password_->setEchoMode(password_->echoMode() == QLineEdit::Password ? QLineEdit::Normal
                                                                           : QLineEdit::Password);
        render();
    });
    // The eye is reachable with Tab too (Space flips it), like every control of the form.
    QWidget* eyeButton = nullptr;
    // QLineEdit shows the action through a tool button of its own. That button is found among the
    // action's associated objects so it can be named and given Tab focus.
    for (QObject* object : eye_->associatedObjects()) {
        if (auto* button = qobject_cast<QToolButton*>(object)) {
            button->setObjectName(QStringLiteral("passwordEyeButton"));
            button->setFocusPolicy(Qt::TabFocus);
            eyeButton = button;
        }
    }
    cardLayout->addWidget(password_);
    cardLayout->addSpacing(18);

    button_ = new BrandButton(QString(), card);
    button_->setObjectName(QStringLiteral("loginButton"));
    cardLayout->addWidget(button_);
    cardLayout->addSpacing(6);

    settings_ = new QPushButton(card);
    settings_->setObjectName(QStringLiteral("serverSettingsButton"));
    settings_->setFlat(true);
    settings_->setCursor(Qt::PointingHandCursor);
    cardLayout->addWidget(settings_, 0, Qt::AlignHCenter);

    // Return in the code field only moves on to the password; Return in the password field is what
    // submits.
    connect(code_, &QLineEdit::returnPressed, password_, [this] { password_->setFocus(Qt::TabFocusReason); });
    connect(password_, &QLineEdit::returnPressed, this, &LoginScreen::submit);
    connect(settings_, &QPushButton::clicked, this, [this] { openSettingsPage(container_, this); });
    setTabOrder(code_, password_);
    // The tab chain runs code, password, eye (when its button was found), login button, settings;
    // without the eye button the chain skips it.
    if (eyeButton) {
        setTabOrder(password_, eyeButton);
        setTabOrder(eyeButton, button_);
    } else {
        setTabOrder(password_, button_);
    }
    setTabOrder(button_, settings_);
}

void LoginScreen::retranslate() {
    title_->setText(L::t(QStringLiteral("system_login")));
    subtitle_->setText(L::t(QStringLiteral("login_subtitle")));
    codeLabel_->setText(L::t(QStringLiteral("login_code_label")));
    passwordLabel_->setText(L::t(QStringLiteral("login_password")));
    button_->setText(L::t(QStringLiteral("login_btn")));
    settings_->setText(L::t(QStringLiteral("server_settings")));
    render();
}

void LoginScreen::render() {
    const AppColors& colors = AppColors::current();
    const AuthState& state = container_.read(authProvider)->state();
    const bool loading = state.status == AuthStatus::loading;

    // An error counts only when it is present and non-empty, so an empty message hides the box
    // rather than showing a blank one.
    const bool hasError = state.error && !state.error->isEmpty();
    errorBox_->setVisible(hasError);
    errorText_->setText(hasError ? *state.error : QString());
    QColor faint = qColor(colors.danger);
    // The danger colour is thinned to a tint, 16% opacity on a dark theme and 8% on a light one,
    // and written as #AARRGGBB for the style sheet.
    faint.setAlphaF(colors.dark ? 0.16f : 0.08f);
    errorBox_->setStyleSheet(QStringLiteral("QFrame#loginError { background: %1; border-radius: 12px; }"
                                            "QLabel { color: %2; background: transparent; }")
                                 .arg(faint.name(QColor::HexArgb), dangerText(colors).name()));
    // The icon is looked up by object name because no member keeps it; redrawing it here lets it
    // follow theme changes.
    if (auto* icon = errorBox_->findChild<QLabel*>(QStringLiteral("loginErrorIcon"))) {
        icon->setPixmap(paintGlyph(Glyph::error, dangerText(colors), 20, devicePixelRatioF()));
    }

    const QColor muted = qColor(colors.muted);
    // Both fields are disabled while a sign-in is loading.
    code_->setEnabled(!loading);
    password_->setEnabled(!loading);
    codeIcon_->setIcon(glyphIcon(Glyph::badge, muted));
    lockIcon_->setIcon(glyphIcon(Glyph::lock, muted));
    const bool hidden = password_->echoMode() == QLineEdit::Password;
    eye_->setIcon(glyphIcon(hidden ? Glyph::eye : Glyph::eyeOff, muted));

    button_->setIcon(glyphIcon(Glyph::login, Qt::white));
    button_->setLoading(loading);
    // The button's action is set again on every render; it always leads to submit, which does its
    // own loading check.
    button_->setAction([this] { submit(); });
    settings_->setIcon(glyphIcon(Glyph::server, muted, 20));
    settings_->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 8px 12px; font-weight: 600; }"
                                            "QPushButton:focus { text-decoration: underline; }")
                                 .arg(muted.name()));
    // update repaints the background gradient, whose colours may have changed with the theme.
    update();
}

void LoginScreen::paintEvent(QPaintEvent*) {
    const AppColors& colors = AppColors::current();
    QPainter p(this);
    // The gradient runs corner to corner, from brand at the top-left to brandDark at the
    // bottom-right, behind the centred column.
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, qColor(colors.brand));
    gradient.setColorAt(1, qColor(colors.brandDark));
    p.fillRect(rect(), gradient);
}

void LoginScreen::submit() {
    const auto auth = container_.read(authProvider);
    // Return in the password field reaches submit even while the button shows loading; this check
    // keeps a pending sign-in from being sent twice.
    if (auth->state().status == AuthStatus::loading) {
        return;
    }
    // The login code loses its outer blanks; the password is sent exactly as typed.
    auth->login(code_->text().trimmed(), password_->text());
}

void LoginScreen::onAuthChanged() {
    const AuthState& state = container_.read(authProvider)->state();
    // std::exchange stores the new status and returns the old one; on the first call the old one
    // is empty.
    const std::optional<AuthStatus> previous = std::exchange(lastStatus_, state.status);
    render();
    // A failed sign-in leaves the cashier in the password, ready for the next try.
    if (state.status == AuthStatus::error && previous == AuthStatus::loading) {
        password_->setFocus(Qt::OtherFocusReason);
        password_->selectAll();
    }
    // Once per transition into terminal choice, never again while it stays there.
    if (state.status == AuthStatus::selectTerminal && previous != AuthStatus::selectTerminal) {
        chooseTerminal(state.terminals);
    }
}

QCoro::Task<void> LoginScreen::openingSteps() {
    QPointer<LoginScreen> self(this);
    const std::shared_ptr<ApiClient> api = container_.read(apiProvider);
    std::optional<QString> lastCode;
    try {
        lastCode = co_await api->lastLoginCode();
    } catch (...) {
        // A store that cannot be read leaves the field empty; signing in still works.
    }
    if (!self) {
        co_return;
    }
    // A remembered code fills the field and puts the cursor in the password. A missing or empty
    // one leaves the cursor in the code field.
    if (lastCode && !lastCode->isEmpty()) {
        code_->setText(*lastCode);
        password_->setFocus(Qt::OtherFocusReason);
    } else {
        code_->setFocus(Qt::OtherFocusReason);
    }
    // The tax-number check runs only after focus is placed, so the modal, if it opens, appears
    // over a form that is already focused.
    co_await askForInn();
}

QCoro::Task<void> LoginScreen::askForInn() {
    QPointer<LoginScreen> self(this);
    const std::shared_ptr<ApiClient> api = container_.read(apiProvider);
    std::optional<QString> inn;
    try {
        inn = co_await api->companyInn();
    } catch (...) {
        // Unreadable: ask, as on a first start.
    }
    // A stored non-empty number ends the task here; a missing, empty or unreadable one falls
    // through to the prompt. The self check keeps anything below from running on a deleted screen.
    if (!self || (inn && !inn->isEmpty())) {
        co_return;
    }
    const std::shared_ptr<AuthController> auth = container_.read(authProvider);
    const std::shared_ptr<DialogService> dialogs = container_.read(dialogServiceProvider);
    // The modal cannot be dismissed, so it ends through InnPrompt's confirmed number; its title is
    // fixed text, like the prompt's own texts.
    const ModalOptions options = ModalOptions::named(QString::fromLatin1(InnPrompt::dialogName))
                                     .notDismissible()
                                     .withTitle(QStringLiteral("Kompaniya STIR (INN)"));
    // The builder captures auth by value, so each prompt it makes holds its own share of the
    // controller.
    auto build = [auth](ModalResult<QString> result) { return new InnPrompt(auth, std::move(result)); };
    const std::optional<QString> company = co_await dialogs->dialog<QString>(this, options, build);
    // An empty result carries no company, and nothing more is done.
    if (!self || !company) {
        co_return;
    }
    // After confirmation the company name is shown briefly, and focus goes to the code field if it
    // is empty, otherwise to the password.
    showAppSnack(this, QStringLiteral("Kompaniya: ") + *company);
    (code_->text().isEmpty() ? code_ : password_)->setFocus(Qt::OtherFocusReason);
}

// terminals is taken by value, so the list lives in the coroutine frame across the await.
QCoro::Task<void> LoginScreen::chooseTerminal(std::vector<nlohmann::ordered_json> terminals) {
    QPointer<LoginScreen> self(this);
    const std::shared_ptr<DialogService> dialogs = container_.read(dialogServiceProvider);
    const ModalOptions options = ModalOptions::named(QString::fromLatin1(TerminalList::dialogName))
                                     .notDismissible()
                                     .withTitleKey(QStringLiteral("choose_terminal"))
                                     .withMaxWidth(TerminalList::contentWidth + 48);
    // Capturing by reference holds because terminals belongs to this coroutine's frame, which
    // lasts through the dialog call.
    auto build = [&terminals](ModalResult<int> result) { return new TerminalList(terminals, std::move(result)); };
    const std::optional<int> chosen = co_await dialogs->dialog<int>(this, options, build);
    // The index is bounds-checked: with three terminals only 0, 1 and 2 pass, and -1 or 3 returns
    // without selecting.
    if (!self || !chosen || *chosen < 0 || static_cast<std::size_t>(*chosen) >= terminals.size()) {
        co_return;
    }
    const nlohmann::ordered_json terminal = terminals[static_cast<std::size_t>(*chosen)];
    const std::shared_ptr<AuthController> auth = container_.read(authProvider);
    co_await auth->selectTerminal(terminal);
}

}  // namespace savdix
