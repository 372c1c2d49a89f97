/*
 * Shows the lock that covers the till during a session and unlocks it when the cashier's PIN is
 * verified. Digits come from the on-screen keys or the keyboard through pressDigit, erase and
 * submit, which edit digits_. render redraws dots, message and busy state from digits_, message_
 * and busy_. submit starts check, which asks PinService and on success clears the lock provider;
 * while the service reports a wait, entry is blocked and waitTicker_ refreshes the countdown each
 * second. signOut empties the cart, clears the stored PIN and logs out before unlocking.
 */
#include "ui/auth/pin_lock_screen.h"

#include "core/auth/auth_providers.h"
#include "core/auth/pin_providers.h"
#include "core/i18n/app_strings.h"
#include "core/pos/pos_providers.h"
#include "core/providers/app_providers.h"
#include "core/theme/app_colors.h"
#include "ui/kit/painted_icons.h"
#include "ui/kit/qt_colors.h"
#include "ui/kit/screen_layout.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace savdix {

namespace {
constexpr int keySize = 64;
constexpr int keypadWidth = 280;
constexpr int dotSize = 16;
const QColor messageColor(0xFF, 0xD2, 0xD2);

// One indicator: a white ring, filled once its digit has been entered.
class PinDot : public QWidget {
public:
    explicit PinDot(QWidget* parent) : QWidget(parent) { setFixedSize(dotSize, dotSize); }
    // The filled state is kept as a dynamic property and read back in paintEvent; update schedules
    // the repaint.
    void setFilled(bool filled) {
        setProperty("filled", filled);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 255, 255, 200), 2));
        p.setBrush(property("filled").toBool() ? QBrush(Qt::white) : QBrush(Qt::NoBrush));
        // The circle is inset by 1 px on each side so the 2 px pen is not clipped at the widget's
        // edge.
        p.drawEllipse(QRectF(1, 1, dotSize - 2, dotSize - 2));
    }
};

// Builds one key's style sheet. The radius is keySize / 2, 32 px on a 64 px key, which makes every
// key a circle, and all keys share the same pressed and disabled looks.
QString keyStyle(const QString& background, const QString& color, int fontSize) {
    return QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: %3px;"
                          " font-size: %4px; font-weight: 600; }"
                          "QPushButton:pressed { background: rgba(255, 255, 255, 90); }"
                          "QPushButton:disabled { color: rgba(255, 255, 255, 110); }")
        .arg(background, color)
        .arg(keySize / 2)
        .arg(fontSize);
}
}  // namespace

