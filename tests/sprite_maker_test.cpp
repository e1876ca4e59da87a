/*
 * Checks makeSprite, which turns a picture with per-pixel alpha into a sprite and mask pair of the
 * recipe's size. The helpers build one-colour pictures whose coverage comes from a predicate, and
 * recipes that each differ from the defaults in one respect. Each test calls makeSprite once or
 * twice and checks the mask (black where covered, white elsewhere) and the sprite (the colour
 * where covered, black elsewhere). The cases cover fitting and centring, tinting, the coverage
 * threshold when shrinking, background-colour keying, and refusal of bad sizes or malformed
 * pictures.
 */
#include "export/sprite_maker.h"

#include "base/failure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace sparkwell {
namespace {

// A w x h picture of one colour, covered (alpha 255) where inside says so, bare elsewhere.
template <typename Inside>
PictureWithAlpha picture(int w, int h, Pixel colour, Inside inside) {
    PictureWithAlpha p;
    // The pixel count is formed in std::size_t rather than int. Both colours and alpha hold w * h
    // entries in row-major order at index y * w + x, a match the refusal test breaks by dropping
    // one alpha entry.
    p.colours = Image{w, h, std::vector<Pixel>(static_cast<std::size_t>(w) * h, colour)};
    p.alpha.resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.alpha[static_cast<std::size_t>(y) * w + x] = inside(x, y) ? 255 : 0;
    return p;
}

SpriteRecipe recipe(int size) {
    SpriteRecipe r;
    r.size = size;
    return r;
}

SpriteRecipe tinted(int size, Pixel tint) {
    SpriteRecipe r = recipe(size);
    r.tint = tint;
    return r;
}

SpriteRecipe covering(int size, int coverage) {
    SpriteRecipe r = recipe(size);
    r.coverage = coverage;
    return r;
}

SpriteRecipe keyed(int size, Pixel background, int tolerance) {
    SpriteRecipe r = recipe(size);
    r.background = background;
    r.tolerance = tolerance;
    return r;
}

// A disc of radius 5 centred on (7.5, 7.5), the middle of a 16 x 16 grid: (3, 7) lies 4.53 away
// and is inside, (2, 7) lies 5.52 away and is outside.
bool disc(int x, int y) { return std::hypot(x - 7.5, y - 7.5) < 5; }

TEST(SpriteMaker, TheMaskClearsExactlyWhereThePictureCoversAndTheSpriteIsBlackElsewhere) {
    const Pixel orange = rgb(250, 140, 20);
    const SpritePair made = makeSprite(picture(16, 16, orange, disc), recipe(16));
    ASSERT_EQ(made.sprite.width, 16);
    ASSERT_EQ(made.mask.height, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            // AND with the mask, then OR with the sprite: the particle where it covers, the
            // scene untouched elsewhere.
            EXPECT_EQ(made.mask.at(x, y), disc(x, y) ? rgb(0, 0, 0) : rgb(255, 255, 255));
            EXPECT_EQ(made.sprite.at(x, y), disc(x, y) ? orange : rgb(0, 0, 0));
        }
    }
}

TEST(SpriteMaker, ALongPictureIsFittedAndCentredWithBareMargins) {
    // 64 x 32, covered everywhere: into 16 x 16 it takes rows 4 to 11.
    const SpritePair made = makeSprite(picture(64, 32, rgb(0, 0, 200), [](int, int) { return true; }),
                                       recipe(16));
    for (int y = 0; y < 16; ++y) {
        // Scaling 64 x 32 by 16 / 64 gives 16 x 8, and centring leaves (16 - 8) / 2 = 4 bare rows
        // above and below.
        const bool covered = y >= 4 && y < 12;
        for (int x = 0; x < 16; ++x) ASSERT_EQ(made.mask.at(x, y), covered ? rgb(0, 0, 0) : rgb(255, 255, 255)) << x << "," << y;
    }
}

