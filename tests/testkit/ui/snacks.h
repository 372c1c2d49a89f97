#pragma once

#include "ui/kit/app_snack.h"

#include <QWidget>

namespace savdix::testkit {

// The message a window shows now (a new one replaces the old at once), or null.
inline AppSnack* shownSnack(QWidget* window) {
    const auto snacks = window->findChildren<AppSnack*>(QString(), Qt::FindDirectChildrenOnly);
    return snacks.isEmpty() ? nullptr : snacks.last();
}

}  // namespace savdix::testkit
