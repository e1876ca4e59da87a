#pragma once
#include <cstdint>
#include <vector>

namespace sparkwell {

// 32-bit pixels 0x00RRGGBB, rows top to bottom. The top byte stays 0 on everything that
// loaders and surfaces produce, so the raster operations act on colour bits alone.
using Pixel = std::uint32_t;

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;  // width * height, row-major

    bool operator==(const Image&) const = default;

    Pixel at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
};

inline constexpr Pixel rgb(int r, int g, int b) {
    return (static_cast<Pixel>(r & 0xFF) << 16) | (static_cast<Pixel>(g & 0xFF) << 8) | static_cast<Pixel>(b & 0xFF);
}

// A pixel's channels, each 0 to 255.
inline constexpr int redOf(Pixel p) { return static_cast<int>((p >> 16) & 0xFF); }
inline constexpr int greenOf(Pixel p) { return static_cast<int>((p >> 8) & 0xFF); }
inline constexpr int blueOf(Pixel p) { return static_cast<int>(p & 0xFF); }

}  // namespace sparkwell
