/*
 * Runs a refund from start to finish. It reads the signed-in session and the shift state from the
 * container and passes them, with the sale and lines, to the sale repository. On success it
 * invalidates the sales list and starts a background sync flush; repository exceptions come back
 * as a failed outcome.
 */
#include "core/sales/refund_controller.h"

#include "core/auth/auth_providers.h"
#include "core/pos/pos_providers.h"
#include "core/shift/shift_providers.h"
#include "core/sync/sync_providers.h"

namespace savdix {

RefundController::RefundController(ProviderContainer& container) : container_(container) {}

QCoro::Task<Outcome<Sale>> RefundController::refund(StoredSale sale, std::vector<RefundLine> lines) {
    const std::optional<PosSession> session = container_.read(authProvider)->state().session;
    if (!session || lines.empty()) {
        co_return Outcome<Sale>::failed(Failure::ignored());
    }
    const ShiftState& shift = container_.read(shiftProvider)->state();
    std::optional<QString> shiftId;
    // Without an open shift the refund is recorded with no shift id.
    if (shift.hasOpen()) {
        shiftId = shift.shift->id;
    }
    const std::optional<QString> cashierCode(session->loginCode);
    const auto repository = container_.read(saleRepoProvider);
    std::optional<Sale> recorded;
    std::optional<Failure> failure;
    try {
        recorded = co_await repository->refund(session->branchId, cashierCode, session->userId,
                                               std::move(sale), std::move(lines), shiftId,
                                               session->terminalId);
    } catch (...) {
        // The exception becomes a Failure here so that refund itself never throws.
        failure = Failure::of(std::current_exception());
    }
    if (failure) {
        co_return Outcome<Sale>::failed(*failure);
    }
    if (!recorded) {
        co_return Outcome<Sale>::failed(Failure::ignored());
    }
    // The list is invalidated and the flush started only after a recorded refund, so a failed or
    // empty attempt triggers neither.
    container_.invalidate(salesListProvider);
    container_.read(syncEngineProvider)->flushInBackground();
    co_return Outcome<Sale>::success(*recorded);
}

const ValueProvider<RefundController> refundProvider{"refundProvider", [](Ref& ref) {
    return std::make_shared<RefundController>(ref.container());
}};

}  // namespace savdix
