#pragma once

#include "core/net/secure_store.h"
#include "core/pos/kb_layout.h"
#include "core/providers/notifier.h"

#include <QCoroTask>

#include <memory>

namespace savdix {

// The on-screen keyboard's layout, the same for every user of the machine, remembered under
// "kb_layout". Starts with Uzbek Latin and reads the stored choice in the background; a choice
// made before that read returns is kept.
class KbLayoutController : public StateNotifier<KbLayoutDef> {
    Q_OBJECT
public:
    static constexpr const char* storeKey = "kb_layout";

    explicit KbLayoutController(std::shared_ptr<SecureStore> store);

    // Takes effect at once, then is stored. Throws SecureStoreError when the write fails; the
    // layout stays in effect for this run.
    QCoro::Task<void> select(KbLayoutDef layout);

private:
    QCoro::Task<void> restore();

    std::shared_ptr<SecureStore> store_;
    // Bumped by select, so that a stored value read late does not undo a newer choice.
    quint64 choices_ = 0;
};

}  // namespace savdix
