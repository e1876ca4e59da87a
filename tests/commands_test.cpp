/*
 * Tests ParticleControl's engine commands on a World, which holds the control, its context, a
 * platform with a clock that advance() moves, and a host surface. Each test starts the engine on
 * the plain setup, whose rectangle on the host is kRect, and then runs a command. It checks what
 * the command does to the status line, the event log, the tmrInit timer, ParticlesVisible, the
 * host pixels and redraws, and the message boxes. Failures are provoked with values of the wrong
 * kind or range, and each must show as one unexpected-error box that names the failing routine.
 * The later groups cover a new host surface and moving or resizing the rectangle.
 */
#include "control/particle_control.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace sparkwell::test {
namespace {

// Given as left, top, right, bottom: the plain setup's Width 100 and Height 80 at XPos 10 and YPos
// 20, as the resize tests check.
const Rect kRect{10, 20, 110, 100};  // the plain setup's rectangle on the host

// The plain setup, started, with its first frame on the host and an empty log.
void runWithAFrameShown(World& w, const EngineParameters& p) {
    w.initialize(p);
    w.control.StartParticles();
    // One millisecond is enough for the first tick, so the host already shows a frame before any
    // command runs.
    w.platform.advance(1);
    ASSERT_GT(pixelsOffBackground(w, kRect), 0) << "the first frame should show the particles";
    ASSERT_TRUE(w.messageTexts().empty());
    // Emptied so that a test's log assertions see only the lines of the command under test.
    w.context.clearEventLog();
}
void runWithAFrameShown(World& w) { runWithAFrameShown(w, w.parameters()); }

// --- the six simple commands ------------------------------------------------------------------

TEST(EngineCommands, EachCommandReportsItselfAndActsOnTimerVisibilityAndHost) {
    // Unchanged keeps the value from before the command, while On and Off force it; the after
    // lambda below works this out.
    enum class Effect { Unchanged, On, Off };
    struct Case {
        const char* name;
        void (ParticleControl::*command)();
        const char* status;
        const char* logLine;
        Effect timer;
        Effect visible;
        // When true, the command clears the particles from the host with one redraw of kRect. When
        // false, the host pixels and the redraw count must stay as they were.
        bool wipes;
    };
    const std::vector<Case> cases = {
        {"Clear", &ParticleControl::ClearParticles, "Clear particles command received.", ": Particles cleared",
         Effect::Unchanged, Effect::Unchanged, true},
        {"Stop", &ParticleControl::StopParticles, "Stop engine command received.", ": Engine stopped", Effect::Off,
         Effect::Off, true},
        {"Pause", &ParticleControl::PauseParticles, "Pause engine command received.", ": Engine paused",
         Effect::Off, Effect::Unchanged, false},
        {"Resume", &ParticleControl::ResumeParticles, "Resume engine command received.", ": Engine resumed",
         Effect::On, Effect::Unchanged, false},
        {"Hide", &ParticleControl::HideParticles, "Hide particles command received.", ": Particles hidded",
         Effect::Unchanged, Effect::Off, true},
        {"Show", &ParticleControl::ShowParticles, "Show particles command received.", ": Particles showing",
         Effect::Unchanged, Effect::On, false},
    };
    // For example, Pause (timer Off) gives false from either start, Resume (On) gives true from
    // either start, and Hide's Unchanged timer keeps whatever the engine had before.
    auto after = [](Effect effect, bool before) { return effect == Effect::Unchanged ? before : effect == Effect::On; };
    for (const Case& c : cases) {
        // From a running, visible engine and from a stopped, hidden one whose last frame is still on the host.
        for (const bool runningBefore : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (runningBefore ? " on a running engine" : " on a stopped one"));
            World w;
            runWithAFrameShown(w);
            // Both are set directly rather than through commands, so the log stays empty and only
            // the command under test writes to it.
            w.control.tmrInit().setEnabled(runningBefore);
            w.control.ParticlesVisible = runningBefore;
            const Image host = w.host.surface().image();
            const int redraws = w.host.redrawCount();

            (w.control.*c.command)();

            EXPECT_EQ(w.status(), c.status);
            // Each log line starts with D and ends with CRLF, and on the emptied log the command
            // adds exactly one.
            EXPECT_EQ(w.log(), std::string("D") + c.logLine + "\r\n");
            EXPECT_EQ(w.control.tmrInit().enabled(), after(c.timer, runningBefore));
            EXPECT_EQ(w.control.ParticlesVisible, after(c.visible, runningBefore));
            if (c.wipes) {
                // The whole 200 by 150 host is checked, not only kRect, so no particle may remain
                // anywhere.
                EXPECT_EQ(pixelsOffBackground(w, Rect{0, 0, 200, 150}), 0);
                EXPECT_EQ(w.host.redrawCount(), redraws + 1);
                EXPECT_EQ(w.host.lastRedrawRect(), kRect);
            } else {
                EXPECT_EQ(w.host.surface().image().pixels, host.pixels);
                EXPECT_EQ(w.host.redrawCount(), redraws);
            }
            EXPECT_TRUE(w.messageTexts().empty());
        }
    }
}

