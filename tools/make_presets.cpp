// Draws the sprites and masks of the preset effects in assets/presets. Every pixel is computed
// here from fixed numbers, so a rerun writes the same files.
//
// The component draws a sprite as (background AND mask) OR sprite. A mask is therefore black
// where the sprite covers the scene and white where the scene shows through. Where a sprite
// glows, its soft rim stays white in the mask and dim in the sprite: OR-ing a dim colour onto
// the scene brightens it a little, which reads as light. Solid things (leaves, confetti,
// bubbles' rims) get a hard edge instead, since OR-ing their rim would make them shine.
//
// usage: make_presets [OUTPUT_FOLDER]   (default: the project's assets/presets)

#include "sprite_drawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

using sparkwell::Image;
using namespace sparkwell::tools;

constexpr double kPi = std::numbers::pi;

Colour scaled(Colour c, double k) { return {c.r * k, c.g * k, c.b * k}; }

// What one pixel of a sprite is: its colour and how much of the pixel it covers.
struct Sample {
    Colour colour;
    double coverage = 0;
};

using Shader = std::function<Sample(double x, double y)>;

enum class Edge {
    Hard,  // covered where at least half the pixel is; nothing outside
    Glow,  // opaque core; the rim is OR-ed onto the scene as light
    Haze,  // covered on an ordered dither as dense as the coverage: see-through without blending
};

// The 4 x 4 ordered dither: a pixel is covered when its coverage passes its threshold.
double ditherThreshold(int x, int y) {
    static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (kBayer[y & 3][x & 3] + 0.5) / 16.0;
}

// Samples each pixel 4 x 4 times at its centre offsets and averages.
Sprite render(int width, int height, Edge edge, const Shader& shade, double coreCoverage = 0.6) {
    Sprite sprite{{width, height, {}}, {width, height, {}}};
    constexpr int kSub = 4;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Colour sum;
            double coverage = 0;
            for (int sy = 0; sy < kSub; ++sy) {
                for (int sx = 0; sx < kSub; ++sx) {
                    const Sample s = shade(x + (sx + 0.5) / kSub, y + (sy + 0.5) / kSub);
                    const double c = clamp01(s.coverage);
                    sum = {sum.r + s.colour.r * c, sum.g + s.colour.g * c, sum.b + s.colour.b * c};
                    coverage += c;
                }
            }
            coverage /= kSub * kSub;
            const Colour average = coverage > 0 ? scaled(sum, 1.0 / (coverage * kSub * kSub)) : Colour{};
            const bool core = edge == Edge::Haze ? coverage > ditherThreshold(x, y)
                                                 : coverage >= (edge == Edge::Hard ? 0.5 : coreCoverage);
            Colour shown;
            if (core) {
                shown = average;
            } else if (edge == Edge::Glow) {
                shown = scaled(average, coverage);  // light added to the scene
            }
            const auto channel = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0))); };
            sprite.picture.pixels.push_back(sparkwell::rgb(channel(shown.r), channel(shown.g), channel(shown.b)));
            sprite.mask.pixels.push_back(core ? sparkwell::rgb(0, 0, 0) : sparkwell::rgb(255, 255, 255));
        }
    }
    return sprite;
}

// A round glow: solid to `core`, fading out to `radius`.
Shader glow(double cx, double cy, double core, double radius, Colour inner, Colour outer) {
    return [=](double x, double y) {
        const double d = std::hypot(x - cx, y - cy);
        if (d <= core) return Sample{inner, 1.0};
        const double t = clamp01((d - core) / (radius - core));
        return Sample{mix(inner, outer, t), (1 - t) * (1 - t)};
    };
}

// Six arms with side branches, on a pixel centre so the arms come out symmetric.
Sprite snowflake() {
    const double c = 6.0;
    std::vector<std::array<double, 4>> segments;
    for (int k = 0; k < 6; ++k) {
        const double a = kPi / 2 + k * kPi / 3;
        const double dx = std::cos(a), dy = std::sin(a);
        segments.push_back({c, c, c + 5.6 * dx, c + 5.6 * dy});
        const double bx = c + 3.4 * dx, by = c + 3.4 * dy;
        for (double side : {-1.0, 1.0}) {
            const double b = a + side * kPi / 3;
            segments.push_back({bx, by, bx + 1.8 * std::cos(b), by + 1.8 * std::sin(b)});
        }
    }
    return render(13, 13, Edge::Glow, [=](double x, double y) {
        double d = std::hypot(x - c - 0.5, y - c - 0.5) - 0.8;
        for (const auto& s : segments) d = std::min(d, distanceToSegment(x - 0.5, y - 0.5, s[0], s[1], s[2], s[3]));
        return Sample{Colour{245, 250, 255}, clamp01(1.1 - d)};
    });
}