TEST(SpriteMaker, TheTintMultipliesEachChannel) {
    struct Case {
        Pixel colour, tint, expected;
    };
    // Each expected channel is colour * tint / 255: 200 * 128 / 255 = 100.4 gives 100, 50 * 128 /
    // 255 = 25.1 gives 25, and a white tint leaves the colour unchanged.
    const Case cases[] = {
        {rgb(255, 255, 255), rgb(255, 0, 0), rgb(255, 0, 0)},
        {rgb(128, 128, 128), rgb(255, 0, 0), rgb(128, 0, 0)},
        {rgb(200, 100, 50), rgb(255, 255, 255), rgb(200, 100, 50)},
        {rgb(200, 100, 50), rgb(128, 128, 128), rgb(100, 50, 25)},
    };
    for (const Case& c : cases) {
        const SpritePair made =
            makeSprite(picture(8, 8, c.colour, [](int, int) { return true; }), tinted(8, c.tint));
        EXPECT_EQ(made.sprite.at(3, 3), c.expected) << std::hex << c.colour << " tinted " << c.tint;
    }
}

TEST(SpriteMaker, ShrinkingKeepsTheColourOfAHalfCoveredEdge) {
    // Columns alternate covered and bare: each sprite pixel is half covered, by the colour.
    const PictureWithAlpha stripes = picture(32, 32, rgb(240, 240, 0), [](int x, int) { return x % 2 == 0; });
    // Halving 32 to 16 maps a 2 x 2 block, one covered column and one bare, onto each sprite
    // pixel, so (5, 5) is half covered; the two calls expect coverage 100 to accept that and 200
    // to reject it.
    const SpritePair made = makeSprite(stripes, covering(16, 100));
    EXPECT_EQ(made.mask.at(5, 5), rgb(0, 0, 0));
    // Averaging over all four source pixels would give 120 per channel; the expected 240 means
    // only covered pixels feed the colour.
    EXPECT_EQ(made.sprite.at(5, 5), rgb(240, 240, 0)) << "the bare half darkened the colour";
    const SpritePair strict = makeSprite(stripes, covering(16, 200));
    EXPECT_EQ(strict.mask.at(5, 5), rgb(255, 255, 255)) << "half covered is not enough here";
}

TEST(SpriteMaker, AChosenBackgroundColourMakesTheMaskOfAnOpaquePicture) {
    const Pixel magenta = rgb(255, 0, 255), blue = rgb(10, 20, 230);
    // Alpha is 255 everywhere, so only the magenta key can make the bare border.
    PictureWithAlpha p = picture(16, 16, magenta, [](int, int) { return true; });
    for (int y = 4; y < 12; ++y)
        for (int x = 2; x < 10; ++x) p.colours.pixels[static_cast<std::size_t>(y) * 16 + x] = blue;
    // A pixel near the background colour counts as background too (a JPEG's noise).
    p.colours.pixels[0] = rgb(250, 8, 247);
    // With tolerance 10, pixel 0 differs from magenta by 5, 8 and 8, each within it, so (0, 0)
    // must come out bare like the rest of the border.
    const SpritePair made = makeSprite(p, keyed(16, magenta, 10));
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool square = x >= 2 && x < 10 && y >= 4 && y < 12;
            ASSERT_EQ(made.mask.at(x, y), square ? rgb(0, 0, 0) : rgb(255, 255, 255)) << x << "," << y;
            ASSERT_EQ(made.sprite.at(x, y), square ? blue : rgb(0, 0, 0)) << x << "," << y;
        }
    }
}

TEST(SpriteMaker, ASizeOutOfRangeOrAMalformedPictureIsRefused) {
    const PictureWithAlpha good = picture(8, 8, rgb(1, 2, 3), [](int, int) { return true; });
    // Together with the accepted 8 and 128 below, these cases expect sizes 8 to 128 to pass, and
    // 0, 7, 129 and -5 to raise Failure.
    for (int size : {0, 7, 129, -5}) EXPECT_THROW(makeSprite(good, recipe(size)), Failure) << size;
    EXPECT_NO_THROW(makeSprite(good, recipe(8)));
    EXPECT_NO_THROW(makeSprite(good, recipe(128)));
    PictureWithAlpha shortAlpha = good;
    shortAlpha.alpha.pop_back();
    // An alpha vector one entry short of width * height, and an empty picture, must each raise
    // Failure.
    EXPECT_THROW(makeSprite(shortAlpha, SpriteRecipe{}), Failure);
    EXPECT_THROW(makeSprite(PictureWithAlpha{}, SpriteRecipe{}), Failure);
}

}  // namespace
}  // namespace sparkwell
