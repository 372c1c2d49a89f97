/*
 * Carries out the payment sheet's confirmation. It reads the session, lets decidePayment accept or
 * refuse the choice, and passes accepted payments, the customer and any open shift's id to the
 * cart's checkout. After a successful sale it refreshes the affected lists and starts a sync push.
 */
#include "core/pos/checkout_controller.h"

#include "core/auth/auth_providers.h"
#include "core/customers/customer_providers.h"
#include "core/i18n/app_strings.h"
#include "core/pos/pos_providers.h"
#include "core/providers/app_providers.h"
#include "core/shift/shift_providers.h"
#include "core/sync/sync_providers.h"

namespace savdix {

CheckoutController::CheckoutController(ProviderContainer& container) : container_(container) {}

QCoro::Task<Outcome<Sale>> CheckoutController::confirm(PaymentChoice choice,
                                                       double amountToPay) {
    const std::optional<PosSession> session = container_.read(authProvider)->state().session;
    const PaymentDecision decision = decidePayment(choice, amountToPay, session.has_value());
    // A decision that was not made (no session) is reported as ignored.
    if (decision.kind == PaymentDecision::Kind::nothing) {
        co_return Outcome<Sale>::failed(Failure::ignored());
    }
    if (decision.kind == PaymentDecision::Kind::refused) {
        // The refusal key serves both as the failure's key and as the key of its translated text.
        co_return Outcome<Sale>::failed(
            Failure::refused(decision.refusal, L::t(decision.refusal)));
    }

    const ShiftState& shift = container_.read(shiftProvider)->state();
    std::optional<QString> shiftId;
    // The sale is tied to a shift only while one is open; otherwise shiftId stays empty.
    if (shift.hasOpen()) {
        shiftId = shift.shift->id;
    }
    const auto cart = container_.read(cartProvider);
    Outcome<Sale> outcome =
        co_await cart->checkout(*session, decision.payments, decision.customerId, shiftId);
    if (outcome) {
        // Only a sale with a credit part changes customer debts, so only then are the customer
        // lists refreshed.
        afterSale(decision.creditAmount > 0);
    }
    co_return outcome;
}

void CheckoutController::afterSale(bool onCredit) {
    container_.invalidate(salesListProvider);
    if (onCredit) {
        container_.invalidate(customersWithDebtProvider);
        const auto dirty = container_.read(customersDirtyProvider);
        // Raising the counter gives watchers of the dirty flag a new value after every credit
        // sale.
        dirty->set(dirty->state() + 1);
    }
    // Not awaited: the sale is already recorded whether or not the push succeeds.
    container_.read(syncEngineProvider)->flushInBackground();
}

}  // namespace savdix
