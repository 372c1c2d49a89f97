#pragma once

#include <QString>

#include <optional>

namespace savdix {

// One entry of the category sidebar: the all-products entry has no id.
struct CategoryCount {
    std::optional<QString> id;
    QString name;
    qint64 count = 0;

    bool operator==(const CategoryCount&) const = default;
};

}  // namespace savdix