// Each command's failure must be reported once under the routine named in its case. The state must
// show only the steps that ran before the failure.
TEST(EngineCommands, FailuresAreReportedUnderEachCommandsOwnRoutineAfterTheStepsBeforeThem) {
    struct Case {
        const char* name;
        void (ParticleControl::*command)();
        const char* report;
        bool statusAndLogWritten;  // Clear reports before it wipes, the others after
        bool visibleAfter;
        bool runningAfter;
    };
    const std::vector<Case> cases = {
        {"Clear", &ParticleControl::ClearParticles, "A5", true, true, true},
        {"Stop", &ParticleControl::StopParticles, "A6", false, false, false},
        {"Pause", &ParticleControl::PauseParticles, "A7", false, true, false},
        {"Hide", &ParticleControl::HideParticles, "A9", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        EngineParameters p = w.parameters();
        p.RenderCycle0 = Value("many");  // Pause compares the cycles with it
        w.initialize(p);
        // A width that no platform call can take: the wipe fails on it.
        w.control.UpdateFrameInternal(Value("wide"), Value::int16(80), Value::int16(10), Value::int16(20));
        // UpdateFrameInternal itself fails on that width under A12. The box is then cleared, so
        // only the command's own report is counted.
        ASSERT_EQ(w.messageTexts(), std::vector<std::string>{unexpectedErrorText("A12", "Type mismatch")});
        w.platform.clearMessages();
        // The failed update leaves the engine stopped and hidden, as a later test shows, so both
        // are switched back on and every case starts running and visible. The status is saved to
        // tell whether the command writes a new one.
        w.control.tmrInit().setEnabled(true);
        w.control.ParticlesVisible = true;
        w.context.clearEventLog();
        const std::string status = w.status();

        (w.control.*c.command)();

        EXPECT_EQ(w.messageTexts(), std::vector<std::string>{unexpectedErrorText(c.report, "Type mismatch")});
        // Clear writes its status and log line before its wipe fails, while the others fail first
        // and leave both as they were. The timer and visibility changes they made earlier stay;
        // for example, Stop ends both stopped and hidden.
        EXPECT_EQ(w.status() != status, c.statusAndLogWritten);
        EXPECT_EQ(w.log().empty(), !c.statusAndLogWritten);
        EXPECT_EQ(w.control.ParticlesVisible, c.visibleAfter);
        EXPECT_EQ(w.control.tmrInit().enabled(), c.runningAfter);
    }
}

// Log lines are put on top, so the newest command's line comes first.
TEST(EngineCommands, NewLinesGoOnTopOfTheLog) {
    World w;
    runWithAFrameShown(w);
    w.control.PauseParticles();
    w.control.ResumeParticles();
    w.control.HideParticles();
    EXPECT_EQ(w.log(), "D: Particles hidded\r\nD: Engine resumed\r\nD: Engine paused\r\n");
}

// Clearing wipes the host but leaves the timer on, and 20 ms later the host shows exactly the
// frame it showed before the clear.
TEST(EngineCommands, ClearingARunningEngineLetsTheNextTickDrawTheParticlesAgain) {
    World w;
    runWithAFrameShown(w);
    const Image frame = w.host.surface().image();

    w.control.ClearParticles();
    ASSERT_EQ(pixelsOffBackground(w, kRect), 0);
    EXPECT_TRUE(w.control.tmrInit().enabled());

    w.platform.advance(20);
    EXPECT_EQ(w.host.surface().image().pixels, frame.pixels);
}

// RenderedCycles goes back to 0 only once it has reached the RenderCycle0 amount. So 5 of 5 and 6
// of 5 give 0, and 3 of 5 stays 3. The text "5" compares as 5, 4 of 4.5 stays 4 because it falls
// short, and 0 of 0 gives 0.
TEST(EngineCommands, PauseStartsANewSeriesOnlyOnceTheCurrentOneIsComplete) {
    struct Case {
        Value amount;
        std::int16_t rendered;
        std::int16_t expected;
    };
    const std::vector<Case> cases = {
        {Value::int16(5), 5, 0}, {Value::int16(5), 3, 3},  {Value::int16(5), 6, 0},
        {Value("5"), 5, 0},      {Value::dbl(4.5), 4, 4},  {Value::int16(0), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rendered) + " of " + c.amount.toText());
        World w;
        EngineParameters p = w.parameters();
        p.RenderCycle0 = c.amount;
        w.initialize(p);
        w.control.StartParticles();
        // Set directly to place the count partway through a series without running any ticks.
        w.state().RenderedCycles = c.rendered;

        w.control.PauseParticles();

        EXPECT_EQ(w.state().RenderedCycles, c.expected);
        EXPECT_FALSE(w.control.tmrInit().enabled());
        EXPECT_TRUE(w.messageTexts().empty());
    }
}

