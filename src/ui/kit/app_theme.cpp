#include "ui/kit/app_theme.h"

#include "ui/kit/qt_colors.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace savdix {

namespace {
// The amber of amounts and counts that need a look (a cash surplus, waiting events).
constexpr Argb warningAmber = 0xFFB45309;
}  // namespace

QPalette AppTheme::palette(const AppColors& c) {
    QPalette p;
    const QColor white(Qt::white);
    const auto both = [&p](QPalette::ColorRole r, const QColor& color) {
        p.setColor(QPalette::Active, r, color);
        p.setColor(QPalette::Inactive, r, color);
    };
    both(QPalette::Window, qColor(c.bg));
    both(QPalette::WindowText, qColor(c.ink));
    both(QPalette::Base, qColor(c.surface));
    both(QPalette::AlternateBase, qColor(c.bg));
    both(QPalette::Text, qColor(c.ink));
    both(QPalette::PlaceholderText, qColor(c.muted));
    both(QPalette::Button, qColor(c.surface));
    both(QPalette::ButtonText, qColor(c.ink));
    both(QPalette::BrightText, white);
    both(QPalette::Highlight, qColor(c.brand));
    both(QPalette::HighlightedText, white);
    both(QPalette::Link, qColor(c.brand));
    both(QPalette::ToolTipBase, qColor(c.surface));
    both(QPalette::ToolTipText, qColor(c.ink));
    both(QPalette::Mid, qColor(c.line));
    both(QPalette::Midlight, qColor(c.line));
    both(QPalette::Dark, qColor(c.muted));
    both(QPalette::Light, qColor(c.surface));
    both(QPalette::Shadow, QColor(0, 0, 0, 60));

    // Disabled texts fade towards the background instead of Qt's fixed greys.
    QColor fadedInk = qColor(c.ink);
    fadedInk.setAlphaF(0.38f);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, fadedInk);
    }
    for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
        p.setColor(QPalette::Disabled, role, p.color(QPalette::Active, role));
    }
    p.setColor(QPalette::Disabled, QPalette::Highlight, qColor(c.line));
    p.setColor(QPalette::Disabled, QPalette::PlaceholderText, qColor(c.muted));
    return p;
}

