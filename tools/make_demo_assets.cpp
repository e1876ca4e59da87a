// Draws the demo pictures: the winter night background and the sprites with their masks.
// Everything is computed here from fixed numbers, so a rerun writes the same files.
//
// usage: make_demo_assets [OUTPUT_FOLDER]   (default: the project's assets/demo)

#include "base/failure.h"
#include "sprite_drawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using sparkwell::Image;
using sparkwell::Pixel;
using namespace sparkwell::tools;

double smoothstep(double edge0, double edge1, double v) {
    const double t = clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

// A small generator of our own: std distributions differ between standard libraries.
class Dice {
public:
    explicit Dice(std::uint32_t seed) : state_(seed) {}
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    double unit() { return (next() >> 8) / 16777216.0; }
    double between(double low, double high) { return low + (high - low) * unit(); }

private:
    std::uint32_t state_;
};

class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height) {}
    int width() const { return width_; }
    int height() const { return height_; }
    Colour& at(int x, int y) { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }

    // Lays colour over the pixel with the given coverage.
    void blend(int x, int y, Colour colour, double coverage) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0) return;
        Colour& p = at(x, y);
        p = mix(p, colour, clamp01(coverage));
    }

    Image toImage() const {
        Image image;
        image.width = width_;
        image.height = height_;
        image.pixels.reserve(pixels_.size());
        for (const Colour& c : pixels_) {
            const auto channel = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0))); };
            image.pixels.push_back(sparkwell::rgb(channel(c.r), channel(c.g), channel(c.b)));
        }
        return image;
    }

private:
    int width_;
    int height_;
    std::vector<Colour> pixels_;
};

// --- the background ---

constexpr int kSceneWidth = 640;
constexpr int kSceneHeight = 480;

// A skyline: the height of a hill ridge at x, as a sum of slow waves.
struct Ridge {
    double base;
    std::array<double, 3> amplitude;
    std::array<double, 3> wavelength;
    std::array<double, 3> phase;

    double top(double x) const {
        double y = base;
        for (std::size_t i = 0; i < amplitude.size(); ++i) {
            y -= amplitude[i] * std::sin(2 * std::numbers::pi * x / wavelength[i] + phase[i]);
        }
        return y;
    }
};

// Fills everything below the ridge, with the ridge line anti-aliased. The colour goes from top
// at the ridge to bottom `depth` pixels down, as moonlight grazing a slope would.
void fillBelowRidge(Canvas& canvas, const Ridge& ridge, Colour top, Colour bottom, double depth) {
    for (int x = 0; x < canvas.width(); ++x) {
        const double ridgeY = ridge.top(x + 0.5);
        for (int y = std::max(0, static_cast<int>(ridgeY) - 1); y < canvas.height(); ++y) {
            const double coverage = clamp01(y + 1 - ridgeY);
            const double t = clamp01((y - ridgeY) / depth);
            canvas.blend(x, y, mix(top, bottom, t), coverage);
        }
    }
}

void drawSky(Canvas& canvas) {
    const Colour zenith{6, 9, 30};
    const Colour middle{16, 26, 68};
    const Colour horizon{44, 62, 112};
    for (int y = 0; y < canvas.height(); ++y) {
        const double t = static_cast<double>(y) / 330.0;
        const Colour c = t < 0.6 ? mix(zenith, middle, t / 0.6) : mix(middle, horizon, clamp01((t - 0.6) / 0.4));
        for (int x = 0; x < canvas.width(); ++x) canvas.at(x, y) = c;
    }
}

void drawStars(Canvas& canvas, Dice& dice) {
    for (int i = 0; i < 140; ++i) {
        const int x = static_cast<int>(dice.between(0, canvas.width()));
        const int y = static_cast<int>(295 * std::pow(dice.unit(), 1.4) + 2);  // thinner towards the horizon
        const double brightness = dice.between(0.25, 1.0);
        const Colour star = mix(Colour{190, 205, 255}, Colour{255, 250, 235}, dice.unit());
        canvas.blend(x, y, star, brightness);
        if (brightness > 0.9) {  // the brightest get a small cross
            for (auto [dx, dy] : std::array<std::pair<int, int>, 4>{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}}) {
                canvas.blend(x + dx, y + dy, star, 0.35);
            }
        }
    }
}

void drawMoon(Canvas& canvas) {
    const double cx = 505, cy = 92, radius = 34;
    const Colour glow{120, 140, 190};
    const Colour face{242, 240, 222};
    const Colour shadowed{214, 214, 200};
    struct Crater {
        double x, y, r;
    };
    const std::array<Crater, 5> craters{{{-10, -8, 7}, {9, 6, 9}, {-4, 14, 5}, {14, -13, 4}, {-17, 7, 4}}};
    for (int y = 0; y < 220; ++y) {
        for (int x = 380; x < canvas.width(); ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            // A halo fading out well beyond the disc.
            canvas.blend(x, y, glow, 0.45 * std::exp(-(std::max(0.0, d - radius)) / 22.0));
            const double coverage = clamp01(radius - d + 0.5);
            if (coverage <= 0) continue;
            double craterShade = 0;
            for (const Crater& c : craters) {
                const double dc = std::hypot(x + 0.5 - cx - c.x, y + 0.5 - cy - c.y);
                craterShade = std::max(craterShade, 0.7 * (1 - smoothstep(c.r - 1.5, c.r + 0.5, dc)));
            }
            // The lit side faces up and to the left.
            const double limb = 0.25 * smoothstep(radius * 0.2, radius, std::hypot(x - cx + 12, y - cy + 12));
            canvas.blend(x, y, mix(face, shadowed, clamp01(craterShade + limb)), coverage);
        }
    }
}

