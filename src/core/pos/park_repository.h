#pragma once

#include "core/db/app_database.h"
#include "core/models/parked_cart.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <vector>

namespace savdix {

// Held carts of each user, as one JSON list per user in `kv_store` (newest first). Nothing is
// kept for an empty user id. A stored list that cannot be read throws FormatError and is left
// as it is: neither it nor anything else of the user is overwritten.
class ParkRepository {
public:
    explicit ParkRepository(std::shared_ptr<AppDatabase> db);

    static QString key(const QString& userId) { return QStringLiteral("parked_carts_") + userId; }

    QCoro::Task<std::vector<ParkedCart>> all(QString userId);
    // Puts the cart first in the user's list.
    QCoro::Task<void> add(ParkedCart cart, QString userId);
    // Takes every cart with that id out of the user's list.
    QCoro::Task<void> remove(QString cartId, QString userId);

private:
    std::shared_ptr<AppDatabase> db_;
};

}  // namespace savdix
