/*
 * Shows the three stock filters as checkable buttons in a sideways-scrolling row and keeps exactly
 * the chip of filter_ checked. A click calls setFilter first and then emits filterChosen, so the
 * chips are already right when listeners react. chips_ and chipDefs are indexed alike, which
 * setFilter and retranslate rely on.
 */
#include "ui/pos/stock_filter_chips.h"

#include "core/i18n/app_strings.h"
#include "ui/kit/style_roles.h"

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

// The order here is the order of chips_, so the same index reaches a chip's value, text key and
// object name.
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
        setRole(chip, role::filterChipFilled);
        chip->setCheckable(true);
        // The chips are not auto-exclusive. A click on an already checked chip toggles it off,
        // then the click handler's setFilter checks it again, so one chip stays selected.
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
    // This checks the chip of the initial value, "all".
    setFilter(filter_);
}

void StockFilterChips::setFilter(const QString& value) {
    filter_ = value;
    for (std::size_t i = 0; i < chips_.size(); ++i) {
        // An unknown value matches no entry, so every chip is left unchecked while filter_ still
        // keeps that value.
        chips_[i]->setChecked(value == QLatin1String(chipDefs[i].value));
    }
}

void StockFilterChips::retranslate() {
    for (std::size_t i = 0; i < chips_.size(); ++i) {
        chips_[i]->setText(L::t(QString::fromLatin1(chipDefs[i].key)));
    }
}

}  // namespace savdix
