#pragma once
#include "host/output_file.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sparkwell {

// What one sparkwell command line asks for, checked for form but not yet against the disk.
struct RunOptions {
    std::string command;
    std::string script;  // empty: the built-in demo scene
    bool opening = false;
    std::optional<std::int64_t> durationMs;
    std::optional<std::string> background;
    std::optional<std::pair<int, int>> size;
    std::optional<std::string> assets;
    std::uint64_t seed = 1;
    std::optional<std::string> framesFolder;
    std::optional<std::string> gifPath;
    std::optional<std::string> statePath;
    std::uint64_t outputLimitBytes = kDefaultOutputLimitBytes;
    bool printLog = false;
    bool help = false;
};


// Bad input: one line saying what and where; the command writes nothing.
struct UsageError {
    std::string message;
};

// Reads the command and its options; throws UsageError on anything it does not understand.
RunOptions parseRunOptions(const std::vector<std::string>& arguments);

// The text of sparkwell --help.
extern const char* const kCommandLineHelp;

}  // namespace sparkwell
