/*
 * Wraps Qt's random UUID, written without braces.
 */
#include "core/common/uuid.h"

#include <QUuid>

namespace savdix {

QString newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

}  // namespace savdix
