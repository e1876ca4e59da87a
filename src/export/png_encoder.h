#pragma once
#include "platform/image.h"

#include <memory>
#include <string>

namespace sparkwell {

// A PNG of the image (8-bit truecolour), made for speed: fast deflate, no filtering. Every
// viewer opens it; a frame of 640 x 480 takes a few milliseconds. Throws Failure when the image
// cannot be encoded.
std::string encodePngFast(const Image& image);

// The same PNG written as its rows come, top to bottom, so that the encoding of a large picture
// can go on while the rest of it is still being drawn. The bytes are encodePngFast's for the
// same pixels, however the rows are handed in.
class PngRowWriter {
public:
    // Throws Failure for a size no PNG has.
    PngRowWriter(int width, int height);
    ~PngRowWriter();
    PngRowWriter(const PngRowWriter&) = delete;
    PngRowWriter& operator=(const PngRowWriter&) = delete;

    // The next count rows, width pixels each, one after the other in memory. Throws Failure
    // when they would pass the picture's last row.
    void addRows(const Pixel* rows, int count);
    int rowsWritten() const { return rowsWritten_; }
    // Once every row is in: the file. Throws Failure before that.
    std::string finish();

private:
    struct Context;
    std::unique_ptr<Context> context_;
    int width_;
    int height_;
    int rowsWritten_ = 0;
    bool finished_ = false;
};

}  // namespace sparkwell
