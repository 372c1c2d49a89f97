#pragma once

#include "core/common/outcome.h"
#include "core/providers/notifier.h"
#include "core/receipt/printer_config.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace savdix {

class SecureStore;

// Holds the printer settings. Starts from 80 mm and auto-print off and, without waiting, loads
// what the secure store says; a setting changed before that load finished keeps the new value.
class PrinterController : public StateNotifier<PrinterConfig> {
    Q_OBJECT
public:
    static constexpr const char* widthKey = "printer_width";
    static constexpr const char* autoKey = "printer_auto";

    explicit PrinterController(std::shared_ptr<SecureStore> store);

    // Exactly "58" is 58; anything else, or nothing, is 80.
    static int readWidth(const std::optional<QString>& stored);
    // Exactly "1" is on; anything else, or nothing, is off.
    static bool readAuto(const std::optional<QString>& stored);

    // Each takes effect at once and completes after the store write; a failed write is the
    // outcome's failure while the new value stays in use.
    QCoro::Task<Outcome<void>> setWidth(int width);
    QCoro::Task<Outcome<void>> setAuto(bool on);

    // Whether the stored settings were read (or found unreadable); `loaded` announces it.
    bool isLoaded() const { return loaded_; }

Q_SIGNALS:
    void loaded();

private:
    QCoro::Task<void> load();

    std::shared_ptr<SecureStore> store_;
    bool widthTouched_ = false;
    bool autoTouched_ = false;
    bool loaded_ = false;
};

}  // namespace savdix