// A thin streak, brightest at its lower end where the drop is.
Sprite raindrop() {
    return render(3, 16, Edge::Glow, [](double x, double y) {
        const double along = clamp01(y / 16.0);
        const double across = std::abs(x - 1.5);
        const double width = 0.35 + 0.55 * along;
        const double coverage = clamp01((width - across) / 0.5 + 0.5) * (0.25 + 0.75 * along);
        return Sample{mix(Colour{150, 180, 225}, Colour{225, 240, 255}, along), coverage};
    }, 0.55);
}

Sprite spark() { return render(7, 7, Edge::Glow, glow(3.5, 3.5, 1.1, 3.5, {255, 250, 210}, {255, 140, 30})); }

// A teardrop flame, round at the bottom and pointed at the top; hot core, darker rim.
Sprite flame(Colour core, Colour rim, double scale) {
    const int w = 14, h = 20;
    return render(w, h, Edge::Glow, [=](double x, double y) {
        const double cx = w / 2.0, cy = h - 6.5;
        const double r = 5.5 * scale;
        double dx = x - cx, dy = y - cy;
        if (dy < 0) dx /= 1 - clamp01(-dy / (r * 2.4));  // narrows to a point above the centre
        const double d = std::hypot(dx, dy < 0 ? dy / 2.4 : dy) / r;
        const double t = clamp01(d);
        return Sample{mix(core, rim, t * t), clamp01((1.15 - d) / 0.35)};
    }, 0.7);
}

// A soft grey ball of haze. OR-ing grey onto the scene would mix its bits with the scene's into
// stray colours, so the puff covers a dithered share of its pixels instead, more near the middle.
Sprite smokePuff(double density) {
    return render(28, 28, Edge::Haze, [=](double x, double y) {
        const double d = std::hypot(x - 14, y - 14) / 13.5;
        const Colour grey = mix(Colour{196, 198, 204}, Colour{128, 130, 138}, clamp01(d));
        return Sample{grey, std::pow(clamp01(1 - d), 1.2) * density};
    });
}

Sprite firefly() { return render(11, 11, Edge::Glow, glow(5.5, 5.5, 1.2, 5.5, {250, 255, 170}, {140, 235, 50})); }

// A few flat paper pieces of different colours at different angles.
Sprite confetti(int variant) {
    static constexpr std::array<Colour, 6> kColours = {{{235, 60, 70}, {250, 205, 50}, {70, 190, 90},
                                                        {60, 140, 235}, {200, 80, 210}, {250, 140, 40}}};
    struct Piece {
        double x, y, angle;
        int colour;
    };
    // A particle's picture follows its age, and every particle is young in the first frame, so
    // the first set holds the most colours.
    const std::array<std::array<Piece, 3>, 4> pieces = {{
        {{{4, 4, 0.3, 0}, {12, 6, 1.9, 3}, {6, 12, 2.8, 1}}},
        {{{4, 11, 2.6, 2}, {11, 4, 0.9, 4}, {12, 12, 1.6, 5}}},
        {{{4, 5, 1.2, 1}, {11, 11, 0.1, 0}, {12, 3, 2.2, 3}}},
        {{{11, 5, 2.2, 5}, {4, 11, 0.6, 2}, {6, 4, 1.5, 4}}},
    }};
    const auto& set = pieces[static_cast<std::size_t>(variant)];
    return render(16, 16, Edge::Hard, [=](double x, double y) {
        for (const Piece& p : set) {
            const double dx = x - p.x, dy = y - p.y;
            const double u = dx * std::cos(p.angle) + dy * std::sin(p.angle);
            const double v = -dx * std::sin(p.angle) + dy * std::cos(p.angle);
            if (std::abs(u) <= 2.6 && std::abs(v) <= 1.3) {
                const double shade = 0.8 + 0.2 * std::cos(p.angle * 3);
                return Sample{scaled(kColours[static_cast<std::size_t>(p.colour)], shade), 1.0};
            }
        }
        return Sample{};
    });
}

Sprite dustMote(double brightness) {
    return render(7, 7, Edge::Glow,
                  glow(3.5, 3.5, 0.7, 3.5, scaled({255, 245, 200}, brightness), scaled({240, 170, 255}, brightness)));
}

