/*
 * Keeps the one static table of cashier-screen keys and builds the help sheet from it. keyNameOf
 * searches the table for a screen action. KeysSheet lays the table out in two groups, on-screen
 * keys and payment keys, in one shared grid. It keeps the translated labels and the key caps in
 * lists, so that retranslate and restyle can update them without rebuilding. showKeysSheet opens
 * that widget through the dialog service and completes when it closes.
 */
#include "ui/pos/shortcut_keys.h"

#include "core/i18n/app_strings.h"
#include "core/theme/app_colors.h"
#include "ui/kit/dialog_providers.h"
#include "ui/kit/dialog_service.h"
#include "ui/kit/qt_colors.h"
#include "ui/kit/retranslatable.h"
#include "ui/kit/style_roles.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace savdix {

const std::vector<ShortcutKey>& shortcutKeys() {
    // The table is built once, on first use. Entries without a PosAction are listed for the sheet
    // only. Entries with inPaymentSheet set form the second group. The digit range has qtKey 0
    // because it names no single key.
    static const std::vector<ShortcutKey> keys = {
        {QStringLiteral("F1"), QStringLiteral("key_help"), PosAction::showKeys, Qt::Key_F1},
        {QStringLiteral("F2"), QStringLiteral("key_search"), PosAction::focusSearch, Qt::Key_F2},
        {QStringLiteral("Enter"), QStringLiteral("key_enter"), std::nullopt, Qt::Key_Return},
        {QStringLiteral("F4"), QStringLiteral("key_quantity"), PosAction::editTopQty, Qt::Key_F4},
        {QStringLiteral("+"), QStringLiteral("key_plus"), PosAction::raiseTop, Qt::Key_Plus},
        {QStringLiteral("Delete"), QStringLiteral("key_delete"), PosAction::removeTop, Qt::Key_Delete},
        {QStringLiteral("F7"), QStringLiteral("key_park"), PosAction::park, Qt::Key_F7},
        {QStringLiteral("F8"), QStringLiteral("key_held"), PosAction::showHeld, Qt::Key_F8},
        {QStringLiteral("F9"), QStringLiteral("key_pay"), PosAction::pay, Qt::Key_F9},
        {QStringLiteral("Esc"), QStringLiteral("key_escape"), std::nullopt, Qt::Key_Escape},
        {QStringLiteral("0–9"), QStringLiteral("key_tendered"), std::nullopt, 0, true},
        {QStringLiteral("F6"), QStringLiteral("key_customer"), std::nullopt, Qt::Key_F6, true},
        {QStringLiteral("Enter"), QStringLiteral("key_confirm_payment"), std::nullopt, Qt::Key_Return, true},
        {QStringLiteral("Esc"), QStringLiteral("key_escape"), std::nullopt, Qt::Key_Escape, true},
    };
    return keys;
}

QString keyNameOf(PosAction action) {
    // This is a linear search in table order that returns the first match. Each PosAction value
    // appears exactly once in the table, so any enumerator yields a non-empty name.
    for (const ShortcutKey& key : shortcutKeys()) {
        if (key.action == action) {
            return key.keyName;
        }
    }
    return {};
}

namespace {

// The keys in two groups, each a column of key caps beside what they do.
class KeysSheet : public QWidget, public Retranslatable {
public:
    KeysSheet() {
        setObjectName(QStringLiteral("keysSheetContent"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 8);
        column->setSpacing(6);
        title_ = new QLabel(this);
        title_->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
        column->addWidget(title_);
        // One grid for both groups, so that the descriptions line up.
        auto* grid = new QGridLayout();
        grid->setHorizontalSpacing(14);
        grid->setVerticalSpacing(6);
        grid->setColumnStretch(1, 1);
        int row = 0;
        // The table is read in two passes, on-screen keys first and then payment keys, each under
        // its own heading spanning both columns. With this table that makes 11 rows, then 5.
        for (const bool payment : {false, true}) {
            auto* heading = new QLabel(this);
            setRole(heading, role::muted);
            heading->setStyleSheet(QStringLiteral("font-weight: 600; margin-top: 8px;"));
            grid->addWidget(heading, row++, 0, 1, 2);
            texts_.append({heading, payment ? QStringLiteral("keys_in_payment") : QStringLiteral("keys_on_screen")});
            for (const ShortcutKey& key : shortcutKeys()) {
                if (key.inPaymentSheet != payment) {
                    continue;
                }
                // The cap shows the key name as written and is never retranslated; only the labels
                // in texts_ are.
                auto* cap = new QLabel(key.keyName, this);
                cap->setObjectName(QStringLiteral("keyCap"));
                cap->setAlignment(Qt::AlignCenter);
                cap->setMinimumWidth(64);
                caps_.append(cap);
                auto* what = new QLabel(this);
                what->setObjectName(QStringLiteral("keyText"));
                what->setWordWrap(true);
                texts_.append({what, key.textKey});
                grid->addWidget(cap, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
                grid->addWidget(what, row, 1);
                ++row;
            }
        }
        column->addLayout(grid);
        // restyle runs first, so the caps have their colours before the sheet is first shown.
        restyle();
        retranslate();
    }

    void retranslate() override {
        title_->setText(L::t(QStringLiteral("keys_title")));
        for (const auto& [label, key] : texts_) {
            label->setText(L::t(key));
        }
    }

protected:
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        // The base class handles the event first. The caps are restyled when the palette changes
        // because their colours come from AppColors, not from the palette.
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
            restyle();
        }
    }

private:
    void restyle() {
        const AppColors& c = AppColors::current();
        // The style sheet is not rebuilt when the colours equal the last ones applied, since
        // setting a style sheet makes every cap re-polish.
        if (c == colors_) {
            return;
        }
        colors_ = c;
        const QString css =
            QStringLiteral("QLabel#keyCap { background: %1; color: %2; border: 1px solid %3;"
                           " border-bottom-width: 3px; border-radius: 8px; padding: 3px 10px;"
                           " font-weight: bold; font-family: monospace; }")
                .arg(cssColor(c.surface), cssColor(c.ink), cssColor(c.line));
        for (QLabel* cap : caps_) {
            cap->setStyleSheet(css);
        }
    }

    AppColors colors_;
    QLabel* title_ = nullptr;
    QList<QLabel*> caps_;
    QList<std::pair<QLabel*, QString>> texts_;  // each label and the key of its text
};

}  // namespace

QCoro::Task<void> showKeysSheet(QWidget* host, ProviderContainer& container) {
    const auto dialogs = container.read(dialogServiceProvider);
    const ModalOptions options = ModalOptions::named(QStringLiteral("keysSheet"));
    // The build callback ignores its result handle. The sheet has no controls of its own and ends
    // when the dialog service closes it.
    auto build = [](ModalResult<ModalClosed>) { return new KeysSheet(); };
    co_await dialogs->sheet<ModalClosed>(host, options, build);
}

}  // namespace savdix
