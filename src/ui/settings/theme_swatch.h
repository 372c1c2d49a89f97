#pragma once

#include "core/theme/app_theme_def.h"

#include <QAbstractButton>

namespace savdix {

// One theme in the settings: a circle of the theme's seed colour with a soft shadow of it and
// the theme's name underneath. The current theme has a thick ink ring (and a check when it is
// light); dark themes carry a moon.
class ThemeSwatch : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int circle = 54;
    static constexpr int cellWidth = 82;

    explicit ThemeSwatch(AppThemeDef theme, QWidget* parent = nullptr);

    const AppThemeDef& theme() const { return theme_; }
    void setCurrent(bool current);
    bool isCurrent() const { return current_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppThemeDef theme_;
    bool current_ = false;
};

}  // namespace savdix
