#pragma once
#include "platform/image.h"
#include "platform/platform.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sparkwell {

// Largest picture we decode, per side; larger files are refused before any pixel is read.
inline constexpr int kMaxPictureSide = 8192;
// Largest picture file we read at all.
inline constexpr std::int64_t kMaxPictureFileBytes = std::int64_t{256} << 20;

// Reads BMP, DIB, GIF (first frame), JPEG, ICO, CUR, PNG, WMF (with or without its placeable
// header) and EMF files, within limits. Only a regular file is opened, without waiting on it (a
// pipe or a device is refused), and the name goes to the system as the bytes it is. What a
// file holds decides how it is read, not its name. Throws Failure naming the file and what was
// wrong.
//
// A metafile comes at its own size at 96 dots per inch: a placeable file's bounding box, an
// enhanced file's frame; a plain Windows metafile has none, so the window it sets, in logical
// units taken as pixels (shrunk to the side limit if larger), or else what it draws from its
// origin. What it does not paint shows kDefaultBackColor. It is played in a child process with
// limits on time and memory, so a fault of a player on a hostile file is told as a Failure.
Image readPictureFile(const std::string& path, const PictureLimits& limits = {});

// A picture with how much of each pixel it covers: colours not premultiplied, alpha 0 (none)
// to 255 (whole), row-major as the pixels.
struct PictureWithAlpha {
    Image colours;
    std::vector<std::uint8_t> alpha;
};

// Reads a PNG, JPEG, BMP or GIF as readPictureFile does, keeping each pixel's alpha (255 for a
// file that has none), or an SVG drawn so that its longer side is svgSide pixels. For the
// studio's sprite maker, on a file the author chose. Throws Failure as readPictureFile does.
PictureWithAlpha readPictureWithAlpha(const std::string& path, int svgSide, const PictureLimits& limits = {});

// Plays metafiles in this process rather than in a child. Only for the fuzz target, which has
// to see the players' code and faults; the component never calls it.
void playMetafilesInProcess(bool inProcess);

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