// A pine: stacked triangular tiers on a short trunk, its foot at (x, baseY).
void drawPine(Canvas& canvas, double x, double baseY, double height, Colour body, Colour snow) {
    const double trunkHeight = height * 0.12;
    const double trunkHalf = std::max(0.8, height * 0.035);
    const int tiers = 3;
    const double crownTop = baseY - height;
    const double crownBottom = baseY - trunkHeight;
    const double halfWidth = height * 0.32;
    constexpr int kSub = 4;  // 4 x 4 samples a pixel for soft edges

    const auto inside = [&](double px, double py, bool& snowy) {
        snowy = false;
        if (py >= crownBottom && py <= baseY && std::abs(px - x) <= trunkHalf) return true;
        for (int t = 0; t < tiers; ++t) {
            // Each tier starts a little below the previous one's top and widens downwards.
            const double tierTop = crownTop + (crownBottom - crownTop) * (t * 0.28);
            const double tierBottom = crownTop + (crownBottom - crownTop) * (0.42 + t * 0.29);
            if (py < tierTop || py > tierBottom) continue;
            const double spread = halfWidth * (0.55 + 0.225 * t) * (py - tierTop) / (tierBottom - tierTop);
            if (std::abs(px - x) <= spread) {
                // Snow lies on the upper edge of each tier.
                snowy = (py - tierTop) < (tierBottom - tierTop) * 0.3 && std::abs(px - x) > spread * 0.55;
                return true;
            }
        }
        return false;
    };

    const int x0 = static_cast<int>(x - halfWidth) - 1, x1 = static_cast<int>(x + halfWidth) + 2;
    const int y0 = static_cast<int>(crownTop) - 1, y1 = static_cast<int>(baseY) + 1;
    for (int py = y0; py <= y1; ++py) {
        for (int px = x0; px <= x1; ++px) {
            int hits = 0, snowHits = 0;
            for (int sy = 0; sy < kSub; ++sy) {
                for (int sx = 0; sx < kSub; ++sx) {
                    bool snowy = false;
                    if (inside(px + (sx + 0.5) / kSub, py + (sy + 0.5) / kSub, snowy)) {
                        ++hits;
                        snowHits += snowy ? 1 : 0;
                    }
                }
            }
            if (hits == 0) continue;
            const Colour c = mix(body, snow, static_cast<double>(snowHits) / hits);
            canvas.blend(px, py, c, static_cast<double>(hits) / (kSub * kSub));
        }
    }
}

Image drawBackground() {
    Canvas canvas(kSceneWidth, kSceneHeight);
    Dice dice(20240117u);
    drawSky(canvas);
    drawStars(canvas, dice);
    drawMoon(canvas);

    const Ridge farHills{318, {18, 9, 4}, {410, 170, 75}, {0.6, 2.1, 4.0}};
    fillBelowRidge(canvas, farHills, Colour{70, 86, 132}, Colour{36, 46, 84}, 90);
    for (int i = 0; i < 26; ++i) {  // a distant forest line along the far ridge
        const double x = dice.between(0, kSceneWidth);
        drawPine(canvas, x, farHills.top(x) + 6, dice.between(16, 28), Colour{22, 30, 58}, Colour{84, 98, 140});
    }

    const Ridge nearHills{372, {22, 10, 3}, {520, 230, 60}, {2.4, 0.3, 1.7}};
    fillBelowRidge(canvas, nearHills, Colour{150, 164, 205}, Colour{78, 92, 140}, 70);
    for (double x : {62.0, 96.0, 128.0, 452.0, 590.0, 618.0}) {
        drawPine(canvas, x, nearHills.top(x) + 10, dice.between(42, 62), Colour{12, 20, 34}, Colour{150, 165, 205});
    }

    // The snowy ground in front, brightest where the moon lights it from the right.
    const Ridge ground{418, {9, 4, 1.5}, {700, 260, 90}, {1.1, 3.3, 0.2}};
    for (int x = 0; x < kSceneWidth; ++x) {
        const double ridgeY = ground.top(x + 0.5);
        for (int y = std::max(0, static_cast<int>(ridgeY) - 1); y < kSceneHeight; ++y) {
            const double depth = clamp01((y - ridgeY) / 60.0);
            const double moonlight = 0.5 + 0.5 * clamp01(x / static_cast<double>(kSceneWidth));
            Colour snow = mix(Colour{168, 182, 222}, Colour{222, 230, 248}, moonlight * (1 - 0.5 * depth));
            snow = mix(snow, Colour{120, 136, 186}, 0.35 * depth);
            canvas.blend(x, y, snow, clamp01(y + 1 - ridgeY));
        }
    }
    // Glints of moonlight in the snow.
    for (int i = 0; i < 220; ++i) {
        const int x = static_cast<int>(dice.between(0, kSceneWidth));
        const int y = static_cast<int>(dice.between(ground.top(x) + 4, kSceneHeight));
        canvas.blend(x, y, Colour{255, 255, 255}, dice.between(0.3, 0.8));
    }
    for (double x : {250.0, 292.0}) {
        drawPine(canvas, x, ground.top(x) + 16, dice.between(70, 86), Colour{8, 14, 24}, Colour{196, 206, 236});
    }
    return canvas.toImage();
}

