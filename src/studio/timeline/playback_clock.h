#pragma once
#include <array>
#include <cstdint>
#include <optional>

namespace sparkwell {

// A stretch of a scene's timeline that playback repeats: from startMs, lengthMs long (the
// start and length the command line's --from and --loop export).
struct LoopRange {
    std::int64_t startMs = 0;
    std::int64_t lengthMs = 0;
    std::int64_t endMs() const { return startMs + lengthMs; }
};

// Where playback takes a scene's virtual time next, as real time passes: at a speed, within a
// loop range when there is one. It knows nothing of the scene; the timeline seeks to what it
// says.
class PlaybackClock {
public:
    // The speeds playback offers, as quarters of real time: 1/4x, 1/2x, 1x, 2x, 4x.
    static constexpr std::array<int, 5> kSpeedQuarters{1, 2, 4, 8, 16};

    bool playing() const { return playing_; }
    void setPlaying(bool playing);
    // Quarters of real time (see kSpeedQuarters); any other value is refused.
    bool setSpeedQuarters(int quarters);
    int speedQuarters() const { return quarters_; }

    // A range of no length is no loop.
    void setLoop(std::optional<LoopRange> loop);
    const std::optional<LoopRange>& loop() const { return loop_; }

    // The moment to show when realMs of real time passed since the last call with the scene at
    // nowMs. Time left over from an earlier call at a fraction of a millisecond carries on, so
    // that a slow speed still moves. Inside the loop range, playback wraps to its start; from
    // outside it, it runs on until it enters the range.
    std::int64_t next(std::int64_t nowMs, std::int64_t realMs);
    // Where playback starts from nowMs: a moment past the loop's end goes back to its start.
    std::int64_t startingPoint(std::int64_t nowMs) const;

private:
    bool playing_ = false;
    int quarters_ = 4;
    std::int64_t carriedQuarterMs_ = 0;
    std::optional<LoopRange> loop_;
};

}  // namespace sparkwell