// Stop leaves the engine hidden, so Resume restarts the timer without showing anything. Particle
// life drops over 100 ms, yet the host gets no pixel and no redraw, and CyclesRendered was raised
// only for the first frame.
TEST(EngineCommands, ResumingAStoppedEngineMovesTheParticlesUnseen) {
    World w;
    runWithAFrameShown(w);
    w.control.StopParticles();
    const int redraws = w.host.redrawCount();
    const std::int16_t life = w.state().Particles[0].Life;

    w.control.ResumeParticles();
    w.platform.advance(100);

    EXPECT_TRUE(w.control.tmrInit().enabled());
    EXPECT_FALSE(w.control.ParticlesVisible);
    EXPECT_LT(w.state().Particles[0].Life, life) << "the particles went on living";
    EXPECT_EQ(pixelsOffBackground(w, Rect{0, 0, 200, 150}), 0);
    EXPECT_EQ(w.host.redrawCount(), redraws);
    EXPECT_EQ(w.cyclesRendered.size(), 1u) << "only the first frame, before the stop, was raised";
}

// Hide keeps the timer running, so the particles age unseen. Show only sets the flag, and a frame
// appears at a tick within the next 20 ms.
TEST(EngineCommands, HiddenParticlesKeepMovingAndShowingWaitsForTheNextTick) {
    World w;
    runWithAFrameShown(w);
    w.control.HideParticles();
    const std::int16_t life = w.state().Particles[0].Life;
    w.platform.advance(40);
    EXPECT_LT(w.state().Particles[0].Life, life);
    EXPECT_EQ(pixelsOffBackground(w, kRect), 0);

    w.control.ShowParticles();
    EXPECT_EQ(pixelsOffBackground(w, kRect), 0) << "showing draws nothing by itself";
    w.platform.advance(20);
    EXPECT_GT(pixelsOffBackground(w, kRect), 0);
}

// --- a new host surface -----------------------------------------------------------------------

TEST(EngineCommands, UpdateFrameSavesTheBackgroundOfTheNewSurfaceAndDropsTheOldContext) {
    World w;
    runWithAFrameShown(w);
    const DcHandle oldDC = w.host.hDC();
    const Image oldHost = w.host.surface().image();
    Image other = makeBackground(200, 150);
    // XOR with 0x00FFFFFF inverts every colour bit and leaves the top byte alone, so every pixel
    // taken from this surface differs from the first host's.
    for (Pixel& pixel : other.pixels) pixel ^= 0x00FFFFFF;
    HostSurface second(w.platform, other);

    // The handle is passed as a 32-bit number Value, the way a script passes an hDC.
    w.control.UpdateFrame(Value::int32(second.hDC()));

    EXPECT_EQ(w.status(), "Update SL frame command receive: new SL hDC: " + std::to_string(second.hDC()) +
                              ": previous SL hDC: " + std::to_string(oldDC));
    // This command's line goes at the bottom after a CRLF, unlike the commands above, which put
    // theirs on top.
    EXPECT_EQ(w.log(), "\r\nD: New SL-frame loaded");
    EXPECT_EQ(w.state().HostDC, second.hDC());
    // The old context is released: the platform no longer resolves its handle to any surface.
    EXPECT_EQ(w.platform.graphics().surface(oldDC), nullptr);
    // The background is captured from the new surface at the same rectangle, so its (0, 0) is (10,
    // 20) there and its (99, 79) is (109, 99), the far corner of kRect.
    EXPECT_EQ(w.control.picBackground.at(0, 0), other.at(10, 20));
    EXPECT_EQ(w.control.picBackground.at(99, 79), other.at(109, 99));
    EXPECT_EQ(w.control.picScreen.picture().pixels, w.control.picBackground.image().pixels);
    EXPECT_TRUE(w.control.tmrInit().enabled());
    EXPECT_TRUE(w.control.ParticlesVisible);
    // The command draws on neither surface itself, so the old host keeps its last frame.
    EXPECT_EQ(w.host.surface().image().pixels, oldHost.pixels);
    EXPECT_TRUE(w.messageTexts().empty());

    // The next frame is composed on the new background and lands on the new surface.
    w.platform.advance(20);
    EXPECT_EQ(w.host.surface().image().pixels, oldHost.pixels);
    // (10, 20) on the new surface still shows its background, while (60, 60) inside the rectangle
    // is expected to show particles.
    EXPECT_EQ(second.surface().at(10, 20), other.at(10, 20));
    EXPECT_NE(second.surface().at(60, 60), other.at(60, 60));
}

