// Our reading of a metafile before it is played: its kind from the first bytes, its size from
// the header, and every record checked by libuemf against the file's end and its own fields, so
// the players only ever see records that fit.
#include "platform/imageio/metafiles.h"

#include "platform/imageio/image_files.h"
#include "platform/platform.h"

#include <uemf.h>
#include <uemf_safe.h>
#include <uwmf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <string>

namespace sparkwell::metafile {
namespace {

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr std::uint32_t kEmfSignature = 0x464D4520u;  // " EMF"
constexpr std::size_t kEmfHeaderBytes = 88;
constexpr double kHundredthsOfMmPerInch = 2540.0;
constexpr double kDotsPerInch = 96.0;

std::uint32_t read16(Bytes file, std::size_t at) {
    return static_cast<std::uint32_t>(file[at]) | static_cast<std::uint32_t>(file[at + 1]) << 8;
}
std::uint32_t read32(Bytes file, std::size_t at) { return read16(file, at) | read16(file, at + 2) << 16; }
std::int32_t readSigned32(Bytes file, std::size_t at) { return static_cast<std::int32_t>(read32(file, at)); }

const char* charsOf(Bytes file) { return reinterpret_cast<const char*>(file.data()); }

int roundedPixels(double value) {
    const double rounded = std::round(std::fabs(value));
    // Far past any accepted side, and still an int: the caller refuses it with its real size.
    return static_cast<int>(std::min(rounded, 1e9));
}

Layout inspectWmf(Bytes file, Kind kind) {
    const char* start = charsOf(file);
    const char* end = start + file.size();
    U_WMRPLACEABLE placeable{};
    U_WMRHEADER header{};
    const int headerBytes = wmfheader_get(start, end, &placeable, &header);
    if (headerBytes <= 0) throw Unreadable("its header is malformed or cut short");

    // libwmf sets aside room for the largest record the header announces before it reads any.
    const std::size_t headerAt = kind == Kind::kPlaceableWmf ? 22 : 0;
    if (file.size() < headerAt + 18 || std::uint64_t{read32(file, headerAt + 12)} * 2 > file.size()) {
        throw Unreadable("its header announces a record longer than the file");
    }

    Layout layout;
    layout.kind = kind;
    if (kind == Kind::kPlaceableWmf) {
        if (placeable.Inch == 0) throw Unreadable("its header gives 0 units per inch");
        layout.left = placeable.Dst.left;
        layout.top = placeable.Dst.top;
        layout.right = placeable.Dst.right;
        layout.bottom = placeable.Dst.bottom;
        const double perUnit = kDotsPerInch / placeable.Inch;
        layout.width = roundedPixels((layout.right - layout.left) * perUnit);
        layout.height = roundedPixels((layout.bottom - layout.top) * perUnit);
        if (layout.left == layout.right || layout.top == layout.bottom) {
            throw Unreadable("its bounding box is empty");
        }
        // A box of less than half a pixel still shows as one.
        layout.width = std::max(layout.width, 1);
        layout.height = std::max(layout.height, 1);
    }

    // Every record must fit in the file and end where the next begins, up to the end record.
    bool drawn = false;
    int windowWidth = 0;
    int windowHeight = 0;
    long number = 0;
    for (const char* record = start + headerBytes;;) {
        ++number;
        if (end - record < 6) throw Unreadable("the file ends before its end record");
        const std::size_t size = U_WMRRECSAFE_get(record, end);
        if (size < 6 || size > static_cast<std::size_t>(end - record)) throw Unreadable("record " + std::to_string(number) + " is malformed or cut short");
        const std::uint32_t function = read16(file, static_cast<std::size_t>(record - start) + 4);
        if (function == 0) break;  // the end record
        if ((function & U_WMR_MASK) == U_WMR_SETWINDOWEXT && !drawn) {
            U_POINT16 extent{};
            if (U_WMRSETWINDOWEXT_get(record, &extent) > 0) {
                windowWidth = std::abs(static_cast<int>(extent.x));
                windowHeight = std::abs(static_cast<int>(extent.y));
            }
        }
        if (U_wmr_properties(function & U_WMR_MASK) & U_DRAW_VISIBLE) drawn = true;
        record += size;
    }

    // A plain metafile has no size of its own: the window it draws in, in logical units taken
    // as pixels, as a screen would show it at 1:1. Without a window, what it draws decides.
    if (kind == Kind::kWmf && windowWidth > 0 && windowHeight > 0) {
        layout.width = windowWidth;
        layout.height = windowHeight;
        fitSideLimit(layout.width, layout.height);
    }
    return layout;
}

Layout inspectEmf(Bytes file) {
    if (file.size() < kEmfHeaderBytes) throw Unreadable("its header is cut short");
    const std::uint32_t headerSize = read32(file, 4);
    if (headerSize < kEmfHeaderBytes || headerSize > file.size() || headerSize % 4 != 0) {
        throw Unreadable("its header is malformed or cut short");
    }

    long number = 0;
    for (std::size_t at = 0;;) {
        ++number;
        if (file.size() - at < 8) throw Unreadable("the file ends before its end record");
        const std::uint32_t type = read32(file, at);
        const std::uint32_t size = read32(file, at + 4);
        if (size < 8 || size % 4 != 0 || size > file.size() - at ||
            (number == 1) != (type == U_EMR_HEADER) || !U_emf_record_safe(charsOf(file) + at)) {
            throw Unreadable("record " + std::to_string(number) + " is malformed or cut short");
        }
        if (type == U_EMR_EOF) break;
        at += size;
    }

    Layout layout;
    layout.kind = Kind::kEmf;
    // The frame is in hundredths of a millimetre; the records are in the reference device's
    // pixels, so many per millimetre.
    const double frame[4] = {static_cast<double>(readSigned32(file, 24)), static_cast<double>(readSigned32(file, 28)),
                             static_cast<double>(readSigned32(file, 32)), static_cast<double>(readSigned32(file, 36))};
    const double deviceWidth = readSigned32(file, 72);
    const double deviceHeight = readSigned32(file, 76);
    const double millimetresWide = readSigned32(file, 80);
    const double millimetresHigh = readSigned32(file, 84);
    const bool deviceKnown = deviceWidth > 0 && deviceHeight > 0 && millimetresWide > 0 && millimetresHigh > 0;
    layout.deviceKnown = deviceKnown;
    const double perHundredthX = deviceKnown ? deviceWidth / millimetresWide / 100 : kDotsPerInch / kHundredthsOfMmPerInch;
    const double perHundredthY = deviceKnown ? deviceHeight / millimetresHigh / 100 : kDotsPerInch / kHundredthsOfMmPerInch;

    if (frame[2] > frame[0] && frame[3] > frame[1]) {
        layout.width = roundedPixels((frame[2] - frame[0]) * kDotsPerInch / kHundredthsOfMmPerInch);
        layout.height = roundedPixels((frame[3] - frame[1]) * kDotsPerInch / kHundredthsOfMmPerInch);
        layout.frameLeft = frame[0] * perHundredthX;
        layout.frameTop = frame[1] * perHundredthY;
        layout.frameRight = frame[2] * perHundredthX;
        layout.frameBottom = frame[3] * perHundredthY;
    } else {
        // Without a frame, the bounds of what it draws, in device pixels and inclusive.
        const double bounds[4] = {static_cast<double>(readSigned32(file, 8)), static_cast<double>(readSigned32(file, 12)),
                                  static_cast<double>(readSigned32(file, 16)), static_cast<double>(readSigned32(file, 20))};
        if (bounds[2] < bounds[0] || bounds[3] < bounds[1]) throw Unreadable("its frame and bounds are empty");
        layout.frameLeft = bounds[0];
        layout.frameTop = bounds[1];
        layout.frameRight = bounds[2] + 1;
        layout.frameBottom = bounds[3] + 1;
        layout.width = roundedPixels(layout.frameRight - layout.frameLeft);
        layout.height = roundedPixels(layout.frameBottom - layout.frameTop);
    }
    layout.width = std::max(layout.width, 1);
    layout.height = std::max(layout.height, 1);
    return layout;
}

}  // namespace

// A plain metafile's logical units have no stated size; taken as pixels they may make a picture
// far larger than one can be, so the size is shrunk to the side limit instead of refused.
void fitSideLimit(int& width, int& height) {
    const int longer = std::max(width, height);
    if (longer <= kMaxPictureSide) return;
    const double scale = static_cast<double>(kMaxPictureSide) / longer;
    width = std::max(1, static_cast<int>(std::lround(width * scale)));
    height = std::max(1, static_cast<int>(std::lround(height * scale)));
}

bool bitmapFits(const std::uint8_t* bitmap, std::size_t size) {
    if (bitmap == nullptr || size < 12) return false;
    const Bytes info(bitmap, size);
    const char* start = charsOf(info);
    const std::uint32_t headerSize = read32(info, 0);
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t bits = 0;
    std::uint32_t compression = 0;
    std::uint32_t coloursUsed = 0;
    std::uint32_t bytesPerColour = 4;
    if (headerSize == 12) {
        width = read16(info, 4);
        height = read16(info, 6);
        bits = read16(info, 10);
        bytesPerColour = 3;
    } else if (headerSize >= 40 && headerSize <= size) {
        if (!bitmapinfo_safe(start, start + size)) return false;
        width = readSigned32(info, 4);
        height = readSigned32(info, 8);
        bits = read16(info, 14);
        compression = read32(info, 16);
        coloursUsed = read32(info, 32);
    } else {
        return false;
    }
    width = width < 0 ? -width : width;
    height = height < 0 ? -height : height;
    if (width == 0 || height == 0 || width * height > kMaxPicturePixels) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    const std::uint64_t colours = coloursUsed != 0 ? coloursUsed : bits <= 8 ? 1u << bits : 0;
    const std::uint64_t masks = compression == 3 && headerSize == 40 ? 12 : 0;
    const std::uint64_t before = std::uint64_t{headerSize} + masks + colours * bytesPerColour;
    if (before > size) return false;
    constexpr std::uint32_t kRgb = 0, kBitFields = 3;
    if (compression != kRgb && compression != kBitFields) return true;  // compressed: the reader stops at the end
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    return before + rowBytes * static_cast<std::uint64_t>(height) <= size;
}

std::optional<Kind> kindOf(Bytes file) {
    if (file.size() >= 4 && read32(file, 0) == kPlaceableKey) return Kind::kPlaceableWmf;
    if (file.size() >= 44 && read32(file, 0) == U_EMR_HEADER && read32(file, 40) == kEmfSignature) return Kind::kEmf;
    // A plain metafile's header: in memory or on disk, nine words long, version 1 or 3.
    if (file.size() >= 18 && (read16(file, 0) == 1 || read16(file, 0) == 2) && read16(file, 2) == 9 &&
        (read16(file, 4) == 0x0100 || read16(file, 4) == 0x0300)) {
        return Kind::kWmf;
    }
    return std::nullopt;
}

Layout inspect(Bytes file, Kind kind) { return kind == Kind::kEmf ? inspectEmf(file) : inspectWmf(file, kind); }

}  // namespace sparkwell::metafile
