#include "ui/pos/stock_filter_chips.h"

#include "core/i18n/app_strings.h"
#include "core/theme/app_colors.h"
#include "ui/kit/qt_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>

#include <array>

namespace savdix {

namespace {

struct ChipDef {
    const char* value;
    const char* key;
    const char* name;
};

constexpr std::array<ChipDef, 3> chipDefs{{
    {"all", "filter_all", "stockFilterAll"},
    {"out", "filter_out", "stockFilterOut"},
    {"low", "filter_low", "stockFilterLow"},
}};

}  // namespace

StockFilterChips::StockFilterChips(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("stockFilterChips"));
    setFixedHeight(rowHeight);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    outer->addWidget(scroll);

    auto* row = new QWidget(scroll);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(8);
    for (const ChipDef& def : chipDefs) {
        auto* chip = new QPushButton(row);
        chip->setObjectName(QString::fromLatin1(def.name));
        chip->setCheckable(true);
        chip->setAutoExclusive(false);
        chip->setFocusPolicy(Qt::NoFocus);
        chip->setCursor(Qt::PointingHandCursor);
        const QString value = QString::fromLatin1(def.value);
        connect(chip, &QPushButton::clicked, this, [this, value] {
            setFilter(value);
            Q_EMIT filterChosen(value);
        });
        layout->addWidget(chip);
        chips_.push_back(chip);
    }
    layout->addStretch(1);
    scroll->setWidget(row);
    retranslate();
    restyle();
}

void StockFilterChips::setFilter(const QString& value) {
    filter_ = value;
    for (std::size_t i = 0; i < chips_.size(); ++i) {
        chips_[i]->setChecked(value == QLatin1String(chipDefs[i].value));
    }
}

void StockFilterChips::retranslate() {
    for (std::size_t i = 0; i < chips_.size(); ++i) {
        chips_[i]->setText(L::t(QString::fromLatin1(chipDefs[i].key)));
    }
}

void StockFilterChips::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        restyle();
    }
    QWidget::changeEvent(event);
}

void StockFilterChips::restyle() {
    const AppColors& c = AppColors::current();
    // The chosen chip is filled with the brand colour, without a check mark. All chips keep one
    // weight: a bolder chosen label would no longer fit the chip sized for the plain one.
    const QString css =
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 16px;"
                       " padding: 6px 16px; font-size: 13px; font-weight: 600; min-height: 20px; }"
                       "QPushButton:hover { border-color: %4; }"
                       "QPushButton:checked { background: %4; color: white; border-color: %4; }")
            .arg(cssColor(c.surface), cssColor(c.ink), cssColor(c.line), cssColor(c.brand));
    for (QPushButton* chip : chips_) {
        chip->setStyleSheet(css);
    }
    setFilter(filter_);
}

}  // namespace savdix
