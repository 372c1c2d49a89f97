#pragma once

#include "back_office_server.h"
#include "demo_seeder.h"
#include "fault_injector.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace savdix::backoffice {

struct ProgramOptions {
    ServerOptions server;
    std::optional<std::string> seed;  // "demo" or "catalog:N"
    SeedOptions seedOptions;
    std::vector<std::pair<std::string, FaultRule>> faults;
    bool showHelp = false;
};

// Throws std::invalid_argument with a text meant for the person at the terminal.
ProgramOptions parseCommandLine(int argc, const char* const argv[]);
std::string usageText();

}  // namespace savdix::backoffice