// A handle that is not a number fails under A11 only after the status and log are written and the
// old context is dropped. HostDC still holds the old handle, which no longer reaches a surface.
TEST(EngineCommands, UpdateFrameWithAContextThatIsNotANumberHasAlreadyDroppedTheOldOne) {
    World w;
    runWithAFrameShown(w);
    const DcHandle oldDC = w.host.hDC();
    const Image frame = w.host.surface().image();

    w.control.UpdateFrame(Value("elsewhere"));

    EXPECT_EQ(w.messageTexts(), std::vector<std::string>{unexpectedErrorText("A11", "Type mismatch")});
    EXPECT_EQ(w.status(), "Update SL frame command receive: new SL hDC: elsewhere: previous SL hDC: " +
                              std::to_string(oldDC));
    EXPECT_EQ(w.log(), "\r\nD: New SL-frame loaded");
    EXPECT_EQ(w.state().HostDC, oldDC);
    // The background kept is still the one captured from the first host at (10, 20).
    EXPECT_TRUE(showsBackgroundFrom(w.control.picBackground, 10, 20));

    // A transfer to the dropped context reaches nothing, and neither do the engine's frames.
    w.platform.graphics().bitBlt(oldDC, 0, 0, 50, 50, w.control.picScreenDC(), 0, 0,
                                 static_cast<std::uint32_t>(RasterOp::SrcCopy));
    w.control.StopParticles();
    EXPECT_EQ(w.host.surface().image().pixels, frame.pixels);
}

// UpdateFrame appends below Stop's line, and later lines still go on top, so the log holds lines
// on both sides of it.
TEST(EngineCommands, StopThenUpdateFramePutsTheFrameLineAtTheBottom) {
    World w;
    runWithAFrameShown(w);
    w.control.StopParticles();
    w.control.UpdateFrame(Value::int32(w.host.hDC()));
    EXPECT_EQ(w.log(), "D: Engine stopped\r\n\r\nD: New SL-frame loaded");
    w.control.ShowParticles();
    EXPECT_EQ(w.log(), "D: Particles showing\r\nD: Engine stopped\r\n\r\nD: New SL-frame loaded");
}

// --- moving and resizing the rectangle --------------------------------------------------------

