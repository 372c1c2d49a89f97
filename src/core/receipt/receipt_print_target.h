#pragma once

#include <QCoroTask>
#include <QString>

namespace savdix {

// Where a receipt text goes to paper. The platform prints on the system's default printer;
// tests print to a file. Handed in, never reached through a global.
class ReceiptPrintTarget {
public:
    virtual ~ReceiptPrintTarget() = default;

    // Keeps a copy of the text as a receipt file, then prints it without any dialog. False when
    // there is no printer or printing failed; never throws.
    virtual QCoro::Task<bool> printTextDirect(QString text) = 0;
};

}  // namespace savdix
