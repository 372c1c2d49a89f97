/*
 * Configures the per-user language choice: stored under the prefix "lang_", decoded by langByCode,
 * encoded as the code, and applied by updating the process-wide current language.
 */
#include "core/i18n/locale_controller.h"

#include "core/i18n/current_language.h"

namespace savdix {

LocaleController::LocaleController(std::shared_ptr<SecureStore> store)
    : PerUserChoice<LangDef>(
          std::move(store),
          {QStringLiteral("lang_"),
           [](std::optional<QString> code) -> const LangDef& { return langByCode(code); },
           [](const LangDef& lang) { return lang.code; },
           [](const LangDef& lang) { setCurrentLanguage(lang.code); }}) {}

}  // namespace savdix
