// When a yield would run nothing, mask and sprite are drawn in one pass. A scene rendered that
// way must be the same to the byte as one rendered step by step: frames, events, draws, yields.
#include "host/scene_files.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sparkwell::test {
namespace {

struct Outcome {
    std::vector<Pixel> host;
    std::vector<Pixel> screen;
    std::vector<std::int16_t> cycles;
    std::vector<std::string> messages;
    std::uint64_t yields = 0;
    float nextDraw = 0;
};

// Slot 0 and 1 hold a sprite with its own mask; slot 2 a small sprite under a large mask, slot 3
// a large sprite under a small one. Particles fountain across every edge of the rectangle.
Outcome render(int method, bool withMasks, bool stepByStep) {
    World w;
    w.platform.setYieldsAlwaysMayRun(stepByStep);
    const std::string demo = builtInAssetsFolder() + "/demo/";
    EngineParameters p = w.parameters();
    p.PAmount0 = Value::int16(120);
    p.Opt10 = Value::int16(0);
    p.Pspeed0 = Value::int16(2);
    p.XSpread0 = Value::int16(9);
    p.YSpread0 = Value::int16(3);
    p.Swirl0 = Value::int16(4);
    p.Wind0 = Value::int16(1);
    p.GOffset0 = Value::dbl(0.1);
    p.LifeRnd0 = Value::int16(30);
    p.LifeAss0 = Value::int16(10);
    p.Part10 = Value::int16(3);
    p.Part20 = Value::int16(6);
    p.Part30 = Value::int16(9);
    p.RenderMethode0 = Value::int16(static_cast<std::int16_t>(method));
    p.PFile10 = Value(demo + "snowflake.bmp");
    p.PFile20 = Value(demo + "star.bmp");
    p.PFile30 = Value(demo + "spark.bmp");
    p.PFile40 = Value(demo + "star.bmp");
    if (withMasks) {
        p.MaskFile10 = Value(demo + "snowflake_mask.bmp");
        p.MaskFile20 = Value(demo + "star_mask.bmp");
        p.MaskFile30 = Value(demo + "star_mask.bmp");
        p.MaskFile40 = Value(demo + "spark_mask.bmp");
    }
    w.initialize(p);
    w.control.StartParticles();
    // In the middle of a cycle the host moves the emitter and turns the wind.
    w.platform.advance(1);
    w.platform.queueForNextYield([&w] {
        w.control.SetProperty("EmitterXPos", Value("90"));
        w.control.SetProperty("WindPower", Value("-3"));
    });
    w.platform.advance(400);

    Outcome o;
    o.host.assign(w.host.surface().pixels().begin(), w.host.surface().pixels().end());
    o.screen.assign(w.control.picScreen.pixels().begin(), w.control.picScreen.pixels().end());
    o.cycles = w.cyclesRendered;
    o.messages = w.messageTexts();
    o.yields = w.platform.yields();
    o.nextDraw = w.context.random().next();
    return o;
}

TEST(FusedDraw, OnePassGivesTheSameFramesEventsDrawsAndYieldsAsTwo) {
    for (const bool withMasks : {true, false})
        for (int method = 0; method <= 4; ++method) {
            SCOPED_TRACE("method " + std::to_string(method) + (withMasks ? " with masks" : " without masks"));
            const Outcome fast = render(method, withMasks, false);
            const Outcome slow = render(method, withMasks, true);
            ASSERT_GT(fast.cycles.size(), 10u);
            EXPECT_TRUE(fast.messages.empty());
            EXPECT_EQ(fast.host, slow.host);
            EXPECT_EQ(fast.screen, slow.screen);
            EXPECT_EQ(fast.cycles, slow.cycles);
            EXPECT_EQ(fast.messages, slow.messages);
            EXPECT_EQ(fast.yields, slow.yields);
            EXPECT_EQ(fast.nextDraw, slow.nextDraw);
        }
}

}  // namespace
}  // namespace sparkwell::test
