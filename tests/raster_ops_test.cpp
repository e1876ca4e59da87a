/*
 * Tests the pixel transfers bitBlt, bitBltMasked and isKnownRasterOp on small Surface grids. Each
 * test builds surfaces with filled, which gives every pixel one value, or numbered, where every
 * pixel encodes its own coordinates so a wrong source offset shows up in the value. It then runs a
 * transfer and checks every destination pixel against the rule the case states. The cases cover
 * how each operation combines bits, rejection of empty sizes and unknown codes, clipping against
 * both surfaces with extreme int arguments, overlap within one surface, and a masked transfer
 * matching two separate passes.
 */
#include "platform/raster_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <utility>
#include <string>

namespace sparkwell {
namespace {

// The transfer functions take the operation as a raw 32-bit code, so the enum values are converted
// once here.
constexpr std::uint32_t kCopy = static_cast<std::uint32_t>(RasterOp::SrcCopy);
constexpr std::uint32_t kInvert = static_cast<std::uint32_t>(RasterOp::SrcInvert);

Surface filled(int w, int h, Pixel p) { return Surface(w, h, p); }

// Every pixel tells where it came from: 0x01XXYY.
Surface numbered(int w, int h) {
    Surface s(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s.set(x, y, 0x010000u | static_cast<Pixel>(x << 8) | static_cast<Pixel>(y));
    return s;
}

TEST(RasterOps, EachOperationCombinesSourceAndDestinationBits) {
    // Worked bits: AND gives 0x0000F000, OR 0x00F0FFFF, XOR 0x00F00FFF, and s AND NOT d gives
    // 0x00000F0F, matching the table below.
    constexpr Pixel s = 0x0000FF0F;
    constexpr Pixel d = 0x00F0F0F0;
    struct Case {
        RasterOp op;
        Pixel expected;
    };
    const Case cases[] = {
        {RasterOp::SrcCopy, 0x0000FF0F},
        {RasterOp::SrcAnd, 0x0000F000},
        {RasterOp::SrcPaint, 0x00F0FFFF},
        {RasterOp::SrcInvert, 0x00F00FFF},
        {RasterOp::SrcErase, 0x00000F0F},
    };
    // 19 wide: whole blocks of pixels and some left over, each must be combined.
    constexpr int kW = 19;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<std::uint32_t>(c.op)));
        EXPECT_TRUE(isKnownRasterOp(static_cast<std::uint32_t>(c.op)));
        // Both surfaces are two pixels wider than the transfer and three rows high, so a one-pixel
        // border around the row written at (1,1) must keep d; a write past either end fails.
        const Surface src = filled(kW + 2, 3, s);
        Surface dst = filled(kW + 2, 3, d);
        bitBlt(dst, 1, 1, kW, 1, src, 0, 0, static_cast<std::uint32_t>(c.op));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < kW + 2; ++x) {
                const bool inside = y == 1 && x >= 1 && x <= kW;
                ASSERT_EQ(dst.at(x, y), inside ? c.expected : d) << x << "," << y;
            }
    }
}

TEST(RasterOps, NothingMovesForAnEmptySizeOrAnUnknownCode) {
    struct Case {
        int w, h;
        std::uint32_t rop;
    };
    // The destination holds 2 and the source 1, so any pixel written by a rejected case shows as a
    // 1.
    const Case cases[] = {
        {0, 2, kCopy}, {2, 0, kCopy}, {-1, 2, kCopy}, {2, -3, kCopy},
        {2, 2, 0},      {2, 2, 0x00CC0021}, {2, 2, 0x00FF0062},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " rop " + std::to_string(c.rop));
        const Surface src = filled(3, 3, 1);
        Surface dst = filled(3, 3, 2);
        bitBlt(dst, 0, 0, c.w, c.h, src, 0, 0, c.rop);
        for (Pixel p : dst.pixels()) ASSERT_EQ(p, 2u);
    }
    for (const std::uint32_t code : {0u, 0x00CC0021u, 0x00FF0062u}) EXPECT_FALSE(isKnownRasterOp(code)) << code;
}

