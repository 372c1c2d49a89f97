/*
 * Formats a system-clock time point as UTC ISO-8601 text with milliseconds and a trailing "Z".
 */
#include "clock.h"

#include <cstdio>
#include <ctime>

namespace savdix::backoffice {

std::string isoUtc(std::chrono::system_clock::time_point t) {
    using namespace std::chrono;
    // Whole seconds and the millisecond fraction both come from one millisecond count, so they
    // agree.
    const auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    // The formatted text is 24 characters, well inside 64.
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  static_cast<int>(ms % 1000));
    return text;
}

}  // namespace savdix::backoffice
