#pragma once

#include "core/common/per_user_choice.h"
#include "core/i18n/lang_def.h"

namespace savdix {

// Holds the interface language of the signed-in user and keeps the process-wide current
// language (the one L::t reads) in step with it. Starts in Uzbek (Latin), whatever any user
// chose before; each user's choice is remembered under "lang_" + user id.
class LocaleController : public PerUserChoice<LangDef> {
    Q_OBJECT
public:
    explicit LocaleController(std::shared_ptr<SecureStore> store);
};

}  // namespace savdix
