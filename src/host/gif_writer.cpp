/*
 * Encodes an animated GIF through giflib, one frame behind. addFrame stores the new frame and
 * writes the previous one, now that its end time is known. finish writes the last frame and closes
 * the file. The library is opened on the first write, and the size of that frame fixes the screen
 * size. Bytes reach the Encoder's OutputFile through a callback, and the file is committed only
 * after the library closes without error.
 */
#include "host/gif_writer.h"

#include "base/failure.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace sparkwell {

struct AnimatedGifWriter::Encoder {
    explicit Encoder(const std::string& path, std::uint64_t limitBytes) : output(path, limitBytes) {}
    OutputFile output;
    std::string writeFailure;  // why the output refused bytes, for the library's write error
    // This is null until the first write, and it is set back to null after closing so the
    // destructor skips it.
    GifFileType* file = nullptr;
    int width = 0;
    int height = 0;
};

namespace {

std::string gifError(const std::string& path, int code) {
    const char* text = GifErrorString(code);
    // Falls back to fixed text when the library has no message for the code.
    return "Cannot write the GIF file " + path + ": " + (text != nullptr ? text : "unknown error");
}

// The library's output function: bytes go to the OutputFile; a refusal is kept for the message
// and told to the library as a short write, since no exception may cross its C frames.
int writeToOutput(GifFileType* file, const GifByteType* bytes, int count) {
    auto* encoder = static_cast<AnimatedGifWriter::Encoder*>(file->UserData);
    // After one refusal, every later write is refused too, so the first reason is the one
    // reported.
    if (!encoder->writeFailure.empty()) return 0;
    try {
        encoder->output.write(std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count)));
        // Returning the full count tells the library the write succeeded.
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
    // The four steps run in order, and && stops at the first one that fails.
    return EGifPutExtensionLeader(file, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR &&
           EGifPutExtensionBlock(file, sizeof kApplication, kApplication) != GIF_ERROR &&
           EGifPutExtensionBlock(file, sizeof kLoop, kLoop) != GIF_ERROR && EGifPutExtensionTrailer(file) != GIF_ERROR;
}

}  // namespace

AnimatedGifWriter::AnimatedGifWriter(std::string path, std::uint64_t limitBytes)
    : path_(std::move(path)), limitBytes_(limitBytes) {}

AnimatedGifWriter::~AnimatedGifWriter() {
    // Never finished: the library lets go, and the uncommitted output leaves nothing behind.
    if (encoder_ && encoder_->file != nullptr) {
        int error = 0;
        // The error code is ignored here, since a destructor cannot report it.
        EGifCloseFile(encoder_->file, &error);
    }
}

void AnimatedGifWriter::check(bool ok) {
    if (ok) return;
    // A refusal from the output is reported first, because the library only saw a short write.
    if (!encoder_->writeFailure.empty()) throw Failure(encoder_->writeFailure);
    throw Failure(gifError(path_, encoder_->file->Error));
}

void AnimatedGifWriter::addFrame(const Image& image, std::int64_t atMs) {
    if (holding_) writeHeld(atMs);
    else firstAtMs_ = atMs;
    held_ = image;
    heldAtMs_ = atMs;
    holding_ = true;
}

void AnimatedGifWriter::writeHeld(std::int64_t untilMs) {
    const Image& image = held_;
    if (!encoder_) {
        encoder_ = std::make_unique<Encoder>(path_, limitBytes_);
        int error = 0;
        // The encoder is passed as the library's UserData, and writeToOutput reads it back from
        // there.
        encoder_->file = EGifOpen(encoder_.get(), writeToOutput, &error);
        if (encoder_->file == nullptr) {
            // Resetting lets a later call try to open the file again.
            encoder_.reset();
            throw Failure(gifError(path_, error));
        }
        encoder_->width = image.width;
        encoder_->height = image.height;
        // GIF89 is needed for the loop and delay extension blocks.
        EGifSetGifVersion(encoder_->file, true);
        // No global colour map is written, since each frame carries its own palette.
        check(EGifPutScreenDesc(encoder_->file, image.width, image.height, 8, 0, nullptr) != GIF_ERROR);
        check(putLoopForever(encoder_->file));
    }
    if (image.width != encoder_->width || image.height != encoder_->height)
        throw Failure("Cannot write the GIF file " + path_ + ": the frames differ in size");

    // Each frame gets its own 256-colour palette from the library's median-cut quantiser.
    const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
    std::vector<GifByteType> red(count), green(count), blue(count), indexed(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The casts keep the low 8 bits, so red is taken from bits 16 to 23 and blue from bits 0
        // to 7.
        red[i] = static_cast<GifByteType>(image.pixels[i] >> 16);
        green[i] = static_cast<GifByteType>(image.pixels[i] >> 8);
        blue[i] = static_cast<GifByteType>(image.pixels[i]);
    }
    // colours is passed in as the largest palette allowed, and the quantiser updates it.
    int colours = 256;
    std::vector<GifColorType> palette(256);
    if (GifQuantizeBuffer(static_cast<unsigned>(image.width), static_cast<unsigned>(image.height), &colours,
                          red.data(), green.data(), blue.data(), indexed.data(), palette.data()) == GIF_ERROR)
        throw Failure("Cannot write the GIF file " + path_ + ": the frame's colours could not be reduced");
    ColorMapObject* map = GifMakeMapObject(256, palette.data());
    if (map == nullptr) throw Failure("Out of memory");

    // Delays in centiseconds, from the total shown so far, so rounding errors do not add up.
    const std::int64_t untilCs = (std::max(untilMs, heldAtMs_) - firstAtMs_ + 5) / 10;
    // The delay is clamped to the GIF's 16-bit delay field, and a negative value becomes 0.
    const int delay = static_cast<int>(std::clamp<std::int64_t>(untilCs - shownCs_, 0, 65535));
    shownCs_ += delay;
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.DelayTime = delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const std::size_t extensionLength = EGifGCBToExtension(&control, extension);

    GifFileType* file = encoder_->file;
    bool ok = EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extensionLength), extension) != GIF_ERROR &&
              EGifPutImageDesc(file, 0, 0, image.width, image.height, false, map) != GIF_ERROR;
    // Writing stops at the first row that fails.
    for (int y = 0; ok && y < image.height; ++y)
        ok = EGifPutLine(file, indexed.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width), image.width) != GIF_ERROR;
    // The map is freed before check, so it does not leak when check throws.
    GifFreeMapObject(map);
    check(ok);
    ++written_;
}

void AnimatedGifWriter::finish(std::int64_t endMs) {
    if (holding_) {
        writeHeld(endMs);
        // Clearing this keeps a second finish from writing the last frame again.
        holding_ = false;
    }
    if (!encoder_) throw Failure("Cannot write the GIF file " + path_ + ": no frame was presented");
    int error = 0;
    const int result = EGifCloseFile(encoder_->file, &error);
    // This is cleared before the result is checked, so the destructor never closes the file a
    // second time.
    encoder_->file = nullptr;
    if (result == GIF_ERROR) {
        if (!encoder_->writeFailure.empty()) throw Failure(encoder_->writeFailure);
        throw Failure(gifError(path_, error));
    }
    // The file appears under its name only after the close has succeeded.
    encoder_->output.commit();
}

}  // namespace sparkwell
