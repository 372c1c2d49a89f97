#pragma once

#include "core/models/sale.h"

#include <QString>

namespace savdix {

// The name of a mobile payment provider: "click" → "Click", "uzum" → "UzumBank", "payme" →
// "Payme", "other" → "Boshqa", any other code as it is.
QString mobileProviderName(const QString& code);

// A payment as the sale detail lists it, in the chosen language: "Cash", "Card", "Credit",
// "QR", "Mobile · Click", or the method code itself when it is none of these.
QString paymentLabel(const SalePayment& payment);

}  // namespace savdix
