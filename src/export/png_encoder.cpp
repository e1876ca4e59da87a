/*
 * Encodes 8-bit RGB PNGs with libspng in progressive mode. The constructor sets up an encoder that
 * writes to memory and starts the stream. addRows packs each row of pixels into R, G, B bytes and
 * encodes it, and finish takes the completed buffer. Context keeps the spng state out of the
 * header. encodePngFast checks an Image and feeds all its rows in one call.
 */
#include "export/png_encoder.h"

#include "base/failure.h"

#include <spng.h>

#include <cstdlib>
#include <vector>

namespace sparkwell {

namespace {

void check(int error) {
    // SPNG_EOI is libspng's end-of-image result, returned once the last row is encoded, so it
    // counts as success.
    if (error != 0 && error != SPNG_EOI)
        throw Failure(std::string("The frame could not be encoded as PNG: ") + spng_strerror(error));
}

}  // namespace

struct PngRowWriter::Context {
    spng_ctx* ctx = nullptr;
    std::vector<unsigned char> row;  // one row as the file wants it: R, G, B bytes
    ~Context() {
        if (ctx != nullptr) spng_ctx_free(ctx);
    }
};

PngRowWriter::PngRowWriter(int width, int height) : width_(width), height_(height) {
    if (width <= 0 || height <= 0 || width > (1 << 24) || height > (1 << 24))
        throw Failure("The frame could not be encoded as PNG: it has no pixels");
    context_ = std::make_unique<Context>();
    context_->ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    if (context_->ctx == nullptr) throw Failure("The frame could not be encoded as PNG: out of memory");
    spng_ctx* ctx = context_->ctx;
    check(spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1));
    // Fast deflate without filtering: on particles over a picture, filters cost more time than
    // they save bytes (measured on the demo: unfiltered is smaller than Sub or Up at level 1).
    check(spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, 1));
    check(spng_set_option(ctx, SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_NONE));

    spng_ihdr header{};
    header.width = static_cast<std::uint32_t>(width);
    header.height = static_cast<std::uint32_t>(height);
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    check(spng_set_ihdr(ctx, &header));
    // No image buffer is passed: this call only starts the stream, the rows follow through
    // spng_encode_row, and FINALIZE makes the encoder end the file after the last row so finish
    // can take it whole.
    check(spng_encode_image(ctx, nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE));
    // One row buffer is reused for every row: a width of 640 gives 1920 bytes.
    context_->row.resize(static_cast<std::size_t>(width) * 3);
}

PngRowWriter::~PngRowWriter() = default;

void PngRowWriter::addRows(const Pixel* rows, int count) {
    // With height 480 and 470 rows written, 10 more are accepted and 11 throw before any of them
    // is encoded.
    if (count < 0 || count > height_ - rowsWritten_)
        throw Failure("The frame could not be encoded as PNG: " + std::to_string(count) + " rows past row " +
                      std::to_string(rowsWritten_) + " of " + std::to_string(height_));
    std::vector<unsigned char>& row = context_->row;
    for (int y = 0; y < count; ++y) {
        // Our pixels are 0x00RRGGBB words.
        const Pixel* in = rows + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
        unsigned char* out = row.data();
        for (int x = 0; x < width_; ++x) {
            const Pixel p = in[x];
            *out++ = static_cast<unsigned char>(redOf(p));
            *out++ = static_cast<unsigned char>(greenOf(p));
            *out++ = static_cast<unsigned char>(blueOf(p));
        }
        check(spng_encode_row(context_->ctx, row.data(), row.size()));
        ++rowsWritten_;
    }
}

std::string PngRowWriter::finish() {
    // A second finish throws, because the first already took and freed the buffer.
    if (finished_ || rowsWritten_ != height_)
        throw Failure("The frame could not be encoded as PNG: " + std::to_string(rowsWritten_) + " of its " +
                      std::to_string(height_) + " rows were given");
    finished_ = true;
    std::size_t length = 0;
    int error = 0;
    void* bytes = spng_get_png_buffer(context_->ctx, &length, &error);
    check(error);
    if (bytes == nullptr) throw Failure("The frame could not be encoded as PNG: no output");
    std::string png(static_cast<const char*>(bytes), length);
    // The caller owns the buffer spng_get_png_buffer returns, so it is freed once copied into the
    // string.
    std::free(bytes);
    return png;
}

std::string encodePngFast(const Image& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
        throw Failure("The frame could not be encoded as PNG: it has no pixels");
    PngRowWriter writer(image.width, image.height);
    writer.addRows(image.pixels.data(), image.height);
    return writer.finish();
}

}  // namespace sparkwell