// --- the sprites: colour on black, and a mask that is black under the sprite, white elsewhere ---

// Builds a sprite from a function giving each pixel's colour, or nothing where it is empty.
template <class Shade>
Sprite makeSprite(int size, Shade shade) {
    Sprite sprite;
    sprite.picture = {size, size, {}};
    sprite.mask = {size, size, {}};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const std::optional<Pixel> colour = shade(x, y);
            sprite.picture.pixels.push_back(colour.value_or(sparkwell::rgb(0, 0, 0)));
            sprite.mask.pixels.push_back(colour ? sparkwell::rgb(0, 0, 0) : sparkwell::rgb(255, 255, 255));
        }
    }
    return sprite;
}

// Six one-pixel arms from the centre, each with a pair of side branches. The centre sits on a
// pixel so the arms come out thin and symmetric; the last row and column stay empty.
Sprite drawSnowflake() {
    constexpr double kCentre = 7.0;
    constexpr double kArm = 7.0;
    struct Segment {
        double ax, ay, bx, by;
    };
    std::vector<Segment> segments;
    for (int k = 0; k < 6; ++k) {
        const double angle = std::numbers::pi / 2 + k * std::numbers::pi / 3;
        const double dx = std::cos(angle), dy = std::sin(angle);
        segments.push_back({kCentre, kCentre, kCentre + kArm * dx, kCentre + kArm * dy});
        const double bx = kCentre + 4.2 * dx, by = kCentre + 4.2 * dy;
        for (double side : {-1.0, 1.0}) {
            const double branch = angle + side * std::numbers::pi / 3;
            segments.push_back({bx, by, bx + 2.2 * std::cos(branch), by + 2.2 * std::sin(branch)});
        }
    }
    return makeSprite(16, [&](int x, int y) -> std::optional<Pixel> {
        if (std::hypot(x - kCentre, y - kCentre) < 1.5) return sparkwell::rgb(255, 255, 255);
        for (const Segment& s : segments) {
            if (distanceToSegment(x, y, s.ax, s.ay, s.bx, s.by) < 0.5) return sparkwell::rgb(255, 255, 255);
        }
        return std::nullopt;
    });
}

// A hot core in yellow, shading to orange at the rim.
Sprite drawSpark() {
    return makeSprite(8, [](int x, int y) -> std::optional<Pixel> {
        const double d = std::hypot(x - 3.5, y - 3.5);
        if (d <= 1.3) return sparkwell::rgb(255, 244, 170);
        if (d <= 2.3) return sparkwell::rgb(255, 196, 64);
        if (d <= 3.3) return sparkwell::rgb(232, 112, 24);
        return std::nullopt;
    });
}

// Four thin points along the axes around a bright centre, on a centre pixel like the flake.
Sprite drawStar() {
    return makeSprite(16, [](int x, int y) -> std::optional<Pixel> {
        const double dx = std::abs(x - 7.0), dy = std::abs(y - 7.0);
        // An inward-curved diamond: a small body whose points thin to one pixel.
        const double reach = std::pow(dx, 0.6) + std::pow(dy, 0.6);
        const double tip = std::pow(7.0, 0.6);
        if (reach > tip + 0.01) return std::nullopt;
        const double t = clamp01(std::max(dx, dy) / 7.0);
        const Colour c = mix(Colour{255, 255, 255}, Colour{150, 190, 255}, t);
        return sparkwell::rgb(static_cast<int>(c.r), static_cast<int>(c.g), static_cast<int>(c.b));
    });
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path folder = argc > 1 ? argv[1] : SPARKWELL_DEMO_ASSETS;
    try {
        std::filesystem::create_directories(folder);
        sparkwell::writePngFile(drawBackground(), (folder / "background.png").string());
        const std::array<std::pair<const char*, Sprite>, 3> sprites{{
            {"snowflake", drawSnowflake()},
            {"spark", drawSpark()},
            {"star", drawStar()},
        }};
        for (const auto& [name, sprite] : sprites) writeSprite(folder, name, sprite);
        std::printf("demo pictures written to %s\n", folder.string().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_demo_assets: %s\n", e.what());
        return 1;
    }
    return 0;
}
