#pragma once

#include "core/i18n/lang_def.h"

namespace savdix {

// The one process-wide language that L::t and the catalog download read. It lives outside the
// provider container so lookups need nothing but a key; LocaleController is its only writer
// and always updates it before replacing its own state, so a rebuild already reads the new code.
QString currentLanguageCode();
const LangDef& currentLanguage();
// Unknown codes fall back as langByCode does.
void setCurrentLanguage(const QString& code);

}  // namespace savdix
