#pragma once

// What every fuzz target shares: the libFuzzer entry point's signature and small readers of the
// raw input. A target defines LLVMFuzzerTestOneInput; built with clang's -fsanitize=fuzzer it is
// a fuzzer, otherwise replay_main.cpp makes it a program that runs it over stored inputs.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace SQLite {
class Database;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace savdix::fuzz {

inline std::string_view bytes(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Invalid UTF-8 becomes replacement characters, as it does wherever the program reads text.
inline QString text(std::string_view raw) {
    return QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
}

// A till database in memory with every table, made once for the whole run.
SQLite::Database& tillDatabase();

// A check of the target's own: a broken promise aborts, which both the fuzzer and the replay
// report as a failure.
void require(bool promise, const char* what);

}  // namespace savdix::fuzz
