#pragma once
#include "cli/run_options.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <iosfwd>

namespace sparkwell {

// A caller that runs a scene in the background (the studio's export) watches it and may stop it.
struct RunMonitor {
    // Virtual time let pass after the script, and all of it (the duration and any loop overlap).
    std::function<void(std::int64_t doneMs, std::int64_t totalMs)> progress;
    // Set from another thread: the run stops at its next step, its outputs unwritten.
    const std::atomic<bool>* cancelled = nullptr;
};

// `run` and `demo`: the scene script on the headless host, its outputs written at the end.
int runCommand(const RunOptions& options, std::ostream& out, std::ostream& err, bool errIsTerminal,
               const RunMonitor* monitor = nullptr);
// `routine`: the Designer's initialisation routine for the scene as it stands after the script.
int routineCommand(const RunOptions& options, std::ostream& out, std::ostream& err);

}  // namespace sparkwell
