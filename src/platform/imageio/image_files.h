#pragma once
#include "platform/image.h"
#include "platform/platform.h"

#include <string>

namespace sparkwell {

// Largest picture we decode, per side; larger files are refused before any pixel is read.
inline constexpr int kMaxPictureSide = 8192;

// Reads BMP, DIB, GIF (first frame), JPEG, ICO, CUR and PNG files at their own size.
// Throws Failure naming the file and what was wrong.
Image readPictureFile(const std::string& path);

// Writes image as a PNG file; throws Failure when it cannot.
void writePngFile(const Image& image, const std::string& path);
// Writes image as a 24-bit BMP file; throws Failure when it cannot.
void writeBmpFile(const Image& image, const std::string& path);

// The platform picture loader backed by readPictureFile.
class FilePictureLoader : public PictureLoader {
public:
    Image load(const std::string& path) override { return readPictureFile(path); }
};

}  // namespace sparkwell