PinLockScreen::PinLockScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("PinLockScreen"));
    // Strong focus lets the screen itself receive key presses, since no keypad key ever takes
    // focus.
    setFocusPolicy(Qt::StrongFocus);

    // The column is 40 px wider than the 280 px keypad, leaving room around it.
    QWidget* column = addCentredColumn(this, keypadWidth + 40);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* lock = new QLabel(column);
    lock->setPixmap(paintGlyph(Glyph::lock, Qt::white, 48, devicePixelRatioF()));
    layout->addWidget(lock, 0, Qt::AlignHCenter);
    layout->addSpacing(14);
    title_ = new QLabel(column);
    title_->setObjectName(QStringLiteral("pinTitle"));
    title_->setAlignment(Qt::AlignCenter);
    title_->setStyleSheet(QStringLiteral("color: white; font-size: 22px; font-weight: bold; background: transparent;"));
    layout->addWidget(title_);
    layout->addSpacing(4);
    name_ = new QLabel(column);
    name_->setObjectName(QStringLiteral("pinCashier"));
    name_->setAlignment(Qt::AlignCenter);
    name_->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 220); font-size: 15px; background: transparent;"));
    layout->addWidget(name_);
    layout->addSpacing(24);

    auto* dotsRow = new QHBoxLayout();
    dotsRow->setSpacing(14);
    dotsRow->addStretch(1);
    // One dot per possible digit; dots_ keeps them in order so render can fill the first
    // digits_.size() of them.
    for (int i = 0; i < maxDigits; ++i) {
        auto* dot = new PinDot(column);
        dot->setObjectName(QStringLiteral("pinDot%1").arg(i));
        dots_[i] = dot;
        dotsRow->addWidget(dot);
    }
    dotsRow->addStretch(1);
    layout->addLayout(dotsRow);
    layout->addSpacing(12);

    messageLabel_ = new QLabel(column);
    messageLabel_->setObjectName(QStringLiteral("pinMessage"));
    messageLabel_->setAlignment(Qt::AlignCenter);
    messageLabel_->setWordWrap(true);
    messageLabel_->setMinimumHeight(40);
    messageLabel_->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; font-weight: 600; background: transparent;")
                                     .arg(messageColor.name()));
    layout->addWidget(messageLabel_);
    layout->addSpacing(8);

    auto* keypad = new QWidget(column);
    keypad->setObjectName(QStringLiteral("pinKeypad"));
    keypad->setFixedWidth(keypadWidth);
    auto* grid = new QGridLayout(keypad);
    grid->setContentsMargins(0, 0, 0, 0);
    // The column gap is what is left of a third of the keypad after one key: 280 / 3 is 93 in
    // integer division, minus 64 gives 29 px.
    grid->setHorizontalSpacing(keypadWidth / 3 - keySize);
    grid->setVerticalSpacing(16);
    const auto makeKey = [keypad](const QString& text, const QString& name) {
        auto* key = new QPushButton(text, keypad);
        key->setObjectName(name);
        key->setFixedSize(keySize, keySize);
        // The keyboard drives the keypad through the screen, not through each key.
        key->setFocusPolicy(Qt::NoFocus);
        key->setCursor(Qt::PointingHandCursor);
        return key;
    };
    // Loop values 1 to 10 become keys 1–9 and then 0 through digit % 10. For example, digit 5
    // lands at row 1, column 1, and 10 becomes 0 in the middle of the bottom row.
    for (int digit = 1; digit <= 10; ++digit) {
        const int value = digit % 10;
        QPushButton* key = makeKey(QString::number(value), QStringLiteral("pinKey%1").arg(value));
        key->setStyleSheet(keyStyle(QStringLiteral("rgba(255, 255, 255, 46)"), QStringLiteral("white"), 24));
        connect(key, &QPushButton::clicked, this, [this, value] { pressDigit(value); });
        digitKeys_.append(key);
        if (value == 0) {
            grid->addWidget(key, 3, 1, Qt::AlignCenter);
        } else {
            grid->addWidget(key, (digit - 1) / 3, (digit - 1) % 3, Qt::AlignCenter);
        }
    }
    // The bottom row is erase, 0, confirm; confirm's style is set in render because it uses the
    // brand colour.
    eraseKey_ = makeKey(QStringLiteral("⌫"), QStringLiteral("pinErase"));
    eraseKey_->setStyleSheet(keyStyle(QStringLiteral("rgba(255, 255, 255, 20)"), QStringLiteral("rgba(255, 255, 255, 170)"), 22));
    connect(eraseKey_, &QPushButton::clicked, this, &PinLockScreen::erase);
    grid->addWidget(eraseKey_, 3, 0, Qt::AlignCenter);
    confirm_ = makeKey(QStringLiteral("✓"), QStringLiteral("pinConfirm"));
    connect(confirm_, &QPushButton::clicked, this, &PinLockScreen::submit);
    grid->addWidget(confirm_, 3, 2, Qt::AlignCenter);
    layout->addWidget(keypad, 0, Qt::AlignHCenter);
    layout->addSpacing(20);

    logout_ = new QPushButton(column);
    logout_->setObjectName(QStringLiteral("pinLogout"));
    logout_->setCursor(Qt::PointingHandCursor);
    logout_->setFocusPolicy(Qt::StrongFocus);
    logout_->setIcon(glyphIcon(Glyph::logout, Qt::white, 20));
    logout_->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; border: none; padding: 8px 14px;"
                                          " font-size: 14px; font-weight: 600; border-radius: 10px; }"
                                          "QPushButton:focus, QPushButton:hover { background: rgba(255, 255, 255, 36); }"
                                          "QPushButton:disabled { color: rgba(255, 255, 255, 110); }"));
    connect(logout_, &QPushButton::clicked, this, [this] { signOut(); });
    layout->addWidget(logout_, 0, Qt::AlignHCenter);

    // Once a wait is shown, this ticker calls waiting every second to rewrite the countdown; when
    // no time is left it stops itself and clears the message.
    waitTicker_ = new QTimer(this);
    waitTicker_->setInterval(1000);
    connect(waitTicker_, &QTimer::timeout, this, [this] {
        if (!waiting()) {
            waitTicker_->stop();
            setMessage(QString());
        }
    });

    // Every auth change re-runs retranslate, so the cashier's name follows the session.
    container_.listen(authProvider, this, [this] { retranslate(); });
    retranslate();
}

void PinLockScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Taking focus on each show lets number keys reach keyPressEvent without a click first.
    setFocus(Qt::OtherFocusReason);
}

void PinLockScreen::retranslate() {
    title_->setText(L::t(QStringLiteral("screen_locked")));
    const auto& state = container_.read(authProvider)->state();
    const QString name = state.session ? state.session->userName : QString();
    // With no session or an empty name, the fixed word is shown instead.
    name_->setText(name.isEmpty() ? QStringLiteral("Kassir") : name);
    logout_->setText(L::t(QStringLiteral("pin_logout")));
    render();
}

void PinLockScreen::render() {
    for (int i = 0; i < maxDigits; ++i) {
        // Dot i is filled when more than i digits have been entered; with three digits, dots 0, 1
        // and 2 are filled.
        static_cast<PinDot*>(dots_[i])->setFilled(i < digits_.size());
    }
    messageLabel_->setText(message_);
    confirm_->setText(busy_ ? QStringLiteral("…") : QStringLiteral("✓"));
    confirm_->setEnabled(!busy_);
    // The confirm style is rebuilt on each render so its text follows the current brand colour;
    // the extra rule lightens the key while busy.
    confirm_->setStyleSheet(keyStyle(QStringLiteral("white"), qColor(AppColors::current().brand).name(), 26) +
                            QStringLiteral("QPushButton:disabled { background: rgba(255, 255, 255, 160); }"));
    logout_->setEnabled(!busy_);
    update();
}

QString PinLockScreen::message() const { return message_; }

void PinLockScreen::setMessage(QString text) {
    message_ = std::move(text);
    render();
}

// waiting both answers and acts. When PinService reports time left, it writes the countdown
// message and starts the ticker, so every caller it refuses also shows why.
bool PinLockScreen::waiting() {
    const auto left = container_.read(pinServiceProvider)->waitLeft();
    if (left <= std::chrono::milliseconds::zero()) {
        return false;
    }
    // The wait is rounded up to whole seconds: 2300 ms left shows 3, and 1 ms still shows 1.
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(left).count();
    setMessage(QStringLiteral("Notoʻgʻri PIN koʻp marta kiritildi. %1 soniyadan keyin qayta urining")
                   .arg(seconds));
    if (!waitTicker_->isActive()) {
        waitTicker_->start();
    }
    return true;
}

void PinLockScreen::pressDigit(int digit) {
    // A digit is refused while a check runs, when the row is full, for a value outside 0–9, or
    // during a wait. waiting comes last, so it is evaluated only when nothing else refuses the
    // digit.
    if (busy_ || digits_.size() >= maxDigits || digit < 0 || digit > 9 || waiting()) {
        return;
    }
    digits_.append(QChar(u'0' + digit));
    // Typing a digit drops any earlier message; the render below shows the cleared label.
    message_.clear();
    render();
}

