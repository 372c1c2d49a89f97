/*
 * Reports the end of a signed-in user's session by comparing the user id before and after each
 * change notification of the controller. The last id seen lives in a shared optional, because the
 * connected lambda is not mutable and must still update it between calls.
 */
#include "core/auth/session_scope.h"

#include "core/auth/auth_controller.h"

#include <QPointer>

#include <memory>
#include <optional>

namespace savdix {

namespace {

std::optional<QString> userOf(const AuthController& auth) {
    const auto& session = auth.state().session;
    return session ? std::optional<QString>(session->userId) : std::nullopt;
}

}  // namespace

void onSessionEnd(AuthController& auth, QObject* context, std::function<void()> onEnd) {
    auto user = std::make_shared<std::optional<QString>>(userOf(auth));
    QPointer<AuthController> watched(&auth);
    QObject::connect(&auth, &Notifier::changed, context,
                     [watched, user, onEnd = std::move(onEnd)] {
                         if (!watched) {
                             return;
                         }
                         auto current = userOf(*watched);
                         if (current == *user) {
                             return;
                         }
                         // This is read before the stored id is replaced. From user A to user B
                         // calls onEnd once, from signed out to A never, and an unchanged id has
                         // already returned above.
                         const bool ended = user->has_value();
                         *user = std::move(current);
                         if (ended) {
                             onEnd();
                         }
                     });
}

}  // namespace savdix
