/*
 * Writes the run's frames as a looping animated WebP. addFrame creates the encoder from the first
 * frame, which fixes the size and settings for every later frame. Each frame is held back until a
 * later-timed one arrives, so its timestamp only then goes to the encoder. finish encodes the last
 * held frame and closes the animation at the run's end. It then assembles the bytes, frees the
 * encoder and writes the file whole within the output limit.
 */
#include "export/webp_writer.h"

#include "base/failure.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <string_view>

namespace sparkwell {

// Owns the libwebp animation encoder, which is deleted with it. The config is applied to every
// frame, and width and height are those of the first frame, against which later frames are
// checked.
struct AnimatedWebpFile::Encoder {
    WebPAnimEncoder* animation = nullptr;
    WebPConfig config{};
    int width = 0;
    int height = 0;
    ~Encoder() {
        if (animation != nullptr) WebPAnimEncoderDelete(animation);
    }
};

namespace {

// The animation encoder's own words for what went wrong, or a general one when it has none.
std::string encoderError(const WebPAnimEncoder* animation) {
    // WebPAnimEncoderGetError takes a non-const pointer, hence the cast. An empty error text is
    // treated the same as none.
    const char* text = animation != nullptr ? WebPAnimEncoderGetError(const_cast<WebPAnimEncoder*>(animation)) : nullptr;
    return text != nullptr && *text != '\0' ? text : "the WebP encoder failed";
}

// Frame timestamps are ints of milliseconds from the first frame; a day fits many times over.
int millisecondsFrom(std::int64_t firstAtMs, std::int64_t atMs) { return static_cast<int>(atMs - firstAtMs); }

}  // namespace

AnimatedWebpFile::AnimatedWebpFile(std::string path, std::uint64_t limitBytes, std::optional<int> lossyQuality)
    : path_(std::move(path)), limitBytes_(limitBytes), lossyQuality_(lossyQuality) {}

AnimatedWebpFile::~AnimatedWebpFile() = default;

void AnimatedWebpFile::fail(const std::string& why) const { throw Failure("cannot write " + path_ + ": " + why); }

// Every failure throws through fail, which names the path. The first frame is checked against the
// WebP side limit before anything is allocated. The quality only matters when lossy is asked for.
void AnimatedWebpFile::addFrame(const Image& image, std::int64_t atMs) {
    if (!encoder_) {
        if (image.width > WEBP_MAX_DIMENSION || image.height > WEBP_MAX_DIMENSION)
            fail("a WebP frame is at most " + std::to_string(WEBP_MAX_DIMENSION) + " pixels a side, not " +
                 std::to_string(image.width) + " x " + std::to_string(image.height));
        auto encoder = std::make_unique<Encoder>();
        encoder->width = image.width;
        encoder->height = image.height;
        if (!WebPConfigInit(&encoder->config)) fail("the WebP library does not match its headers");
        if (lossyQuality_) {
            encoder->config.lossless = 0;
            encoder->config.quality = static_cast<float>(*lossyQuality_);
        } else {
            encoder->config.lossless = 1;
        }
        if (!WebPValidateConfig(&encoder->config)) fail("the WebP settings were refused");
        WebPAnimEncoderOptions options;
        if (!WebPAnimEncoderOptionsInit(&options)) fail("the WebP library does not match its headers");
        options.anim_params.loop_count = 0;  // loop forever, as the GIF does
        // With mixing off, every frame is encoded lossless or lossy as the config says, rather
        // than the encoder choosing per frame.
        options.allow_mixed = 0;
        encoder->animation = WebPAnimEncoderNew(image.width, image.height, &options);
        if (encoder->animation == nullptr) fail("the WebP encoder could not start (out of memory?)");
        encoder_ = std::move(encoder);
        firstAtMs_ = atMs;
    } else if (image.width != encoder_->width || image.height != encoder_->height) {
        fail("the frames changed size from " + std::to_string(encoder_->width) + " x " + std::to_string(encoder_->height) +
             " to " + std::to_string(image.width) + " x " + std::to_string(image.height));
    }
    // A frame at the same time as the held one, or an earlier one, replaces it unseen. For frames
    // at 0, 0 and 16 ms, the first is dropped, and the second is encoded with timestamp 0 when the
    // third arrives.
    if (holding_ && atMs > heldAtMs_) encodeHeld();
    held_ = image;
    heldAtMs_ = atMs;
    holding_ = true;
}

// Copies the held frame row by row because picture.argb_stride can exceed the width. The picture
// is freed before any failure is thrown. holding_ is cleared only after a successful add, so
// nothing is left half-sent.
void AnimatedWebpFile::encodeHeld() {
    WebPPicture picture;
    if (!WebPPictureInit(&picture)) fail("the WebP library does not match its headers");
    picture.use_argb = 1;
    picture.width = held_.width;
    picture.height = held_.height;
    if (!WebPPictureAlloc(&picture)) fail("out of memory for a WebP frame");
    for (int y = 0; y < held_.height; ++y) {
        const Pixel* from = held_.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(held_.width);
        std::uint32_t* to = picture.argb + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.argb_stride);
        // Ours leave the top byte clear; WebP reads it as alpha, and every frame is opaque.
        for (int x = 0; x < held_.width; ++x) to[x] = from[x] | 0xFF000000u;
    }
    const bool added = WebPAnimEncoderAdd(encoder_->animation, &picture, millisecondsFrom(firstAtMs_, heldAtMs_),
                                          &encoder_->config) != 0;
    WebPPictureFree(&picture);
    if (!added) fail(encoderError(encoder_->animation));
    holding_ = false;
}

// A call with no frame picture sets when the last frame ends. For a last frame held at 500 ms and
// endMs 500, the end becomes 501, so it lasts 1 ms.
void AnimatedWebpFile::finish(std::int64_t endMs) {
    if (!holding_) throw Failure("--out " + path_ + ": no frame was presented, nothing to write");
    encodeHeld();
    // The last frame stays until the run ends, and at least a millisecond.
    const std::int64_t lastShownUntil = std::max(endMs, heldAtMs_ + 1);
    if (!WebPAnimEncoderAdd(encoder_->animation, nullptr, millisecondsFrom(firstAtMs_, lastShownUntil), nullptr))
        fail(encoderError(encoder_->animation));
    // The assembled bytes are owned separately from the encoder. They are cleared on both the
    // failing and the normal path of the write.
    WebPData assembled;
    WebPDataInit(&assembled);
    if (!WebPAnimEncoderAssemble(encoder_->animation, &assembled)) fail(encoderError(encoder_->animation));
    // The encoder's memory goes before the file's bytes are written.
    encoder_.reset();
    try {
        writeWholeFile(path_, std::string_view(reinterpret_cast<const char*>(assembled.bytes), assembled.size), limitBytes_);
    } catch (...) {
        WebPDataClear(&assembled);
        throw;
    }
    WebPDataClear(&assembled);
}

}  // namespace sparkwell
