#include "export/gif_writer.h"

#include "base/failure.h"

#include <gif_lib.h>

#include <algorithm>
#include <vector>

namespace sparkwell {

struct AnimatedGifWriter::Encoder {
    explicit Encoder(const std::string& path, std::uint64_t limitBytes) : output(path, limitBytes) {}
    ~Encoder() {
        if (localMap != nullptr) GifFreeMapObject(localMap);
    }
    OutputFile output;
    std::string writeFailure;  // why the output refused bytes, for the library's write error
    GifFileType* file = nullptr;
    ColorMapObject* localMap = nullptr;  // of the stretch being written, after the first
};

namespace {

constexpr Pixel kColourBits = 0xFFFFFFu;
// The most delay one frame can carry; a longer pause goes on in empty frames.
constexpr int kLongestDelayCs = 65535;
// Colours of a palette: one index of the 256 stays for the transparent pixels.
constexpr int kPaletteColours = 255;

std::string gifError(const std::string& path, int code) {
    const char* text = GifErrorString(code);
    return "Cannot write the GIF file " + path + ": " + (text != nullptr ? text : "unknown error");
}

// The library's output function: bytes go to the OutputFile; a refusal is kept for the message
// and told to the library as a short write, since no exception may cross its C frames.
int writeToOutput(GifFileType* file, const GifByteType* bytes, int count) {
    auto* encoder = static_cast<AnimatedGifWriter::Encoder*>(file->UserData);
    if (!encoder->writeFailure.empty()) return 0;
    try {
        encoder->output.write(std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count)));
        return count;
    } catch (const std::exception& e) {
        encoder->writeFailure = e.what();
        return 0;
    }
}

