#pragma once

#include "core/i18n/lang_def.h"
#include "core/providers/notifier.h"

#include <QCoroTask>

#include <memory>

namespace savdix {

class SecureStore;

// Holds the interface language of the signed-in user and keeps the process-wide current
// language (the one L::t reads) in step with it. Each user's choice is remembered in the
// secure store under "lang_" + user id.
class LocaleController : public StateNotifier<LangDef> {
    Q_OBJECT
public:
    // Starts in Uzbek (Latin), whatever any user chose before.
    explicit LocaleController(std::shared_ptr<SecureStore> store);

    // Restores the user's stored choice (Uzbek Latin when none or unknown). A failing store
    // read leaves the language as it was; nothing is reported.
    QCoro::Task<void> loadFor(QString userId);

    // Takes effect at once; stores the choice only for a non-empty user id. A failing write
    // is rethrown after the language has already changed.
    QCoro::Task<void> select(LangDef lang, QString userId);

private:
    static QString key(const QString& userId);
    void apply(const LangDef& lang);

    std::shared_ptr<SecureStore> store_;
    // Bumped by every loadFor and select, so that a read that returns late cannot undo a newer
    // choice (a quick sign-out and sign-in of another user, or a pick during the read).
    quint64 generation_ = 0;
};

}  // namespace savdix
