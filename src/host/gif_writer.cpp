#include "host/gif_writer.h"

#include "base/failure.h"

#include <gif_lib.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace sparkwell {

struct AnimatedGifWriter::Encoder {
    GifFileType* file = nullptr;
    int width = 0;
    int height = 0;
};

namespace {

std::string gifError(const std::string& path, int code) {
    const char* text = GifErrorString(code);
    return "Cannot write the GIF file " + path + ": " + (text != nullptr ? text : "unknown error");
}

// The NETSCAPE application block that makes viewers loop the animation.
void putLoopForever(GifFileType* file, const std::string& path) {
    static const GifByteType kApplication[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType kLoop[] = {1, 0, 0};
    if (EGifPutExtensionLeader(file, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(file, sizeof kApplication, kApplication) == GIF_ERROR ||
        EGifPutExtensionBlock(file, sizeof kLoop, kLoop) == GIF_ERROR || EGifPutExtensionTrailer(file) == GIF_ERROR)
        throw Failure(gifError(path, file->Error));
}

}  // namespace

AnimatedGifWriter::AnimatedGifWriter(std::string path) : path_(std::move(path)), temporaryPath_(path_ + ".partial") {}

AnimatedGifWriter::~AnimatedGifWriter() {
    if (encoder_ && encoder_->file != nullptr) {
        int error = 0;
        EGifCloseFile(encoder_->file, &error);
        std::remove(temporaryPath_.c_str());  // never finished: leave nothing behind
    }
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
        encoder_ = std::make_unique<Encoder>();
        int error = 0;
        // Opened here rather than by the library, so the file gets the usual permissions.
        const int handle = ::open(temporaryPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (handle < 0) throw Failure("Cannot write the GIF file " + path_);
        encoder_->file = EGifOpenFileHandle(handle, &error);
        if (encoder_->file == nullptr) {
            ::close(handle);
            std::remove(temporaryPath_.c_str());
            throw Failure(gifError(path_, error));
        }
        encoder_->width = image.width;
        encoder_->height = image.height;
        EGifSetGifVersion(encoder_->file, true);
        if (EGifPutScreenDesc(encoder_->file, image.width, image.height, 8, 0, nullptr) == GIF_ERROR)
            throw Failure(gifError(path_, encoder_->file->Error));
        putLoopForever(encoder_->file, path_);
    }
    if (image.width != encoder_->width || image.height != encoder_->height)
        throw Failure("Cannot write the GIF file " + path_ + ": the frames differ in size");

    // Each frame gets its own 256-colour palette from the library's median-cut quantiser.
    const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
    std::vector<GifByteType> red(count), green(count), blue(count), indexed(count);
    for (std::size_t i = 0; i < count; ++i) {
        red[i] = static_cast<GifByteType>(image.pixels[i] >> 16);
        green[i] = static_cast<GifByteType>(image.pixels[i] >> 8);
        blue[i] = static_cast<GifByteType>(image.pixels[i]);
    }
    int colours = 256;
    std::vector<GifColorType> palette(256);
    if (GifQuantizeBuffer(static_cast<unsigned>(image.width), static_cast<unsigned>(image.height), &colours,
                          red.data(), green.data(), blue.data(), indexed.data(), palette.data()) == GIF_ERROR)
        throw Failure("Cannot write the GIF file " + path_ + ": the frame's colours could not be reduced");
    ColorMapObject* map = GifMakeMapObject(256, palette.data());
    if (map == nullptr) throw Failure("Out of memory");

    // Delays in centiseconds, from the total shown so far, so rounding errors do not add up.
    const std::int64_t untilCs = (std::max(untilMs, heldAtMs_) - firstAtMs_ + 5) / 10;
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
    for (int y = 0; ok && y < image.height; ++y)
        ok = EGifPutLine(file, indexed.data() + static_cast<std::size_t>(y) * image.width, image.width) != GIF_ERROR;
    GifFreeMapObject(map);
    if (!ok) throw Failure(gifError(path_, file->Error));
    ++written_;
}

void AnimatedGifWriter::finish(std::int64_t endMs) {
    if (holding_) {
        writeHeld(endMs);
        holding_ = false;
    }
    if (!encoder_) throw Failure("Cannot write the GIF file " + path_ + ": no frame was presented");
    int error = 0;
    const int result = EGifCloseFile(encoder_->file, &error);
    encoder_->file = nullptr;
    if (result == GIF_ERROR) {
        std::remove(temporaryPath_.c_str());
        throw Failure(gifError(path_, error));
    }
    if (std::rename(temporaryPath_.c_str(), path_.c_str()) != 0) {
        std::remove(temporaryPath_.c_str());
        throw Failure("Cannot write the GIF file " + path_);
    }
}

}  // namespace sparkwell