// The NETSCAPE application block that makes viewers loop the animation.
bool putLoopForever(GifFileType* file) {
    static const GifByteType kApplication[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType kLoop[] = {1, 0, 0};
    return EGifPutExtensionLeader(file, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR &&
           EGifPutExtensionBlock(file, sizeof kApplication, kApplication) != GIF_ERROR &&
           EGifPutExtensionBlock(file, sizeof kLoop, kLoop) != GIF_ERROR && EGifPutExtensionTrailer(file) != GIF_ERROR;
}

// The colour table of a palette, sized to the smallest power of two that also holds the
// transparent index after the colours: a palette of few colours gives short codes.
ColorMapObject* makeColourMap(const std::vector<Pixel>& palette) {
    const int size = 1 << GifBitSize(static_cast<int>(palette.size()) + 1);
    std::vector<GifColorType> colours(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < palette.size(); ++i)
        colours[i] = {static_cast<GifByteType>(redOf(palette[i])), static_cast<GifByteType>(greenOf(palette[i])),
                      static_cast<GifByteType>(blueOf(palette[i]))};
    ColorMapObject* map = GifMakeMapObject(size, colours.data());
    if (map == nullptr) throw Failure("Out of memory");
    return map;
}

}  // namespace

AnimatedGifWriter::AnimatedGifWriter(std::string path, std::uint64_t limitBytes, GifWriterOptions options)
    : path_(std::move(path)), limitBytes_(limitBytes), options_(options) {}

AnimatedGifWriter::~AnimatedGifWriter() {
    // Never finished: the library lets go, and the uncommitted output leaves nothing behind.
    if (encoder_ && encoder_->file != nullptr) {
        int error = 0;
        EGifCloseFile(encoder_->file, &error);
    }
}

void AnimatedGifWriter::check(bool ok) {
    if (ok) return;
    if (!encoder_->writeFailure.empty()) throw Failure(encoder_->writeFailure);
    throw Failure(gifError(path_, encoder_->file->Error));
}

void AnimatedGifWriter::addFrame(const Image& image, std::int64_t atMs) {
    const std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    if (!anyAdded_) {
        if (image.width <= 0 || image.height <= 0 || image.width > 65535 || image.height > 65535)
            throw Failure("Cannot write the GIF file " + path_ + ": a frame of " + std::to_string(image.width) + " x " +
                          std::to_string(image.height) + " pixels");
        // The file is opened at once, so that a folder that cannot take it stops the run now.
        encoder_ = std::make_unique<Encoder>(path_, limitBytes_);
        width_ = image.width;
        height_ = image.height;
        firstAtMs_ = lastAtMs_ = atMs;
        latest_.assign(count, 0);
        base_ = latest_;
        canvas_.assign(count, 0);
        shownSource_.assign(count, 0);
        indices_.assign(count, 0);
    } else if (image.width != width_ || image.height != height_) {
        throw Failure("Cannot write the GIF file " + path_ + ": the frames differ in size");
    }
    if (image.pixels.size() < count) throw Failure("Cannot write the GIF file " + path_ + ": a frame lacks pixels");
    // Virtual time does not run backwards; a frame stamped earlier than the one before is
    // taken as shown at the same time.
    atMs = std::max(atMs, lastAtMs_);
    lastAtMs_ = atMs;

    // Kept as the runs of pixels that differ from the frame before; these are also the colours
    // the frame will draw, so they are what the palette is chosen for. The first frame draws
    // all of its pixels.
    std::vector<Pixel>& changes = changesScratch_;  // grown once, so each frame keeps just its size
    changes.clear();
    const Pixel* pixels = image.pixels.data();
    if (!anyAdded_)
        for (std::size_t p = 0; p < count; ++p) histogram_.add(pixels[p] & kColourBits);
    for (std::size_t p = 0; p < count;) {
        if ((pixels[p] & kColourBits) == latest_[p]) {
            ++p;
            continue;
        }
        const std::size_t start = p;
        const std::size_t header = changes.size();
        changes.push_back(static_cast<Pixel>(start));
        changes.push_back(0);
        for (; p < count && (pixels[p] & kColourBits) != latest_[p]; ++p) {
            const Pixel colour = pixels[p] & kColourBits;
            changes.push_back(colour);
            if (anyAdded_) histogram_.add(colour);
            latest_[p] = colour;
        }
        changes[header + 1] = static_cast<Pixel>(p - start);
    }
    anyAdded_ = true;
    held_.push_back(HeldFrame{atMs, std::vector<Pixel>(changes.begin(), changes.end())});
    heldBytes_ += changes.size() * sizeof(Pixel);

    // Too much held: the frames so far get their palette and are written; the last stays, since
    // its display time is not known yet, and begins the next stretch.
    if (heldBytes_ > options_.heldFramesBudgetBytes && held_.size() > 1) {
        writeHeld(held_.size() - 1, atMs);
        histogram_ = ColourHistogram();
        for (std::size_t p = 0; p < count; ++p)
            if (!canvasDrawn_ || latest_[p] != shownSource_[p]) histogram_.add(latest_[p]);
    }
}

void AnimatedGifWriter::finish(std::int64_t endMs) {
    if (!anyAdded_) throw Failure("Cannot write the GIF file " + path_ + ": no frame was presented");
    writeHeld(held_.size(), std::max(endMs, lastAtMs_));
    int error = 0;
    const int result = EGifCloseFile(encoder_->file, &error);
    encoder_->file = nullptr;
    if (result == GIF_ERROR) {
        if (!encoder_->writeFailure.empty()) throw Failure(encoder_->writeFailure);
        throw Failure(gifError(path_, error));
    }
    encoder_->output.commit();
}

void AnimatedGifWriter::writeHeld(std::size_t count, std::int64_t endMs) {
    if (count == 0) return;
    palette_ = choosePalette(histogram_, kPaletteColours);
    if (palette_.empty()) palette_.push_back(0);  // nothing to draw: every pixel stays transparent
    const bool localPalette = globalPaletteUsed_;
    if (encoder_->file == nullptr) {
        openFile(palette_);
    } else {
        if (encoder_->localMap != nullptr) GifFreeMapObject(encoder_->localMap);
        encoder_->localMap = nullptr;
        encoder_->localMap = makeColourMap(palette_);
    }
    // Colours too many to count one by one are also chosen for a little more coarsely.
    PaletteMapper mapper(palette_, options_.ditherNoiseWeight, histogram_.exact() ? 0xFFFFFFu : 0xFEFEFEu);

    const bool toTheEnd = count == held_.size();
    std::vector<Pixel>& source = base_;  // becomes each held frame in turn
    for (std::size_t i = 0; i < count; ++i) {
        const HeldFrame& frame = held_[i];
        for (std::size_t at = 0; at < frame.changes.size();) {
            const std::size_t start = frame.changes[at];
            const std::size_t length = frame.changes[at + 1];
            std::copy_n(frame.changes.begin() + static_cast<std::ptrdiff_t>(at + 2), length,
                        source.begin() + static_cast<std::ptrdiff_t>(start));
            at += 2 + length;
        }
        // Delays from the total shown so far, so that rounding errors never add up: each frame
        // ends at its own end rounded to the centisecond. A frame that ends up with no time is
        // left out (the next one is what a viewer should see), unless it would be the only one.
        const std::int64_t untilMs = i + 1 < held_.size() ? held_[i + 1].atMs : endMs;
        const std::int64_t untilCs = (untilMs - firstAtMs_ + 5) / 10;
        const std::int64_t delay = std::max<std::int64_t>(untilCs - shownCs_, 0);
        if (delay == 0 && !(toTheEnd && i + 1 == count && written_ == 0)) continue;
        shownCs_ += delay;
        writeFrame(source, mapper, static_cast<int>(std::min<std::int64_t>(delay, kLongestDelayCs)), localPalette);
        ++written_;
        for (std::int64_t rest = delay - kLongestDelayCs; rest > 0; rest -= kLongestDelayCs)
            writePause(static_cast<int>(std::min<std::int64_t>(rest, kLongestDelayCs)));
    }
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(count));
    heldBytes_ = 0;
    for (const HeldFrame& frame : held_) heldBytes_ += frame.changes.size() * sizeof(Pixel);
}

