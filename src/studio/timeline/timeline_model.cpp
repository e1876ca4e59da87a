/*
 * Holds the arithmetic behind the bar: its length in milliseconds, the mapping between moments and
 * pixels in both directions, finding the mark nearest a press, and finding the costliest cycle in
 * a span.
 */
#include "studio/timeline/timeline_model.h"

#include <algorithm>
#include <cstdlib>

namespace sparkwell {

std::int64_t TimelineModel::lengthMs() const {
    std::int64_t end = std::max(reachedMs, nowMs);
    if (!marks.empty()) end = std::max(end, marks.back());
    if (loop) end = std::max(end, loop->endMs());
    // A quarter more, so the playhead does not ride the bar's end while playing.
    end += end / 4;
    // Rounds up to whole seconds after adding a quarter. For example, 8000 becomes 10000 and then
    // 10000, 20000 becomes 25000 and then 25000, and 1 stays 1, rounds to 1000, then rises to the
    // 10000 minimum.
    const std::int64_t seconds = (end + 999) / 1000;
    return std::max<std::int64_t>(seconds, 10) * 1000;
}

int TimelineScale::xOf(std::int64_t ms) const {
    // A zero or negative length, or a bar at most one pixel wide, puts every moment at pixel 0.
    if (lengthMs <= 0 || width <= 1) return 0;
    const std::int64_t clamped = std::clamp<std::int64_t>(ms, 0, lengthMs);
    // Multiplies before dividing to keep precision. With length 10000 and width 401, 5000 ms lands
    // on pixel 200, and the full length on pixel 400.
    return static_cast<int>(clamped * (width - 1) / lengthMs);
}

std::int64_t TimelineScale::msAt(int x) const {
    if (width <= 1) return 0;
    const std::int64_t clamped = std::clamp(x, 0, width - 1);
    // Adding half the divisor rounds to the nearest millisecond. Pixel 200 of 401 over 10000 gives
    // (2000000 + 200) / 400 = 5000, the inverse of xOf.
    return (clamped * lengthMs + (width - 1) / 2) / (width - 1);
}

std::optional<std::int64_t> markNear(const std::vector<std::int64_t>& marks, const TimelineScale& scale, int x,
                                     int slackPx) {
    std::optional<std::int64_t> best;
    // Starting one past the slack admits only distances up to slackPx. The strict < keeps the
    // first of several equally near marks.
    int bestDistance = slackPx + 1;
    for (std::int64_t mark : marks) {
        const int d = std::abs(scale.xOf(mark) - x);
        if (d < bestDistance) {
            bestDistance = d;
            best = mark;
        }
    }
    return best;
}

std::optional<std::int64_t> costliestCycle(const std::vector<CycleCost>& cycles, std::int64_t fromMs, std::int64_t toMs) {
    // Needs cycles sorted by timeMs. The search starts at the first cycle at or after fromMs, and
    // toMs is inclusive.
    auto it = std::lower_bound(cycles.begin(), cycles.end(), fromMs,
                               [](const CycleCost& c, std::int64_t t) { return c.timeMs < t; });
    std::optional<std::int64_t> best;
    // Starting below zero lets a cycle of 0 micros still count. On a tie the earlier cycle stays.
    std::int32_t most = -1;
    for (; it != cycles.end() && it->timeMs <= toMs; ++it) {
        if (it->micros > most) {
            most = it->micros;
            best = it->timeMs;
        }
    }
    return best;
}

}  // namespace sparkwell
