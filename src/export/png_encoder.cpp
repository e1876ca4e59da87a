#include "export/png_encoder.h"

#include "base/failure.h"

#include <spng.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace sparkwell {
namespace {

struct ContextDeleter {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

void check(int error) {
    if (error != 0) throw Failure(std::string("The frame could not be encoded as PNG: ") + spng_strerror(error));
}

}  // namespace

std::string encodePngFast(const Image& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
        throw Failure("The frame could not be encoded as PNG: it has no pixels");
    const std::unique_ptr<spng_ctx, ContextDeleter> ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!ctx) throw Failure("The frame could not be encoded as PNG: out of memory");
    check(spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1));
    // Fast deflate without filtering: on particles over a picture, filters cost more time than
    // they save bytes (measured on the demo: unfiltered is smaller than Sub or Up at level 1).
    check(spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, 1));
    check(spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_NONE));

    spng_ihdr header{};
    header.width = static_cast<std::uint32_t>(image.width);
    header.height = static_cast<std::uint32_t>(image.height);
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    check(spng_set_ihdr(ctx.get(), &header));

    // Our pixels are 0x00RRGGBB words; the file wants R, G, B bytes.
    std::vector<unsigned char> rgb(image.pixels.size() * 3);
    unsigned char* out = rgb.data();
    for (const Pixel p : image.pixels) {
        *out++ = static_cast<unsigned char>(redOf(p));
        *out++ = static_cast<unsigned char>(greenOf(p));
        *out++ = static_cast<unsigned char>(blueOf(p));
    }
    check(spng_encode_image(ctx.get(), rgb.data(), rgb.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE));

    std::size_t length = 0;
    int error = 0;
    void* bytes = spng_get_png_buffer(ctx.get(), &length, &error);
    check(error);
    if (bytes == nullptr) throw Failure("The frame could not be encoded as PNG: no output");
    std::string png(static_cast<const char*>(bytes), length);
    std::free(bytes);
    return png;
}

}  // namespace sparkwell
