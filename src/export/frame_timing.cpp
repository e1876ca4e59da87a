/*
 * Builds the timing stages that sit between a run and its outputs, each a FrameSink wrapping the
 * next. A frame passes RecordFrom, which drops the warm-up, then SeamlessLoop, which cross-fades
 * the seam, then RecordingStart, which pins the first frame to the recording's start, and finally
 * FrameFanOut, which hands it to every output. For --loop, a first run feeds gatherLoopTail's
 * chain into a shared LoopTail that keeps only the frames near the run's end. Its finish() must
 * come before a SeamlessLoop is built on it for the second run.
 */
#include "export/frame_timing.h"

#include "base/failure.h"

#include <algorithm>
#include <string>

namespace sparkwell {

void FrameFanOut::addFrame(const Image& image, std::int64_t atMs) {
    // Outputs are fed in order, and a Failure from one keeps the frame from the outputs after it.
    for (auto& sink : sinks_) sink->addFrame(image, atMs);
}

void FrameFanOut::finish(std::int64_t endMs) {
    for (auto& sink : sinks_) sink->finish(endMs);
}

void RecordingStart::addFrame(const Image& image, std::int64_t atMs) {
    if (!begun_) {
        begun_ = true;
        // Only the first frame moves, and only earlier: one presented a tick after startMs is
        // shown from startMs, while one already before it keeps its own time.
        atMs = std::min(atMs, startMs_);
    }
    inner_->addFrame(image, atMs);
}

RecordFrom::RecordFrom(std::unique_ptr<FrameSink> inner, std::int64_t fromMs, Image surfaceAtStart)
    : inner_(std::move(inner)), fromMs_(fromMs), standing_(std::move(surfaceAtStart)) {}

void RecordFrom::begin() {
    begun_ = true;
    inner_->addFrame(standing_, fromMs_);
    // The held picture is released once emitted, because it is never needed again.
    standing_ = Image{};
}

void RecordFrom::addFrame(const Image& image, std::int64_t atMs) {
    if (begun_) {
        inner_->addFrame(image, atMs);
        return;
    }
    // Warm-up frames only replace the standing picture. With fromMs 1000 and frames at 980 and
    // 1020, the 980 picture is held; then 1020 first emits it at 1000 and then passes itself.
    if (atMs < fromMs_) {
        standing_ = image;
        return;
    }
    if (atMs > fromMs_) {
        begin();
    } else {
        // Presented at the very moment: it is the surface as it stands then.
        begun_ = true;
        standing_ = Image{};
    }
    inner_->addFrame(image, atMs);
}

void RecordFrom::finish(std::int64_t endMs) {
    if (endMs < fromMs_) {
        throw Failure("--from " + std::to_string(fromMs_) + ": the run ended at " + std::to_string(endMs) +
                      " ms, before the recording began");
    }
    // When no frame came at or after fromMs, the standing surface is the whole recording, shown
    // from fromMs to endMs.
    if (!begun_) begin();
    inner_->finish(endMs);
}

namespace {

std::uint64_t bytesOf(const Image& image) { return image.pixels.size() * sizeof(Pixel); }

}  // namespace

LoopTail::LoopTail(std::int64_t overlapMs, std::uint64_t limitBytes) : overlapMs_(overlapMs), limitBytes_(limitBytes) {}

void LoopTail::addFrame(const Image& image, std::int64_t atMs) {
    // The first moment seen becomes the recording's start, which SeamlessLoop checks the second
    // run against.
    if (!firstMs_) firstMs_ = atMs;
    // A frame that goes lends its memory to the one that comes: a long run copies frames into
    // pictures it already has rather than allocating one each time.
    Image spare;
    const auto release = [&](Held& held) {
        heldBytes_ -= bytesOf(held.image);
        spare = std::move(held.image);
    };
    // Of frames presented at one moment, the last is what stood on the surface.
    if (!frames_.empty() && frames_.back().atMs == atMs) {
        release(frames_.back());
        frames_.pop_back();
    }
    // The run ends at atMs or later, so the recording at atMs - overlap or later: a frame is
    // needed no more once a later one came before that.
    while (frames_.size() >= 2 && frames_[1].atMs < atMs - overlapMs_) {
        release(frames_.front());
        frames_.pop_front();
    }
    spare.width = image.width;
    spare.height = image.height;
    spare.pixels.assign(image.pixels.begin(), image.pixels.end());
    frames_.push_back({std::move(spare), atMs});
    heldBytes_ += bytesOf(image);
    // Checked after the new frame is held, so the total includes it.
    if (heldBytes_ > limitBytes_) {
        throw Failure("--loop " + std::to_string(overlapMs_) + ": the frames it cross-fades take more than " +
                      std::to_string(limitBytes_ >> 20) + " MB of memory at " + std::to_string(image.width) + " x " +
                      std::to_string(image.height) + " pixels; a shorter --loop or a smaller picture needs less");
    }
}

void LoopTail::finish(std::int64_t endMs) {
    const std::int64_t loopEnd = endMs - overlapMs_;
    // Take overlap 500, a first frame at 0 and a run end of 800. The recording ends at 300, which
    // is shorter than 500, so this throws and reports 300 ms.
    if (firstMs_ && loopEnd - *firstMs_ < overlapMs_) {
        throw Failure("--loop " + std::to_string(overlapMs_) + ": the recording is only " +
                      std::to_string(std::max<std::int64_t>(loopEnd - *firstMs_, 0)) +
                      " ms long, too short to cross-fade that much of it");
    }
    while (frames_.size() >= 2 && frames_[1].atMs < loopEnd) frames_.pop_front();
    endMs_ = endMs;
}

const Image& LoopTail::frameAt(std::int64_t moment, std::size_t& from) const {
    if (frames_.empty()) throw Failure("--loop " + std::to_string(overlapMs_) + ": no frame to cross-fade");
    while (from + 1 < frames_.size() && frames_[from].atMs < moment) ++from;
    return frames_[from].image;
}

SeamlessLoop::SeamlessLoop(std::unique_ptr<FrameSink> inner, std::shared_ptr<const LoopTail> tail)
    : inner_(std::move(inner)), tail_(std::move(tail)) {
    // Each mix reads the tail's end and frames, so a tail still being gathered is refused.
    if (!tail_ || !tail_->finished()) throw Failure("--loop: the frames past the end were not gathered first");
}

void SeamlessLoop::differs() const {
    throw Failure("--loop " + std::to_string(tail_->overlapMs()) +
                  ": the scene did not run the same way twice, so its end cannot be cross-faded into its start");
}

Pixel mixPixels(Pixel a, Pixel b, std::int64_t part, std::int64_t total) {
    Pixel out = 0;
    // Each of the Pixel's four bytes is mixed as its own 8-bit channel, and total must be
    // positive. A channel of 200 mixed with 100 at part 1 of 4 gives (600 + 100 + 2) / 4 = 175.
    for (int shift = 0; shift < 32; shift += 8) {
        const std::int64_t ca = (a >> shift) & 0xFF;
        const std::int64_t cb = (b >> shift) & 0xFF;
        const std::int64_t mixed = (ca * (total - part) + cb * part + total / 2) / total;
        out |= static_cast<Pixel>(mixed) << shift;
    }
    return out;
}

void SeamlessLoop::addFrame(const Image& image, std::int64_t atMs) {
    // The second run must begin at the same moment as the first, or its frames would not line up
    // with the tail.
    if (!any_ && tail_->firstMs() != atMs) differs();
    any_ = true;
    const std::int64_t loopEnd = tail_->recordingEndMs();
    if (atMs >= loopEnd) return;  // only mixed in, from the tail of the first run
    const std::int64_t overlap = tail_->overlapMs();
    // t is how far into the recording this frame falls; from overlap on, frames pass unmixed.
    const std::int64_t t = atMs - *tail_->firstMs();
    if (t >= overlap) {
        inner_->addFrame(image, atMs);
        return;
    }
    // The tail frame at loopEnd + t weighs (overlap - t) / overlap. With overlap 400 and t 100,
    // the mix is three quarters tail and one quarter own.
    const Image& from = tail_->frameAt(loopEnd + t, tailIndex_);
    Image mixed = image;
    const std::size_t count = std::min(mixed.pixels.size(), from.pixels.size());
    for (std::size_t i = 0; i < count; ++i) mixed.pixels[i] = mixPixels(from.pixels[i], mixed.pixels[i], t, overlap);
    inner_->addFrame(mixed, atMs);
}

void SeamlessLoop::finish(std::int64_t endMs) {
    // The run end, and whether any frame came at all, must match the first run. The output then
    // ends at the recording's end rather than the run's.
    if (endMs != tail_->runEndMs() || any_ != tail_->firstMs().has_value()) differs();
    inner_->finish(tail_->recordingEndMs());
}

std::unique_ptr<FrameSink> gatherLoopTail(const OutputOptions& o, const Image& surfaceAtStart,
                                          std::shared_ptr<LoopTail> tail) {
    // The first run's outputs are the tail alone, reached as the outputs are.
    class Into final : public FrameSink {
    public:
        // Shared ownership lets the caller read the tail after this chain is destroyed.
        explicit Into(std::shared_ptr<LoopTail> tail) : tail_(std::move(tail)) {}
        void addFrame(const Image& image, std::int64_t atMs) override { tail_->addFrame(image, atMs); }
        void finish(std::int64_t endMs) override { tail_->finish(endMs); }

    private:
        std::shared_ptr<LoopTail> tail_;
    };
    std::unique_ptr<FrameSink> chain = std::make_unique<Into>(std::move(tail));
    // This is the same --from stage the outputs get, so the tail's first moment is the one
    // SeamlessLoop sees on the second run.
    if (o.fromMs) chain = std::make_unique<RecordFrom>(std::move(chain), *o.fromMs, surfaceAtStart);
    return chain;
}

std::vector<std::unique_ptr<FrameSink>> applyFrameTiming(std::vector<std::unique_ptr<FrameSink>> sinks,
                                                         const OutputOptions& o, const Image& surfaceAtStart,
                                                         std::shared_ptr<const LoopTail> tail) {
    // With no outputs there is no chain, and neither --from nor --loop is checked.
    if (sinks.empty()) return sinks;
    std::unique_ptr<FrameSink> chain = std::make_unique<FrameFanOut>(std::move(sinks));
    // Within the seam, whose mix counts from the first frame presented.
    chain = std::make_unique<RecordingStart>(std::move(chain), o.fromMs.value_or(0));
    if (o.loopMs) chain = std::make_unique<SeamlessLoop>(std::move(chain), std::move(tail));
    // Wrapped last, so RecordFrom sees each frame first and SeamlessLoop only what the tail also
    // saw.
    if (o.fromMs) chain = std::make_unique<RecordFrom>(std::move(chain), *o.fromMs, surfaceAtStart);
    std::vector<std::unique_ptr<FrameSink>> out;
    out.push_back(std::move(chain));
    return out;
}

}  // namespace sparkwell
