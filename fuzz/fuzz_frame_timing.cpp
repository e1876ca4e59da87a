// --from and --loop over any frame times: the bytes give the moment the recording begins, the
// overlap, the end of the run and the moments frames are presented at. The streamed loop (a
// first pass gathers the tail, a second mixes as frames come) must give the very frames, times
// and end that holding every frame and mixing at the end gives, or fail the same way.
#include "base/failure.h"
#include "export/frame_timing.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace sparkwell;

struct Frame {
    Image image;
    std::int64_t atMs;
};

struct Output {
    std::vector<Frame> frames;
    std::optional<std::int64_t> endMs;
    std::string failure;
};

class Keep final : public FrameSink {
public:
    explicit Keep(Output& into) : into_(into) {}
    void addFrame(const Image& image, std::int64_t atMs) override { into_.frames.push_back({image, atMs}); }
    void finish(std::int64_t endMs) override { into_.endMs = endMs; }

private:
    Output& into_;
};

// Every frame held until the end and the first ones mixed then: the plain reading of the loop.
class HeldLoop final : public FrameSink {
public:
    HeldLoop(std::unique_ptr<FrameSink> inner, std::int64_t overlapMs) : inner_(std::move(inner)), overlap_(overlapMs) {}
    void addFrame(const Image& image, std::int64_t atMs) override { frames_.push_back({image, atMs}); }
    void finish(std::int64_t endMs) override {
        const std::int64_t loopEnd = endMs - overlap_;
        if (frames_.empty()) return inner_->finish(loopEnd);
        const std::int64_t first = frames_.front().atMs;
        if (loopEnd - first < overlap_) throw Failure("too short");
        for (const Frame& frame : frames_) {
            if (frame.atMs >= loopEnd) break;
            const std::int64_t t = frame.atMs - first;
            if (t >= overlap_) {
                inner_->addFrame(frame.image, frame.atMs);
                continue;
            }
            // The first frame at or after loopEnd + t, the last of its moment; else the last.
            std::size_t tail = 0;
            while (tail + 1 < frames_.size() && frames_[tail].atMs < loopEnd + t) ++tail;
            while (tail + 1 < frames_.size() && frames_[tail + 1].atMs == frames_[tail].atMs) ++tail;
            Image mixed = frame.image;
            for (std::size_t i = 0; i < mixed.pixels.size(); ++i)
                mixed.pixels[i] = mixPixels(frames_[tail].image.pixels[i], mixed.pixels[i], t, overlap_);
            inner_->addFrame(mixed, frame.atMs);
        }
        inner_->finish(loopEnd);
    }

private:
    std::unique_ptr<FrameSink> inner_;
    std::int64_t overlap_;
    std::vector<Frame> frames_;
};

struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    std::uint32_t next(std::uint32_t below) {
        std::uint32_t v = 0;
        for (int i = 0; i < 2 && at < size; ++i) v = v << 8 | data[at++];
        return below == 0 ? 0 : v % below;
    }
};

void play(const std::vector<Frame>& presented, std::int64_t endMs, FrameSink& sink) {
    for (const Frame& f : presented) sink.addFrame(f.image, f.atMs);
    sink.finish(endMs);
}

template <typename Make>
Output outputOf(Make&& make, const std::vector<Frame>& presented, std::int64_t endMs) {
    Output out;
    try {
        std::unique_ptr<FrameSink> sink = make(out);
        play(presented, endMs, *sink);
    } catch (const Failure& f) {
        out.failure = f.what();
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader in{data, size};
    const std::int64_t overlap = 1 + in.next(400);
    const bool withFrom = in.next(2) == 1;
    const std::int64_t from = in.next(600);
    const Image surfaceAtStart{2, 1, {0x00FFFFFFu, 0x00000000u}};
    std::vector<Frame> presented;
    std::int64_t now = 0;
    for (std::uint32_t k = 0; in.at < in.size && presented.size() < 200; ++k) {
        now += in.next(60);  // 0: another frame at the same moment
        const Pixel tag = static_cast<Pixel>(in.next(0xFFFF)) * 0x101u;
        presented.push_back({Image{2, 1, {tag, tag ^ 0x00FF00FFu}}, now});
    }
    const std::int64_t endMs = now + in.next(300);

    OutputOptions o;
    o.loopMs = overlap;
    if (withFrom) o.fromMs = from;
    // The reference: --from in front of a loop that holds everything.
    const Output held = outputOf(
        [&](Output& out) -> std::unique_ptr<FrameSink> {
            // The first frame shown from the recording's start, within the seam, as the product does.
            std::unique_ptr<FrameSink> chain = std::make_unique<HeldLoop>(
                std::make_unique<RecordingStart>(std::make_unique<Keep>(out), withFrom ? from : 0), overlap);
            if (withFrom) chain = std::make_unique<RecordFrom>(std::move(chain), from, surfaceAtStart);
            return chain;
        },
        presented, endMs);
    // The product: a gathering pass, then the streamed loop.
    auto tail = std::make_shared<LoopTail>(overlap);
    Output streamed;
    try {
        play(presented, endMs, *gatherLoopTail(o, surfaceAtStart, tail));
        streamed = outputOf(
            [&](Output& out) {
                std::vector<std::unique_ptr<FrameSink>> sinks;
                sinks.push_back(std::make_unique<Keep>(out));
                return std::move(applyFrameTiming(std::move(sinks), o, surfaceAtStart, tail).front());
            },
            presented, endMs);
    } catch (const Failure& f) {
        streamed.failure = f.what();
    }

    if (held.failure.empty() != streamed.failure.empty()) std::abort();
    if (!held.failure.empty()) return 0;
    if (held.endMs != streamed.endMs || held.frames.size() != streamed.frames.size()) std::abort();
    for (std::size_t i = 0; i < held.frames.size(); ++i) {
        if (held.frames[i].atMs != streamed.frames[i].atMs) std::abort();
        if (held.frames[i].image.pixels != streamed.frames[i].image.pixels) std::abort();
    }
    return 0;
}
