#pragma once

#include "ui/kit/retranslatable.h"

#include <QCoroTask>
#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;

namespace savdix {

class ProviderContainer;

// Covers a signed-in till until the cashier's PIN is entered: six dots, a message line and a
// keypad that the mouse and the keyboard's digit keys, Backspace and Enter drive alike.
// PinService decides; after five wrong PINs it shows the seconds left before the next try.
class PinLockScreen : public QWidget, public Retranslatable {
    Q_OBJECT
public:
    static constexpr int maxDigits = 6;
    static constexpr int minDigits = 4;

    explicit PinLockScreen(ProviderContainer& container, QWidget* parent = nullptr);

    QString message() const;
    int enteredCount() const { return static_cast<int>(digits_.size()); }
    bool isBusy() const { return busy_; }

    void pressDigit(int digit);
    void erase();
    void submit();

    void retranslate() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void setMessage(QString text);
    // True (and the seconds shown) while wrong tries make the lock wait.
    bool waiting();
    QCoro::Task<void> check(QString pin);
    QCoro::Task<void> signOut();

    ProviderContainer& container_;
    QString digits_;
    bool busy_ = false;
    QString message_;
    QLabel* title_ = nullptr;
    QLabel* name_ = nullptr;
    QWidget* dots_[maxDigits] = {};
    QLabel* messageLabel_ = nullptr;
    QPushButton* confirm_ = nullptr;
    QPushButton* eraseKey_ = nullptr;
    QList<QPushButton*> digitKeys_;
    QPushButton* logout_ = nullptr;
    QTimer* waitTicker_ = nullptr;
};

}  // namespace savdix
