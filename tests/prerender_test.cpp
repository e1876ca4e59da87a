// Pre-rendering: the unseen cycles of one start, their own movement rules, and the hand-over
// to the render timer (or, after a failure, none).
#include "support/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace sparkwell::test {
namespace {

// Initialises, empties the event log and starts; the pre-render tick is then 1 ms away.
void start(World& w, const EngineParameters& p) {
    w.initialize(p);
    // The log is cleared after initialising, so the expectations see only events from the start
    // onward.
    w.context.clearEventLog();
    w.control.StartParticles();
}

EngineParameters preRendering(const World& w, int cycles) {
    EngineParameters p = w.parameters();
    // The count is stored as a 16-bit value, so tests can also pass zero and negative amounts.
    p.PreRenderCycle0 = Value::int16(static_cast<std::int16_t>(cycles));
    return p;
}

// The host's hDC is read when the expected text is built, so it matches the handle the engine
// reports. Visibility is passed as the literal text "True" or "False".
std::string preRenderStatus(World& w, int cycle, int of, const char* visible) {
    return "Engine Prerendering: Cycle = " + std::to_string(cycle) + " of " + std::to_string(of) +
           ": Particles visible = " + visible + ": Current SL hDC = " + std::to_string(w.host.hDC());
}

// Copies particles 0 through ParticleUpperIndex inclusive, so later checks compare against values
// from before the tick.
std::vector<Particle> snapshot(World& w) {
    std::vector<Particle> particles;
    for (int i = 0; i <= w.state().ParticleUpperIndex; ++i) particles.push_back(w.state().particle(i));
    return particles;
}

// Runs action at the first yield inside the next tick (a plain queued action would run
// before the tick, when the clock is advanced).
void duringNextTick(World& w, std::function<void()> action) {
    // The outer action runs at the first yield, which comes before the tick. It queues action
    // again, so action runs at the next yield, inside the tick. action is captured by value, so it
    // outlives the caller's argument.
    w.platform.queueForNextYield([&w, action] { w.platform.queueForNextYield(action); });
}

TEST(PreRendering, OneCycleUnseenThenTheEventAndTheRenderTimerAtOneMillisecond) {
    World w;
    start(w, preRendering(w, 1));
    EXPECT_TRUE(w.control.tmrPreRender().enabled());
    EXPECT_FALSE(w.control.tmrInit().enabled());
    EXPECT_EQ(w.log(), "");
    // RenderedCycles is set to 7 to show that the hand-over resets it to 0.
    w.state().RenderedCycles = 7;

    const std::uint64_t yields = w.platform.yields();
    w.platform.advance(1);
    // The log is newest first. Read from the bottom up, it shows the run started, then finished,
    // then the particles shown.
    EXPECT_EQ(w.platform.yields() - yields, 20u);  // two per drawn particle, none after the cycle
    EXPECT_EQ(w.log(), "D: Particles showing\r\nD: Prerendering of 1 cycles finished\r\n"
                       "D: Prerendering of 1 cycles started\r\n");
    EXPECT_EQ(w.finishedPreRendering, std::vector<std::int16_t>{1});
    EXPECT_EQ(w.status(), preRenderStatus(w, 1, 1, "False"));
    EXPECT_FALSE(w.control.tmrPreRender().enabled());
    EXPECT_TRUE(w.control.tmrInit().enabled());
    // An interval of 1 makes the first render cycle follow 1 ms after the hand-over. After that
    // cycle the interval becomes 20.
    EXPECT_EQ(w.control.tmrInit().interval(), 1);
    EXPECT_TRUE(w.control.ParticlesVisible);
    EXPECT_EQ(w.state().RenderedCycles, 0);
    // Drawn on picScreen, never presented.
    EXPECT_TRUE(w.cyclesRendered.empty());
    EXPECT_TRUE(hostUntouched(w));
    EXPECT_EQ(w.control.picScreen.at(50, 40), backgroundPixel(60, 60) | kDefaultBackColor);
    // One pre-render cycle lowered Life from 50 to 49.
    EXPECT_EQ(w.state().particle(0).Life, 49);

    w.platform.advance(1);
    EXPECT_EQ(w.cyclesRendered, std::vector<std::int16_t>{0});
    EXPECT_EQ(w.control.tmrInit().interval(), 20);
    EXPECT_EQ(w.finishedPreRendering.size(), 1u);  // once per start
}

TEST(PreRendering, StatusLineNamesEachCycle) {
    World w;
    start(w, preRendering(w, 3));
    std::vector<std::string> seen;
    // record queues itself again at each yield until the render timer is enabled. It keeps a
    // status only when it differs from the last one seen, since the same line is read at many
    // yields.
    std::function<void()> record = [&] {
        const std::string status = w.status();
        // rfind with position 0 is a prefix test for "Engine Prerendering".
        if (status.rfind("Engine Prerendering", 0) == 0 && (seen.empty() || seen.back() != status))
            seen.push_back(status);
        if (!w.control.tmrInit().enabled()) w.platform.queueForNextYield(record);
    };
    w.platform.queueForNextYield(record);
    w.platform.advance(1);
    EXPECT_EQ(seen, (std::vector<std::string>{preRenderStatus(w, 1, 3, "False"), preRenderStatus(w, 2, 3, "False"),
                                              preRenderStatus(w, 3, 3, "False")}));
}

TEST(PreRendering, WhetherAStartPreRendersDependsOnTheAmountAndTheSnowModel) {
    struct Case {
        int option, cycles;
        bool preRenders;
    };
    // Zero and negative amounts with option 13 give no pre-render, and so does 50 cycles with
    // option 5. One cycle with option 3 does pre-render.
    for (const Case c : {Case{13, 0, false}, Case{13, -4, false}, Case{5, 50, false}, Case{3, 1, true}}) {
        SCOPED_TRACE("MovementOption " + std::to_string(c.option) + ", PreRenderCyclesAmount " +
                     std::to_string(c.cycles));
        World w;
        EngineParameters p = preRendering(w, c.cycles);
        p.Opt10 = Value::int16(static_cast<std::int16_t>(c.option));
        start(w, p);
        EXPECT_EQ(w.control.tmrPreRender().enabled(), c.preRenders);
        EXPECT_EQ(w.control.tmrInit().enabled(), !c.preRenders);
        w.platform.advance(1);
        EXPECT_EQ(w.finishedPreRendering.size(), c.preRenders ? 1u : 0u);
        // Without pre-rendering, the 1 ms advance runs a render cycle instead, so exactly one of
        // the two lists gets an entry.
        EXPECT_EQ(w.cyclesRendered.size(), c.preRenders ? 0u : 1u);
        EXPECT_EQ(w.log().find("Prerendering") != std::string::npos, c.preRenders);
    }
}

TEST(PreRendering, NeitherGravityNorAgeActSoPictureStagesSeeAgeZero) {
    struct Case {
        int delay1;
        int index;  // the picture index after pre-rendering
    };
    // With RebirthDelay1 at 3 the picture index stays 0. At -1 it reaches 1 after the ten cycles.
    for (const Case c : {Case{3, 0}, Case{-1, 1}}) {
        SCOPED_TRACE("RebirthDelay1 " + std::to_string(c.delay1));
        World w;
        EngineParameters p = preRendering(w, 10);
        p.GOffset0 = Value::int16(1);
        p.Part10 = Value::int16(static_cast<std::int16_t>(c.delay1));
        start(w, p);
        // PictureCount is raised after the start, so the picture stage has two pictures to move
        // between.
        w.state().PictureCount = 2;
        const std::vector<Particle> seeded = snapshot(w);
        w.platform.advance(1);
        for (int i = 0; i < 10; ++i) {
            const Particle& particle = w.state().particle(i);
            EXPECT_EQ(particle.RiseSpeed, seeded[i].RiseSpeed);
            EXPECT_EQ(particle.Age, 0);
            // Ten pre-render cycles took Life from 50 to 40, while RiseSpeed and Age stayed as
            // seeded.
            EXPECT_EQ(particle.Life, 40);
            EXPECT_EQ(particle.PictureIndex, c.index);
        }
        // The first render cycle is the first to lower RiseSpeed and to age.
        w.platform.advance(1);
        EXPECT_EQ(w.state().particle(0).RiseSpeed, seeded[0].RiseSpeed - 1);
        EXPECT_EQ(w.state().particle(0).Age, 1);
    }
}

TEST(PreRendering, OptionEightStepAddsRiseSpeedWhereTheRenderStepMovesNine) {
    World w;
    EngineParameters p = preRendering(w, 1);
    p.Opt10 = Value::int16(8);
    p.Pspeed0 = Value::int16(2);
    p.Wind0 = Value::int16(1);
    p.XSpread0 = Value::int16(3);
    start(w, p);
    const std::vector<Particle> seeded = snapshot(w);
    // r is a copy of the generator taken before the tick. Equal next draws afterwards show the
    // pre-render consumed no random numbers.
    Random r = w.context.random();
    w.platform.advance(1);
    // From X = 50, a particle with RiseSpeed 2 ends at 50 + (3 + 2) x 3 = 65.
    for (int i = 0; i < 10; ++i) EXPECT_DOUBLE_EQ(w.state().particle(i).X, 50 + (3 + seeded[i].RiseSpeed) * 3) << i;
    EXPECT_EQ(w.context.random().next(), r.next()) << "no swirl term is drawn while pre-rendering";

    const std::vector<Particle> preRendered = snapshot(w);
    w.platform.advance(1);
    // After the hand-over, each render step moves every particle 9 to the right, whatever its
    // RiseSpeed.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(w.state().particle(i).X, preRendered[i].X + 9) << i;
}

TEST(PreRendering, ModelsMoveByTheirPreRenderForms) {
    constexpr double speed = 1.5, wind = 2, spreadX = 3, spreadY = 2;
    constexpr double C = 0;  // the carried term of a run without snow
    using Model = std::function<void(const Particle&, Random&, double&, double&)>;
    struct Case {
        int option;
        Model move;
    };
    // Each lambda restates one option's pre-render movement. It draws from the copied generator in
    // the same order as the engine, so every draw lines up.
    const Case cases[] = {
        {0,
         [](const Particle& p, Random& r, double& x, double& y) {
             x = ((p.X + std::sin(r.next() * 360.0) * spreadX) + wind) + C;
             y = p.Y - (speed + p.RiseSpeed) * spreadY;
         }},
        {4,
         [](const Particle& p, Random& r, double& x, double& y) {
             // The random angle is rounded to a whole number and given directly to cos and sin,
             // which take radians.
             const double a = std::nearbyint(r.next() * 360.0);  // a whole-number angle
             x = ((p.X - std::cos(a) * spreadX) + wind) + C;
             y = ((p.Y + std::sin(a)) + C) + p.RiseSpeed * spreadY;
         }},
        {6,
         [](const Particle& p, Random& r, double& x, double& y) {
             // The float cast reproduces the engine's single-precision rounding of this
             // intermediate value.
             const double v = static_cast<float>(r.next() * speed + 1);
             x = (p.X + v * spreadX) + wind;
             y = ((p.Y + std::sin(r.next() * 360.0)) + C) + p.RiseSpeed * spreadY;
         }},
        {7,
         [](const Particle& p, Random& r, double& x, double& y) {
             x = (p.X + std::sin(r.next() * 360.0) * spreadX) + C;
             const double v = static_cast<float>((r.next() * speed + 1) * spreadY);
             y = ((p.Y + v) + wind) + p.RiseSpeed;
         }},
        {9,
         [](const Particle& p, Random&, double& x, double& y) {
             x = p.X;
             y = p.Y + (((speed + wind) + C) + p.RiseSpeed) * spreadY;
         }},
        {10,
         [](const Particle& p, Random& r, double& x, double& y) {
             const double a = std::nearbyint(r.next() * 361.0);
             x = ((spreadX * std::cos(a) + 50) + C) + wind;
             y = (((spreadY * std::sin(a) + 40) + C) + wind) + p.RiseSpeed;
         }},
        {13,
         [](const Particle& p, Random&, double& x, double& y) {
             x = 50 + ((speed + wind) + C) * spreadX;
             y = 40 + (((speed + wind) + C) + p.RiseSpeed) * spreadY;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("MovementOption " + std::to_string(c.option));
        World w;
        EngineParameters p = preRendering(w, 1);
        p.Opt10 = Value::int16(static_cast<std::int16_t>(c.option));
        p.Pspeed0 = Value::dbl(speed);
        p.Wind0 = Value::int16(static_cast<std::int16_t>(wind));
        p.XSpread0 = Value::int16(static_cast<std::int16_t>(spreadX));
        p.YSpread0 = Value::int16(static_cast<std::int16_t>(spreadY));
        p.Swirl0 = Value::int16(7);  // no swirl term while pre-rendering, whatever its width
        p.RndEmitXUp0 = Value::int16(99);
        p.RndEmitYUp0 = Value::int16(79);
        start(w, p);
        const std::vector<Particle> seeded = snapshot(w);
        Random r = w.context.random();
        w.platform.advance(1);
        for (int i = 0; i < 10; ++i) {
            double x = 0, y = 0;
            c.move(seeded[i], r, x, y);
            // The tolerance of 1e-3 allows for the single-precision steps in the engine's
            // arithmetic.
            EXPECT_NEAR(w.state().particle(i).X, x, 1e-3) << i;
            EXPECT_NEAR(w.state().particle(i).Y, y, 1e-3) << i;
        }
        // The generator advanced by exactly the draws the model made, no more.
        EXPECT_EQ(w.context.random().next(), r.next());
    }
}

TEST(PreRendering, SnowRebirthCarriesItsWindTermIntoEveryLaterMoveOfTheRun) {
    World w;
    EngineParameters p = preRendering(w, 2);
    p.PAmount0 = Value::int16(2);
    p.Opt10 = Value::int16(8);
    p.Wind0 = Value::int16(1);
    start(w, p);
    // The option changes after the start, so the run's movement follows option 5 while the rebirth
    // takes the snow path.
    w.state().MovementOption = 5;  // switched after the start, as a property could
    // Life 0 makes particle 0 die in cycle 1, which triggers its rebirth.
    w.state().particle(0).Life = 0;
    const double x1 = w.state().particle(1).X;
    Random r = w.context.random();
    w.platform.advance(1);
    // Cycle 1: particle 0 moves by the wind alone, dies, and its snow rebirth keeps
    // W = 1 x Height = 80 as the carried term; from then on every move adds it.
    const double reborn = std::nearbyint((100 + 80) * static_cast<double>(r.next()) + 1) - 80;
    // The reborn X plus 81 is the carried 80 and the wind of 1, added in cycle 2.
    EXPECT_EQ(w.state().particle(0).X, reborn + 81);
    EXPECT_EQ(w.state().particle(0).Y, 40);  // reborn on the emitter line; SpreadY 0
    // Particle 1 gained 81 in both cycles. Particle 0's rebirth came first in cycle 1, so the
    // carried term was already set when particle 1 moved.
    EXPECT_EQ(w.state().particle(1).X, x1 + 2 * 81);
    EXPECT_EQ(w.finishedPreRendering, std::vector<std::int16_t>{1});

    // The render cycles know nothing of it.
    w.platform.advance(1);
    // The first render cycle adds only the wind of 1; the carried 80 stays within the pre-render.
    EXPECT_EQ(w.state().particle(1).X, x1 + 2 * 81 + 1);
}

TEST(PreRendering, CommandsDuringTheRunDoNotStopTheHandOver) {
    // Shown: the next cycle's status says so, and still no frame is presented.
    {
        World w;
        start(w, preRendering(w, 2));
        // ShowParticles runs inside the first pre-render tick, so the status of cycle 2 shows
        // True.
        duringNextTick(w, [&w] { w.control.ShowParticles(); });
        w.platform.advance(1);
        EXPECT_EQ(w.status(), preRenderStatus(w, 2, 2, "True"));
        EXPECT_TRUE(w.cyclesRendered.empty());
        EXPECT_TRUE(hostUntouched(w));
    }
    // Stopped: the run goes on and the render timer starts with the particles shown.
    {
        World w;
        start(w, preRendering(w, 2));
        duringNextTick(w, [&w] { w.control.StopParticles(); });
        w.platform.advance(1);
        // "Engine stopped" falls between "started" and "finished", so stopping mid-run does not
        // prevent the hand-over.
        EXPECT_EQ(w.log(), "D: Particles showing\r\nD: Prerendering of 2 cycles finished\r\nD: Engine stopped\r\n"
                           "D: Prerendering of 2 cycles started\r\n");
        EXPECT_EQ(w.status(), preRenderStatus(w, 2, 2, "False"));
        EXPECT_TRUE(w.control.tmrInit().enabled());
        EXPECT_TRUE(w.control.ParticlesVisible);
        // Two pre-render cycles lowered Life from 50 to 48.
        EXPECT_EQ(w.state().particle(0).Life, 48);
    }
}

TEST(PreRenderingFailure, FailureInACycleEndsTheRunWithNoHandOver) {
    struct Case {
        const char* name;
        std::function<void(World&)> spoil;  // particle 1 fails in the first cycle
    };
    const Case cases[] = {
        {"a life lowered below the 16-bit range",
         [](World& w) {
             // A DeathOffSet of -40000 applied to a Life of -32768 goes below the 16-bit range.
             w.state().DeathOffSet = Value::int32(-40000);
             w.state().particle(1).Life = -32768;
         }},
        {"a reborn life beyond the 16-bit range",
         [](World& w) {
             // A LifeAssurance of 40000 on rebirth is above 32767, the 16-bit maximum.
             w.state().LifeAssurance = 40000;
             w.state().particle(1).Life = 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        EngineParameters p = preRendering(w, 3);
        p.PAmount0 = Value::int16(3);
        start(w, p);
        c.spoil(w);
        w.platform.advance(1);
        // The overflow is reported once, as error A5.
        EXPECT_EQ(w.messageTexts(), std::vector<std::string>{unexpectedErrorText("A5", "Overflow")});
        EXPECT_EQ(w.log(), "D: Prerendering of 3 cycles started\r\n");
        EXPECT_TRUE(w.finishedPreRendering.empty());
        EXPECT_FALSE(w.control.tmrPreRender().enabled());
        EXPECT_FALSE(w.control.tmrInit().enabled());
        EXPECT_FALSE(w.control.ParticlesVisible);
        // Particle 0, handled before the failing particle 1, keeps the 49 from its cycle, while
        // particle 2 was never reached and keeps 50.
        EXPECT_EQ(w.state().particle(0).Life, 49);
        EXPECT_EQ(w.state().particle(2).Life, 50);  // never reached

        // Neither timer is left running, so 500 ms later there are no render cycles, no second
        // message and no change to particle 0.
        w.platform.advance(500);  // stays idle
        EXPECT_TRUE(w.cyclesRendered.empty());
        EXPECT_EQ(w.messageTexts().size(), 1u);
        EXPECT_EQ(w.state().particle(0).Life, 49);
    }
}

}  // namespace
}  // namespace sparkwell::test
