#pragma once
#include "export/gif_palette.h"
#include "export/output_file.h"
#include "platform/image.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace sparkwell {

struct GifWriterOptions {
    // The most the frames waiting for their palette may take, stored as their changes from the
    // frame before. A run whose frames fit gets one palette for the whole animation; a longer
    // one is cut into stretches that each fit, each with a palette of its own.
    std::uint64_t heldFramesBudgetBytes = std::uint64_t{128} << 20;
    // How much the ordered dither's noise counts against the closeness of its mix (see
    // PaletteMapper).
    double ditherNoiseWeight = PaletteMapper::kDefaultNoiseWeight;
};

// Writes an animated GIF of the frames of a run. The frames are kept (as their changes) until
// the palette can be chosen from the colours of all of them; then every frame is drawn onto
// that palette with an ordered dither, and only the rectangle in which it changes what a viewer
// already shows is written, with everything inside it that stays as it is transparent. A
// frame's display time is known only when the next one arrives (or the run ends). The file is
// an OutputFile: it appears under its name only when finish() succeeds, and a failed or
// interrupted run leaves nothing half-written. The same frames give the same bytes.
class AnimatedGifWriter {
public:
    explicit AnimatedGifWriter(std::string path, std::uint64_t limitBytes = kDefaultOutputLimitBytes,
                               GifWriterOptions options = {});
    ~AnimatedGifWriter();
    AnimatedGifWriter(const AnimatedGifWriter&) = delete;
    AnimatedGifWriter& operator=(const AnimatedGifWriter&) = delete;

    // A frame shown from atMs (virtual milliseconds) on. Frames must share one size.
    // Throws Failure when the file cannot be written.
    void addFrame(const Image& image, std::int64_t atMs);
    // Writes the frames still held, the last shown until endMs, and puts the file in place.
    void finish(std::int64_t endMs);
    // Frames of the run written so far. A frame shown for less than half a centisecond is
    // left out (the next one takes its place), so this can be fewer than were added.
    int framesWritten() const { return written_; }

    struct Encoder;

private:
    struct HeldFrame {
        std::int64_t atMs = 0;
        std::vector<Pixel> changes;  // runs of (first pixel, count, the count pixels)
    };

    // Chooses the palette of the held frames and writes the first count of them; the one after
    // them (or endMs, when none is left) tells when the last of them ends.
    void writeHeld(std::size_t count, std::int64_t endMs);
    void openFile(const std::vector<Pixel>& palette);
    // Draws source onto the canvas and writes the changed rectangle, shown for delayCs.
    void writeFrame(const std::vector<Pixel>& source, PaletteMapper& mapper, int delayCs, bool localPalette);
    // An empty frame that only extends the display time of the one before.
    void writePause(int delayCs);
    void putFrame(int left, int top, int width, int height, const std::uint8_t* indices, std::size_t stride,
                  int delayCs, bool localPalette);
    // Throws the reason a step of the library failed, unless ok.
    void check(bool ok);

    std::string path_;
    std::uint64_t limitBytes_;
    GifWriterOptions options_;
    std::unique_ptr<Encoder> encoder_;
    int width_ = 0;
    int height_ = 0;

    std::vector<Pixel> latest_;  // the last frame added, whole
    std::vector<Pixel> base_;    // the frame the first held frame's changes apply to
    std::deque<HeldFrame> held_;
    std::vector<Pixel> changesScratch_;
    std::uint64_t heldBytes_ = 0;
    ColourHistogram histogram_;  // colours the held frames draw
    bool anyAdded_ = false;

    // What a viewer shows after the frames written so far, and the source colour each of its
    // pixels stands for: a pixel whose source colour is still the same is left transparent.
    std::vector<Pixel> canvas_;
    std::vector<Pixel> shownSource_;
    bool canvasDrawn_ = false;
    std::vector<Pixel> palette_;  // of the stretch being written; the transparent index follows it
    bool globalPaletteUsed_ = false;
    std::vector<std::uint8_t> indices_;

    std::int64_t lastAtMs_ = 0;
    std::int64_t shownCs_ = 0;  // centiseconds written so far, so rounding never drifts
    std::int64_t firstAtMs_ = 0;
    int written_ = 0;
};

}  // namespace sparkwell