// A transfer and the part of the destination it must cover, [left, right) x [top, bottom);
// every covered pixel comes from the source at the same offset the caller gave.
struct ClipCase {
    const char* name;
    int x, y, w, h, sx, sy;
    // The expected covered area in destination coordinates, right and bottom exclusive; 0,0,0,0
    // means nothing is written.
    int left, top, right, bottom;
};

TEST(RasterOps, ClipsAtEveryEdgeOfBothSurfaces) {
    // Destination 4 x 3, source 5 x 4.
    const ClipCase cases[] = {
        {"inside", 1, 1, 2, 2, 2, 1, 1, 1, 3, 3},
        {"left of destination", -2, 0, 4, 2, 0, 0, 0, 0, 2, 2},
        {"above destination", 0, -1, 2, 3, 0, 0, 0, 0, 2, 2},
        {"right of destination", 3, 0, 4, 1, 0, 0, 3, 0, 4, 1},
        {"below destination", 0, 2, 2, 5, 0, 0, 0, 2, 2, 3},
        {"left of source", 1, 0, 3, 1, -2, 0, 3, 0, 4, 1},
        {"above source", 0, 0, 1, 3, 0, -1, 0, 1, 1, 3},
        {"right of source", 0, 0, 4, 1, 3, 0, 0, 0, 2, 1},
        {"below source", 0, 0, 1, 3, 0, 2, 0, 0, 1, 2},
        {"both surfaces at once", -1, -1, 10, 10, -1, 1, 0, 0, 4, 2},
        {"source corner only", 2, 1, 5, 5, 3, 2, 2, 1, 4, 3},
        {"whole source larger than destination", 0, 0, 5, 4, 0, 0, 0, 0, 4, 3},
        {"left of everything", -5, 0, 3, 3, 0, 0, 0, 0, 0, 0},
        {"source entirely outside", 0, 0, 2, 2, 5, 0, 0, 0, 0, 0},
        {"source above", 0, 0, 2, 2, 0, -2, 0, 0, 0, 0},
        {"huge size from far left", INT_MIN, 0, INT_MAX, 1, 0, 0, 0, 0, 0, 0},
        {"huge size", 0, 0, INT_MAX, INT_MAX, 0, 0, 0, 0, 4, 3},
        {"huge source offset", 0, 0, 2, 2, INT_MAX, INT_MIN, 0, 0, 0, 0},
    };
    // Trace of "left of source": x=1, w=3, sx=-2 reads source columns -2..0. Only column 0 exists,
    // and it lands at destination x=1+2=3, giving [3,4). For "huge size from far left",
    // INT_MIN+INT_MAX is -1, so the span ends before column 0 and nothing is covered.
    const Surface src = numbered(5, 4);
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh zero destination for each case; numbered source pixels are never zero, so an
        // uncovered pixel is easy to tell apart.
        Surface dst = filled(4, 3, 0);
        bitBlt(dst, c.x, c.y, c.w, c.h, src, c.sx, c.sy, kCopy);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                const bool covered = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                // Evaluated only for covered pixels, which by the case's rectangle lie inside the
                // source.
                const Pixel expected = covered ? src.at(x - c.x + c.sx, y - c.y + c.sy) : 0;
                ASSERT_EQ(dst.at(x, y), expected) << "at " << x << "," << y;
            }
    }
}

TEST(RasterOps, EmptySurfacesTakeAndGiveNothing) {
    // The default-constructed surface serves first as destination and then as source; neither
    // transfer may change anything.
    Surface empty;
    const Surface src = numbered(2, 2);
    bitBlt(empty, 0, 0, 2, 2, src, 0, 0, kCopy);
    Surface dst = filled(2, 2, 9);
    bitBlt(dst, 0, 0, 2, 2, empty, 0, 0, kCopy);
    for (Pixel p : dst.pixels()) EXPECT_EQ(p, 9u);
}

TEST(RasterOps, ShiftWithinOneRowReadsTheSourceBeforeWriting) {
    Surface s(5, 1, 0);
    for (int x = 0; x < 5; ++x) s.set(x, 0, static_cast<Pixel>(x + 1));
    // Shifting right in place: a left-to-right copy that wrote before reading would smear pixel 1
    // across the row instead of giving 1,1,2,3,4.
    bitBlt(s, 1, 0, 4, 1, s, 0, 0, kCopy);
    EXPECT_EQ(s.image().pixels, (std::vector<Pixel>{1, 1, 2, 3, 4}));
    // Shifting left, the opposite direction, so a single fixed copy order cannot pass both halves.
    bitBlt(s, 0, 0, 4, 1, s, 1, 0, kCopy);
    EXPECT_EQ(s.image().pixels, (std::vector<Pixel>{1, 2, 3, 4, 4}));
}

