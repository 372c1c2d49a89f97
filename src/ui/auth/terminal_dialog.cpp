/*
 * Builds the body of the terminal choice: one flat button per terminal, in the order received,
 * each labelled by displayName. Every row finishes the shared ModalResult with its own position in
 * the vector, so the caller gets back an index into the list it passed in.
 */
#include "ui/auth/terminal_dialog.h"

#include "core/auth/json_text.h"
#include "core/theme/app_colors.h"
#include "ui/kit/painted_icons.h"
#include "ui/kit/qt_colors.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace savdix {

QString TerminalList::displayName(const nlohmann::ordered_json& terminal) {
    // A name counts only when the entry is an object with a "name" member that jsonText turns into
    // text. Text that is empty or only spaces also falls back to "Kassa".
    const std::optional<QString> name =
        terminal.is_object() && terminal.contains("name") ? jsonText(terminal["name"]) : std::nullopt;
    return name && !name->trimmed().isEmpty() ? *name : QStringLiteral("Kassa");
}

TerminalList::TerminalList(const std::vector<nlohmann::ordered_json>& terminals,
                           ModalResult<int> result, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("terminalList"));
    setFixedWidth(contentWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    const QIcon icon = glyphIcon(Glyph::terminal, qColor(AppColors::current().brand));
    for (std::size_t i = 0; i < terminals.size(); ++i) {
        auto* row = new QPushButton(icon, displayName(terminals[i]), this);
        // Object names carry the index (terminalRow0, terminalRow1, …), so each row can be found
        // by name.
        row->setObjectName(QStringLiteral("terminalRow%1").arg(i));
        row->setIconSize(QSize(24, 24));
        row->setFlat(true);
        row->setCursor(Qt::PointingHandCursor);
        row->setStyleSheet(QStringLiteral(
            "QPushButton { text-align: left; padding: 12px 10px; border-radius: 12px; font-size: 15px; }"
            "QPushButton:focus, QPushButton:hover { background: palette(alternate-base); }"));
        // The closure keeps its own int copy of the position, so each row reports the index it was
        // built with.
        const int index = static_cast<int>(i);
        connect(row, &QPushButton::clicked, this, [result, index] { result.done(index); });
        layout->addWidget(row);
    }
}

}  // namespace savdix
