/*
 * Exercises the control's StartParticles through the World harness. Each test adjusts
 * EngineParameters, initialises with the event log emptied, often marks every particle, calls
 * StartParticles, then checks particle fields, the init and pre-render timers, ParticlesVisible,
 * RenderedCycles, the log and any message boxes. Expected positions and lives come from a Random
 * seeded with 1 that replays the engine's draws in order: a particle's position draws, if any,
 * then its two life draws. The defaults these expectations rely on put the emitter at (50, 40) and
 * give a life of 50.
 */
#include "control/particle_control.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace sparkwell::test {
namespace {

// Marks every particle so that a write to any of them shows.
void markParticles(EngineState& s) {
    // A seeded particle has Dead false and Age 0, so these marker values let isMarked tell an
    // untouched particle from a written one.
    for (Particle& p : s.Particles) p = Particle{-3.0, -4.0, -5, true, -6.0, -7, 3};
}

bool isMarked(const Particle& p) {
    return p.X == -3.0 && p.Y == -4.0 && p.Life == -5 && p.Dead && p.RiseSpeed == -6.0 && p.Age == -7 &&
           p.PictureIndex == 3;
}

// Initialises w with p and empties the log, so that a test sees only what the start writes.
void initializeQuietly(World& w, const EngineParameters& p) {
    w.initialize(p);
    // ASSERT_TRUE returns only from this helper, not from the calling test, so a test goes on
    // after a failed initialisation.
    ASSERT_TRUE(w.messageTexts().empty());
    w.context.clearEventLog();
}

// Life seeding as the engine's generator, replayed by a copy with the same seed, gives it.
struct Life {
    std::int16_t life;
    double riseSpeed;
};
Life expectedLife(Random& r, float lifeRandomness, float lifeAssurance) {
    const double life = std::floor(static_cast<double>(r.next()) * lifeRandomness) + lifeAssurance;
    const double rise = 2.0 * r.next() + 0.5;
    return {nearestInt16(life), rise};
}

void expectFreshLife(const Particle& p, const Life& expected) {
    EXPECT_EQ(p.Life, expected.life);
    EXPECT_EQ(p.RiseSpeed, expected.riseSpeed);
    EXPECT_FALSE(p.Dead);
    EXPECT_EQ(p.Age, 0);
    EXPECT_EQ(p.PictureIndex, 0);
}

// --- how many particles take part -----------------------------------------------------------

TEST(StartParticles, SeedsIndicesUpToTheStoredAmountCutToTheTable) {
    struct Case {
        Value amount;
        std::int16_t upperIndex;
        int seeded;
    };
    // Amounts above 10000 are cut to 10000 particles with upper index 9999, whether stored as 16-
    // or 32-bit; below that the upper index is amount - 1.
    const std::vector<Case> cases = {
        {Value::int16(1), 0, 1},
        {Value::int16(10), 9, 10},
        {Value::int16(10000), 9999, 10000},
        {Value::int32(10001), 9999, 10000},
        {Value::int32(32767), 9999, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("amount " + c.amount.toText());
        World w;
        EngineParameters p = w.parameters();
        p.PAmount0 = c.amount;
        initializeQuietly(w, p);
        markParticles(w.state());
        const std::uint64_t yields = w.platform.yields();

        w.control.StartParticles();

        EXPECT_EQ(w.state().ParticleUpperIndex, c.upperIndex);
        // Any particle no longer marked was written by the start, so this counts the seeded ones
        // over the whole table.
        int seeded = 0;
        for (const Particle& particle : w.state().Particles) seeded += isMarked(particle) ? 0 : 1;
        EXPECT_EQ(seeded, c.seeded);
        // Checks that the highest expected index was reached, not just that the count matches.
        EXPECT_FALSE(isMarked(w.state().Particles[c.seeded - 1]));
        EXPECT_EQ(w.platform.yields(), yields) << "the seeding loop runs in one go";
        EXPECT_EQ(w.log(), "D: Engine started\r\n");
        EXPECT_TRUE(w.messageTexts().empty());
    }
}

TEST(StartParticles, WithoutParticlesStillStartsTheEngine) {
    World w;
    EngineParameters p = w.parameters();
    p.PAmount0 = Value::int16(0);
    initializeQuietly(w, p);
    markParticles(w.state());
    // A nonzero RenderedCycles lets the test see the reset even though no particle is seeded.
    w.state().RenderedCycles = 6;

    w.control.StartParticles();

    // An amount of 0 gives upper index -1 and leaves particle 0 marked. The cycle reset,
    // visibility, the one-tick init timer and the log line still happen.
    EXPECT_EQ(w.state().ParticleUpperIndex, -1);
    EXPECT_TRUE(isMarked(w.state().Particles[0]));
    EXPECT_EQ(w.state().RenderedCycles, 0);
    EXPECT_TRUE(w.control.ParticlesVisible);
    EXPECT_TRUE(w.control.tmrInit().enabled());
    EXPECT_EQ(w.control.tmrInit().interval(), 1);
    EXPECT_EQ(w.log(), "D: Engine started\r\n");
    EXPECT_TRUE(w.messageTexts().empty());
}

// --- which timer starts ---------------------------------------------------------------------

TEST(StartParticles, StartsThePreRenderTimerOnlyForNonSnowWithPreRendering) {
    struct Case {
        std::int16_t option;
        std::int16_t preRenderCycles;
        bool preRenders;
    };
    // Pre-rendering starts only for a non-snow option (3 or 13 here) with at least one pre-render
    // cycle; option 5, the snow rule, never takes the pre-render timer, even with 4 cycles.
    const std::vector<Case> cases = {
        {3, 4, true}, {13, 1, true}, {3, 0, false}, {5, 4, false}, {5, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("option " + std::to_string(c.option) + ", " + std::to_string(c.preRenderCycles) +
                     " pre-render cycles");
        World w;
        EngineParameters p = w.parameters();
        p.Opt10 = Value::int16(c.option);
        p.PreRenderCycle0 = Value::int16(c.preRenderCycles);
        p.Height0 = Value::int16(100);
        initializeQuietly(w, p);
        w.state().RenderedCycles = 3;

        w.control.StartParticles();

        EXPECT_EQ(w.state().RenderedCycles, 0);
        EXPECT_EQ(w.control.tmrPreRender().enabled(), c.preRenders);
        EXPECT_EQ(w.control.tmrInit().enabled(), !c.preRenders);
        EXPECT_EQ(w.control.tmrInit().interval(), 1);
        EXPECT_EQ(w.control.ParticlesVisible, !c.preRenders);
        // The start line is logged only when the init timer starts directly, not when
        // pre-rendering comes first.
        EXPECT_EQ(w.log(), c.preRenders ? "" : "D: Engine started\r\n");
        EXPECT_EQ(w.state().Particles[0].Life, 50) << "seeded either way";
    }
}

TEST(StartParticles, AgainOnARunningEngineReseedsAndRestartsTheSeries) {
    World w;
    EngineParameters p = w.parameters();
    p.RenderCycle0 = Value::int16(100);
    initializeQuietly(w, p);
    w.control.StartParticles();
    // After 41 ticks with RenderCycle 100, the preconditions show the engine ran (cycles counted,
    // init interval 20, lives spent), so the second start must undo each of them.
    w.platform.advance(41);
    ASSERT_GT(w.state().RenderedCycles, 0);
    ASSERT_EQ(w.control.tmrInit().interval(), 20);
    ASSERT_LT(w.state().Particles[0].Life, 50);

    w.control.StartParticles();

    EXPECT_EQ(w.state().RenderedCycles, 0);
    EXPECT_EQ(w.control.tmrInit().interval(), 1);
    EXPECT_TRUE(w.control.tmrInit().enabled());
    // Lives back at 50 show reseeding. The log gains a second line rather than being emptied.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(w.state().Particles[i].Life, 50) << i;
    EXPECT_EQ(w.log(), "D: Engine started\r\nD: Engine started\r\n");
}

// --- the emitter rule and life seeding ------------------------------------------------------

TEST(StartParticles, WithoutRandomBoundsEveryParticleStartsOnTheEmitterAfterTwoDraws) {
    World w;
    EngineParameters p = w.parameters();
    p.PAmount0 = Value::int16(20);
    // Randomness 7.5 with assurance 40 gives lives from 40 to 47. With no random bounds set, each
    // particle sits on the emitter and takes no position draw.
    p.LifeRnd0 = Value::dbl(7.5);
    p.LifeAss0 = Value::int16(40);
    initializeQuietly(w, p);

    w.control.StartParticles();

    Random replay(1);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const Particle& particle = w.state().Particles[i];
        EXPECT_EQ(particle.X, 50);
        EXPECT_EQ(particle.Y, 40);
        expectFreshLife(particle, expectedLife(replay, 7.5f, 40.0f));
    }
    EXPECT_EQ(w.context.random().next(), replay.next()) << "no draw beyond the two per particle";
}

TEST(StartParticles, RandomBoundsGiveWholeNumbersBetweenThem) {
    struct Case {
        Value xLow;
        std::int16_t xUp;
        Value yLow;
        std::int16_t yUp;
        double xMin, xMax, yMin, yMax;
    };
    // Each case traces floor((Up - Low + 1) * r + Low): 10..20 gives 11r + 10 floored to 10..20,
    // Low 2.5 with Up 5 gives 3.5r + 2.5 floored to 2..5, and -3..-3 still draws because only both
    // bounds 0 keep the emitter. The text "10" counts as the number 10.
    const std::vector<Case> cases = {
        {Value::int16(10), 20, Value::int16(0), 0, 10, 20, 40, 40},
        {Value::int16(0), 0, Value::int16(-5), 5, 50, 50, -5, 5},
        {Value("10"), 20, Value::dbl(2.5), 5, 10, 20, 2, 5},
        // A lower bound alone still draws; with the bounds the wrong way round the range runs
        // from Up + 1 to Low, and Low itself only on a draw of exactly 0.
        {Value::int16(5), 0, Value::int16(0), 3, 1, 4, 0, 3},
        {Value::int16(-3), -3, Value::int16(7), 7, -3, -3, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("x " + c.xLow.toText() + ".." + std::to_string(c.xUp) + ", y " + c.yLow.toText() + ".." +
                     std::to_string(c.yUp));
        World w;
        EngineParameters p = w.parameters();
        // 400 particles let the drawn extremes reach each case's bounds with seed 1, which the min
        // and max checks rely on.
        p.PAmount0 = Value::int16(400);
        p.RndEmitXLow0 = c.xLow;
        p.RndEmitXUp0 = Value::int16(c.xUp);
        p.RndEmitYLow0 = c.yLow;
        p.RndEmitYUp0 = Value::int16(c.yUp);
        initializeQuietly(w, p);

        w.control.StartParticles();

        Random replay(1);
        auto coordinate = [&replay](double low, std::int16_t up, std::int16_t emitter) -> double {
            if (low == 0 && up == 0) return emitter;
            return std::floor((up - low + 1) * replay.next() + low);
        };
        double xMin = 1e9, xMax = -1e9, yMin = 1e9, yMax = -1e9;
        for (int i = 0; i < 400; ++i) {
            const Particle& particle = w.state().Particles[i];
            // x is drawn before y, and the two life draws follow, matching the engine's order for
            // each particle.
            const double x = coordinate(c.xLow.toDouble(), c.xUp, 50);
            const double y = coordinate(c.yLow.toDouble(), c.yUp, 40);
            ASSERT_EQ(particle.X, x) << i;
            ASSERT_EQ(particle.Y, y) << i;
            ASSERT_EQ(particle.X, std::floor(particle.X)) << i;
            // The life result is discarded; the call only keeps the replay aligned with the
            // engine.
            expectedLife(replay, 0.0f, 50.0f);
            xMin = std::min(xMin, particle.X);
            xMax = std::max(xMax, particle.X);
            yMin = std::min(yMin, particle.Y);
            yMax = std::max(yMax, particle.Y);
        }
        EXPECT_EQ(xMin, c.xMin);
        EXPECT_EQ(xMax, c.xMax);
        EXPECT_EQ(yMin, c.yMin);
        EXPECT_EQ(yMax, c.yMax);
    }
}

TEST(StartParticles, LifeIsTheRandomPartRoundedDownPlusTheAssuredPart) {
    struct Case {
        Value randomness, assurance;
        std::int16_t lowest, highest;
    };
    // With no randomness the assurance is rounded half to even (50.5 to 50, 51.5 to 52).
    // Randomness 10 adds 0..9 to 5, giving 5..14, and randomness 2.5 adds 0..2 to the text "-1",
    // giving -1..1.
    const std::vector<Case> cases = {
        {Value::int16(0), Value::int16(50), 50, 50},
        {Value::int16(0), Value::dbl(50.5), 50, 50},
        {Value::int16(0), Value::dbl(51.5), 52, 52},
        {Value::int16(10), Value::int16(5), 5, 14},
        {Value::dbl(2.5), Value("-1"), -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("randomness " + c.randomness.toText() + ", assurance " + c.assurance.toText());
        World w;
        EngineParameters p = w.parameters();
        p.PAmount0 = Value::int16(300);
        p.LifeRnd0 = c.randomness;
        p.LifeAss0 = c.assurance;
        initializeQuietly(w, p);
        markParticles(w.state());

        w.control.StartParticles();

        std::int16_t lowest = 32767, highest = -32768;
        for (int i = 0; i < 300; ++i) {
            const Particle& particle = w.state().Particles[i];
            lowest = std::min(lowest, particle.Life);
            highest = std::max(highest, particle.Life);
            ASSERT_FALSE(particle.Dead);
            ASSERT_EQ(particle.Age, 0);
            ASSERT_EQ(particle.PictureIndex, 0);
            ASSERT_GE(particle.RiseSpeed, 0.5);
            ASSERT_LT(particle.RiseSpeed, 2.5);
        }
        EXPECT_EQ(lowest, c.lowest);
        EXPECT_EQ(highest, c.highest);
    }
}

// --- the snow rule --------------------------------------------------------------------------

TEST(StartParticles, SnowStartsAcrossTheWidthAsTheWindDrivesIt) {
    struct Case {
        Value wind;
        double xMin, xMax;
    };
    // Width 100, Height 100: W is the rounded wind times the height.
    const std::vector<Case> cases = {
        {Value::int16(0), 1, 101},
        {Value::int16(1), -99, 101},   // flakes also start left of the rectangle and drift in
        {Value("1"), -99, 101},
        {Value::int16(-1), 1, 201},    // only a band around the right edge
        {Value::dbl(0.4), 1, 101},
        {Value::dbl(-0.5), 101, 101},  // W rounds to 0 but the wind still blows from the right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("wind " + c.wind.toText());
        World w;
        EngineParameters p = w.parameters();
        p.Opt10 = Value::int16(5);
        p.PAmount0 = Value::int16(2000);
        p.Height0 = Value::int16(100);
        p.EmitY0 = Value::int16(0);
        p.Wind0 = c.wind;
        initializeQuietly(w, p);

        w.control.StartParticles();

        const double wind = c.wind.toDouble();
        const std::int16_t W = static_cast<std::int16_t>(nearestInt16(wind) * 100);
        Random replay(1);
        double xMin = 1e9, xMax = -1e9, yMin = 1e9, yMax = -1e9;
        for (int i = 0; i < 2000; ++i) {
            double x;
            // For wind >= 0, x = round((100 + W)r + 1) - W: W 0 gives 1..101 and W 100 gives
            // -99..101. For wind < 0, x = (100 - W) + round(2W * r + 1): W -100 gives 200 plus 1
            // down to -199, so 1..201.
            if (wind >= 0) {
                x = nearestInt16((100.0 + W) * replay.next() + 1) - W;
            } else {
                // 2 * W goes through float before the multiply, as the exact comparison with the
                // engine's result requires.
                x = (100.0 - W) + nearestInt16(static_cast<double>(static_cast<float>(2 * W)) * replay.next() + 1);
            }
            // round(-100r + 1) - 100 runs from -99 down to -199, a band one height tall above the
            // rectangle.
            const double y = nearestInt16(-100.0 * replay.next() + 1) - 100;
            expectedLife(replay, 0.0f, 50.0f);
            const Particle& particle = w.state().Particles[i];
            ASSERT_EQ(particle.X, x) << i;
            ASSERT_EQ(particle.Y, y) << i;
            xMin = std::min(xMin, particle.X);
            xMax = std::max(xMax, particle.X);
            yMin = std::min(yMin, particle.Y);
            yMax = std::max(yMax, particle.Y);
        }
        EXPECT_EQ(xMin, c.xMin);
        EXPECT_EQ(xMax, c.xMax);
        // Without pre-rendering the flakes wait above the rectangle.
        EXPECT_EQ(yMin, -199);
        EXPECT_EQ(yMax, -99);
        EXPECT_EQ(w.log(), "D: Engine started\r\n");
    }
}

TEST(StartParticles, SnowWithPreRenderingSpreadsOverTheHeightAndRendersAtOnce) {
    World w;
    EngineParameters p = w.parameters();
    p.Opt10 = Value::int16(5);
    p.PAmount0 = Value::int16(2000);
    p.Height0 = Value::int16(100);
    p.EmitY0 = Value::int16(0);
    p.PreRenderCycle0 = Value::int16(30);
    initializeQuietly(w, p);

    w.control.StartParticles();

    Random replay(1);
    double yMin = 1e9, yMax = -1e9;
    for (int i = 0; i < 2000; ++i) {
        // With pre-render cycles the snow y takes the same form as x, round(100r + 1), so flakes
        // spread over 1..101 instead of waiting above.
        const double x = nearestInt16(100.0 * replay.next() + 1);
        const double y = nearestInt16(100.0 * replay.next() + 1);
        expectedLife(replay, 0.0f, 50.0f);
        const Particle& particle = w.state().Particles[i];
        ASSERT_EQ(particle.X, x) << i;
        ASSERT_EQ(particle.Y, y) << i;
        yMin = std::min(yMin, particle.Y);
        yMax = std::max(yMax, particle.Y);
    }
    EXPECT_EQ(yMin, 1);
    EXPECT_EQ(yMax, 101);
    // Snow keeps the pre-render timer off even with 30 cycles; the init timer starts and the log
    // line is written as without pre-rendering.
    EXPECT_FALSE(w.control.tmrPreRender().enabled());
    EXPECT_TRUE(w.control.tmrInit().enabled());
    EXPECT_TRUE(w.control.ParticlesVisible);
    EXPECT_EQ(w.log(), "D: Engine started\r\n");
}

// --- the ring and screen rules --------------------------------------------------------------

TEST(StartParticles, RingAndScreenRulesPlaceFromTheirDraws) {
    World w;
    EngineParameters p = w.parameters();
    p.PAmount0 = Value::int16(50);
    p.XSpread0 = Value::int16(10);
    p.YSpread0 = Value::dbl(5.5);
    p.Wind0 = Value::int16(2);
    p.Pspeed0 = Value::dbl(1.5);

    // Ring: an angle of r x 361 radians, kept as a float, on the ellipse around the emitter.
    p.Opt10 = Value::int16(10);
    initializeQuietly(w, p);
    w.control.StartParticles();
    Random replay(1);
    for (int i = 0; i < 50; ++i) {
        // The angle is rounded through float before cos and sin, so the expectation does the same
        // to compare exactly.
        const double a = static_cast<float>(replay.next() * 361.0);
        expectedLife(replay, 0.0f, 50.0f);
        ASSERT_EQ(w.state().Particles[i].X, (10 * std::cos(a) + 50) + 2) << i;
        ASSERT_EQ(w.state().Particles[i].Y, (5.5 * std::sin(a) + 40) + 2) << i;
    }

    // Screen: anywhere in the rectangle, shifted by speed plus wind times the spread.
    p.Opt10 = Value::int16(15);
    // The replay is not reseeded: the expectations assume re-initialising leaves the engine's
    // generator where the ring run stopped.
    w.initialize(p);
    w.control.StartParticles();
    for (int i = 0; i < 50; ++i) {
        // x = 101r + 3.5 * 10 stays unrounded in double. The y draw 81r goes through float before
        // 3.5 * 5.5 = 19.25 is added, with 3.5 being Pspeed 1.5 plus wind 2.
        const double x = 101.0 * replay.next() + 3.5 * 10;
        const double q = static_cast<float>(81.0 * replay.next());
        expectedLife(replay, 0.0f, 50.0f);
        ASSERT_EQ(w.state().Particles[i].X, x) << i;
        ASSERT_EQ(w.state().Particles[i].Y, q + 3.5 * 5.5) << i;
    }
}

// --- failures -------------------------------------------------------------------------------

TEST(StartParticles, SnowWindTooStrongForSixteenBitsFailsBeforeAnyParticle) {
    World w;
    EngineParameters p = w.parameters();
    p.Opt10 = Value::int16(5);
    p.Height0 = Value::int16(100);
    p.Wind0 = Value::int16(400);  // W = 40000
    initializeQuietly(w, p);
    markParticles(w.state());
    w.state().RenderedCycles = 5;

    w.control.StartParticles();

    ASSERT_EQ(w.platform.messages().size(), 1u);
    EXPECT_EQ(w.platform.messages()[0].style, 16);
    EXPECT_EQ(w.platform.messages()[0].title, "Unexpected error...");
    EXPECT_EQ(w.platform.messages()[0].text, unexpectedErrorText("A4", "Overflow"));
    EXPECT_TRUE(isMarked(w.state().Particles[0]));
    // RenderedCycles still 5 and particle 0 still marked show the overflow is raised before the
    // cycle reset and before any particle is written.
    EXPECT_EQ(w.state().RenderedCycles, 5);
    EXPECT_FALSE(w.control.tmrInit().enabled());
    EXPECT_FALSE(w.control.tmrPreRender().enabled());
    EXPECT_FALSE(w.control.ParticlesVisible);
    // Visibility, both timers and the log all stay as they were before the call.
    EXPECT_EQ(w.log(), "");
}

TEST(StartParticles, AFailureMidwayKeepsTheParticlesSeededBeforeIt) {
    World w;
    EngineParameters p = w.parameters();
    p.PAmount0 = Value::int16(100);
    p.LifeRnd0 = Value::int32(40000);  // a draw above 0.82 overflows the 16-bit life
    p.LifeAss0 = Value::int16(0);
    initializeQuietly(w, p);
    markParticles(w.state());

    w.control.StartParticles();

    Random replay(1);
    int failing = -1;
    std::vector<std::int16_t> lives;
    // Replays two draws per particle up to the first life floor(r * 40000) above 32767, collecting
    // the lives before it.
    for (int i = 0; i < 100 && failing < 0; ++i) {
        const double life = std::floor(static_cast<double>(replay.next()) * 40000.0f);
        if (life > 32767) failing = i;
        else lives.push_back(static_cast<std::int16_t>(life));
        replay.next();
    }
    ASSERT_GT(failing, 0) << "the seed must fail somewhere after the first particle";

    EXPECT_EQ(w.messageTexts(), std::vector<std::string>{unexpectedErrorText("A4", "Overflow")});
    for (int i = 0; i < failing; ++i) {
        EXPECT_EQ(w.state().Particles[i].Life, lives[i]) << i;
        EXPECT_FALSE(w.state().Particles[i].Dead) << i;
    }
    // The failing particle was placed before its life failed.
    const Particle& stopped = w.state().Particles[failing];
    EXPECT_EQ(stopped.X, 50);
    EXPECT_EQ(stopped.Y, 40);
    // Life and Dead still hold their marker values, so the failure came before the life fields
    // were written. The next particle was never reached.
    EXPECT_EQ(stopped.Life, -5);
    EXPECT_TRUE(stopped.Dead);
    EXPECT_TRUE(isMarked(w.state().Particles[failing + 1]));
    // The init timer stays off and nothing is logged, even though earlier particles were seeded.
    EXPECT_FALSE(w.control.tmrInit().enabled());
    EXPECT_EQ(w.log(), "");
}

TEST(StartParticles, ABoundThatIsNotANumberIsReported) {
    World w;
    EngineParameters p = w.parameters();
    // A lower y bound that is not a number must raise Type mismatch before any timer starts.
    p.RndEmitYLow0 = Value("top");
    initializeQuietly(w, p);

    w.control.StartParticles();

    EXPECT_EQ(w.messageTexts(), std::vector<std::string>{unexpectedErrorText("A4", "Type mismatch")});
    EXPECT_FALSE(w.control.tmrInit().enabled());
    EXPECT_EQ(w.log(), "");
}

}  // namespace
}  // namespace sparkwell::test
