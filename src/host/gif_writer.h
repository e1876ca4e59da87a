#pragma once
#include "host/output_file.h"
#include "platform/image.h"

#include <cstdint>
#include <memory>
#include <string>

namespace sparkwell {

// Writes an animated GIF frame by frame, so a long run need not keep its frames. A frame's
// display time is known only when the next one arrives (or the run ends), so one frame is held
// back. The file is an OutputFile: it appears under its name only when finish() succeeds, and a
// failed or interrupted run leaves nothing half-written.
class AnimatedGifWriter {
public:
    explicit AnimatedGifWriter(std::string path, std::uint64_t limitBytes = kDefaultOutputLimitBytes);
    ~AnimatedGifWriter();
    AnimatedGifWriter(const AnimatedGifWriter&) = delete;
    AnimatedGifWriter& operator=(const AnimatedGifWriter&) = delete;

    // A frame shown from atMs (virtual milliseconds) on. Frames must share one size.
    // Throws Failure when the file cannot be written.
    void addFrame(const Image& image, std::int64_t atMs);
    // Writes the last frame, shown until endMs, and puts the file in place.
    void finish(std::int64_t endMs);
    int framesWritten() const { return written_; }

    struct Encoder;

private:
    void writeHeld(std::int64_t untilMs);
    // Throws the reason a step of the library failed, unless ok.
    void check(bool ok);

    std::string path_;
    std::uint64_t limitBytes_;
    std::unique_ptr<Encoder> encoder_;
    Image held_;
    std::int64_t heldAtMs_ = 0;
    bool holding_ = false;
    std::int64_t shownCs_ = 0;  // centiseconds written so far, so rounding never drifts
    std::int64_t firstAtMs_ = 0;
    int written_ = 0;
};

}  // namespace sparkwell