TEST(RasterOps, OverlappingTransferOnOneSurfaceActsAsIfTheSourceWereCopiedFirst) {
    struct Case {
        const char* name;
        int x, y, sx, sy;
    };
    const Case cases[] = {
        {"right", 3, 2, 1, 2}, {"left", 1, 2, 3, 2},       {"down", 2, 3, 2, 1},
        {"up", 2, 1, 2, 3},    {"down right", 3, 3, 2, 2}, {"up left", 1, 1, 3, 2},
        {"onto itself", 2, 2, 2, 2},
    };
    // kInvert also reads the destination, so the result depends on which pixels were already
    // overwritten, not only on the source.
    for (const std::uint32_t rop : {kCopy, kInvert}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " rop " + std::to_string(rop));
            // A 20 x 9 surface with a 17 x 6 transfer at offsets of at most 3 keeps every case
            // inside the bounds, so only the overlap is tested, not clipping.
            Surface same = numbered(20, 9);
            // The expectation: the same transfer from a separate copy of the source.
            const Surface copy = same;
            Surface expected = same;
            bitBlt(expected, c.x, c.y, 17, 6, copy, c.sx, c.sy, rop);
            bitBlt(same, c.x, c.y, 17, 6, same, c.sx, c.sy, rop);
            ASSERT_EQ(same.image().pixels, expected.image().pixels);
        }
    }
}

// A sprite through its mask in one pass gives exactly what the two transfers give, whatever
// the operation, wherever it is clipped, and when mask and sprite differ in size.
TEST(RasterOps, MaskedTransferEqualsTheMaskThenTheSprite) {
    const RasterOp ops[] = {RasterOp::SrcCopy, RasterOp::SrcAnd, RasterOp::SrcPaint, RasterOp::SrcInvert,
                            RasterOp::SrcErase};
    struct Place {
        const char* what;
        int x, y;
    };
    // The destination is 30 x 20, so x=27 with the 11-wide sprite runs past the right edge and
    // (40,40) lies wholly outside.
    const Place places[] = {{"inside", 5, 4}, {"past the left", -3, 4}, {"past the top", 5, -2},
                            {"past the right", 27, 4}, {"past the bottom", 5, 17}, {"all outside", 40, 40}};
    // Masks narrower or shorter than the 11 x 5 sprite; the two-pass reference ANDs only the
    // mask's own size.
    const std::pair<int, int> maskSizes[] = {{11, 5}, {9, 5}, {11, 3}};
    for (const RasterOp op : ops)
        for (const Place& place : places)
            for (const auto& [maskW, maskH] : maskSizes) {
                SCOPED_TRACE(std::string(place.what) + " op " + std::to_string(static_cast<std::uint32_t>(op)) +
                             " mask " + std::to_string(maskW) + "x" + std::to_string(maskH));
                Surface sprite = numbered(11, 5);
                Surface mask(maskW, maskH, 0);
                for (int y = 0; y < maskH; ++y)
                    for (int x = 0; x < maskW; ++x) mask.set(x, y, (x + y) % 3 == 0 ? 0x00FFFFFFu : 0x000F0F0Fu);
                Surface fused = numbered(30, 20);
                Surface twoPasses = numbered(30, 20);
                bitBltMasked(fused, place.x, place.y, mask, sprite, static_cast<std::uint32_t>(op));
                bitBlt(twoPasses, place.x, place.y, maskW, maskH, mask, 0, 0, static_cast<std::uint32_t>(RasterOp::SrcAnd));
                bitBlt(twoPasses, place.x, place.y, 11, 5, sprite, 0, 0, static_cast<std::uint32_t>(op));
                // Compares every pixel of the two 30 x 20 results, which are the same size.
                ASSERT_TRUE(std::equal(fused.pixels().begin(), fused.pixels().end(), twoPasses.pixels().begin()));
            }
}

}  // namespace
}  // namespace sparkwell
