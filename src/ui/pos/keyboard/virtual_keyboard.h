#pragma once

#include "core/pos/kb_layout.h"

#include <QFrame>
#include <QString>

#include <memory>
#include <vector>

class QPushButton;
class QTimer;

namespace savdix {

class KbLayoutController;
class ProviderContainer;

// The touch keyboard of the selling screen: layout chips and "Yopish" on top, the digits, the
// current layout's letters, then the space bar and backspace. It only reports presses; what a
// key does to the text is the host's business. No key takes the keyboard focus, so the search
// field keeps it (and a scanner keeps typing into it) while keys are tapped.
//
// Names for tests: `kbKey` buttons with the property "keyText" (digits and letters),
// `kbSpace`, `kbBackspace`, `kbClose`, and the chips `kbChip_<layout id>`.
class VirtualKeyboard : public QFrame {
    Q_OBJECT
public:
    static constexpr int longPressMs = 550;
    static constexpr int marginSide = 8;
    static constexpr int marginTop = 8;
    static constexpr int marginBottom = 10;
    static constexpr int topBarHeight = 38;

    explicit VirtualKeyboard(ProviderContainer& container, QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    // The size of the digit and letter keys at the current width.
    KbKeySize keySize() const;
    const KbLayoutDef& layout() const { return layout_; }

Q_SIGNALS:
    void keyTyped(const QString& text);
    void backspacePressed();
    void clearRequested();  // a long press on backspace
    void closeRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildTopBar();
    void showLayout(const KbLayoutDef& layout);
    void placeKeys();
    void restyle();
    QPushButton* makeKey(const QString& text);

    std::shared_ptr<KbLayoutController> layouts_;
    KbLayoutDef layout_;
    QWidget* topBar_ = nullptr;
    std::vector<QPushButton*> chips_;
    QPushButton* close_ = nullptr;
    std::vector<std::vector<QPushButton*>> rows_;  // the digits, then the letter rows
    QPushButton* space_ = nullptr;
    QPushButton* backspace_ = nullptr;
    QTimer* longPress_ = nullptr;
    bool longPressed_ = false;
};

}  // namespace savdix
