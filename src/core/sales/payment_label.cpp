/*
 * Turns payment method and mobile provider codes into display text. Codes outside the known sets
 * fall through unchanged, so an unrecognised value still shows something.
 */
#include "core/sales/payment_label.h"

#include "core/i18n/app_strings.h"

namespace savdix {

QString mobileProviderName(const QString& code) {
    if (code == QLatin1String("click")) return QStringLiteral("Click");
    if (code == QLatin1String("uzum")) return QStringLiteral("UzumBank");
    if (code == QLatin1String("payme")) return QStringLiteral("Payme");
    if (code == QLatin1String("other")) return QStringLiteral("Boshqa");
    return code;
}

QString paymentLabel(const SalePayment& payment) {
    const QString& method = payment.method;
    if (method == QLatin1String("cash")) return L::t(QStringLiteral("pay_cash"));
    if (method == QLatin1String("card")) return L::t(QStringLiteral("pay_card"));
    if (method == QLatin1String("credit")) return L::t(QStringLiteral("pay_credit"));
    if (method == QLatin1String("qr")) return QStringLiteral("QR");
    if (method == QLatin1String("mobile")) {
        QString label = L::t(QStringLiteral("pay_mobile"));
        if (payment.provider && !payment.provider->isEmpty()) {
            // A provider is appended only when present and non-empty, so a mobile payment without
            // one reads as the bare translated word.
            label += QStringLiteral(" · ") + mobileProviderName(*payment.provider);
        }
        return label;
    }
    // An unknown method shows its raw code rather than an empty label.
    return method;
}

}  // namespace savdix
