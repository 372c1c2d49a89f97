/*
 * Draws a shift report as rows taken from shiftReportRows(report_, zone_): badges, dividers,
 * headings, placeholders and label/value fields. The rows sit in one host widget above a fixed row
 * of print and close buttons, and setReport, setTimeZone and retranslate all rebuild that host
 * from scratch. Both buttons stay hidden until their actions are set, and the print button is
 * disabled while setPrinting(true) holds. valueOf finds a shown value through the row label stored
 * on each value label.
 */
#include "ui/shift/shift_report_view.h"

#include "core/i18n/app_strings.h"
#include "core/theme/app_colors.h"
#include "ui/kit/painted_icons.h"
#include "ui/kit/qt_colors.h"
#include "ui/kit/style_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace savdix {

namespace {

using Row = ShiftReportRow;

// Maps a row tone to a style role; normal gives null, and the field case then leaves the value
// label with its default style.
const char* roleOf(Row::Tone tone) {
    switch (tone) {
        case Row::Tone::brand:
            return role::accentText;
        case Row::Tone::danger:
            return role::danger;
        case Row::Tone::warning:
            return role::warning;
        case Row::Tone::success:
            return role::success;
        case Row::Tone::normal:
            break;
    }
    return nullptr;
}

// The text is selectable with the mouse so figures can be copied from the report.
QLabel* textLabel(const QString& text, int pixelSize, bool bold, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QFrame* dividerLine(QWidget* parent) {
    auto* line = new QFrame(parent);
    setRole(line, role::divider);
    // A divider is a 1 px high frame styled by its role.
    line->setFixedHeight(1);
    return line;
}

}  // namespace

ShiftReportView::ShiftReportView(ShiftReport report, QWidget* parent)
    : QWidget(parent), report_(std::move(report)) {
    setObjectName(QStringLiteral("ShiftReportView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(12);

    // The button row is added to the outer layout first; rebuild puts the rows host at index 0, so
    // the rows always sit above the buttons.
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    printButton_ = new QPushButton(this);
    printButton_->setObjectName(QStringLiteral("printReportButton"));
    setRole(printButton_, role::outlined);
    // The secondary action beside "Close", as high as it.
    printButton_->setStyleSheet(QStringLiteral("min-height: 46px; max-height: 46px;"));
    printButton_->setCursor(Qt::PointingHandCursor);
    // Hidden until setOnPrint gives it an action; the close button below is hidden the same way
    // until setOnClose.
    printButton_->hide();
    connect(printButton_, &QPushButton::clicked, this, [this] {
        // Clicks while printing_ is set are ignored, alongside the disabled button.
        if (onPrint_ && !printing_) {
            onPrint_();
        }
    });
    closeButton_ = new QPushButton(this);
    closeButton_->setObjectName(QStringLiteral("closeReportButton"));
    setRole(closeButton_, role::filled);
    closeButton_->setStyleSheet(QStringLiteral("min-height: 48px; max-height: 48px;"));
    closeButton_->setCursor(Qt::PointingHandCursor);
    closeButton_->setIcon(glyphIcon(Glyph::check, Qt::white, 20));
    closeButton_->hide();
    connect(closeButton_, &QPushButton::clicked, this, [this] {
        if (onClose_) {
            onClose_();
        }
    });
    // Stretch factors 1 and 2: the close button takes twice the print button's width.
    buttons->addWidget(printButton_, 1);
    buttons->addWidget(closeButton_, 2);
    outer->addLayout(buttons);
    rebuild();
}

void ShiftReportView::setReport(ShiftReport report) {
    report_ = std::move(report);
    rebuild();
}

void ShiftReportView::setTimeZone(QTimeZone zone) {
    zone_ = std::move(zone);
    rebuild();
}

void ShiftReportView::setOnClose(std::function<void()> action) {
    onClose_ = std::move(action);
    // Visibility follows whether the function is set, so passing an empty function hides the
    // button again.
    closeButton_->setVisible(static_cast<bool>(onClose_));
}

void ShiftReportView::setOnPrint(std::function<void()> action) {
    onPrint_ = std::move(action);
    printButton_->setVisible(static_cast<bool>(onPrint_));
}

void ShiftReportView::setPrinting(bool busy) {
    printing_ = busy;
    // Disables the button while busy; the click handler also checks printing_, so both guards go
    // together.
    printButton_->setEnabled(!busy);
}

void ShiftReportView::retranslate() { rebuild(); }

// Searches all descendants named reportValue and matches the rowLabel property set in rebuild; if
// two rows share a label, the first one found wins. The old host is deleted on each rebuild, so
// only current rows are searched.
QLabel* ShiftReportView::valueOf(const QString& label) const {
    for (QLabel* candidate : findChildren<QLabel*>(QStringLiteral("reportValue"))) {
        if (candidate->property("rowLabel").toString() == label) {
            return candidate;
        }
    }
    return nullptr;
}

void ShiftReportView::rebuild() {
    // The rows live in a widget of their own that a rebuild replaces whole.
    auto* host = new QWidget(this);
    auto* rows = new QVBoxLayout(host);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(5);
    if (rowsHost_) {
        // replaceWidget keeps the host's place above the buttons; deleting the old host destroys
        // all its row widgets.
        static_cast<QVBoxLayout*>(layout())->replaceWidget(rowsHost_, host);
        delete rowsHost_;
    } else {
        // First build: no host yet, so the new one goes to the top.
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, host);
    }
    rowsHost_ = host;
    QWidget* const parentOfRows = host;

    for (const Row& row : shiftReportRows(report_, zone_)) {
        switch (row.kind) {
            case Row::Kind::badge: {
                auto* badge = textLabel(row.label, 13, true, parentOfRows);
                badge->setObjectName(QStringLiteral("reportBadge"));
                // A closed report's badge uses the solid badge style, an open one's the soft
                // style.
                setRole(badge, report_.closed ? role::badge : role::badgeSoft);
                auto* line = new QHBoxLayout();
                line->addWidget(badge);
                line->addStretch(1);
                rows->addLayout(line);
                rows->addSpacing(4);
                break;
            }
            case Row::Kind::divider:
                rows->addSpacing(3);
                rows->addWidget(dividerLine(parentOfRows));
                rows->addSpacing(3);
                break;
            case Row::Kind::heading: {
                auto* heading = textLabel(row.label, 13, true, parentOfRows);
                setRole(heading, role::muted);
                rows->addWidget(heading);
                break;
            }
            case Row::Kind::placeholder: {
                // A placeholder row shows its value, not its label.
                auto* dash = textLabel(row.value, 14, false, parentOfRows);
                dash->setObjectName(QStringLiteral("reportPlaceholder"));
                setRole(dash, role::muted);
                rows->addWidget(dash);
                break;
            }
            case Row::Kind::field: {
                auto* line = new QHBoxLayout();
                line->setSpacing(16);
                auto* label = textLabel(row.label, 14, false, parentOfRows);
                setRole(label, role::muted);
                // Bold rows are also larger: 16 px against 14 px.
                auto* value = textLabel(row.value, row.bold ? 16 : 14, row.bold, parentOfRows);
                value->setObjectName(QStringLiteral("reportValue"));
                // valueOf matches on this property.
                value->setProperty("rowLabel", row.label);
                value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                value->setWordWrap(true);
                if (const char* tone = roleOf(row.tone)) {
                    setRole(value, tone);
                }
                line->addWidget(label, 0, Qt::AlignVCenter);
                line->addWidget(value, 1);
                rows->addLayout(line);
                break;
            }
        }
    }
    host->show();  // a widget added to a shown parent stays hidden until told
    // The button texts and icon are set on every rebuild, so a retranslate or a theme change
    // followed by a rebuild refreshes them too.
    closeButton_->setText(L::t(QStringLiteral("close")));
    printButton_->setText(QStringLiteral("Chop etish"));
    printButton_->setIcon(glyphIcon(Glyph::printer, qColor(AppColors::current().brand), 20));
}

}  // namespace savdix
