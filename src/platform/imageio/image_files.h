#pragma once
#include "platform/image.h"
#include "platform/platform.h"

#include <cstdint>
#include <string>

namespace sparkwell {

// Largest picture we decode, per side; larger files are refused before any pixel is read.
inline constexpr int kMaxPictureSide = 8192;
// Largest picture file we read at all.
inline constexpr std::int64_t kMaxPictureFileBytes = std::int64_t{256} << 20;

// Reads BMP, DIB, GIF (first frame), JPEG, ICO, CUR and PNG files, within limits. Only a
// regular file is opened, without waiting on it (a pipe or a device is refused), and the name
// goes to the system as the bytes it is. Throws Failure naming the file and what was wrong.
Image readPictureFile(const std::string& path, const PictureLimits& limits = {});

// image as the bytes of a PNG file; throws Failure when it cannot be encoded.
std::string encodePng(const Image& image);
// Writes image as a PNG file; throws Failure when it cannot.
void writePngFile(const Image& image, const std::string& path);
// Writes image as a 24-bit BMP file; throws Failure when it cannot.
void writeBmpFile(const Image& image, const std::string& path);

// The platform picture loader backed by readPictureFile.
class FilePictureLoader : public PictureLoader {
public:
    using PictureLoader::load;
    Image load(const std::string& path, const PictureLimits& limits) override { return readPictureFile(path, limits); }
};

}  // namespace sparkwell