TEST(EngineCommands, UpdateFrameInternalMovesTheRectangleAndAlwaysRestartsTheEngine) {
    struct Case {
        Value w, h, x, y;
        Rect expected;
    };
    // Width, XPos and YPos are stored as the Values given, and Height as a whole number. Fractions
    // land on whole pixels: a height of 30.5 gives bottom 130 from top 100, and 10.5 wide at 20.5,
    // 4.5 gives Rect{20, 4, 31, 34}.
    const std::vector<Case> cases = {
        {Value("100"), Value("30"), Value("20"), Value("5"), Rect{20, 5, 120, 35}},
        {Value::int16(40), Value::dbl(30.5), Value::int16(150), Value::int16(100), Rect{150, 100, 190, 130}},
        {Value::dbl(10.5), Value::int16(30), Value::dbl(20.5), Value::dbl(4.5), Rect{20, 4, 31, 34}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w.toText() + " x " + c.h.toText() + " at " + c.x.toText() + ", " + c.y.toText());
        World w;
        runWithAFrameShown(w);
        // Stopped and hidden, with the last frame still on the host: it runs afterwards all the same.
        w.control.tmrInit().setEnabled(false);
        w.control.ParticlesVisible = false;
        const std::string status = w.status();
        const std::string log = w.log();
        const int redraws = w.host.redrawCount();

        w.control.UpdateFrameInternal(c.w, c.h, c.x, c.y);

        EXPECT_TRUE(w.state().Width.sameAs(c.w));
        EXPECT_EQ(w.state().Height, c.expected.bottom - c.expected.top);
        EXPECT_TRUE(w.state().XPos.sameAs(c.x));
        EXPECT_TRUE(w.state().YPos.sameAs(c.y));
        EXPECT_EQ(w.control.HostRect, c.expected);
        EXPECT_EQ(w.host.redrawCount(), redraws + 1) << "one wipe, at the old rectangle";
        EXPECT_EQ(w.host.lastRedrawRect(), kRect);
        EXPECT_EQ(pixelsOffBackground(w, Rect{0, 0, 200, 150}), 0);
        const int width = w.state().Width.toInt32();
        EXPECT_EQ(w.control.picBackground.width(), width);
        EXPECT_EQ(w.control.picBackground.height(), w.state().Height);
        EXPECT_EQ(w.control.picScreen.width(), width);
        EXPECT_EQ(w.control.picScreen.height(), w.state().Height);
        EXPECT_TRUE(showsBackgroundFrom(w.control.picBackground, w.state().XPos.toInt32(), w.state().YPos.toInt32()));
        EXPECT_EQ(w.control.picScreen.picture().pixels, w.control.picBackground.image().pixels);
        EXPECT_TRUE(w.control.ParticlesVisible);
        EXPECT_TRUE(w.control.tmrInit().enabled());
        // Unlike ResizeAndReposition, this command writes neither a log line nor a status.
        EXPECT_EQ(w.log(), log) << "no line of its own";
        EXPECT_EQ(w.status(), status);
        EXPECT_TRUE(w.messageTexts().empty());
    }
}

// Particle coordinates are relative to the rectangle, so moving the rectangle to (60, 50) changes
// only where the particles land on the host.
TEST(EngineCommands, UpdateFrameInternalKeepsTheParticlesWhereTheyAreInTheRectangle) {
    World w;
    runWithAFrameShown(w);
    w.control.UpdateFrameInternal(Value::int16(100), Value::int16(80), Value::int16(60), Value::int16(50));
    w.platform.advance(20);
    // The emitter at (50, 40) of the rectangle now lies at (110, 90) on the host.
    EXPECT_EQ(w.state().Particles[0].X, 50);
    EXPECT_NE(w.host.surface().at(110, 90), backgroundPixel(110, 90));
    EXPECT_EQ(w.host.surface().at(60, 60), backgroundPixel(60, 60));
}

// The height 40000 does not fit in 16 bits and fails under A12 after the wipe. Width is already
// stored as 60 by then, but Height, XPos and HostRect keep their old values. The engine is left
// stopped and hidden, with no log line.
TEST(EngineCommands, UpdateFrameInternalWithAHeightBeyondSixteenBitsLeavesTheEngineStoppedAndHidden) {
    World w;
    runWithAFrameShown(w);

    w.control.UpdateFrameInternal(Value::int16(60), Value::int32(40000), Value::int16(5), Value::int16(6));

    EXPECT_EQ(w.messageTexts(), std::vector<std::string>{unexpectedErrorText("A12", "Overflow")});
    EXPECT_FALSE(w.control.tmrInit().enabled());
    EXPECT_FALSE(w.control.ParticlesVisible);
    EXPECT_EQ(pixelsOffBackground(w, kRect), 0);
    EXPECT_TRUE(w.state().Width.sameAs(Value::int16(60)));
    EXPECT_EQ(w.state().Height, 80);
    EXPECT_TRUE(w.state().XPos.sameAs(Value::int16(10)));
    EXPECT_EQ(w.control.HostRect, kRect);
    EXPECT_EQ(w.log(), "");
}

