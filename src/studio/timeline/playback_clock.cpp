/*
 * Turns real elapsed time into the scene's next virtual moment. next() scales real milliseconds by
 * the speed in quarters, carries the remainder below a millisecond into the next call, and wraps
 * inside the loop range; changing play state or speed drops that carry.
 */
#include "studio/timeline/playback_clock.h"

#include <algorithm>

namespace sparkwell {

void PlaybackClock::setPlaying(bool playing) {
    playing_ = playing;
    carriedQuarterMs_ = 0;
}

bool PlaybackClock::setSpeedQuarters(int quarters) {
    if (std::find(kSpeedQuarters.begin(), kSpeedQuarters.end(), quarters) == kSpeedQuarters.end()) return false;
    quarters_ = quarters;
    carriedQuarterMs_ = 0;
    return true;
}

void PlaybackClock::setLoop(std::optional<LoopRange> loop) {
    if (loop && (loop->lengthMs <= 0 || loop->startMs < 0)) loop.reset();
    loop_ = loop;
}

std::int64_t PlaybackClock::next(std::int64_t nowMs, std::int64_t realMs) {
    const std::int64_t quarterMs = carriedQuarterMs_ + std::max<std::int64_t>(realMs, 0) * quarters_;
    // Example at 1/4x: 15 ms is 15 quarters, so time moves 3 ms and 3 carry; the next 15 ms makes
    // 18, moves 4 and carries 2.
    carriedQuarterMs_ = quarterMs % 4;
    std::int64_t t = nowMs + quarterMs / 4;
    // Wraps only when playback was already inside the range: a loop from 1000, 500 long, at 1490
    // plus 20 ms gives 1000 + 10 = 1010.
    if (loop_ && nowMs >= loop_->startMs && nowMs < loop_->endMs() && t >= loop_->endMs())
        t = loop_->startMs + (t - loop_->endMs()) % loop_->lengthMs;
    return t;
}

std::int64_t PlaybackClock::startingPoint(std::int64_t nowMs) const {
    if (loop_ && nowMs >= loop_->endMs()) return loop_->startMs;
    return nowMs;
}

}  // namespace sparkwell
