/*
 * Tests Surface and its size check: which sizes pass and what a refusal says, that a refused size
 * or resize changes nothing, and how resize, clear, setPicture, loadPicture and image move pixels
 * between a surface and its stored picture. The helpers build images whose pixels all differ and
 * compare a surface with a picture at the top-left over a back colour.
 */
#include "platform/surface.h"

#include "base/failure.h"

#include <gtest/gtest.h>

#include <string>

namespace sparkwell {
namespace {

constexpr Pixel kBack = 0x00102030;

// Pixel i, counted row by row, is first + i, so makeImage(2, 2, 0x500) holds 0x503 at (1, 1).
Image makeImage(int w, int h, Pixel first) {
    Image img;
    img.width = w;
    img.height = h;
    for (int i = 0; i < w * h; ++i) img.pixels.push_back(first + static_cast<Pixel>(i));
    return img;
}

// Expect the surface to show img at the top-left and the back colour everywhere else.
void expectShows(const Surface& s, const Image& img, Pixel back) {
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) {
            const bool inPicture = x < img.width && y < img.height;
            // ASSERT returns from this helper at the first mismatch, so a bad surface reports one
            // pixel.
            ASSERT_EQ(s.at(x, y), inPicture ? img.at(x, y) : back) << "at " << x << "," << y;
        }
}

std::string failureText(long long w, long long h) {
    try {
        checkSurfaceSize(w, h);
    } catch (const Failure& f) {
        return f.what();
    }
    // Empty when the size is accepted.
    return {};
}

TEST(SurfaceSize, AcceptsZeroAndTheLimitsAndRefusesBeyond) {
    struct Case {
        long long w, h;
        bool ok;
    };
    // A side may reach 32767 and the area 8192 x 8192 = 67108864 pixels; (1 << 40) squared does
    // not fit in 64 bits, so a plain product would wrap.
    const Case cases[] = {
        {0, 0, true},
        {0, 32767, true},
        {32767, 1, true},
        {8192, 8192, true},  // exactly the pixel limit
        {8192, 8193, false},
        {32768, 1, false},
        {1, 32768, false},
        {32767, 32767, false},  // both sides allowed, too many pixels
        {1LL << 40, 1LL << 40, false},  // a product that would overflow
        {-1, 0, false},
        {0, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        EXPECT_EQ(failureText(c.w, c.h).empty(), c.ok) << failureText(c.w, c.h);
    }
}

TEST(SurfaceSize, DescriptionSaysWhatWasWrong) {
    const std::string negative = failureText(-5, 10);
    EXPECT_NE(negative.find("-5 x 10"), std::string::npos) << negative;
    EXPECT_NE(negative.find("Invalid"), std::string::npos) << negative;

    // An oversized request names the size asked for, the side limits and the pixel limit.
    const std::string large = failureText(1000000000, 480);
    EXPECT_NE(large.find("1000000000 x 480"), std::string::npos) << large;
    EXPECT_NE(large.find("32767 x 32767"), std::string::npos) << large;
    EXPECT_NE(large.find("67108864"), std::string::npos) << large;
}

TEST(Surface, NewSurfaceShowsItsBackColour) {
    const Surface s(3, 2, kBack);
    ASSERT_EQ(s.pixels().size(), 6u);
    for (Pixel p : s.pixels()) EXPECT_EQ(p, kBack);
    EXPECT_EQ(Surface(1, 1).at(0, 0), kDefaultBackColor);
}

TEST(Surface, RefusedSizeThrowsAndResizeKeepsTheSurface) {
    EXPECT_THROW(Surface(-1, 4), Failure);
    EXPECT_THROW(Surface(40000, 4), Failure);

    Surface s(2, 2, kBack);
    s.set(1, 1, 7);
    EXPECT_THROW(s.resize(2, -3), Failure);
    EXPECT_THROW(s.resize(9000, 9000), Failure);
    // After both refusals the size and the pixel at (1, 1) are unchanged.
    EXPECT_EQ(s.width(), 2);
    EXPECT_EQ(s.height(), 2);
    EXPECT_EQ(s.at(1, 1), 7u);
}

TEST(Surface, ResizeKeepsTopLeftAndFillsNewAreaWithBackColour) {
    Surface s(3, 2, kBack);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) s.set(x, y, static_cast<Pixel>(10 * y + x));

    s.resize(4, 3);  // grow both ways
    // Rows stay rows: (0, 1) keeps 10 instead of the flat buffer being reread at the new width.
    const Pixel grown[3][4] = {{0, 1, 2, kBack}, {10, 11, 12, kBack}, {kBack, kBack, kBack, kBack}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(s.at(x, y), grown[y][x]) << x << "," << y;

    s.resize(2, 4);  // narrower but taller
    const Pixel mixed[4][2] = {{0, 1}, {10, 11}, {kBack, kBack}, {kBack, kBack}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(s.at(x, y), mixed[y][x]) << x << "," << y;

    s.resize(0, 0);
    EXPECT_TRUE(s.pixels().empty());
    // Growing after shrinking to nothing shows back colour, not the dropped pixels.
    s.resize(1, 1);
    EXPECT_EQ(s.at(0, 0), kBack);
}

TEST(Surface, ClearRestoresPictureAndBackColourWithThePictureClipped) {
    Surface s(4, 3, kBack);
    // Wider than the surface and shorter: clipped on the right, back colour below.
    const Image picture = makeImage(6, 2, 0x100);
    s.setPicture(picture);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) s.set(x, y, 0xABCDEF);
    s.clear();
    // Picture columns 4 and 5 are dropped and row 2 shows back colour.
    expectShows(s, picture, kBack);

    s.setPicture(Image{});
    s.clear();
    // An empty picture leaves the whole surface in back colour.
    expectShows(s, Image{}, kBack);
}

TEST(Surface, SetPictureStoresWithoutRedrawing) {
    Surface s(2, 2, kBack);
    s.setPicture(makeImage(2, 2, 0x500));
    for (Pixel p : s.pixels()) EXPECT_EQ(p, kBack);
    EXPECT_EQ(s.picture().at(1, 1), 0x503u);
}

TEST(Surface, ClearCopiesOnlyThePixelsAPictureReallyHas) {
    Surface s(3, 3, kBack);
    Image shortOfPixels = makeImage(3, 1, 0x700);
    shortOfPixels.height = 3;  // claims three rows, holds one
    s.setPicture(shortOfPixels);
    s.clear();
    // Only the row the vector holds is copied; rows 1 and 2 keep back colour, and nothing past the
    // vector is read.
    EXPECT_EQ(s.at(2, 0), 0x702u);
    EXPECT_EQ(s.at(0, 1), kBack);
}

TEST(Surface, LoadPictureTakesItsSizeAndShowsIt) {
    Surface s(10, 10, kBack);
    const Image picture = makeImage(3, 2, 0x900);
    s.loadPicture(picture);
    EXPECT_EQ(s.width(), 3);
    EXPECT_EQ(s.height(), 2);
    EXPECT_EQ(s.picture().pixels, picture.pixels);
    expectShows(s, picture, kBack);

    Image tooLarge;
    tooLarge.width = 40000;
    tooLarge.height = 1;
    // 40000 is past the 32767 side limit, so the same size check refuses it.
    EXPECT_THROW(s.loadPicture(tooLarge), Failure);
}

TEST(Surface, ImageIsACopyOfTheCurrentPixels) {
    Surface s(2, 1, kBack);
    s.set(1, 0, 42);
    Image copy = s.image();
    EXPECT_EQ(copy.width, 2);
    EXPECT_EQ(copy.height, 1);
    EXPECT_EQ(copy.pixels, (std::vector<Pixel>{kBack, 42}));
    s.set(1, 0, 43);
    // The copy does not follow later writes to the surface.
    EXPECT_EQ(copy.at(1, 0), 42u);

    // Usable as another surface's Picture.
    Surface other(2, 1, 0);
    other.setPicture(std::move(copy));
    other.clear();
    EXPECT_EQ(other.at(1, 0), 42u);
}

}  // namespace
}  // namespace sparkwell
