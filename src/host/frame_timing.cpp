/*
 * Wraps frame outputs to apply --from and --loop. applyFrameTiming chains RecordFrom, then
 * SeamlessLoop, then FrameFanOut, in that order. A frame first meets the --from cut, so the loop's
 * times start at the recording's first frame. SeamlessLoop holds every frame until finish, then
 * cross-fades them. FrameFanOut hands each frame to every real output.
 */
#include "host/frame_timing.h"

#include "base/failure.h"

#include <algorithm>
#include <string>

namespace sparkwell {

void FrameFanOut::addFrame(const Image& image, std::int64_t atMs) {
    for (auto& sink : sinks_) sink->addFrame(image, atMs);
}

void FrameFanOut::finish(std::int64_t endMs) {
    for (auto& sink : sinks_) sink->finish(endMs);
}

RecordFrom::RecordFrom(std::unique_ptr<FrameSink> inner, std::int64_t fromMs, Image surfaceAtStart)
    : inner_(std::move(inner)), fromMs_(fromMs), standing_(std::move(surfaceAtStart)) {}

void RecordFrom::begin() {
    begun_ = true;
    inner_->addFrame(standing_, fromMs_);
    // The standing image is only needed during the warm-up, so it is released once it has been
    // passed on.
    standing_ = Image{};
}

void RecordFrom::addFrame(const Image& image, std::int64_t atMs) {
    if (begun_) {
        inner_->addFrame(image, atMs);
        return;
    }
    if (atMs < fromMs_) {
        // Before fromMs a frame only replaces the standing surface, and a later one overwrites it.
        standing_ = image;
        return;
    }
    if (atMs > fromMs_) {
        // For example, with fromMs 1000 and frames at 960 and 1040, the 960 image goes out at 1000
        // and then the 1040 one.
        begin();
    } else {
        // Presented at the very moment: it is the surface as it stands then.
        begun_ = true;
        standing_ = Image{};
    }
    inner_->addFrame(image, atMs);
}

void RecordFrom::finish(std::int64_t endMs) {
    // A run ending exactly at fromMs is allowed; it outputs just the standing surface.
    if (endMs < fromMs_) {
        throw Failure("--from " + std::to_string(fromMs_) + ": the run ended at " + std::to_string(endMs) +
                      " ms, before the recording began");
    }
    if (!begun_) begin();
    inner_->finish(endMs);
}

SeamlessLoop::SeamlessLoop(std::unique_ptr<FrameSink> inner, std::int64_t overlapMs)
    : inner_(std::move(inner)), overlapMs_(overlapMs) {}

void SeamlessLoop::addFrame(const Image& image, std::int64_t atMs) { frames_.push_back({image, atMs}); }

Pixel mixPixels(Pixel a, Pixel b, std::int64_t part, std::int64_t total) {
    Pixel out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::int64_t ca = (a >> shift) & 0xFF;
        const std::int64_t cb = (b >> shift) & 0xFF;
        // The terms are weighted and then rounded half up. For example, with ca 200, cb 100, part
        // 1 and total 4, the result is (600+100+2)/4 = 175. All four bytes, including the top one,
        // are mixed.
        const std::int64_t mixed = (ca * (total - part) + cb * part + total / 2) / total;
        out |= static_cast<Pixel>(mixed) << shift;
    }
    return out;
}

void SeamlessLoop::finish(std::int64_t endMs) {
    // loopEnd is where the output stops; the frames after it only serve as tails.
    const std::int64_t loopEnd = endMs - overlapMs_;
    if (frames_.empty()) {
        inner_->finish(loopEnd);
        return;
    }
    const std::int64_t first = frames_.front().atMs;
    // The recording must be at least overlapMs long, so every faded frame lies before loopEnd.
    // With overlapMs 0, t is never below it, so mixPixels never divides by zero.
    if (loopEnd - first < overlapMs_) {
        throw Failure("--loop " + std::to_string(overlapMs_) + ": the recording is only " +
                      std::to_string(std::max<std::int64_t>(loopEnd - first, 0)) +
                      " ms long, too short to cross-fade that much of it");
    }
    // The frames ask for their tails in time order, so the search goes on from the last one.
    std::size_t tail = 0;
    for (const Held& frame : frames_) {
        if (frame.atMs >= loopEnd) break;
        const std::int64_t t = frame.atMs - first;
        if (t >= overlapMs_) {
            inner_->addFrame(frame.image, frame.atMs);
            continue;
        }
        while (tail + 1 < frames_.size() && frames_[tail].atMs < loopEnd + t) ++tail;
        // Of frames presented at one moment, the last is what stood on the surface.
        while (tail + 1 < frames_.size() && frames_[tail + 1].atMs == frames_[tail].atMs) ++tail;
        const Image& from = frames_[tail].image;
        Image mixed = frame.image;
        // If the sizes differ, only the shared pixel range is mixed; the rest keeps the frame's
        // own pixels.
        const std::size_t count = std::min(mixed.pixels.size(), from.pixels.size());
        // At t = 0 the result is entirely the tail, and it shifts toward the frame's own pixels as
        // t nears overlapMs.
        for (std::size_t i = 0; i < count; ++i) mixed.pixels[i] = mixPixels(from.pixels[i], mixed.pixels[i], t, overlapMs_);
        inner_->addFrame(mixed, frame.atMs);
    }
    frames_.clear();
    inner_->finish(loopEnd);
}

std::vector<std::unique_ptr<FrameSink>> applyFrameTiming(std::vector<std::unique_ptr<FrameSink>> sinks,
                                                         const RunOptions& o, const Image& surfaceAtStart) {
    // Without --from or --loop, or with no outputs, the sinks are returned as given.
    if (sinks.empty() || (!o.fromMs && !o.loopMs)) return sinks;
    std::unique_ptr<FrameSink> chain = std::make_unique<FrameFanOut>(std::move(sinks));
    if (o.loopMs) chain = std::make_unique<SeamlessLoop>(std::move(chain), *o.loopMs);
    if (o.fromMs) chain = std::make_unique<RecordFrom>(std::move(chain), *o.fromMs, surfaceAtStart);
    std::vector<std::unique_ptr<FrameSink>> out;
    out.push_back(std::move(chain));
    return out;
}

}  // namespace sparkwell
