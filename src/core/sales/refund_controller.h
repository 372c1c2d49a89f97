#pragma once

#include "core/common/outcome.h"
#include "core/models/sale.h"
#include "core/models/stored_sale.h"
#include "core/pos/sale_repository.h"
#include "core/providers/provider_container.h"

#include <QCoroTask>

#include <vector>

namespace savdix {

// A refund as one use case: the signed-in cashier, the open shift (none when no shift is open)
// and the terminal come from their holders; the refund is recorded through the sale
// repository; then the sales list is read again and a push of the outbox starts without being
// waited for. The detail screen only gathers the lines and shows the outcome.
class RefundController {
public:
    explicit RefundController(ProviderContainer& container);

    // The recorded refund, or:
    // - ignored: nobody is signed in, no line returns anything, or a refund of this sale is
    //   already being recorded (a confirmation given twice); nothing recorded;
    // - error: the refund could not be recorded; nothing of it is stored.
    // Never throws.
    QCoro::Task<Outcome<Sale>> refund(StoredSale sale, std::vector<RefundLine> lines);

private:
    ProviderContainer& container_;
};

// The refund use case of the signed-in till.
extern const ValueProvider<RefundController> refundProvider;

}  // namespace savdix
