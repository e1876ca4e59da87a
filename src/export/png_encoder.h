#pragma once
#include "platform/image.h"

#include <string>

namespace sparkwell {

// A PNG of the image (8-bit truecolour), made for speed: fast deflate, no filtering. Every
// viewer opens it; a frame of 640 x 480 takes a few milliseconds. Throws Failure when the image
// cannot be encoded.
std::string encodePngFast(const Image& image);

}  // namespace sparkwell