void AnimatedGifWriter::openFile(const std::vector<Pixel>& palette) {
    int error = 0;
    encoder_->file = EGifOpen(encoder_.get(), writeToOutput, &error);
    if (encoder_->file == nullptr) throw Failure(gifError(path_, error));
    ColorMapObject* map = makeColourMap(palette);
    EGifSetGifVersion(encoder_->file, true);
    const bool ok = EGifPutScreenDesc(encoder_->file, width_, height_, 8, static_cast<int>(palette.size()), map) != GIF_ERROR;
    GifFreeMapObject(map);
    check(ok);
    check(putLoopForever(encoder_->file));
    globalPaletteUsed_ = true;
}

void AnimatedGifWriter::writeFrame(const std::vector<Pixel>& source, PaletteMapper& mapper, int delayCs,
                                   bool localPalette) {
    const auto transparent = static_cast<std::uint8_t>(palette_.size());
    const auto width = static_cast<std::size_t>(width_);
    std::size_t left = width, right = 0, top = 0, bottom = 0;
    bool any = false;
    for (std::size_t y = 0, p = 0; y < static_cast<std::size_t>(height_); ++y) {
        std::size_t rowLeft = width, rowRight = 0;
        for (std::size_t x = 0; x < width; ++x, ++p) {
            const Pixel colour = source[p];
            std::uint8_t index = transparent;
            // A pixel whose source colour is what the viewer's pixel already stands for stays.
            if (!canvasDrawn_ || colour != shownSource_[p]) {
                const PaletteMapper::Choice& choice = mapper.choiceFor(colour);
                const std::uint8_t drawn = PaletteMapper::indexAt(choice, static_cast<int>(x), static_cast<int>(y));
                shownSource_[p] = colour;
                // So does one that already shows the colour to be drawn, or one at least as close
                // to it as the nearest palette colour.
                if (!canvasDrawn_ ||
                    (canvas_[p] != palette_[drawn] &&
                     colourDistance(canvas_[p], colour) > colourDistance(palette_[choice.nearest], colour))) {
                    index = drawn;
                    canvas_[p] = palette_[drawn];
                    rowLeft = std::min(rowLeft, x);
                    rowRight = x;
                }
            }
            indices_[p] = index;
        }
        if (rowLeft <= rowRight) {
            if (!any) top = y;
            any = true;
            bottom = y;
            left = std::min(left, rowLeft);
            right = std::max(right, rowRight);
        }
    }
    canvasDrawn_ = true;
    if (!any) {
        putFrame(0, 0, 1, 1, &transparent, 1, delayCs, localPalette);
        return;
    }
    putFrame(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left + 1),
             static_cast<int>(bottom - top + 1), indices_.data() + top * width + left, width, delayCs, localPalette);
}

void AnimatedGifWriter::writePause(int delayCs) {
    const auto transparent = static_cast<std::uint8_t>(palette_.size());
    putFrame(0, 0, 1, 1, &transparent, 1, delayCs, encoder_->localMap != nullptr);
}

void AnimatedGifWriter::putFrame(int left, int top, int width, int height, const std::uint8_t* indices,
                                 std::size_t stride, int delayCs, bool localPalette) {
    // Each frame is drawn over what is shown ("do not dispose"), its transparent pixels
    // letting the frames before show through.
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = delayCs;
    control.TransparentColor = static_cast<int>(palette_.size());
    GifByteType extension[4];
    const std::size_t extensionLength = EGifGCBToExtension(&control, extension);
    GifFileType* file = encoder_->file;
    bool ok = EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extensionLength), extension) != GIF_ERROR &&
              EGifPutImageDesc(file, left, top, width, height, false, localPalette ? encoder_->localMap : nullptr) !=
                  GIF_ERROR;
    for (int y = 0; ok && y < height; ++y)
        ok = EGifPutLine(file, const_cast<GifByteType*>(indices + static_cast<std::size_t>(y) * stride), width) != GIF_ERROR;
    check(ok);
}

}  // namespace sparkwell
