#pragma once

#include <QWidget>

namespace savdix {

class KbSuggestions;
class ProviderContainer;
class VirtualKeyboard;

// What slides over the bottom of the selling screen when the keyboard button is on: the live
// suggestions for the search text (only while it is not blank) above the on-screen keyboard.
class KeyboardPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int suggestionsGap = 6;
    static constexpr int suggestionsMargin = 8;

    explicit KeyboardPanel(ProviderContainer& container, QWidget* parent = nullptr);

    KbSuggestions* suggestions() const { return suggestions_; }
    VirtualKeyboard* keyboard() const { return keyboard_; }

    void setSuggestionsShown(bool shown);
    bool suggestionsShown() const { return suggestionsShown_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    KbSuggestions* suggestions_ = nullptr;
    VirtualKeyboard* keyboard_ = nullptr;
    bool suggestionsShown_ = false;
};

}  // namespace savdix