// A thin rim with a highlight; the middle stays open so the scene shows through.
Sprite bubble() {
    return render(16, 16, Edge::Hard, [](double x, double y) {
        const double d = std::hypot(x - 8, y - 8);
        const double highlight = std::hypot(x - 5.2, y - 5.2);
        if (highlight < 1.6) return Sample{Colour{255, 255, 255}, 1.0};
        if (d > 7.4 || d < 6.1) return Sample{};
        const double a = std::atan2(y - 8, x - 8);
        const Colour tint = mix(Colour{150, 210, 255}, Colour{230, 170, 255}, 0.5 + 0.5 * std::sin(a * 2));
        return Sample{tint, 1.0};
    });
}

// A pointed oval leaf with its midrib and stalk, turned by `angle`.
Sprite leaf(Colour colour, double angle) {
    return render(19, 19, Edge::Hard, [=](double x, double y) {
        const double dx = x - 9.5, dy = y - 9.5;
        const double u = dx * std::cos(angle) + dy * std::sin(angle);
        const double v = -dx * std::sin(angle) + dy * std::cos(angle);
        const double length = 7.0;
        const double half = 4.4 * std::sqrt(std::max(0.0, 1 - (u / length) * (u / length))) * (u > 0 ? 1 - 0.25 * u / length : 1);
        if (std::abs(v) > half || std::abs(u) > length) {
            if (u < -length + 0.8 && u > -length - 2.2 && std::abs(v) < 0.6) return Sample{scaled(colour, 0.45), 1.0};
            return Sample{};
        }
        if (std::abs(v) < 0.5) return Sample{scaled(colour, 0.6), 1.0};
        // Veins towards the tip, and the side away from the light a little darker.
        const bool vein = std::abs(std::fmod(u - std::abs(v) * 0.9 + 20, 3.0) - 1.5) < 0.35;
        return Sample{scaled(colour, (vein ? 0.75 : 0.95) - (v > 0 ? 0.12 : 0.0)), 1.0};
    });
}

// Four thin points around a bright centre.
Sprite star() {
    return render(15, 15, Edge::Glow, [](double x, double y) {
        const double dx = std::abs(x - 7.5), dy = std::abs(y - 7.5);
        const double reach = std::pow(dx, 0.55) + std::pow(dy, 0.55);
        const double tip = std::pow(7.2, 0.55);
        const double c = clamp01((tip - reach) / 0.6);
        const double t = clamp01(std::max(dx, dy) / 7.0);
        return Sample{mix(Colour{255, 255, 255}, Colour{170, 200, 255}, t), c};
    });
}

Sprite lightDot() { return render(9, 9, Edge::Glow, glow(4.5, 4.5, 1.0, 4.5, {235, 250, 255}, {80, 150, 255})); }

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path folder = argc > 1 ? argv[1] : SPARKWELL_PRESET_ASSETS;
    try {
        std::filesystem::create_directories(folder);
        const std::vector<std::pair<std::string, Sprite>> sprites = {
            {"snowflake", snowflake()},
            {"raindrop", raindrop()},
            {"spark", spark()},
            // Every particle is young in the first frame: the young flame alone must read as fire.
            {"flame1", flame({255, 236, 140}, {240, 100, 20}, 0.85)},
            {"flame2", flame({255, 180, 60}, {210, 60, 15}, 0.8)},
            {"flame3", flame({235, 105, 25}, {150, 30, 10}, 0.65)},
            {"flame4", flame({130, 40, 15}, {60, 15, 5}, 0.5)},
            {"smoke1", smokePuff(0.55)},
            {"smoke2", smokePuff(0.4)},
            {"smoke3", smokePuff(0.25)},
            {"firefly", firefly()},
            {"confetti1", confetti(0)},
            {"confetti2", confetti(1)},
            {"confetti3", confetti(2)},
            {"confetti4", confetti(3)},
            {"dust1", dustMote(1.0)},
            {"dust2", dustMote(0.7)},
            {"dust3", dustMote(0.4)},
            {"bubble", bubble()},
            {"leaf", leaf({225, 115, 30}, 0.7)},
            {"star", star()},
            {"lightdot", lightDot()},
        };
        for (const auto& [name, sprite] : sprites) writeSprite(folder, name, sprite);
        std::printf("%zu preset sprites written to %s\n", sprites.size(), folder.string().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_presets: %s\n", e.what());
        return 1;
    }
    return 0;
}
