// The render tick as the host and the timer drive it: how a series of cycles runs and ends,
// when a frame reaches the host, and what a failure inside a tick leaves behind.
#include "support/world.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace sparkwell::test {
namespace {

// Where the plain setup's particles are drawn on the host: emitter (50, 40) inside a rectangle
// at (10, 20). An empty sprite slot holds a 16 x 16 block of the back colour, ORed on.
constexpr int kHostX = 60;
constexpr int kHostY = 60;

// Expected host pixel under a drawn but empty sprite slot: the background at that point with
// kDefaultBackColor's bits ORed in. Both coordinates of that slot are 60, since x is 50 + 10 and y
// is 40 + 20.
Pixel spriteOnBackground(int x, int y) { return backgroundPixel(x, y) | kDefaultBackColor; }

// Initialises, empties the event log (so a test reads only what the run writes) and starts.
void start(World& w, const EngineParameters& p) {
    // The order matters: clearing after initialize drops initialisation's own log lines, so "D:
    // Engine started" from the start call is the only line a test begins with.
    w.initialize(p);
    w.context.clearEventLog();
    w.control.StartParticles();
}

// Compares every host pixel with the untouched background, so it is true only while no frame has
// reached the host anywhere.
bool hostShowsOnlyBackground(World& w) {
    const Surface& host = w.host.surface();
    for (int y = 0; y < host.height(); ++y)
        for (int x = 0; x < host.width(); ++x)
            if (host.at(x, y) != backgroundPixel(x, y)) return false;
    return true;
}

// The hDC part is read from this World's host when called, so the expected text always carries the
// handle the engine was given.
std::string runningStatus(World& w, const std::string& visible, int cycle, const std::string& amount) {
    return "Engine running: Particles visible = " + visible + ": Cycle = " + std::to_string(cycle) + " of " + amount +
           ": Current SL hDC = " + std::to_string(w.host.hDC());
}

// Right after the start: the first tick comes after 1 ms, the others every MovementDelay (20 ms).
void runFirstTicks(World& w, int ticks) {
    // One timer tick per step. Three ticks, for example, advance 1, 20 and 20 ms.
    for (int n = 0; n < ticks; ++n) w.platform.advance(n == 0 ? 1 : 20);
}

TEST(RenderSeries, AmountThreePresentsCyclesZeroToThreeThenEndsWithTheChosenAction) {
    // One row per end action: the log line and status the command leaves, whether the last frame
    // stays on the host, and RenderedCycles afterwards.
    struct Case {
        int action;
        std::string commandLine;
        std::string commandStatus;
        bool frameStaysOnHost;
        int renderedAfterEnd;
    };
    const Case cases[] = {
        {1, "D: Engine paused\r\n", "Pause engine command received.", true, 0},
        {0, "D: Engine stopped\r\n", "Stop engine command received.", false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("ActionAfterRenderCycle " + std::to_string(c.action));
        World w;
        EngineParameters p = w.parameters();
        p.RenderCycle0 = Value::int16(3);
        p.AfterRenderCycle0 = Value::int16(static_cast<std::int16_t>(c.action));
        start(w, p);

        // Four ticks (1 ms, then three of 20 ms) render cycles 0 to 3. RenderedCycles is then 4,
        // one past the amount, and each particle has lost four of its 50 life, leaving 46.
        w.platform.advance(1);
        for (int n = 0; n < 3; ++n) w.platform.advance(20);
        EXPECT_EQ(w.cyclesRendered, (std::vector<std::int16_t>{0, 1, 2, 3}));
        EXPECT_EQ(w.status(), runningStatus(w, "True", 3, "3"));
        EXPECT_EQ(w.state().RenderedCycles, 4);
        EXPECT_EQ(w.state().particle(0).Life, 46);
        EXPECT_EQ(w.log(), "D: Engine started\r\n");
        ASSERT_TRUE(w.control.tmrInit().enabled());

        w.platform.advance(20);  // the fifth tick ends the series and draws nothing
        // The log grows at the top, so the end action's line sits above the end-of-series line,
        // which sits above the start line.
        EXPECT_EQ(w.log(), c.commandLine + "D: End of 3 render cycles\r\nD: Engine started\r\n");
        EXPECT_EQ(w.status(), c.commandStatus);
        EXPECT_FALSE(w.control.tmrInit().enabled());
        // The count after the end depends on the action: 0 after the pause, 4 after the stop.
        EXPECT_EQ(w.state().RenderedCycles, c.renderedAfterEnd);
        // The ending tick moves no particle, so life stays at 46.
        EXPECT_EQ(w.state().particle(0).Life, 46);
        EXPECT_EQ(w.host.surface().at(kHostX, kHostY),
                  c.frameStaysOnHost ? spriteOnBackground(kHostX, kHostY) : backgroundPixel(kHostX, kHostY));

        // With the timer off, 200 ms more bring no fifth frame and no message box.
        w.platform.advance(200);
        EXPECT_EQ(w.cyclesRendered.size(), 4u);
        EXPECT_TRUE(w.messageTexts().empty());

        if (c.action != 0) {  // resumed after the pause, a new series begins at cycle 0
            w.control.ResumeParticles();
            // One 20 ms step after resuming reaches the first tick of the new series.
            w.platform.advance(20);
            EXPECT_EQ(w.cyclesRendered, (std::vector<std::int16_t>{0, 1, 2, 3, 0}));
        }
    }
}

// The default amount of 0 gives a series without end. Every tick renders cycle 0, RenderedCycles
// stays 0 and the timer keeps running.
TEST(RenderSeries, AmountZeroRendersWithoutEndAndNeverCounts) {
    World w;
    start(w, w.parameters());
    runFirstTicks(w, 12);
    EXPECT_EQ(w.cyclesRendered, std::vector<std::int16_t>(12, 0));
    EXPECT_EQ(w.status(), runningStatus(w, "True", 0, "0"));
    EXPECT_EQ(w.state().RenderedCycles, 0);
    // Twelve ticks take one life each from 50, so particle 9, the last of ten, is at 38.
    EXPECT_EQ(w.state().particle(9).Life, 50 - 12);
    EXPECT_TRUE(w.control.tmrInit().enabled());
    EXPECT_EQ(w.log(), "D: Engine started\r\n");
}

// A negative amount ends the series at the first tick with the default action, a stop. Opt10,
// Pspeed0 and XSpread0 are set so that a moved particle would show in X; particle 0 keeps X 50,
// life 50 and age 0, so no tick moved it.
TEST(RenderSeries, NegativeAmountEndsAtTheFirstTickWithoutTouchingParticles) {
    World w;
    EngineParameters p = w.parameters();
    p.RenderCycle0 = Value::int16(-1);
    p.Opt10 = Value::int16(8);
    p.Pspeed0 = Value::int16(2);
    p.XSpread0 = Value::int16(1);
    start(w, p);
    w.platform.advance(1);
    EXPECT_EQ(w.log(), "D: Engine stopped\r\nD: End of -1 render cycles\r\nD: Engine started\r\n");
    EXPECT_TRUE(w.cyclesRendered.empty());
    EXPECT_EQ(w.state().particle(0).X, 50);
    EXPECT_EQ(w.state().particle(0).Life, 50);
    EXPECT_EQ(w.state().particle(0).Age, 0);
    EXPECT_FALSE(w.control.tmrInit().enabled());
}

// With no particles, each tick still counts a cycle but draws nothing. Three ticks count to 3
// without one redraw, and the fourth ends the series of 2 with the pause action.
TEST(RenderSeries, WithoutParticlesCyclesAreCountedAndTheSeriesEnds) {
    World w;
    EngineParameters p = w.parameters();
    p.PAmount0 = Value::int16(0);
    p.RenderCycle0 = Value::int16(2);
    p.AfterRenderCycle0 = Value::int16(1);
    start(w, p);
    // Taken after the start, so only the ticks' redraws are compared.
    const int redraws = w.host.redrawCount();
    w.platform.advance(1);
    w.platform.advance(20);
    w.platform.advance(20);
    EXPECT_EQ(w.state().RenderedCycles, 3);
    EXPECT_TRUE(w.cyclesRendered.empty());
    EXPECT_EQ(w.host.redrawCount(), redraws);
    EXPECT_TRUE(hostShowsOnlyBackground(w));

    w.platform.advance(20);
    EXPECT_EQ(w.log(), "D: Engine paused\r\nD: End of 2 render cycles\r\nD: Engine started\r\n");
    EXPECT_FALSE(w.control.tmrInit().enabled());
}

// A hidden engine still ages particles (50 - 3 = 47) and counts cycles, yet raises no cycle and
// leaves the host untouched. picScreen still gets the sprite at the emitter.
TEST(RenderSeries, HiddenEngineKeepsMovingAndCountingButRaisesNothing) {
    World w;
    EngineParameters p = w.parameters();
    p.RenderCycle0 = Value::int16(2);
    p.AfterRenderCycle0 = Value::int16(1);
    start(w, p);
    w.control.HideParticles();
    w.platform.advance(1);
    w.platform.advance(20);
    w.platform.advance(20);
    EXPECT_TRUE(w.cyclesRendered.empty());
    EXPECT_EQ(w.status(), "Hide particles command received.");
    EXPECT_EQ(w.state().RenderedCycles, 3);
    EXPECT_EQ(w.state().particle(0).Life, 47);
    EXPECT_TRUE(hostShowsOnlyBackground(w));
    // Composed all the same.
    EXPECT_EQ(w.control.picScreen.at(50, 40), spriteOnBackground(kHostX, kHostY));

    w.platform.advance(20);
    // The hide line sits between the start and the end of the series because it was issued after
    // the start.
    EXPECT_EQ(w.log(), "D: Engine paused\r\nD: End of 2 render cycles\r\nD: Particles hidded\r\nD: Engine started\r\n");
}

// One direct tick yields twice per drawn particle plus once at the end: ten drawn gives 21. A
// death offset of 50 makes all ten reborn rather than drawn, so only the final yield remains, as
// with no particles at all.
TEST(RenderCycle, YieldsTwicePerDrawnParticleAndOnceAtTheEndAfterTheCount) {
    struct Case {
        const char* name;
        int amount;
        int deathOffset;
        std::uint64_t yields;
    };
    const Case cases[] = {
        {"ten drawn", 10, 0, 21},
        {"ten reborn, none drawn", 10, 50, 1},
        {"no particles", 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        EngineParameters p = w.parameters();
        p.PAmount0 = Value::int16(static_cast<std::int16_t>(c.amount));
        p.DOffset0 = Value::int16(static_cast<std::int16_t>(c.deathOffset));
        p.RenderCycle0 = Value::int16(5);
        start(w, p);
        int countAtLastYield = -1;
        // Queues itself again at each yield, so the last reading is the count at the final yield;
        // it already shows 1 there. The std::function is captured by reference so the lambda can
        // name itself.
        std::function<void()> watch = [&] {
            countAtLastYield = w.state().RenderedCycles;
            w.platform.queueForNextYield(watch);
        };
        w.platform.queueForNextYield(watch);
        const std::uint64_t before = w.platform.yields();
        // Called directly instead of through the timer, so exactly one tick runs and only its
        // yields are counted.
        w.control.tmrInit_Timer();
        EXPECT_EQ(w.platform.yields() - before, c.yields);
        EXPECT_EQ(countAtLastYield, 1);
    }
}

// The first interval is 1 ms, and each tick sets the next one from MovementDelay. After 35 is set,
// the next tick sets 35: 34 ms later nothing has fired, and the 35th ms brings the third cycle.
TEST(RenderCycle, TimerRunsAtOneMillisecondFirstThenAtMovementDelayReadEachTick) {
    World w;
    start(w, w.parameters());
    EXPECT_EQ(w.control.tmrInit().interval(), 1);
    w.platform.advance(1);
    EXPECT_EQ(w.control.tmrInit().interval(), 20);
    EXPECT_EQ(w.cyclesRendered.size(), 1u);

    w.state().MovementDelay = 35;  // applies from the next tick on
    w.platform.advance(20);
    EXPECT_EQ(w.cyclesRendered.size(), 2u);
    EXPECT_EQ(w.control.tmrInit().interval(), 35);
    w.platform.advance(34);
    EXPECT_EQ(w.cyclesRendered.size(), 2u);
    w.platform.advance(1);
    EXPECT_EQ(w.cyclesRendered.size(), 3u);
}

// The first frame reaches the host in a single redraw of Rect{10, 20, 110, 100}. Only the 16 x 16
// block at (60, 60) differs from the background, carrying the back colour ORed on.
TEST(RenderCycle, FramePresentsTheComposedRectangleAtItsPlaceOnTheHost) {
    World w;
    start(w, w.parameters());
    w.platform.advance(1);
    ASSERT_EQ(w.cyclesRendered, std::vector<std::int16_t>{0});
    EXPECT_EQ(w.host.redrawCount(), 1);
    EXPECT_EQ(w.host.lastRedrawRect(), (Rect{10, 20, 110, 100}));
    const Surface& host = w.host.surface();
    for (int y = 0; y < host.height(); ++y)
        for (int x = 0; x < host.width(); ++x) {
            const bool sprite = x >= kHostX && x < kHostX + 16 && y >= kHostY && y < kHostY + 16;
            ASSERT_EQ(host.at(x, y), sprite ? spriteOnBackground(x, y) : backgroundPixel(x, y)) << x << "," << y;
        }
    EXPECT_EQ(w.status(), runningStatus(w, "True", 0, "0"));
}

// With LifeAss0 of 5 and a death offset of 5 or 7, a particle whose life is at or below the offset
// is reborn each cycle instead of being drawn. Nothing reaches the host or even picScreen, and
// after three ticks each particle is back at the emitter with life 5 and age 0.
TEST(RenderCycle, ParticlesBornAtOrBelowDeathOffsetAreRebornEveryCycleAndNeverDrawn) {
    for (const int deathOffset : {5, 7}) {
        SCOPED_TRACE("DeathOffSet " + std::to_string(deathOffset));
        World w;
        EngineParameters p = w.parameters();
        p.LifeAss0 = Value::int16(5);
        p.DOffset0 = Value::int16(static_cast<std::int16_t>(deathOffset));
        p.Opt10 = Value::int16(8);
        p.Pspeed0 = Value::int16(3);
        p.XSpread0 = Value::int16(1);
        start(w, p);
        // A copy of the generator as it stands after the start, used to replay the draws the three
        // ticks should take.
        Random expected = w.context.random();
        runFirstTicks(w, 3);
        EXPECT_TRUE(w.cyclesRendered.empty());
        EXPECT_TRUE(hostShowsOnlyBackground(w));
        EXPECT_EQ(w.control.picScreen.at(50, 40), backgroundPixel(kHostX, kHostY));
        for (int i = 0; i < 10; ++i) {
            const Particle& particle = w.state().particle(i);
            EXPECT_EQ(particle.X, 50);  // moved 3 px, then reborn on the emitter
            EXPECT_EQ(particle.Life, 5);
            EXPECT_EQ(particle.Age, 0);
            EXPECT_FALSE(particle.Dead);
        }
        // Each particle, each cycle: its swirl term, then the two draws of its new life.
        for (int n = 0; n < 3 * 10 * 3; ++n) expected.next();
        // 3 cycles × 10 particles × 3 draws = 90 draws. The two generators give the same next
        // value when the ticks took exactly those 90.
        EXPECT_EQ(w.context.random().next(), expected.next());
    }
}

// A stop or hide arriving at the tick's first yield keeps that tick's frame off the host. Stop
// also disables the timer, while hide leaves it running.
TEST(RenderCycle, CommandDuringTheCycleThatHidesTheEngineKeepsTheFrameOffTheHost) {
    struct Case {
        const char* name;
        // A member-function pointer, so one loop body can issue either command.
        void (ParticleControl::*command)();
        const char* status;
        bool timerRuns;
    };
    const Case cases[] = {
        {"stop", &ParticleControl::StopParticles, "Stop engine command received.", false},
        {"hide", &ParticleControl::HideParticles, "Hide particles command received.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        start(w, w.parameters());
        w.platform.queueForNextYield([&w, &c] { (w.control.*c.command)(); });
        w.control.tmrInit_Timer();  // the host's own call, like a tick; the command lands at its first yield
        EXPECT_TRUE(w.cyclesRendered.empty());
        EXPECT_TRUE(hostShowsOnlyBackground(w));
        EXPECT_EQ(w.status(), c.status);
        EXPECT_EQ(w.control.tmrInit().enabled(), c.timerRuns);
        // The cycle itself went on to its end.
        for (int i = 0; i < 10; ++i) EXPECT_EQ(w.state().particle(i).Life, 49) << i;
        EXPECT_EQ(w.control.picScreen.at(50, 40), spriteOnBackground(kHostX, kHostY));
    }
}

TEST(RenderCycle, LoopBoundIsReadOnceButTheLastIndexWhenEachStepEnds) {
    // Lowered during the first yield: particle 0 is now the last and presents the frame; the
    // loop still runs over the ten particles it began with.
    {
        World w;
        start(w, w.parameters());
        w.platform.queueForNextYield([&w] { w.state().ParticleUpperIndex = 0; });
        w.control.tmrInit_Timer();
        EXPECT_EQ(w.cyclesRendered, std::vector<std::int16_t>{0});
        for (int i = 0; i < 10; ++i) EXPECT_EQ(w.state().particle(i).Life, 49) << i;
    }
    // Raised during the first yield: this cycle never meets index 20, so no frame; the next
    // cycle runs over all 21 (the never-seeded ones die at once and are born on the emitter).
    {
        World w;
        start(w, w.parameters());
        w.platform.queueForNextYield([&w] { w.state().ParticleUpperIndex = 20; });
        w.control.tmrInit_Timer();
        EXPECT_TRUE(w.cyclesRendered.empty());
        // Index 10 lay beyond the bound this cycle began with, so it is still unseeded: life 0, X
        // 0.
        EXPECT_EQ(w.state().particle(10).Life, 0);
        EXPECT_EQ(w.state().particle(10).X, 0);
        w.control.tmrInit_Timer();
        EXPECT_TRUE(w.cyclesRendered.empty());  // index 20 was reborn this cycle, not drawn
        EXPECT_EQ(w.state().particle(20).Life, 50);
        EXPECT_EQ(w.state().particle(20).X, 50);
        // By the third tick index 20 is alive and is the last index drawn, so it presents cycle 0.
        w.control.tmrInit_Timer();
        EXPECT_EQ(w.cyclesRendered, std::vector<std::int16_t>{0});
    }
}

// RenderedCycles starts at 32767, the int16 maximum, with an amount of 40000. Each tick renders
// cycle 32767, then the count's increment fails with Overflow and shows a message. The count stays
// put and the timer keeps running, so the next tick does the same.
TEST(RenderCycleFailure, CountBeyondSixteenBitsReportsOverflowAfterEveryFrame) {
    World w;
    EngineParameters p = w.parameters();
    p.RenderCycle0 = Value::int32(40000);
    start(w, p);
    w.state().RenderedCycles = 32767;
    w.platform.advance(1);
    w.platform.advance(20);
    EXPECT_EQ(w.cyclesRendered, (std::vector<std::int16_t>{32767, 32767}));
    EXPECT_EQ(w.state().RenderedCycles, 32767);
    const std::string overflow = unexpectedErrorText("A2", "Overflow");
    EXPECT_EQ(w.messageTexts(), (std::vector<std::string>{overflow, overflow}));
    ASSERT_EQ(w.platform.messages().size(), 2u);
    EXPECT_EQ(w.platform.messages()[0].style, 16);
    EXPECT_EQ(w.platform.messages()[0].title, "Unexpected error...");
    EXPECT_TRUE(w.control.tmrInit().enabled());
    EXPECT_EQ(w.status(), runningStatus(w, "True", 32767, "40000"));
}

// With the upper index at 10000, the tick processes the whole table first: ten particles age to 49
// and unseeded ones are reborn. It then fails with Subscript out of range, before any frame. The
// timer stays on, so the next tick fails again and ages particle 0 to 48.
TEST(RenderCycleFailure, IndexBeyondTheTableFailsAfterTheWholeTableWasProcessed) {
    World w;
    start(w, w.parameters());
    w.state().ParticleUpperIndex = 10000;  // as a later amount change could leave it
    w.platform.advance(1);
    EXPECT_EQ(w.messageTexts(), std::vector<std::string>{unexpectedErrorText("A2", "Subscript out of range")});
    EXPECT_TRUE(w.cyclesRendered.empty());
    EXPECT_EQ(w.state().particle(0).Life, 49);
    EXPECT_EQ(w.state().particle(9).Life, 49);
    // Never seeded, so dead on arrival and reborn on the emitter.
    EXPECT_EQ(w.state().particle(9999).Life, 50);
    EXPECT_EQ(w.state().particle(9999).X, 50);
    EXPECT_EQ(w.state().particle(9999).Y, 40);
    EXPECT_TRUE(w.control.tmrInit().enabled());

    w.platform.advance(20);
    EXPECT_EQ(w.messageTexts().size(), 2u);
    EXPECT_EQ(w.state().particle(0).Life, 48);
}

}  // namespace
}  // namespace sparkwell::test
