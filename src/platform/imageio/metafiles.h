#pragma once
// Windows and enhanced metafiles: recognised from their content, measured, and checked record by
// record with libuemf before anything is drawn, then played by the libraries that know them
// (libwmf; libemf2svg with Qt SVG) onto a surface of the size the caller picks.
#include "platform/image.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

class QImage;
class QPainter;
class QPainterPath;

namespace sparkwell::metafile {

using Bytes = std::span<const std::uint8_t>;

enum class Kind {
    kWmf,           // a Windows metafile that starts with its own header
    kPlaceableWmf,  // the same behind the 22-byte header that gives its size and units per inch
    kEmf,           // an enhanced metafile
};

// What the first bytes say, or nothing when they are not a metafile's.
std::optional<Kind> kindOf(Bytes file);

// Why a metafile cannot be read: the words that follow "is not a picture that can be read: ".
class Unreadable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A metafile as our own reading of its header and records finds it, before any library sees it.
struct Layout {
    Kind kind = Kind::kWmf;
    // The picture's own size in pixels at 96 dots per inch; 0 x 0 for a plain Windows metafile
    // that never sets its window, whose size is what it draws (known once it is scanned).
    int width = 0;
    int height = 0;
    // A placeable file's bounding box in its logical units.
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    // Whether an enhanced metafile's header gives its reference device's size in pixels and
    // millimetres; without them it is taken as 96 dots per inch.
    bool deviceKnown = true;
    // An enhanced metafile's frame in its reference device's pixels.
    double frameLeft = 0;
    double frameTop = 0;
    double frameRight = 0;
    double frameBottom = 0;
};

// Reads the header and walks every record, each checked against the file's end and its own
// fields. Throws Unreadable with what was wrong.
Layout inspect(Bytes file, Kind kind);

// Whether the device-independent bitmap at bitmap, of size bytes, holds a header that fits and
// all the pixels it announces (compressed ones: no more than a picture may have).
bool bitmapFits(const std::uint8_t* bitmap, std::size_t size);

// The size to draw at, given the picture's own size; throws Failure to refuse it.
using SizeChoice = std::function<void(int ownWidth, int ownHeight, int& width, int& height)>;

// Plays the metafile onto a surface of the chosen size, which first shows kDefaultBackColor.
// Throws Unreadable when the library gives up on it, Failure when the size is refused.
Image playWmf(Bytes file, const Layout& layout, const SizeChoice& choose);
Image playEmf(Bytes file, const Layout& layout, const SizeChoice& choose);

// Shrinks a size taken from logical units to the side limit, its proportions kept.
void fitSideLimit(int& width, int& height);

// Text in a metafile needs the fonts of a Qt application. Without one (the command line, the
// tests) one is made for the offscreen platform; false when a non-graphical application holds
// the process instead.
bool fontsUsable();

// Draws path with the painter's pen and brush, antialiased when smooth. Qt's rasterisers go
// wrong on a shape that reaches millions of pixels past the picture (without antialiasing it
// may vanish, with it the drawing takes minutes), so such a shape is first cut to the part
// within reach of the picture.
void drawPathWithin(QPainter& painter, const QPainterPath& path, bool smooth);

// The drawn surface as our picture.
Image imageOf(const QImage& drawn);

}  // namespace sparkwell::metafile
