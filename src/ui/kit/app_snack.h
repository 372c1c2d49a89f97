#pragma once

#include "core/theme/argb.h"
#include "ui/kit/painted_icons.h"

#include <QFrame>
#include <QPointer>

#include <optional>

class QLabel;
class QTimer;

namespace savdix {

// A short message floating over the bottom of a window. Created by showAppSnack only.
class AppSnack : public QFrame {
    Q_OBJECT
public:
    static constexpr int lifetimeMs = 2000;

    AppSnack(QWidget* window, const QString& message, Argb color, Glyph icon);

    QString message() const;
    Argb color() const { return color_; }

    // 460 on windows 520 or wider, else the window width minus 32.
    static int widthFor(int windowWidth);

    // Hides the message and has the window repaint the place of its shadow too.
    void eraseFromWindow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    Argb color_;
    QLabel* text_ = nullptr;
};

// Shows a short confirmation (the default: success colour with a check) or, with a colour and
// icon, a notice or an error over the bottom of the window of `context` (the active window when
// it is null). A new message replaces the one shown at once; each stays two seconds.
// Returns the message shown, or null when there is no window to show it in.
AppSnack* showAppSnack(QWidget* context, const QString& message,
                       std::optional<Argb> color = std::nullopt, Glyph icon = Glyph::checkCircle);

}  // namespace savdix
