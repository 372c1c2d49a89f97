#pragma once

#include "ui/kit/modal_result.h"
#include "ui/kit/retranslatable.h"

#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QLabel;
class QScrollArea;
class QVariantAnimation;
class QToolButton;
class QVBoxLayout;

namespace savdix {

enum class ModalKind {
    sheet,   // slides up from the bottom edge, rounded top corners, drag handle
    dialog,  // a card in the middle of the window
    page,    // covers the whole window, with a back button and the title on a top bar
};

// How a dialog, sheet or page behaves, written as
//   ModalOptions::named("terminalDialog").notDismissible().withTitleKey("choose_terminal")
struct ModalOptions {
    // What tests queue answers by and find the panel by (its objectName).
    QString name;
    // Escape, a click outside the panel and dragging a sheet down close it without a value.
    bool dismissible = true;
    // Shown in bold above the content (a page: on its top bar) when not empty.
    QString title;
    // A translation key for the title instead, fetched again when the language changes.
    QString titleKey;
    // The panel's widest width; 0 takes 640 for a sheet and 420 for a dialog; pages are as wide
    // as the window.
    int maxWidth = 0;

    static ModalOptions named(QString name) {
        ModalOptions options;
        options.name = std::move(name);
        return options;
    }
    ModalOptions notDismissible() const {
        ModalOptions next = *this;
        next.dismissible = false;
        return next;
    }
    ModalOptions withTitle(QString text) const {
        ModalOptions next = *this;
        next.title = std::move(text);
        return next;
    }
    ModalOptions withTitleKey(QString key) const {
        ModalOptions next = *this;
        next.titleKey = std::move(key);
        return next;
    }
    ModalOptions withMaxWidth(int width) const {
        ModalOptions next = *this;
        next.maxWidth = width;
        return next;
    }
};

// A dialog or sheet inside its window: dims everything behind it, takes the keyboard focus and
// keeps it (Tab cycles inside the panel), answers Escape and a click outside when dismissible,
// Enter with the focused button or else the default one (a field's own Enter handling counts
// only when the modal has no default button). A page answers Escape and its back button when dismissible. Opened only by DialogService; it deletes itself once closed.
class ModalOverlay : public QWidget, public Retranslatable {
    Q_OBJECT
public:
    static constexpr int sheetRadius = 24;
    static constexpr int dialogRadius = 24;
    static constexpr int openMs = 220;
    static constexpr int closeMs = 160;

    ModalOverlay(QWidget* window, ModalKind kind, ModalOptions options,
                 std::shared_ptr<detail::ModalOutcome> outcome, int keyboardInset);
    ~ModalOverlay() override;

    ModalKind kind() const { return kind_; }
    const ModalOptions& options() const { return options_; }
    QWidget* panel() const { return panel_; }
    QWidget* content() const { return content_; }
    bool isClosing() const { return closing_; }

    void setContent(QWidget* content);
    void setDefaultButton(QAbstractButton* button) { defaultButton_ = button; }
    // Holds a dismissible modal open for a while (false) and lets it go again (true); a modal
    // opened not dismissible stays so.
    void setHeldOpen(bool held) { held_ = held; }
    // Shows it with its opening animation and moves the focus into it.
    void open();
    // Starts the closing animation; the overlay deletes itself at its end.
    void close();
    // Lifts a sheet (and centres a dialog) above an on-screen keyboard of this height.
    void setKeyboardInset(int height);
    // The panel's place when fully open, in overlay coordinates.
    QRect panelRect() const;

    void retranslate() override;

    // The top-most open modal of a window, or null.
    static ModalOverlay* topOf(const QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    friend class ModalPanel;
    QString titleText() const;
    void layoutPanel();
    void dismissIfAllowed();
    // Presses the focused button or the default one; false when there is neither.
    bool pressEnter();
    void keepFocusInside(QWidget* now);
    void dragBy(int dy);
    void dragEnded();
    void setProgress(qreal progress);
    QWidget* firstFocusable() const;

    ModalKind kind_;
    ModalOptions options_;
    std::shared_ptr<detail::ModalOutcome> outcome_;
    int keyboardInset_ = 0;
    QWidget* panel_ = nullptr;
    QVBoxLayout* panelLayout_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QPointer<QAbstractButton> defaultButton_;
    QPointer<QWidget> lastFocus_;
    QPointer<QWidget> focusBefore_;
    QLabel* title_ = nullptr;
    QToolButton* back_ = nullptr;
    QVariantAnimation* animation_ = nullptr;
    qreal progress_ = 0;  // 0: closed, 1: open
    int drag_ = 0;        // how far a sheet has been pulled down
    bool closing_ = false;
    bool held_ = false;
};

}  // namespace savdix
