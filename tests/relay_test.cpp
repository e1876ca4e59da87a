#include "support/world.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sparkwell::test {
namespace {

const Rect kRect{10, 20, 110, 100};  // the plain setup's rectangle on the host

// The relay ticks every 10 ms from the component's creation at time 0. The running setup
// stands at time 1 with the plain engine running, its first frame on the host and an empty
// log, so the relay's next tick is 9 ms away and the render timer's (20 ms per cycle) 20 ms.
struct Running {
    Running() {
        w.initialize();
        w.control.StartParticles();
        w.platform.advance(1);
        w.context.clearEventLog();
    }

    std::int16_t& code() { return w.state().CommandCode; }
    void untilJustBeforeTheTick() { w.platform.advance(8); }
    void throughTheTick() { w.platform.advance(1); }

    World w;
};

class RelayTest : public ::testing::Test, protected Running {
protected:
    void SetUp() override {
        ASSERT_GT(pixelsOffBackground(w, kRect), 0) << "the first frame should show the particles";
        ASSERT_TRUE(w.messageTexts().empty());
    }
};

TEST(Relay, EachCodeRunsItsCommandOnTheNextTickThenReturnsToZero) {
    struct Case {
        std::int16_t code;
        const char* logLine;  // what the command itself logs
    };
    const std::vector<Case> cases = {
        {1, "D: Engine stopped\r\n"},   {2, "D: Engine started\r\n"},    {3, "D: Engine paused\r\n"},
        {4, "D: Engine resumed\r\n"},   {5, "D: Particles cleared\r\n"}, {99, "D: Particle files loaded\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        Running fresh;  // every case from the same starting point
        fresh.code() = c.code;

        fresh.untilJustBeforeTheTick();
        EXPECT_EQ(fresh.code(), c.code) << "the code waits for the relay";
        EXPECT_EQ(fresh.w.log(), "");

        fresh.throughTheTick();
        EXPECT_EQ(fresh.code(), 0);
        EXPECT_EQ(fresh.w.log(), c.logLine) << "the command ran once, and the relay added nothing";
        EXPECT_TRUE(fresh.w.messageTexts().empty());
    }
}

TEST(Relay, CodesThatNameNoCommandAreDroppedWithoutEffect) {
    for (const std::int16_t unknown : {std::int16_t{7}, std::int16_t{98}, std::int16_t{-1}}) {
        SCOPED_TRACE("code " + std::to_string(unknown));
        Running fresh;
        const Image host = fresh.w.host.surface().image();
        const std::string status = fresh.w.status();
        fresh.code() = unknown;

        fresh.untilJustBeforeTheTick();
        fresh.throughTheTick();

        EXPECT_EQ(fresh.code(), 0);
        EXPECT_EQ(fresh.w.log(), "");
        EXPECT_EQ(fresh.w.status(), status);
        EXPECT_TRUE(fresh.w.control.tmrInit().enabled());
        EXPECT_TRUE(fresh.w.control.ParticlesVisible);
        EXPECT_EQ(fresh.w.host.surface().image().pixels, host.pixels);
        EXPECT_TRUE(fresh.w.messageTexts().empty());
    }
}

TEST_F(RelayTest, OfTwoCodesWithinOneIntervalOnlyTheLaterRuns) {
    const Image host = w.host.surface().image();
    code() = 5;  // clear: would wipe the host
    w.platform.advance(4);
    code() = 3;  // pause
    w.platform.advance(5);

    EXPECT_EQ(w.log(), "D: Engine paused\r\n");
    EXPECT_EQ(w.host.surface().image().pixels, host.pixels) << "the clear never ran";
    EXPECT_EQ(code(), 0);
}

TEST_F(RelayTest, NewRectangleTakesTheDesignerFieldTextsInOrderUnconverted) {
    frmDebug& designer = w.windows.designer();
    designer.txtW->setText("60");
    designer.txtH->setText("50");
    designer.txtX->setText("30");
    designer.txtY->setText("25");
    w.control.StopParticles();  // the new rectangle starts the engine whatever it was doing
    code() = 6;

    untilJustBeforeTheTick();
    throughTheTick();

    const EngineState& s = w.state();
    EXPECT_TRUE(s.Width.sameAs(Value("60")));
    EXPECT_EQ(s.Height, 50);
    EXPECT_TRUE(s.XPos.sameAs(Value("30")));
    EXPECT_TRUE(s.YPos.sameAs(Value("25")));
    EXPECT_EQ(w.control.HostRect, (Rect{30, 25, 90, 75}));
    EXPECT_TRUE(showsBackgroundFrom(w.control.picBackground, 30, 25));
    EXPECT_TRUE(w.control.tmrInit().enabled());
    EXPECT_TRUE(w.control.ParticlesVisible);
    EXPECT_EQ(code(), 0);
    EXPECT_TRUE(w.messageTexts().empty());
}

// The command reports its own failure; the relay sees a normal return and clears the code.
TEST_F(RelayTest, AFailingCommandIsReportedByItsOwnRoutineAndTheCodeIsCleared) {
    frmDebug& designer = w.windows.designer();
    designer.txtW->setText("60");
    designer.txtH->setText("40000");
    designer.txtX->setText("30");
    designer.txtY->setText("25");
    code() = 6;

    untilJustBeforeTheTick();
    throughTheTick();

    EXPECT_EQ(w.messageTexts(), std::vector<std::string>{unexpectedErrorText("A12", "Overflow")});
    EXPECT_EQ(code(), 0);
    EXPECT_FALSE(w.control.tmrInit().enabled()) << "the failed move leaves the engine stopped";
    EXPECT_FALSE(w.control.ParticlesVisible);

    w.platform.advance(10);
    EXPECT_EQ(w.messageTexts().size(), 1u) << "a cleared code is not tried again";
}

// A render tick and a relay tick due at the same moment: the render timer, created first,
// runs first, and the relay's tick comes inside the cycle's first yield.
TEST(RelayDuringARenderCycle, ACommandRunsInTheMiddleOfTheCycleWhichThenGoesOn) {
    World w;
    w.initialize();
    w.platform.advance(9);
    w.control.StartParticles();  // first render tick 1 ms later, at 10, with the relay's
    w.state().CommandCode = 3;

    std::int16_t codeAtFrame = -100;
    bool runningAtFrame = true;
    w.control.CyclesRendered = [&](std::int16_t) {
        codeAtFrame = w.state().CommandCode;
        runningAtFrame = w.control.tmrInit().enabled();
    };
    w.platform.advance(1);

    EXPECT_EQ(codeAtFrame, 0) << "the relay ran before the cycle presented its frame";
    EXPECT_FALSE(runningAtFrame);
    EXPECT_GT(pixelsOffBackground(w, kRect), 0) << "the interrupted cycle still presents its frame";
    EXPECT_EQ(w.log().find("D: Engine paused\r\n"), 0u);
    EXPECT_EQ(w.status().rfind("Engine running:", 0), 0u) << "the cycle's status line came after the pause's";
}

// --- teardown ---------------------------------------------------------------------------------

class TeardownTest : public RelayTest {};

TEST(TeardownPending, WithPreRenderingPendingBothEngineTimersStopAndNothingDrawsAfterwards) {
    World w;
    EngineParameters p = w.parameters();
    p.PreRenderCycle0 = Value::int16(5);
    w.initialize(p);
    w.control.StartParticles();
    ASSERT_TRUE(w.control.tmrPreRender().enabled());

    w.control.UserControl_Terminate();

    EXPECT_FALSE(w.control.tmrPreRender().enabled());
    EXPECT_FALSE(w.control.tmrInit().enabled());
    EXPECT_FALSE(w.control.ParticlesVisible);
    w.platform.advance(200);
    EXPECT_TRUE(w.finishedPreRendering.empty());
    EXPECT_TRUE(w.cyclesRendered.empty());
    EXPECT_TRUE(hostUntouched(w));
    EXPECT_TRUE(w.messageTexts().empty());
}

TEST_F(TeardownTest, ReleasesTheContextsUnloadsTheWindowsAndLeavesTheLastFrame) {
    w.windows.warning();
    ASSERT_TRUE(w.windows.hasDesigner());
    ASSERT_TRUE(w.windows.hasFileSelector());
    const Image frame = w.host.surface().image();
    Graphics& graphics = w.platform.graphics();

    w.control.UserControl_Terminate();

    EXPECT_EQ(graphics.surface(w.host.hDC()), nullptr);
    EXPECT_EQ(graphics.surface(w.control.picScreenDC()), nullptr);
    EXPECT_EQ(graphics.surface(w.control.picBackgroundDC()), nullptr);
    // The File Selector's closing line would bring the Designer back; nothing may stay loaded.
    EXPECT_FALSE(w.windows.hasDesigner());
    EXPECT_FALSE(w.windows.hasWarning());
    EXPECT_FALSE(w.windows.hasFileSelector());
    EXPECT_EQ(w.host.surface().image().pixels, frame.pixels) << "the host keeps the last frame";

    // Transfers through the released contexts do nothing.
    w.control.ParticlesVisible = true;
    w.control.picScreen.clear();
    w.control.presentFrame();
    EXPECT_EQ(w.host.surface().image().pixels, frame.pixels);
    EXPECT_TRUE(w.messageTexts().empty());
}

// An embedder that only destroys its component still gets the teardown; one whose host
// already tore it down gets it once, not again, unless the host used the component again
// afterwards: destruction ends the component's current life, whichever that is.
TEST(TeardownOnDestruction, DestroyingAComponentTearsItDownUnlessTheHostDid) {
    struct Case {
        const char* what;
        bool hostTerminates;
        // What the host does after its teardown; second is another host picture of its own.
        std::function<void(World&, ParticleControl&, HostSurface& second)> afterwards;
        bool tornDownOnDestruction;
    };
    const auto onSecondHost = [](World& w, const HostSurface& second) {
        EngineParameters p = w.parameters();
        p.HDCC = Value::int32(second.hDC());
        p.hWnd0 = Value::int32(second.hWnd());
        return p;
    };
    const std::vector<Case> cases = {
        {"destroyed only", false, nullptr, true},
        {"host tore it down, then a log line brought the Designer back", true,
         [](World& w, ParticleControl&, HostSurface&) { w.context.logOnTop(": after the teardown"); }, false},
        {"host tore it down, then initialised it on another picture and started it", true,
         [&](World& w, ParticleControl& c, HostSurface& second) {
             c.InitializeEngine(onSecondHost(w, second));
             c.StartParticles();
         },
         true},
        {"host tore it down, then initialised it on another picture", true,
         [&](World& w, ParticleControl& c, HostSurface& second) { c.InitializeEngine(onSecondHost(w, second)); },
         true},
        {"host tore it down, then started it again", true,
         [](World&, ParticleControl& c, HostSurface&) { c.StartParticles(); }, true},
        {"host tore it down, then resumed it", true, [](World&, ParticleControl& c, HostSurface&) { c.ResumeParticles(); },
         true},
        {"host tore it down, then gave it another picture's context", true,
         [](World&, ParticleControl& c, HostSurface& second) { c.UpdateFrame(Value::int32(second.hDC())); }, true},
        {"host tore it down, then changed its context by the property", true,
         [](World&, ParticleControl& c, HostSurface& second) {
             c.SetProperty("HDCChange", Value(std::to_string(second.hDC())));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        HostSurface second(w.platform, makeBackground(200, 150));
        auto component = std::make_unique<ParticleControl>(w.context);
        component->InitializeEngine(w.parameters());
        component->StartParticles();
        const DcHandle screen = component->picScreenDC();
        ASSERT_TRUE(component->tmrInit().enabled());
        if (c.hostTerminates) component->UserControl_Terminate();
        if (c.afterwards) c.afterwards(w, *component, second);
        ASSERT_TRUE(w.windows.hasDesigner());
        const bool secondTaken = w.platform.graphics().surface(second.hDC()) != nullptr && w.state().HostDC == second.hDC();

        component.reset();

        EXPECT_EQ(w.platform.graphics().surface(screen), nullptr);
        EXPECT_EQ(w.platform.graphics().surface(w.host.hDC()), nullptr) << "the host context is released";
        if (secondTaken) {
            EXPECT_EQ(w.platform.graphics().surface(second.hDC()), nullptr) << "so is the one taken later";
        }
        EXPECT_EQ(w.windows.hasDesigner(), !c.tornDownOnDestruction) << "a second teardown would unload it again";
        EXPECT_FALSE(w.windows.hasFileSelector());
        const int redraws = w.host.redrawCount() + second.redrawCount();
        w.platform.advance(100);  // no tick of the gone component runs
        EXPECT_EQ(w.host.redrawCount() + second.redrawCount(), redraws);
        EXPECT_TRUE(w.messageTexts().empty());
    }
}

// A host may destroy the component inside the event that a cycle raised. The cycle stops there:
// nothing of the gone component runs, draws or writes afterwards, and the host's handler, which
// the component held, still has its own captures until it returns.
TEST(DestroyedInItsOwnEvent, TheCycleThatRaisedTheEventStopsThere) {
    struct Case {
        const char* event;
        std::int16_t preRenderCycles;
        std::function<void(std::int16_t)> ParticleControl::*handler;
    };
    const std::vector<Case> cases = {
        {"CyclesRendered", 0, &ParticleControl::CyclesRendered},
        {"FinishedPreRendering", 3, &ParticleControl::FinishedPreRendering},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        World w;
        auto component = std::make_unique<ParticleControl>(w.context);
        EngineParameters p = w.parameters();
        p.PreRenderCycle0 = Value::int16(c.preRenderCycles);
        component->InitializeEngine(p);
        std::vector<std::int16_t> raised;
        int redrawsAtEvent = -1;
        (*component).*c.handler = [&](std::int16_t value) {
            component.reset();
            raised.push_back(value);  // the handler's own captures, after the component is gone
            redrawsAtEvent = w.host.redrawCount();
        };
        component->StartParticles();

        w.platform.advance(200);

        EXPECT_EQ(component, nullptr);
        EXPECT_EQ(raised.size(), 1u);
        EXPECT_EQ(w.host.redrawCount(), redrawsAtEvent) << "no frame after the event";
        EXPECT_FALSE(w.windows.hasDesigner()) << "no line or status of the gone component brought the Designer back";
        EXPECT_EQ(w.log(), "");
        EXPECT_TRUE(w.messageTexts().empty());
    }
}

// A script may call the teardown; the component lives on and its relay keeps polling.
TEST_F(TeardownTest, CalledByAScriptLeavesTheRelayRunningCommands) {
    w.control.UserControl_Terminate();
    ASSERT_TRUE(w.control.FormTimer().enabled());

    code() = 4;
    w.platform.advance(10);

    EXPECT_EQ(code(), 0);
    EXPECT_EQ(w.log(), "D: Engine resumed\r\n");
    EXPECT_TRUE(w.control.tmrInit().enabled());
}

}  // namespace
}  // namespace sparkwell::test
