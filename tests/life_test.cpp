// Particle life in the render cycle: how often a particle is drawn per life, when it dies, the
// picture stages by age, and where and with what a dead particle is reborn.
#include "support/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace sparkwell::test {
namespace {

// Starts particles without running a tick; tests drive ticks by calling tmrInit_Timer themselves.
void start(World& w, const EngineParameters& p) {
    w.initialize(p);
    w.control.StartParticles();
}

// A world with one particle: it is also the last one, so every cycle in which it is drawn
// presents a frame and a cycle in which it is reborn presents none.
EngineParameters oneParticle(const World& w) {
    EngineParameters p = w.parameters();
    // An amount of 1 gives ParticleUpperIndex 0, as InitializeEngine's conversion tests show.
    p.PAmount0 = Value::int16(1);
    return p;
}

// What a new life is expected to receive, used to check both the start seeding and each rebirth.
struct Seed {
    std::int16_t life;
    double riseSpeed;
};

// Life seeding from the next two draws.
Seed seedFrom(Random& r, double randomness, double assurance) {
    // The first draw sets Life as floor(u * randomness) + assurance, rounded to a 16-bit integer.
    // The second draw sets RiseSpeed to 2u + 0.5. For example, randomness 10, assurance 20 and u =
    // 0.37 give floor(3.7) + 20 = 23. The caller's generator must stand at the seeding's first
    // draw.
    const double life = std::floor(static_cast<double>(r.next()) * randomness) + assurance;
    return {static_cast<std::int16_t>(std::nearbyint(life)), 2.0 * r.next() + 0.5};
}

TEST(ParticleLife, ParticleIsDrawnLifeMinusDeathOffsetTimesThenRebornWithANewLife) {
    struct Case {
        int randomness, assurance, deathOffset;
    };
    const Case cases[] = {
        {10, 20, 0},   // lives of 20 to 29 cycles, each drawn that often
        {0, 2, -3},    // a negative threshold lets Life run below 0: drawn 5 times
        {10, 20, 29},  // at or above every life seeding can give: never drawn
        {0, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("LifeRandomness " + std::to_string(c.randomness) + ", LifeAssurance " +
                     std::to_string(c.assurance) + ", DeathOffSet " + std::to_string(c.deathOffset));
        World w;
        EngineParameters p = oneParticle(w);
        p.LifeRnd0 = Value::int16(static_cast<std::int16_t>(c.randomness));
        p.LifeAss0 = Value::int16(static_cast<std::int16_t>(c.assurance));
        p.DOffset0 = Value::int16(static_cast<std::int16_t>(c.deathOffset));
        // Seeded like the world's generator, so it can mirror every draw that follows.
        Random r(1);  // the world's generator; InitializeEngine draws nothing
        start(w, p);
        const Particle& particle = w.state().particle(0);
        Seed seed = seedFrom(r, c.randomness, c.assurance);
        // StartParticles seeds the only particle from the first two draws.
        ASSERT_EQ(particle.Life, seed.life);

        for (int life = 0; life < 4; ++life) {
            SCOPED_TRACE("life " + std::to_string(life) + " of " + std::to_string(seed.life) + " cycles");
            // max(randomness, 1) makes randomness 0 allow exactly the assurance value.
            EXPECT_GE(seed.life, c.assurance);
            EXPECT_LT(seed.life, c.assurance + std::max(c.randomness, 1));
            // Drawn while Life stays above DeathOffSet. Assurance 2 with offset -3 gives 2 - (-3)
            // = 5 drawings, and offset 29 gives none for every seedable life.
            const int drawings = std::max(seed.life - c.deathOffset, 0);
            const std::size_t frames = w.cyclesRendered.size();
            for (int n = 0; n < drawings; ++n) {
                w.control.tmrInit_Timer();
                // Each tick draws one swirl value per particle, mirrored here to keep r in step.
                r.next();  // swirl
                // Each drawn tick lowers Life by one and raises Age by one.
                ASSERT_EQ(particle.Life, seed.life - n - 1);
                ASSERT_EQ(particle.Age, n + 1);
            }
            // One presented frame per drawn tick, since the only particle is also the last.
            EXPECT_EQ(w.cyclesRendered.size() - frames, static_cast<std::size_t>(drawings));

            w.control.tmrInit_Timer();  // moved and aged once more, found dead, reborn, not drawn
            r.next();                   // swirl
            // The rebirth takes the next two draws after that tick's swirl.
            seed = seedFrom(r, c.randomness, c.assurance);
            EXPECT_EQ(w.cyclesRendered.size() - frames, static_cast<std::size_t>(drawings));
            EXPECT_EQ(particle.Life, seed.life);
            EXPECT_EQ(particle.RiseSpeed, seed.riseSpeed);
            EXPECT_EQ(particle.Age, 0);
            EXPECT_FALSE(particle.Dead);
        }
    }
}

TEST(PictureStages, IndexFollowsAgeAsFarAsPicturesWereLoaded) {
    struct Case {
        int count, delay1, delay2, delay3;
        std::vector<int> indexByAge;  // after cycles 1, 2, ... (the age at the test)
    };
    // Slot k is chosen once Age exceeds RebirthDelayk, but only for slots below PictureCount. With
    // four pictures and delays 1, 2 and 3, age 1 stays in slot 0, age 2 gives 1, age 3 gives 2,
    // and age 4 gives 3. With three pictures and delays 2 and 4, age 3 gives 1 and age 5 gives 2.
    // With no pictures, every age stays in slot 0.
    const Case cases[] = {
        {1, 0, 0, 0, {0, 0, 0, 0, 0, 0}},
        {2, 0, 0, 0, {1, 1, 1, 1, 1, 1}},  // slot 1 from the first drawing on
        {3, 30, 10, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2}},  // never slot 1
        {4, 1, 2, 3, {0, 1, 2, 3, 3, 3}},
        {3, 2, 4, 0, {0, 0, 1, 1, 2, 2}},  // slot 3's delay counts only with four pictures
        {0, -5, -5, -5, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("PictureCount " + std::to_string(c.count) + ", delays " + std::to_string(c.delay1) + " " +
                     std::to_string(c.delay2) + " " + std::to_string(c.delay3));
        World w;
        EngineParameters p = oneParticle(w);
        p.Part10 = Value::int16(static_cast<std::int16_t>(c.delay1));
        p.Part20 = Value::int16(static_cast<std::int16_t>(c.delay2));
        p.Part30 = Value::int16(static_cast<std::int16_t>(c.delay3));
        start(w, p);
        // Set after start so it overrides whatever picture loading counted.
        w.state().PictureCount = static_cast<std::int16_t>(c.count);
        std::vector<int> seen;
        for (std::size_t n = 0; n < c.indexByAge.size(); ++n) {
            w.control.tmrInit_Timer();
            seen.push_back(w.state().particle(0).PictureIndex);
        }
        EXPECT_EQ(seen, c.indexByAge);
    }
}

TEST(PictureStages, IndexIsNeverTakenBackByAgeOnlyByRebirth) {
    World w;
    EngineParameters p = oneParticle(w);
    p.Part10 = Value::int16(2);
    p.LifeAss0 = Value::int16(6);
    start(w, p);
    w.state().PictureCount = 2;
    Particle& particle = w.state().particle(0);
    // After three ticks Age 3 exceeds delay 2, so slot 1 is chosen.
    for (int n = 0; n < 3; ++n) w.control.tmrInit_Timer();
    ASSERT_EQ(particle.PictureIndex, 1);
    // Raising the delay above Age must not move the index back to 0.
    w.state().RebirthDelay1 = 100;
    w.control.tmrInit_Timer();
    EXPECT_EQ(particle.PictureIndex, 1);
    for (int n = 0; n < 3; ++n) w.control.tmrInit_Timer();  // the seventh cycle finds it dead
    EXPECT_EQ(particle.Age, 0);
    // Rebirth resets Age to 0 and the index to slot 0.
    EXPECT_EQ(particle.PictureIndex, 0);
}

// Expected position of a particle reborn in a render cycle, given its swirl term and the
// generator standing at the rebirth's first draw.
using Rule = std::function<void(Random& r, double S, double& x, double& y)>;

TEST(Rebirth, DeadParticleIsPlacedByTheRuleOfItsOption) {
    struct Case {
        const char* name;
        std::function<void(EngineParameters&)> setup;
        Rule place;
    };
    const Case cases[] = {
        {"ring: a random point of the ellipse around the emitter",
         [](EngineParameters& p) {
             p.Opt10 = Value::int16(10);
             p.XSpread0 = Value::int16(30);
             p.YSpread0 = Value::int16(20);
             p.Wind0 = Value::int16(2);
         },
         [](Random& r, double, double& x, double& y) {
             // The angle is r * 361 kept in single precision and used directly in cos and sin. It
             // is scaled by the spreads 30 and 20, centred on the emitter (50, 40) and shifted by
             // wind 2 on both axes.
             const double a = static_cast<float>(r.next() * 361.0);
             x = (30 * std::cos(a) + 50) + 2;
             y = (20 * std::sin(a) + 40) + 2;
         }},
        {"screen: anywhere in the rectangle, offset by this cycle's swirl",
         [](EngineParameters& p) {
             p.Opt10 = Value::int16(15);
             p.XSpread0 = Value::int16(10);
             p.YSpread0 = Value::int16(10);
             p.Pspeed0 = Value::int16(1);
         },
         [](Random& r, double S, double& x, double& y) {
             // x adds this cycle's swirl through (1 + S) times SpreadX 10; y is computed in single
             // precision before the same offset.
             x = 101 * static_cast<double>(r.next()) + (1 + S) * 10;
             const float q = static_cast<float>(81 * static_cast<double>(r.next()));
             y = q + (1 + S) * 10;
         }},
        {"emitter with random bounds: whole numbers between them",
         [](EngineParameters& p) {
             p.RndEmitXLow0 = Value::int16(10);
             p.RndEmitXUp0 = Value::int16(20);
             p.RndEmitYLow0 = Value::int16(-5);
             p.RndEmitYUp0 = Value::int16(5);
         },
         [](Random& r, double, double& x, double& y) {
             // floor(11u + 10) yields the whole numbers 10 to 20, and 11 counts the integers
             // between the bounds inclusive; y likewise yields -5 to 5.
             x = std::floor(11 * static_cast<double>(r.next()) + 10);
             y = std::floor(11 * static_cast<double>(r.next()) - 5);
         }},
        {"emitter without bounds: on the emitter, nothing drawn", [](EngineParameters&) {},
         [](Random&, double, double& x, double& y) {
             // With all bounds zero, the particle sits on the default emitter (50, 40) and no draw
             // is used.
             x = 50;
             y = 40;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        EngineParameters p = w.parameters();
        p.Swirl0 = Value::int16(4);  // S from -2 to 1
        p.LifeRnd0 = Value::int16(10);
        p.LifeAss0 = Value::int16(1);
        c.setup(p);
        start(w, p);
        bool someSwirl = false;
        for (int cycle = 0; cycle < 12; ++cycle) {
            std::vector<Particle> before;
            // Snapshot of lives before the tick decides which particles are reborn in it.
            for (int i = 0; i < 10; ++i) before.push_back(w.state().particle(i));
            // A copy of the world generator, advanced here in step with each draw the tick makes.
            Random r = w.context.random();
            w.control.tmrInit_Timer();
            for (int i = 0; i < 10; ++i) {
                // Each particle's swirl term is round(u * 4 - 2), drawn before any rebirth draws.
                const double S = std::nearbyint(r.next() * 4.0 - 2.0);
                if (p.Opt10.toInt16() == 10) r.next();  // the ring model's angle; 13 and 15 draw none
                if (before[i].Life > 0) continue;       // still alive: drawn, not reborn
                SCOPED_TRACE("cycle " + std::to_string(cycle) + ", particle " + std::to_string(i));
                if (S != 0) someSwirl = true;
                double x = 0, y = 0;
                c.place(r, S, x, y);
                const Seed seed = seedFrom(r, 10, 1);
                const Particle& got = w.state().particle(i);
                EXPECT_NEAR(got.X, x, 1e-9);
                EXPECT_NEAR(got.Y, y, 1e-9);
                EXPECT_EQ(got.Life, seed.life);
                EXPECT_EQ(got.Age, 0);
            }
            // After every tick the copy and the world generator stand at the same draw, so no draw
            // went unaccounted.
            ASSERT_EQ(w.context.random().next(), r.next());
        }
        // At least one rebirth used a nonzero swirl, so the swirl offset in the screen rule was
        // exercised.
        EXPECT_TRUE(someSwirl);
    }
}

TEST(Rebirth, SnowFlakesAreRebornOnTheEmitterLineWhateverPreRenderingSays) {
    struct Case {
        int wind;
        int preRender;  // enables pre-rendering, which snow ignores
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{-1, 5}, Case{0, 5}}) {
        SCOPED_TRACE("WindPower " + std::to_string(c.wind) + ", PreRenderCyclesAmount " + std::to_string(c.preRender));
        World w;
        EngineParameters p = w.parameters();
        p.PAmount0 = Value::int16(3);
        p.Opt10 = Value::int16(5);
        p.Wind0 = Value::int16(static_cast<std::int16_t>(c.wind));
        p.Pspeed0 = Value::int16(1);
        p.YSpread0 = Value::int16(1);
        p.LifeAss0 = Value::int16(2);
        p.PreRenderCycle0 = Value::int16(static_cast<std::int16_t>(c.preRender));
        start(w, p);
        // With pre-rendering asked for, the render timer is still the one running.
        ASSERT_TRUE(w.control.tmrInit().enabled());
        w.control.tmrInit_Timer();
        w.control.tmrInit_Timer();
        // After two ticks every flake has moved off the emitter line, so y 40 afterwards comes
        // from the rebirth.
        for (int i = 0; i < 3; ++i) ASSERT_NE(w.state().particle(i).Y, 40);

        Random r = w.context.random();
        w.control.tmrInit_Timer();
        for (int i = 0; i < 3; ++i) {
            r.next();  // swirl; snow moves without drawing
            const double u = r.next();
            const int W = c.wind * 80;
            // With W = wind * 80: for wind 1, x = round(180u + 1) - 80; for wind -1, W is -80 and
            // x = 180 + round(-160u + 1); for wind 0, x = round(100u + 1).
            const double x = c.wind >= 0 ? std::nearbyint((100 + W) * u + 1) - W
                                         : (100 - W) + std::nearbyint(static_cast<float>(2 * W) * u + 1);
            // Randomness 0 makes Life always 2, but the two seeding draws are still consumed.
            seedFrom(r, 0, 2);
            EXPECT_EQ(w.state().particle(i).X, x) << i;
            EXPECT_EQ(w.state().particle(i).Y, 40) << i;
            EXPECT_EQ(w.state().particle(i).Life, 2) << i;
        }
        EXPECT_EQ(w.context.random().next(), r.next());
    }
}

TEST(Rebirth, ParticleEnteringDeadIsRebornAtOnceWithoutDrawingItsSwirl) {
    World w;
    EngineParameters p = oneParticle(w);
    p.Opt10 = Value::int16(8);
    p.Pspeed0 = Value::int16(2);
    p.XSpread0 = Value::int16(1);
    p.LifeRnd0 = Value::int16(100);
    start(w, p);
    Particle& particle = w.state().particle(0);
    // Marked dead before the tick, with X moved off the emitter so the reset to 50 shows.
    particle.Dead = true;
    particle.X = 7;
    Random r = w.context.random();
    w.control.tmrInit_Timer();
    const Seed seed = seedFrom(r, 100, 50);  // no swirl draw before the new life
    EXPECT_EQ(particle.Life, seed.life);
    EXPECT_EQ(particle.RiseSpeed, seed.riseSpeed);
    // Placed on the emitter x; XSpread 1 does not shift it.
    EXPECT_EQ(particle.X, 50);
    EXPECT_FALSE(particle.Dead);
    // A particle reborn on entry is not drawn, and being the only particle, no frame is presented.
    EXPECT_TRUE(w.cyclesRendered.empty());
    EXPECT_EQ(w.context.random().next(), r.next());
}

TEST(LifeFailure, SixteenBitLimitsEndTheTickWithAnOverflowReport) {
    const std::string overflow = unexpectedErrorText("A2", "Overflow");
    // Age at its largest: the failure comes at the aging, before Life is touched.
    {
        World w;
        start(w, w.parameters());
        w.state().particle(0).Age = 32767;
        w.control.tmrInit_Timer();
        EXPECT_EQ(w.messageTexts(), std::vector<std::string>{overflow});
        // Life keeps its seeded 50, so the tick stopped before lowering it.
        EXPECT_EQ(w.state().particle(0).Life, 50);
        EXPECT_EQ(w.state().particle(1).Age, 0);  // later particles were not processed
        EXPECT_TRUE(w.cyclesRendered.empty());
        // The failure ends the tick but leaves the timer running.
        EXPECT_TRUE(w.control.tmrInit().enabled());
    }
    // Life at its smallest under a threshold below it: lowering it overflows.
    {
        World w;
        EngineParameters p = w.parameters();
        // A threshold below -32768 keeps the particle alive at its lowest Life, so the decrement
        // is tried.
        p.DOffset0 = Value::int32(-40000);
        start(w, p);
        w.state().particle(0).Life = -32768;
        w.control.tmrInit_Timer();
        EXPECT_EQ(w.messageTexts(), std::vector<std::string>{overflow});
        EXPECT_EQ(w.state().particle(0).Life, -32768);
        // Age was raised to 1 before the Life decrement overflowed, and Life itself is left
        // unchanged.
        EXPECT_EQ(w.state().particle(0).Age, 1);
        // The second particle was not reached.
        EXPECT_EQ(w.state().particle(1).Life, 50);
    }
}

TEST(LifeFailure, RebirthCutShortLeavesTheParticleDeadUntilALaterCycleRebirthsIt) {
    World w;
    EngineParameters p = oneParticle(w);
    p.Opt10 = Value::int16(8);
    p.Pspeed0 = Value::int16(1);
    p.XSpread0 = Value::int16(1);
    start(w, p);
    Particle& particle = w.state().particle(0);
    particle.Life = 0;
    w.state().LifeAssurance = 40000;  // beyond what a 16-bit life holds

    w.control.tmrInit_Timer();
    // The oversized assurance makes the life conversion overflow during rebirth.
    EXPECT_EQ(w.messageTexts(), std::vector<std::string>{unexpectedErrorText("A2", "Overflow")});
    EXPECT_TRUE(particle.Dead);
    EXPECT_EQ(particle.X, 50);  // placed before the life failed
    // Aged in the failing tick, and the rebirth never reset Age.
    EXPECT_EQ(particle.Age, 1);

    // A value that fits, so the next tick's rebirth can complete.
    w.state().LifeAssurance = 30;
    Random r = w.context.random();
    w.control.tmrInit_Timer();
    // Still only the one message from the earlier tick.
    EXPECT_EQ(w.messageTexts().size(), 1u);
    EXPECT_FALSE(particle.Dead);
    // The default randomness is 0 here, and the rebirth still consumes both seeding draws, as the
    // final check confirms.
    EXPECT_EQ(particle.Life, seedFrom(r, 0, 30).life);
    EXPECT_EQ(w.context.random().next(), r.next());
}

}  // namespace
}  // namespace sparkwell::test
