#pragma once

#include <fstream>
#include <string>

namespace savdix::bench {

// A field of /proc/self/status in kB (VmRSS: resident now; VmHWM: the highest since start or
// since resetPeakMemory); 0 where the file is not there.
inline double statusKb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stod(line.substr(field.size() + 1));
        }
    }
    return 0;
}

inline double residentMb() { return statusKb("VmRSS") / 1024.0; }

// Makes VmHWM start again from the current resident size.
inline void resetPeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

}  // namespace savdix::bench
