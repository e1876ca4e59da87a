#pragma once
// What the picture generators share: colours computed in doubles, the distance to a segment
// that strokes are drawn with, and a sprite with its mask written as two BMP files.
#include "platform/image.h"
#include "platform/imageio/image_files.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

namespace sparkwell::tools {

struct Colour {
    double r = 0, g = 0, b = 0;
};

inline Colour mix(Colour a, Colour b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

inline double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

inline double distanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
    const double vx = bx - ax, vy = by - ay;
    const double t = clamp01(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy));
    return std::hypot(px - (ax + t * vx), py - (ay + t * vy));
}

// A sprite on black, and its mask: black under the sprite, white where the scene shows.
struct Sprite {
    Image picture;
    Image mask;
};

// NAME.bmp and NAME_mask.bmp in folder.
inline void writeSprite(const std::filesystem::path& folder, const std::string& name, const Sprite& sprite) {
    writeBmpFile(sprite.picture, (folder / (name + ".bmp")).string());
    writeBmpFile(sprite.mask, (folder / (name + "_mask.bmp")).string());
}

}  // namespace sparkwell::tools
