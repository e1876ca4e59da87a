#pragma once
#include "host/scene_player.h"
#include "studio/timeline/playback_clock.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace sparkwell {

// What the timeline bar shows of a scene: where it stands, how far it has been run, the
// stretches a seek reaches at once, the moments its script changes something, the loop range.
struct TimelineModel {
    std::int64_t nowMs = 0;
    std::int64_t reachedMs = 0;
    std::vector<std::pair<std::int64_t, std::int64_t>> cachedRanges;
    std::vector<std::int64_t> marks;
    std::optional<LoopRange> loop;

    // How long the bar is: what was run, the last mark and the loop's end, with room to go on,
    // in whole seconds (at least ten).
    std::int64_t lengthMs() const;
};

// Places on a bar width pixels wide for 0 .. lengthMs, and back.
struct TimelineScale {
    std::int64_t lengthMs = 1;
    int width = 1;
    int xOf(std::int64_t ms) const;
    std::int64_t msAt(int x) const;
};

// The mark nearest x within slackPx pixels, if any.
std::optional<std::int64_t> markNear(const std::vector<std::int64_t>& marks, const TimelineScale& scale, int x,
                                     int slackPx);
// The moment of the costliest cycle presented within fromMs .. toMs, if any.
std::optional<std::int64_t> costliestCycle(const std::vector<CycleCost>& cycles, std::int64_t fromMs, std::int64_t toMs);

}  // namespace sparkwell
