/*
 * Box-filters a picture into an n x n sprite and its mask. The picture is scaled by its longer
 * side and centred. Each sprite pixel averages the source pixels its box touches, weighted by
 * alpha, or by zero where a pixel matches the background colour. A pixel covered enough gets the
 * tinted average in the sprite and black in the mask; the rest stay black in the sprite and white
 * in the mask.
 */
#include "export/sprite_maker.h"

#include "base/failure.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace sparkwell {

namespace {

constexpr Pixel kKeep = rgb(255, 255, 255);  // a mask pixel that keeps the scene
constexpr Pixel kClear = rgb(0, 0, 0);

bool near(Pixel a, Pixel b, int tolerance) {
    return std::abs(redOf(a) - redOf(b)) <= tolerance && std::abs(greenOf(a) - greenOf(b)) <= tolerance &&
           std::abs(blueOf(a) - blueOf(b)) <= tolerance;
}

}  // namespace

SpritePair makeSprite(const PictureWithAlpha& picture, const SpriteRecipe& recipe) {
    if (recipe.size < SpriteRecipe::kSmallest || recipe.size > SpriteRecipe::kLargest) {
        throw Failure("A sprite is " + std::to_string(SpriteRecipe::kSmallest) + " to " +
                      std::to_string(SpriteRecipe::kLargest) + " pixels wide, not " + std::to_string(recipe.size));
    }
    const Image& from = picture.colours;
    const std::size_t count = static_cast<std::size_t>(std::max(from.width, 0)) * static_cast<std::size_t>(std::max(from.height, 0));
    if (from.width <= 0 || from.height <= 0 || from.pixels.size() != count || picture.alpha.size() != count)
        throw Failure("The picture is empty or malformed");

    // Each sprite pixel averages the picture's pixels under it, colours weighted by how much
    // they cover, so that a shrunk edge keeps its colour rather than turning dark.
    const int n = recipe.size;
    // For example, 200 x 100 into n = 32 gives scale 6.25, offsetX 0 and offsetY 50, so sprite
    // rows 0-7 and 24-31 are margins and only rows 8-23 sample the picture.
    const double scale = std::max(double(from.width), double(from.height)) / n;
    const double offsetX = (n * scale - from.width) / 2, offsetY = (n * scale - from.height) / 2;
    SpritePair out;
    out.sprite = Image{n, n, std::vector<Pixel>(static_cast<std::size_t>(n) * n, kClear)};
    out.mask = Image{n, n, std::vector<Pixel>(static_cast<std::size_t>(n) * n, kKeep)};
    for (int y = 0; y < n; ++y) {
        const double top = y * scale - offsetY, bottom = (y + 1) * scale - offsetY;
        // A row of the margins of a picture that is not square: nothing covers it.
        if (bottom <= 0 || top >= from.height) continue;
        const int y0 = std::max(0, int(std::floor(top)));
        // The box is at least one source pixel, so a picture smaller than the sprite has its
        // pixels repeated.
        const int y1 = std::min(from.height, std::max(y0 + 1, int(std::ceil(bottom))));
        for (int x = 0; x < n; ++x) {
            const double left = x * scale - offsetX, right = (x + 1) * scale - offsetX;
            if (right <= 0 || left >= from.width) continue;
            const int x0 = std::max(0, int(std::floor(left)));
            const int x1 = std::min(from.width, std::max(x0 + 1, int(std::ceil(right))));
            double r = 0, g = 0, b = 0, covered = 0;
            int cells = 0;
            for (int sy = y0; sy < y1; ++sy) {
                for (int sx = x0; sx < x1; ++sx) {
                    const std::size_t i = static_cast<std::size_t>(sy) * from.width + sx;
                    const Pixel p = from.pixels[i];
                    double a = picture.alpha[i] / 255.0;
                    if (recipe.background && near(p, *recipe.background, recipe.tolerance)) a = 0;
                    r += redOf(p) * a;
                    g += greenOf(p) * a;
                    b += blueOf(p) * a;
                    covered += a;
                    ++cells;
                }
            }
            // The mean alpha must reach coverage/255: with coverage 128, two opaque pixels of a
            // four-pixel box give 2 * 255 = 510 < 512, and the sprite pixel stays clear.
            if (cells == 0 || covered * 255 < recipe.coverage * cells) continue;
            auto channel = [&](double sum, int tint) {
                // The result is the alpha-weighted mean times the tint over 255: a mean red of 200
                // with tint red 128 gives lround(200 * 128 / 255) = 100.
                return int(std::lround(std::clamp(sum / covered, 0.0, 255.0) * tint / 255.0));
            };
            const Pixel colour = rgb(channel(r, redOf(recipe.tint)), channel(g, greenOf(recipe.tint)), channel(b, blueOf(recipe.tint)));
            const std::size_t at = static_cast<std::size_t>(y) * n + x;
            out.sprite.pixels[at] = colour;
            out.mask.pixels[at] = kClear;
        }
    }
    return out;
}

}  // namespace sparkwell
