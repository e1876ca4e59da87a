#pragma once
#include "platform/image.h"

#include <string>

namespace sparkwell {

// The SHA-256 of a frame's pixels as RGBA, rows from the top, 4 bytes a pixel with alpha 255,
// in lowercase hexadecimal: what `--frame-hash` prints and the web page shows for the same frame.
std::string frameSha256(const Image& frame);

}  // namespace sparkwell
