/*
 * Shows a failure as a snack over the context's window: the translated "error" word, a colon and
 * the reason, in the danger colour with the error glyph.
 */
#include "ui/pay/failure_snack.h"

#include "core/i18n/app_strings.h"
#include "core/theme/app_colors.h"
#include "ui/kit/app_snack.h"

namespace savdix {

void showFailureSnack(QWidget* context, const QString& why) {
    showAppSnack(context, L::t(QStringLiteral("error")) + QStringLiteral(": ") + why, AppColors::current().danger,
                 Glyph::error);
}

}  // namespace savdix
