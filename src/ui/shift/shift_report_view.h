#pragma once

#include "core/shift/shift_report.h"
#include "ui/kit/retranslatable.h"

#include <QTimeZone>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace savdix {

// The X or Z report of a shift, drawn from a ShiftReport: a badge, then label and value rows
// (ShiftReportRow), and the buttons of the actions it was given. It holds no state of its own
// besides the report it shows.
class ShiftReportView : public QWidget, public Retranslatable {
    Q_OBJECT
public:
    explicit ShiftReportView(ShiftReport report, QWidget* parent = nullptr);

    void setReport(ShiftReport report);
    const ShiftReport& report() const { return report_; }
    // Times are shown in this zone's local time; the system's unless a test names another.
    void setTimeZone(QTimeZone zone);

    // With an action the report ends in a "Close" button that runs it.
    void setOnClose(std::function<void()> action);
    // With an action the report offers "Chop etish" (print); busy disables it while it prints.
    void setOnPrint(std::function<void()> action);
    void setPrinting(bool busy);

    // The value shown on the row labelled `label` (tests and screen readers); null when the
    // report has no such row.
    QLabel* valueOf(const QString& label) const;

    void retranslate() override;

private:
    void rebuild();

    ShiftReport report_;
    QTimeZone zone_ = QTimeZone::systemTimeZone();
    std::function<void()> onClose_;
    std::function<void()> onPrint_;
    bool printing_ = false;
    QWidget* rowsHost_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QPushButton* printButton_ = nullptr;
};

}  // namespace savdix
