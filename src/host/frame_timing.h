#pragma once
#include "host/frame_sink.h"
#include "host/run_options.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace sparkwell {

// Several outputs fed the same frames, in the order given.
class FrameFanOut final : public FrameSink {
public:
    explicit FrameFanOut(std::vector<std::unique_ptr<FrameSink>> sinks) : sinks_(std::move(sinks)) {}
    void addFrame(const Image& image, std::int64_t atMs) override;
    void finish(std::int64_t endMs) override;

private:
    std::vector<std::unique_ptr<FrameSink>> sinks_;
};

// --from: the frames presented before fromMs are a warm-up that the output never sees. The
// output's first frame is the surface as it stands at fromMs (the last frame presented before
// it, or the surface the run began with when none was), shown from fromMs on, unless a frame
// is presented exactly then; every later frame passes unchanged.
class RecordFrom final : public FrameSink {
public:
    RecordFrom(std::unique_ptr<FrameSink> inner, std::int64_t fromMs, Image surfaceAtStart);
    void addFrame(const Image& image, std::int64_t atMs) override;
    // Throws Failure when the run ended before fromMs.
    void finish(std::int64_t endMs) override;

private:
    void begin();

    std::unique_ptr<FrameSink> inner_;
    std::int64_t fromMs_;
    Image standing_;  // the surface as it stands, while the warm-up lasts
    bool begun_ = false;
};

// --loop: the run goes on for overlapMs past the end of the recording, and that extra time is
// cross-faded into the recording's first overlapMs, so that its last frame flows into its first.
// The output frame shown from first + t (t < overlapMs) is the mix
//     tail * (overlapMs - t) / overlapMs + own * t / overlapMs,
// per 8-bit channel, rounded, where own is that frame and tail is the first frame presented at
// or after end + t (the last one when none came before the run ended). So the first output
// frame is the very frame the run showed next after the last one, and the mix hands over to
// the recording's own frames by first + overlapMs. The output keeps the frames and their times
// of [first, end) and ends at end; the frames past end are only mixed in. Every frame is held
// until the run ends, since the first ones can only be mixed then.
class SeamlessLoop final : public FrameSink {
public:
    SeamlessLoop(std::unique_ptr<FrameSink> inner, std::int64_t overlapMs);
    void addFrame(const Image& image, std::int64_t atMs) override;
    // endMs is the end of the run, overlapMs past the end of the output. Throws Failure when
    // the recording is shorter than the overlap.
    void finish(std::int64_t endMs) override;

private:
    struct Held {
        Image image;
        std::int64_t atMs;
    };
    std::unique_ptr<FrameSink> inner_;
    std::int64_t overlapMs_;
    std::vector<Held> frames_;
};

// The per-channel mix a * (total - part) / total + b * part / total, rounded to nearest.
Pixel mixPixels(Pixel a, Pixel b, std::int64_t part, std::int64_t total);

// The outputs with --from and --loop applied: one sink that feeds them all, or nothing when
// there are no outputs. surfaceAtStart is the host surface before the script runs.
std::vector<std::unique_ptr<FrameSink>> applyFrameTiming(std::vector<std::unique_ptr<FrameSink>> sinks,
                                                         const RunOptions& options, const Image& surfaceAtStart);

}  // namespace sparkwell