void PinLockScreen::erase() {
    if (busy_ || digits_.isEmpty()) {
        return;
    }
    digits_.chop(1);
    render();
}

void PinLockScreen::submit() {
    if (busy_ || waiting()) {
        return;
    }
    // With too few digits, a message is shown and nothing is sent.
    if (digits_.size() < minDigits) {
        setMessage(L::t(QStringLiteral("pin_min")));
        return;
    }
    const auto& state = container_.read(authProvider)->state();
    // check reads the session's login code, so nothing is started without a session.
    if (!state.session) {
        return;
    }
    // busy_ is set before check starts and cleared by check after the answer; in between it
    // disables confirm and sign-out and blocks digit input.
    busy_ = true;
    render();
    check(digits_);
}

QCoro::Task<void> PinLockScreen::check(QString pin) {
    QPointer<PinLockScreen> self(this);
    const std::shared_ptr<PinService> service = container_.read(pinServiceProvider);
    // The login code names whose PIN is verified; it is read before the await, while submit has
    // just confirmed the session exists.
    const QString owner = container_.read(authProvider)->state().session->loginCode;
    std::optional<bool> accepted;
    bool failed = false;
    try {
        accepted = co_await service->verify(pin, owner);
    } catch (...) {
        // The store or an answer of the wrong shape: the lock stays and can be tried again.
        failed = true;
    }
    if (!self) {
        co_return;
    }
    busy_ = false;
    // Only an explicit true unlocks. An exception, an empty answer and false each get their own
    // message below, and the digits are cleared in every case.
    if (!failed && accepted == true) {
        digits_.clear();
        render();
        // The digits are cleared before unlocking, so the dots are empty if the lock is shown
        // again.
        container_.read(lockProvider)->set(false);
        co_return;
    }
    digits_.clear();
    if (failed) {
        setMessage(QStringLiteral("PIN tekshirib boʻlmadi. Qayta urinib koʻring"));
    } else if (!accepted) {
        setMessage(L::t(QStringLiteral("pin_need_internet")));
    } else {
        setMessage(QStringLiteral("Notoʻgʻri PIN"));
        // Five misses in a row: the wait replaces the message at once.
        waiting();
    }
}

QCoro::Task<void> PinLockScreen::signOut() {
    // busy_ also keeps sign-out from starting twice or during a PIN check.
    if (busy_) {
        co_return;
    }
    busy_ = true;
    render();
    // From here on only this local reference is used, never a member, so the steps after each
    // await do not touch this screen's fields.
    ProviderContainer& container = container_;
    // The cart is emptied first, before any await.
    container.read(cartProvider)->clear();
    const std::shared_ptr<PinService> service = container.read(pinServiceProvider);
    try {
        co_await service->clear();
    } catch (...) {
        // Signing out goes on: the next sign-in asks the server for the PIN again anyway.
    }
    // Signed out first, unlocked second: the other order would show a home frame for the
    // moment the sign-out takes, and that frame would start the sync engine and ask for the shift.
    // The till is signed out even when the tokens could not be deleted.
    const std::shared_ptr<AuthController> auth = container.read(authProvider);
    co_await auth->logout();
    container.read(lockProvider)->set(false);
}

void PinLockScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), qColor(AppColors::current().brand));
}

void PinLockScreen::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        pressDigit(key - Qt::Key_0);
    } else if (key == Qt::Key_Backspace) {
        erase();
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter clicks the sign-out button when it has Tab focus; otherwise it confirms the PIN.
        if (logout_->hasFocus()) {
            logout_->click();
        } else {
            submit();
        }
    } else {
        // Other keys go to QWidget and are returned unaccepted, so they can propagate to the
        // parent.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

}  // namespace savdix