QString AppTheme::styleSheet(const AppColors& c) {
    const QString brand = cssColor(c.brand);
    const QString brandSoft = cssColor(c.brandSoft);
    const QString surface = cssColor(c.surface);
    const QString ink = cssColor(c.ink);
    const QString muted = cssColor(c.muted);
    const QString line = cssColor(c.line);
    const QString danger = cssColor(c.danger);

    QString css;
    // Screens and dialogs take bg from the palette's Window colour: a style sheet background on
    // the window would also hand bg to every list and view inside it as their Base colour.
    // Cards: surface, a 1-wide line border, radius 18, no margin.
    css += QStringLiteral("QFrame[appRole=\"card\"] { background: %1; border: 1px solid %2; border-radius: 18px; }\n")
               .arg(surface, line);
    // Top bar: surface, flat; title 20 bold.
    css += QStringLiteral("QFrame[appRole=\"topBar\"] { background: %1; border: none; }\n").arg(surface);
    css += QStringLiteral("QLabel[appRole=\"topBarTitle\"] { color: %1; font-size: 20px; font-weight: bold; }\n").arg(ink);
    // Fields: filled with surface, 16 inside, radius 14 with a line border; a brand border when
    // focused. Style sheets draw whole pixels, so the 1.6 focus border is drawn 2 wide and the
    // padding gives back the extra pixel, so the text does not move when focus arrives.
    css += QStringLiteral(
               "QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox, QComboBox {"
               " background: %1; color: %2; border: 1px solid %3; border-radius: 14px; padding: 16px;"
               " selection-background-color: %4; selection-color: white; }\n"
               "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus,"
               " QDoubleSpinBox:focus, QComboBox:focus { border: 2px solid %4; padding: 15px; }\n"
               "QLineEdit:disabled, QComboBox:disabled { color: %5; }\n")
               .arg(surface, ink, line, brand, muted);
    css += QStringLiteral("QComboBox::drop-down { border: none; width: 28px; }\n");
    // Filled buttons: brand, white 16 bold, radius 14, at least 52 high.
    css += QStringLiteral(
               "QPushButton[appRole=\"filled\"] { background: %1; color: white; border: none;"
               " border-radius: 14px; font-size: 16px; font-weight: bold; min-height: 52px; padding: 0 20px; }\n"
               "QPushButton[appRole=\"filled\"]:pressed { background: %2; }\n"
               "QPushButton[appRole=\"filled\"]:disabled { background: %3; color: %4; }\n")
               .arg(brand, cssColor(c.brandDark), line, muted);
    // Segmented buttons: brand and white when chosen, surface and ink otherwise, line outline.
    css += QStringLiteral(
               "QPushButton[appRole=\"segment\"] { background: %1; color: %2; border: 1px solid %3;"
               " border-radius: 12px; padding: 8px 14px; min-height: 24px; }\n"
               "QPushButton[appRole=\"segment\"]:checked { background: %4; color: white; border-color: %4; }\n")
               .arg(surface, ink, line, brand);
    // Choice chips: soft brand when chosen.
    css += QStringLiteral(
               "QPushButton[appRole=\"chip\"] { background: %1; color: %2; border: 1px solid %3;"
               " border-radius: 16px; padding: 6px 14px; }\n"
               "QPushButton[appRole=\"chip\"]:checked { background: %4; color: %5; border-color: %5; font-weight: 600; }\n")
               .arg(surface, ink, line, brandSoft, brand);
    // Filter chips over a list: 13 semi-bold whether chosen or not (a bolder chosen label would
    // no longer fit the chip sized for the plain one), a brand border under the pointer; the
    // chosen one soft brand, or filled with brand and white.
    css += QStringLiteral(
               "QPushButton[appRole=\"filterChip\"], QPushButton[appRole=\"filterChipFilled\"] { background: %1;"
               " color: %2; border: 1px solid %3; border-radius: 16px; padding: 6px 16px; font-size: 13px;"
               " font-weight: 600; min-height: 20px; }\n"
               "QPushButton[appRole=\"filterChip\"]:hover, QPushButton[appRole=\"filterChipFilled\"]:hover {"
               " border-color: %4; }\n"
               "QPushButton[appRole=\"filterChip\"]:checked { background: %5; color: %4; border-color: %4; }\n"
               "QPushButton[appRole=\"filterChipFilled\"]:checked { background: %4; color: white; border-color: %4; }\n")
               .arg(surface, ink, line, brand, brandSoft);
    // Bottom navigation: 64 high on surface; labels 12 semi-bold, brand on a soft indicator when
    // chosen, muted otherwise.
    css += QStringLiteral(
               "QFrame[appRole=\"bottomNav\"] { background: %1; border: none; min-height: 64px; max-height: 64px; }\n"
               "QToolButton[appRole=\"navItem\"] { background: transparent; color: %2; border: none;"
               " border-radius: 16px; font-size: 12px; font-weight: 600; padding: 4px 12px; }\n"
               "QToolButton[appRole=\"navItem\"]:checked { background: %3; color: %4; }\n")
               .arg(surface, muted, brandSoft, brand);
    // Dividers: line, 1 thick, no extra space.
    css += QStringLiteral(
               "QFrame[appRole=\"divider\"], QFrame[frameShape=\"4\"], QFrame[frameShape=\"5\"] {"
               " background: %1; border: none; min-height: 1px; max-height: 1px; }\n"
               "QFrame[frameShape=\"5\"] { min-width: 1px; max-width: 1px; min-height: 0; max-height: 16777215px; }\n")
               .arg(line);
    css += QStringLiteral("QLabel[appRole=\"muted\"] { color: %1; }\n").arg(muted);
    css += QStringLiteral("QLabel[appRole=\"danger\"] { color: %1; }\n").arg(danger);
    // Report and settings texts: results in the success or amber colour, brand-coloured values.
    css += QStringLiteral("QLabel[appRole=\"success\"] { color: %1; }\n").arg(cssColor(c.success));
    css += QStringLiteral("QLabel[appRole=\"warning\"] { color: %1; }\n").arg(cssColor(warningAmber));
    css += QStringLiteral("QLabel[appRole=\"accentText\"] { color: %1; }\n").arg(brand);
    css += QStringLiteral(
               "QLabel[appRole=\"badge\"] { background: %1; color: white; border-radius: 12px;"
               " padding: 5px 12px; font-weight: bold; }\n"
               "QLabel[appRole=\"badgeSoft\"] { background: %2; color: %1; border-radius: 12px;"
               " padding: 5px 12px; font-weight: bold; }\n")
               .arg(brand, brandSoft);
    // Radio buttons and check boxes drawn from the palette, so that they show on dark themes.
    css += QStringLiteral(
               "QRadioButton::indicator { width: 16px; height: 16px; border-radius: 10px; border: 2px solid %1; background: %2; }\n"
               "QRadioButton::indicator:checked { border: 2px solid %3; background: qradialgradient(cx:0.5, cy:0.5,"
               " radius:0.5, fx:0.5, fy:0.5, stop:0 %3, stop:0.5 %3, stop:0.6 %2, stop:1 %2); }\n"
               "QCheckBox::indicator { width: 16px; height: 16px; border-radius: 5px; border: 2px solid %1; background: %2; }\n"
               "QCheckBox::indicator:checked { border: 2px solid %3; background: %3; }\n"
               "QRadioButton, QCheckBox { spacing: 10px; }\n")
               .arg(muted, surface, brand);
    // Outlined buttons: the secondary action beside a filled one.
    css += QStringLiteral(
               "QPushButton[appRole=\"outlined\"] { background: transparent; color: %1; border: 1px solid %2;"
               " border-radius: 14px; font-size: 15px; font-weight: 600; min-height: 44px; padding: 0 16px; }\n"
               "QPushButton[appRole=\"outlined\"]:hover { background: %3; }\n"
               "QPushButton[appRole=\"outlined\"]:disabled { color: %4; }\n")
               .arg(brand, line, brandSoft, muted);
    css += QStringLiteral("QToolTip { background: %1; color: %2; border: 1px solid %3; }\n").arg(surface, ink, line);
    return css;
}

void AppTheme::apply(QApplication& app) {
    // Fusion follows the palette on every platform; native styles partly ignore it.
    if (app.style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) {
        if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
            QApplication::setStyle(fusion);
        }
    }
    const AppColors& colors = AppColors::current();
    QApplication::setPalette(palette(colors));
    app.setStyleSheet(styleSheet(colors));
}

}  // namespace savdix
