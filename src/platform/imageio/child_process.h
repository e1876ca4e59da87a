#pragma once
#include "platform/image.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace sparkwell {

struct ChildLimits {
    int cpuSeconds = 4;
    // How long the caller waits for the whole answer, whatever the child does meanwhile.
    int wallSeconds = 8;
    // Address space the child may add to what it starts with (not under AddressSanitizer,
    // whose shadow memory is counted as address space).
    std::int64_t extraBytes = std::int64_t{1} << 30;
    // The most pixels the caller takes back; an answer announcing more is refused unread.
    std::int64_t maxPixels = 0;
};

// What a child process gave back: its picture, or the description of the Failure it threw, or
// how it ended without either (a signal, the time limit, a broken answer).
struct ChildAnswer {
    std::optional<Image> picture;
    std::string failure;
    std::string abnormalEnd;
};

// Runs work in a forked child within limits and returns its answer. Whatever work does to its
// own process (a crash, a hang, exhausted memory) stays there.
ChildAnswer runInChild(const std::function<Image()>& work, const ChildLimits& limits);

}  // namespace sparkwell
