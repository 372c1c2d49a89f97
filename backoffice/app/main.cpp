/*
 * Runs the server as a command-line program: parses options, builds the server, applies fault
 * rules and optional seeding, starts listening, then waits for SIGINT or SIGTERM before stopping.
 * Exit code 2 means bad arguments, 1 an exception while building or running the server, and 0 help
 * or a normal stop.
 */
#include "back_office_server.h"
#include "command_line.h"
#include "demo_seeder.h"

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <stdexcept>

using namespace savdix::backoffice;

int main(int argc, char* argv[]) {
    ProgramOptions options;
    try {
        options = parseCommandLine(argc, argv);
    } catch (const std::invalid_argument& error) {
        std::cerr << "savdix-backoffice: " << error.what() << "\n\n" << usageText();
        return 2;
    }
    if (options.showHelp) {
        std::cout << usageText();
        return 0;
    }
    // Ignoring SIGPIPE turns a write to a socket the client already closed into an error return
    // instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    // SIGINT and SIGTERM are blocked in every thread and taken by the main thread with
    // sigwait, so stopping runs as ordinary code rather than inside a signal handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // The mask is set before the server exists because a new thread copies its creator's mask;
    // blocking later would leave server threads open to these signals.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    try {
        const auto started = std::chrono::steady_clock::now();
        BackOfficeServer server(options.server);
        // Fault rules are installed before start, so the very first request already sees them.
        for (const auto& [route, rule] : options.faults) {
            server.faults().set(route, rule);
        }
        if (options.seed) {
            // Seeding only fills an empty database and runs before start, so no client can see a
            // half-filled company.
            if (server.database().isEmpty()) {
                const SeedReport report = seedDemo(server.database(), server.hasher(),
                                                   server.clock(), options.seedOptions);
                std::cout << formatSeedReport(report);
            } else {
                std::cout << "The data folder already holds a company; --seed is skipped "
                             "(passwords were shown when it was seeded).\n";
            }
        }
        const int port = server.start();
        // The reported time runs from before construction, so it includes seeding and binding.
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - started);
        std::cout << "Listening on http://" << options.server.host << ":" << port
                  << "/api/v1 (ready in " << elapsed.count() << " ms)" << std::endl;
        int signal = 0;
        // Blocks until either stop signal arrives; which of the two it was is not used.
        sigwait(&stopSignals, &signal);
        server.stop();
        std::cout << "Stopped." << std::endl;
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "savdix-backoffice: " << error.what() << std::endl;
        return 1;
    }
}