TEST(EngineCommands, ResizeAndRepositionIgnoresACallWithAValueThatIsNotANumber) {
    // Each of the four values in turn is made the text "abc" at even positions or null at odd
    // ones. Either way the call changes nothing: no setting, timer, visibility, pixel, redraw, log
    // line or box.
    for (int bad = 0; bad < 4; ++bad) {
        SCOPED_TRACE("value " + std::to_string(bad + 1));
        World w;
        runWithAFrameShown(w);
        // Hidden and paused first, so a call that did act would show by restarting the engine.
        w.control.HideParticles();
        w.control.PauseParticles();
        w.context.clearEventLog();
        const Image host = w.host.surface().image();
        const int redraws = w.host.redrawCount();

        std::vector<Value> values = {Value::int16(50), Value::int16(40), Value::int16(30), Value::int16(20)};
        values[bad] = bad % 2 == 0 ? Value("abc") : Value::null();
        w.control.ResizeAndReposition(values[0], values[1], values[2], values[3]);

        EXPECT_TRUE(w.state().Width.sameAs(Value::int16(100)));
        EXPECT_EQ(w.state().Height, 80);
        EXPECT_TRUE(w.state().XPos.sameAs(Value::int16(10)));
        EXPECT_TRUE(w.state().YPos.sameAs(Value::int16(20)));
        EXPECT_EQ(w.control.HostRect, kRect);
        EXPECT_FALSE(w.control.tmrInit().enabled());
        EXPECT_FALSE(w.control.ParticlesVisible);
        EXPECT_EQ(w.host.surface().image().pixels, host.pixels);
        EXPECT_EQ(w.host.redrawCount(), redraws);
        EXPECT_EQ(w.log(), "");
        EXPECT_TRUE(w.messageTexts().empty());
    }
}

TEST(EngineCommands, ResizeAndRepositionMovesRepaintsTheNewRectangleAndRefreshesTheDesigner) {
    World w;
    runWithAFrameShown(w);
    w.control.StopParticles();
    w.context.clearEventLog();
    std::vector<Rect> repainted;
    // Records every repainted rectangle in order.
    w.host.onRedraw([&repainted](const Rect& r) { repainted.push_back(r); });

    w.control.ResizeAndReposition(Value("60"), Value("40"), Value::dbl(30.0), Value::int16(25));

    EXPECT_EQ(w.control.HostRect, (Rect{30, 25, 90, 65}));
    // The old rectangle is repainted first, then the new one. The engine comes back running and
    // visible even after Stop, and the log starts with the New settings line.
    EXPECT_EQ(repainted, (std::vector<Rect>{kRect, Rect{30, 25, 90, 65}}));
    EXPECT_TRUE(w.control.tmrInit().enabled());
    EXPECT_TRUE(w.control.ParticlesVisible);
    EXPECT_TRUE(w.log().starts_with("D: New settings received\r\n")) << w.log();
    EXPECT_TRUE(w.messageTexts().empty());
}

// An empty Value counts as zero for the rectangle, so Width stays empty and the rectangle is 0
// wide at (10, 20) and 50 high.
TEST(EngineCommands, ResizeAndRepositionTakesAnEmptyValueForANumber) {
    World w;
    runWithAFrameShown(w);
    w.control.ResizeAndReposition(Value(), Value::int16(50), Value::int16(10), Value::int16(20));
    EXPECT_TRUE(w.state().Width.isEmpty());
    EXPECT_EQ(w.control.HostRect, (Rect{10, 20, 10, 70}));
    EXPECT_TRUE(w.messageTexts().empty());
}

// The overflowing height fails inside UpdateFrameInternal under A12, and only that box appears.
// ResizeAndReposition still repaints twice, both times at kRect because HostRect never moved, and
// still logs its line.
TEST(EngineCommands, ResizeAndRepositionLeavesAFailureInsideToItsRoutineAndStillRepaints) {
    World w;
    runWithAFrameShown(w);
    std::vector<Rect> repainted;
    w.host.onRedraw([&repainted](const Rect& r) { repainted.push_back(r); });

    w.control.ResizeAndReposition(Value::int16(60), Value::int32(40000), Value::int16(5), Value::int16(6));

    EXPECT_EQ(w.messageTexts(), std::vector<std::string>{unexpectedErrorText("A12", "Overflow")});
    EXPECT_EQ(repainted, (std::vector<Rect>{kRect, kRect}));
    EXPECT_FALSE(w.control.tmrInit().enabled());
    EXPECT_FALSE(w.control.ParticlesVisible);
    EXPECT_TRUE(w.log().starts_with("D: New settings received\r\n")) << w.log();
}

}  // namespace
}  // namespace sparkwell::test
