#pragma once
#include "export/frame_sink.h"
#include "export/output_options.h"

#include <cstdint>
#include <deque>
#include <optional>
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

// The recording begins at startMs, though the run's first redraw comes a tick later: its first
// frame is shown from startMs on, so that every output lasts the whole recording to the
// millisecond. Every later frame passes unchanged.
class RecordingStart final : public FrameSink {
public:
    RecordingStart(std::unique_ptr<FrameSink> inner, std::int64_t startMs) : inner_(std::move(inner)), startMs_(startMs) {}
    void addFrame(const Image& image, std::int64_t atMs) override;
    void finish(std::int64_t endMs) override { inner_->finish(endMs); }

private:
    std::unique_ptr<FrameSink> inner_;
    std::int64_t startMs_;
    bool begun_ = false;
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

// --loop gathers on a first run of the scene, which writes nothing, what the recording's start
// is cross-faded with: the moment of its first frame, the end of the run, and the frames
// presented from the end of the recording on (with the one standing there). Only the last
// overlapMs of frames are held at any time, so its memory grows with the overlap, not with the
// run; past limitBytes it is a Failure naming the limit.
class LoopTail final : public FrameSink {
public:
    LoopTail(std::int64_t overlapMs, std::uint64_t limitBytes = kMaxLoopTailBytes);
    void addFrame(const Image& image, std::int64_t atMs) override;
    // endMs is the end of the run, overlapMs past the end of the recording. Throws Failure when
    // the recording is shorter than the overlap.
    void finish(std::int64_t endMs) override;

    std::int64_t overlapMs() const { return overlapMs_; }
    // After finish(): when the recording begins and ends (the run's end less the overlap).
    std::optional<std::int64_t> firstMs() const { return firstMs_; }
    std::int64_t recordingEndMs() const { return endMs_.value_or(0) - overlapMs_; }
    // After finish(): the frame that stood at or first came after moment (not before the
    // recording's end); the last frame of the run when none came so late.
    const Image& frameAt(std::int64_t moment, std::size_t& from) const;
    bool finished() const { return endMs_.has_value(); }
    std::int64_t runEndMs() const { return endMs_.value_or(0); }

    // What the held frames may take together: a loop of seconds at the largest size fits.
    static constexpr std::uint64_t kMaxLoopTailBytes = std::uint64_t{2048} << 20;

private:
    struct Held {
        Image image;
        std::int64_t atMs;
    };
    std::int64_t overlapMs_;
    std::uint64_t limitBytes_;
    std::uint64_t heldBytes_ = 0;
    std::deque<Held> frames_;
    std::optional<std::int64_t> firstMs_;
    std::optional<std::int64_t> endMs_;
};

// --loop: the run goes on for overlapMs past the end of the recording, and that extra time is
// cross-faded into the recording's first overlapMs, so that its last frame flows into its first.
// The output frame shown from first + t (t < overlapMs) is the mix
//     tail * (overlapMs - t) / overlapMs + own * t / overlapMs,
// per 8-bit channel, rounded, where own is that frame and tail is the first frame presented at
// or after end + t (the last one when none came before the run ended). So the first output
// frame is the very frame the run showed next after the last one, and the mix hands over to
// the recording's own frames by first + overlapMs. The output keeps the frames and their times
// of [first, end) and ends at end; the frames past end are only mixed in. The tail comes from a
// first run of the same scene (the runs are deterministic), so every frame streams on as it
// comes; a run that does not repeat the first is a Failure rather than a wrong seam.
class SeamlessLoop final : public FrameSink {
public:
    SeamlessLoop(std::unique_ptr<FrameSink> inner, std::shared_ptr<const LoopTail> tail);
    void addFrame(const Image& image, std::int64_t atMs) override;
    // endMs is the end of the run, overlapMs past the end of the output.
    void finish(std::int64_t endMs) override;

private:
    void differs() const;

    std::unique_ptr<FrameSink> inner_;
    std::shared_ptr<const LoopTail> tail_;
    std::size_t tailIndex_ = 0;  // the frames ask for their tails in time order
    bool any_ = false;
};

// The per-channel mix a * (total - part) / total + b * part / total, rounded to nearest.
Pixel mixPixels(Pixel a, Pixel b, std::int64_t part, std::int64_t total);

// The outputs with the recording's start (fromMs, or the run's start at 0), --from and --loop
// applied: one sink that feeds them all, or nothing when there are no outputs. surfaceAtStart is the host surface before the script runs; with --loop,
// tail is what a first run gathered (gatherLoopTail) and must be finished.
std::vector<std::unique_ptr<FrameSink>> applyFrameTiming(std::vector<std::unique_ptr<FrameSink>> sinks,
                                                         const OutputOptions& options, const Image& surfaceAtStart,
                                                         std::shared_ptr<const LoopTail> tail = nullptr);

// The sink of --loop's first run: --from applied as for the outputs, every frame into tail.
std::unique_ptr<FrameSink> gatherLoopTail(const OutputOptions& options, const Image& surfaceAtStart,
                                          std::shared_ptr<LoopTail> tail);

}  // namespace sparkwell
