#pragma once

#include <chrono>

namespace savdix {

// How often a started sync engine pushes and refreshes the catalog on its own. The program
// keeps these; a test that must see a timer fire may shorten them through its environment.
struct SyncIntervals {
    std::chrono::milliseconds push{std::chrono::seconds(30)};
    std::chrono::milliseconds catalog{std::chrono::seconds(45)};
};

}  // namespace savdix
