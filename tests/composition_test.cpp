// Frame composition: each particle drawn through its slot's mask and sprite onto picScreen,
// then the finished frame copied onto the host at the engine rectangle. Pixels are checked on
// both surfaces against the gradient background of the world.
#include "support/world.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sparkwell::test {
namespace {

// The plain setup's rectangle sits at (10, 20) on the host.
constexpr int kRectX = 10;
constexpr int kRectY = 20;
constexpr int kWidth = 100;
constexpr int kHeight = 80;

constexpr Pixel kBlack = 0;
constexpr Pixel kWhite = 0x00FFFFFF;
constexpr Pixel kColour = rgb(0x21, 0xC3, 0x45);
constexpr Pixel kOther = rgb(0xF0, 0x0F, 0x3C);

// What picScreen shows at (x, y) when nothing is drawn there.
Pixel ground(int x, int y) { return backgroundPixel(x + kRectX, y + kRectY); }

Image picture(int width, int height, const std::function<Pixel(int, int)>& at) {
    Image image{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.pixels.push_back(at(x, y));
    return image;
}

Image solid(int width, int height, Pixel colour) {
    return picture(width, height, [colour](int, int) { return colour; });
}

bool inner(int x, int y) { return x >= 1 && x <= 2 && y >= 1 && y <= 2; }

// A 4 x 4 sprite: kColour in the middle 2 x 2 on a black surround; its mask is black where
// the sprite shows and white elsewhere.
const Image kSprite = picture(4, 4, [](int x, int y) { return inner(x, y) ? kColour : kBlack; });
const Image kMask = picture(4, 4, [](int x, int y) { return inner(x, y) ? kBlack : kWhite; });

// One particle of a model that never moves, at (50, 40), drawn with RenderingMethode number
// method. The picture slots are filled by the test itself.
void start(World& w, int method, int particles = 1) {
    EngineParameters p = w.parameters();
    p.PAmount0 = Value::int16(static_cast<std::int16_t>(particles));
    p.RenderMethode0 = Value::int16(static_cast<std::int16_t>(method));
    w.initialize(p);
    // Set past the Designer's refresh, whose list has no item for an option that stands still.
    w.state().MovementOption = 99;
    w.control.StartParticles();
}

void place(World& w, int i, double x, double y) {
    w.state().particle(i).X = x;
    w.state().particle(i).Y = y;
}

// Expect picScreen and the host to show the background everywhere except where drawn says.
void expectFrame(World& w, const std::function<std::optional<Pixel>(int, int)>& drawn) {
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Pixel want = drawn(x, y).value_or(ground(x, y));
            ASSERT_EQ(w.control.picScreen.at(x, y), want) << "picScreen " << x << "," << y;
            ASSERT_EQ(w.host.surface().at(x + kRectX, y + kRectY), want) << "host " << x << "," << y;
        }
}

TEST(Composition, SpriteCombinesWithTheMaskedBackgroundByTheChosenOperation) {
    struct Method {
        int number;
        const char* name;
        Pixel (*op)(Pixel sprite, Pixel under);
    };
    const Method methods[] = {
        {0, "Normal (OR)", [](Pixel s, Pixel d) { return s | d; }},
        {1, "Xor", [](Pixel s, Pixel d) { return s ^ d; }},
        {2, "Inverse (source AND NOT destination)", [](Pixel s, Pixel d) { return s & ~d & kWhite; }},
        {3, "And (source copy)", [](Pixel s, Pixel) { return s; }},
        {4, "Copy (AND)", [](Pixel s, Pixel d) { return s & d; }},
    };
    for (const Method& m : methods)
        for (const bool maskLoaded : {true, false}) {
            SCOPED_TRACE(std::string(m.name) + (maskLoaded ? ", masked" : ", no mask"));
            World w;
            start(w, m.number);
            w.control.picPart[0].loadPicture(kSprite);
            w.control.picMask[0].loadPicture(kMask);
            w.state().MaskLoaded = maskLoaded;
            w.control.tmrInit_Timer();
            ASSERT_EQ(w.cyclesRendered.size(), 1u);
            expectFrame(w, [&](int x, int y) -> std::optional<Pixel> {
                const int sx = x - 50, sy = y - 40;
                if (sx < 0 || sx >= 4 || sy < 0 || sy >= 4) return std::nullopt;
                const Pixel under = maskLoaded ? ground(x, y) & kMask.at(sx, sy) : ground(x, y);
                return m.op(kSprite.at(sx, sy), under);
            });
        }
}

TEST(Composition, PicturesFromFilesDrawAtTheSizeEachSlotSurfaceReports) {
    // A 6 x 6 black mask around a 4 x 4 sprite: the mask cuts the larger hole, the sprite fills
    // only its own part of it.
    TempFolder folder;
    World w;
    EngineParameters p = w.parameters();
    p.PAmount0 = Value::int16(1);
    p.Opt10 = Value::int16(99);
    p.PFile10 = Value(writeSolidBmp(folder, "spark.bmp", 4, 4, kColour));
    p.MaskFile10 = Value(writeSolidBmp(folder, "spark_mask.bmp", 6, 6, kBlack));
    w.initialize(p);
    ASSERT_EQ(w.state().PictureCount, 1);
    ASSERT_TRUE(w.state().MaskLoaded);
    w.control.StartParticles();
    w.control.tmrInit_Timer();
    expectFrame(w, [](int x, int y) -> std::optional<Pixel> {
        const int sx = x - 50, sy = y - 40;
        if (sx < 0 || sx >= 6 || sy < 0 || sy >= 6) return std::nullopt;
        return sx < 4 && sy < 4 ? kColour : kBlack;
    });
}

TEST(Composition, SlotWithoutAMaskOfItsOwnIsMaskedByWhateverItsMaskSurfaceHolds) {
    World w;
    start(w, 0);
    w.control.picPart[1].loadPicture(kSprite);
    w.control.picMask[0].loadPicture(kMask);  // a mask in slot 0 only
    w.state().MaskLoaded = true;
    w.state().particle(0).PictureIndex = 1;
    const Surface& mask = w.control.picMask[1];
    ASSERT_GT(mask.width(), 4);
    w.control.tmrInit_Timer();
    expectFrame(w, [&](int x, int y) -> std::optional<Pixel> {
        const int sx = x - 50, sy = y - 40;
        if (sx < 0 || sx >= mask.width() || sy < 0 || sy >= mask.height()) return std::nullopt;
        const Pixel sprite = sx < 4 && sy < 4 ? kSprite.at(sx, sy) : kBlack;
        return (ground(x, y) & mask.at(sx, sy)) | sprite;
    });
}

TEST(Composition, PositionIsRoundedToTheNearestPixelTiesToEven) {
    struct Case {
        double x, y;
        int px, py;
    };
    const Case cases[] = {
        {10.5, 20.5, 10, 20}, {11.5, 21.5, 12, 22}, {10.49, 20.51, 10, 21}, {12.5, 30, 12, 30}, {-0.5, 0.5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        World w;
        start(w, 3);
        w.control.picPart[0].loadPicture(solid(2, 2, kColour));
        place(w, 0, c.x, c.y);
        w.control.tmrInit_Timer();
        expectFrame(w, [&](int x, int y) -> std::optional<Pixel> {
            if (x >= c.px && x < c.px + 2 && y >= c.py && y < c.py + 2) return kColour;
            return std::nullopt;
        });
    }
}

TEST(Composition, ParticleOutsideTheRectangleChangesNoPixelAndEdgesClip) {
    struct Case {
        double x, y;
    };
    for (const Case c : {Case{-4, 10}, Case{100, 10}, Case{10, 80}, Case{10, -4}, Case{-5000, 7000}}) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        World w;
        start(w, 3);
        w.control.picPart[0].loadPicture(solid(4, 4, kColour));
        place(w, 0, c.x, c.y);
        w.control.tmrInit_Timer();
        EXPECT_EQ(w.cyclesRendered.size(), 1u);  // the frame went out, it just shows nothing
        EXPECT_TRUE(hostUntouched(w));
    }
    // Overlapping a corner: only the part inside is drawn, and nothing spills past the
    // rectangle onto the host.
    World w;
    start(w, 3);
    w.control.picPart[0].loadPicture(solid(4, 4, kColour));
    place(w, 0, 98, -2);
    w.control.tmrInit_Timer();
    expectFrame(w, [](int x, int y) -> std::optional<Pixel> {
        if (x >= 98 && y < 2) return kColour;
        return std::nullopt;
    });
    EXPECT_EQ(w.host.surface().at(kRectX + kWidth, kRectY), backgroundPixel(kRectX + kWidth, kRectY));
    EXPECT_EQ(w.host.surface().at(kRectX + 99, kRectY - 1), backgroundPixel(kRectX + 99, kRectY - 1));
}

TEST(Composition, LaterIndexCoversEarlierWhereTheyOverlap) {
    for (const bool swap : {false, true}) {
        SCOPED_TRACE(swap ? "particle 0 green-ish" : "particle 0 red-ish");
        World w;
        start(w, 3, 2);
        w.control.picPart[0].loadPicture(solid(4, 4, kColour));
        w.control.picPart[1].loadPicture(solid(4, 4, kOther));
        place(w, 0, 50, 40);
        place(w, 1, 52, 41);
        w.state().particle(swap ? 0 : 1).PictureIndex = 1;
        const Pixel first = swap ? kOther : kColour;
        const Pixel second = swap ? kColour : kOther;
        w.control.tmrInit_Timer();
        expectFrame(w, [&](int x, int y) -> std::optional<Pixel> {
            if (x >= 52 && x < 56 && y >= 41 && y < 45) return second;
            if (x >= 50 && x < 54 && y >= 40 && y < 44) return first;
            return std::nullopt;
        });
    }
}

TEST(Composition, EachCycleStartsFromTheCleanBackground) {
    World w;
    EngineParameters p = w.parameters();
    p.PAmount0 = Value::int16(1);
    p.Opt10 = Value::int16(8);
    p.Pspeed0 = Value::int16(9);
    p.XSpread0 = Value::int16(1);
    p.RenderMethode0 = Value::int16(3);
    w.initialize(p);
    w.control.picPart[0].loadPicture(solid(4, 4, kColour));
    w.control.StartParticles();
    w.control.tmrInit_Timer();
    w.control.tmrInit_Timer();
    // At x = 59 in the first cycle, at 68 in the second; no trail behind it.
    expectFrame(w, [](int x, int y) -> std::optional<Pixel> {
        if (x >= 68 && x < 72 && y >= 40 && y < 44) return kColour;
        return std::nullopt;
    });

    // Hidden: the next frame is composed, but the host keeps showing the last one presented.
    w.control.ParticlesVisible = false;
    w.control.tmrInit_Timer();
    EXPECT_EQ(w.cyclesRendered.size(), 2u);
    EXPECT_EQ(w.control.picScreen.at(77, 40), kColour);
    EXPECT_EQ(w.control.picScreen.at(68, 40), ground(68, 40));
    EXPECT_EQ(w.host.surface().at(kRectX + 68, kRectY + 40), kColour);
    EXPECT_EQ(w.host.surface().at(kRectX + 77, kRectY + 40), ground(77, 40));
}

TEST(Composition, MethodChangedWhileRunningAppliesFromTheNextSprite) {
    World w;
    start(w, 0);
    w.control.picPart[0].loadPicture(kSprite);
    w.control.tmrInit_Timer();
    EXPECT_EQ(w.control.picScreen.at(50, 40), ground(50, 40));  // OR with black: background
    w.state().RenderingMethode = "13369376";                      // source copy
    w.control.tmrInit_Timer();
    EXPECT_EQ(w.control.picScreen.at(50, 40), kBlack);
    EXPECT_EQ(w.control.picScreen.at(51, 41), kColour);
}

TEST(CompositionFailure, WithoutAValidMethodEveryTickFailsAtTheFirstSpriteAndPresentsNothing) {
    World w;
    start(w, 9, 3);  // 9 selects nothing, and no method was ever given
    ASSERT_EQ(w.state().RenderingMethode, "");
    w.control.tmrInit_Timer();
    w.control.tmrInit_Timer();
    const std::string report = unexpectedErrorText("A2", "Type mismatch");
    EXPECT_EQ(w.messageTexts(), (std::vector<std::string>{report, report}));
    EXPECT_TRUE(w.cyclesRendered.empty());
    EXPECT_TRUE(hostUntouched(w));
    EXPECT_EQ(w.state().particle(0).Life, 48);  // lowered before its sprite, each time
    EXPECT_EQ(w.state().particle(1).Life, 50);  // never reached
    EXPECT_EQ(w.state().RenderedCycles, 0);
    EXPECT_TRUE(w.control.tmrInit().enabled());
}

// Without a mask the sprite's transfer is the first to use the position, so the position is
// converted after the yield before it: what the host set there is what counts.
TEST(Composition, WithoutAMaskThePositionIsConvertedAfterTheYieldBeforeTheSprite) {
    World w;
    start(w, 3);
    w.control.picPart[0].loadPicture(solid(4, 4, kColour));
    ASSERT_FALSE(w.state().MaskLoaded);
    place(w, 0, 1e12, 40);  // beyond 32 bits: converting it fails
    // The first yield of the particle's step queues the repair for the next one, the yield
    // between the (skipped) mask and the sprite.
    w.platform.queueForNextYield([&] { w.platform.queueForNextYield([&] { place(w, 0, 50, 40); }); });
    w.control.tmrInit_Timer();
    EXPECT_TRUE(w.messageTexts().empty());
    EXPECT_EQ(w.control.picScreen.at(50, 40), kColour);

    place(w, 0, 1e12, 40);  // with no repair the same step fails at the sprite
    w.control.tmrInit_Timer();
    EXPECT_EQ(w.messageTexts(), std::vector<std::string>{unexpectedErrorText("A2", "Overflow")});
}

TEST(CompositionFailure, HostContextThatRefusesTransfersIsNoFailure) {
    World w;
    start(w, 3);
    w.control.picPart[0].loadPicture(solid(4, 4, kColour));
    w.state().HostDC = 0x7777;  // no such context
    w.control.tmrInit_Timer();
    EXPECT_TRUE(w.messageTexts().empty());
    EXPECT_EQ(w.cyclesRendered.size(), 1u);
    EXPECT_TRUE(hostUntouched(w));
    EXPECT_EQ(w.control.picScreen.at(50, 40), kColour);
}

}  // namespace
}  // namespace sparkwell::test
