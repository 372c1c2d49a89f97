#pragma once

#include "core/receipt/receipt_print_target.h"

#include <QCoroTimer>
#include <QStringList>

#include <chrono>

namespace savdix::testkit {

// A receipt printer that keeps every text it is given and answers as told; `hold` keeps a
// print running until it is cleared.
class RecordingPrinter final : public ReceiptPrintTarget {
public:
    QCoro::Task<bool> printTextDirect(QString text) override {
        texts.append(text);
        while (hold) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        }
        co_return answer;
    }

    QStringList texts;
    bool answer = true;
    bool hold = false;
};

}  // namespace savdix::testkit
