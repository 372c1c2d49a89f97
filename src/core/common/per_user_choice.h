#pragma once

#include "core/common/outcome.h"
#include "core/net/secure_store.h"
#include "core/providers/notifier.h"

#include <QCoroTask>
#include <QPointer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace savdix {

// A choice each user makes for themselves (language, theme, ...): one of a fixed set of
// definitions, remembered in the secure store under prefix + user id. The definition is applied
// to its process-wide consumer before the state changes, so whatever the change rebuilds
// already sees it.
template <typename Def>
class PerUserChoice : public StateNotifier<Def> {
public:
    struct Rules {
        QString keyPrefix;                                       // "lang_", "theme_"
        std::function<const Def&(std::optional<QString>)> find;  // unknown or absent: the default
        std::function<QString(const Def&)> idOf;                 // what is stored
        std::function<void(const Def&)> applyGlobally;
    };

    PerUserChoice(std::shared_ptr<SecureStore> store, Rules rules)
        : StateNotifier<Def>(rules.find(std::nullopt)), store_(std::move(store)), rules_(std::move(rules)) {
        rules_.applyGlobally(this->state());
    }

    // Restores the user's stored choice (the default when none or unknown). A failing store
    // read leaves everything as it was; nothing is reported.
    QCoro::Task<void> loadFor(QString userId) {
        const quint64 ticket = ++generation_;
        QPointer<QObject> self(this);
        std::optional<QString> stored;
        try {
            stored = co_await store_->read(rules_.keyPrefix + userId);
        } catch (const std::exception&) {
            co_return;
        }
        if (!self || ticket != generation_) {
            co_return;
        }
        apply(rules_.find(stored));
    }

    // Takes effect at once; stored only for a non-empty user id. A failing write is the
    // outcome's failure, after the choice has already taken effect.
    QCoro::Task<Outcome<void>> select(Def choice, QString userId) {
        ++generation_;
        const Def& known = rules_.find(rules_.idOf(choice));
        apply(known);
        if (userId.isEmpty()) {
            co_return Outcome<void>::success();
        }
        auto write = store_->write(rules_.keyPrefix + userId, rules_.idOf(known));
        co_return co_await attempt(std::move(write));
    }

private:
    void apply(const Def& choice) {
        rules_.applyGlobally(choice);
        this->setState(choice);
    }

    std::shared_ptr<SecureStore> store_;
    Rules rules_;
    // Bumped by every loadFor and select, so that a read that returns late cannot undo a newer
    // choice (a quick sign-out and sign-in of another user, or a pick during the read).
    quint64 generation_ = 0;
};

}  // namespace savdix
