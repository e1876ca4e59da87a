// The movement models of a render cycle: the swirl term, the fourteen models with their draws
// in order, and gravity. Expected positions are computed from a copy of the engine's generator
// taken just before the cycle, so a missing, extra or reordered draw shows up at once.
#include "support/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace sparkwell::test {
namespace {

// kWind, kSpreadX, kSpreadY and kTwinkle are stored as int16 by modelSetup, so they must stay
// whole; kSpeed and kGravity are stored as doubles.
constexpr double kSpeed = 1.5;
constexpr double kWind = 2;
constexpr double kSpreadX = 3;
constexpr double kSpreadY = 2;
constexpr double kGravity = 0.25;
constexpr int kWidth = 100;
constexpr int kHeight = 80;
constexpr int kEmitX = 50;
constexpr int kEmitY = 40;
constexpr int kTwinkle = 5;
// Loops over particles 0 to kParticles - 1 expect the World to start with this many particles.
constexpr int kParticles = 10;

// Rounds through float to copy the engine's reductions to single precision, e.g. single(0.1) is
// 0.100000001490116119384765625.
double single(double v) { return static_cast<float>(v); }
// With a swirl of 3, S is nearest(r*3 - 1.5): a draw of 0 gives -1.5, which ties to -2; the draw
// never reaches 1, so 1.5 is never reached and S lies between -2 and 1.
double nearest(double v) { return std::nearbyint(v); }  // the default rounding mode: ties to even

struct Position {
    double x, y;
};

// Each model written out independently of the engine; S is the particle's swirl term of the cycle.
Position expectedMove(int option, const Particle& p, double S, Random& r) {
    const double drift = (kSpeed + kWind) + S;
    switch (option) {
        case 0:
        case 1: {
            const double a = r.next() * 360.0;
            return {((p.X + (option == 0 ? std::sin(a) : std::cos(a)) * kSpreadX) + kWind) + S,
                    p.Y - (kSpeed + p.RiseSpeed) * kSpreadY};
        }
        case 2:
            return {((p.X + std::tan(r.next() * 360.0)) + kWind) + S, p.Y - (kSpeed + p.RiseSpeed) * kSpreadY};
        case 3: {
            // The angle is floored to a whole number, then reduced to float.
            const double a = single(std::floor(r.next() * 360.0));
            return {((p.X - std::sin(p.Y)) + kWind) + S, p.Y + (std::sin(a) + p.RiseSpeed) * kSpreadY};
        }
        case 4: {
            const double a = single(r.next() * 360.0);
            return {((p.X - std::cos(a) * kSpreadX) + kWind) + S, ((p.Y + std::sin(a)) + S) + p.RiseSpeed * kSpreadY};
        }
        case 5:
            return {((p.X + S * kSpreadX) + kWind) + S, p.Y + (kSpeed + p.RiseSpeed) * kSpreadY};
        case 6: {
            // The first draw sets the horizontal speed, the second the vertical sine.
            const double v = single(r.next() * kSpeed + 1);
            const double x = (p.X + v * kSpreadX) + kWind;
            return {x, (p.Y + std::sin(r.next() * 360.0)) + single(S * kSpreadY)};
        }
        case 7: {
            const double x = (p.X + std::sin(r.next() * 360.0) * kSpreadX) + S;
            const double v = single((r.next() * kSpeed + 1) * kSpreadY);
            return {x, (p.Y + v) + kWind};
        }
        case 8:
            return {p.X + drift * kSpreadX, p.Y};
        case 9:
            return {p.X, p.Y + drift * kSpreadY};
        case 10: {
            const double a = single(r.next() * 361.0);
            return {((kSpreadX * std::cos(a) + kEmitX) + S) + kWind, (kSpreadY * std::sin(a) + kEmitY + S) + kWind};
        }
        case 11: {
            // The particle's own position is ignored: x falls in 0 to kWidth + 1, plus the drift.
            const double x = (kWidth + 1) * static_cast<double>(r.next()) + drift * kSpreadX;
            return {x, single((kHeight + 1) * static_cast<double>(r.next())) + drift * kSpreadY};
        }
        case 12: {
            // t lies in 1 up to kParticles; above kTwinkle the particle stays put after one draw,
            // otherwise it moves as option 11 and takes two more draws.
            const double t = single(r.next() * static_cast<double>(kParticles - 1) + 1);
            if (t > kTwinkle) return {p.X, p.Y};
            return expectedMove(11, p, S, r);
        }
        case 13:
            return {kEmitX + drift * kSpreadX, kEmitY + drift * kSpreadY};
        default:
            return {p.X, p.Y};
    }
}

// Ten particles with fractional settings and a swirl of 3 (S from -2 to 1), spread over the
// rectangle by the emitter bounds so that each starts somewhere else.
EngineParameters modelSetup(const World& w, int option) {
    EngineParameters p = w.parameters();
    // The option is set by the caller; Swirl0 3 gives S values from -2 to 1, so every swirl term
    // is exercised.
    p.Opt10 = Value::int16(static_cast<std::int16_t>(option));
    p.Pspeed0 = Value::dbl(kSpeed);
    p.Wind0 = Value::int16(static_cast<std::int16_t>(kWind));
    p.XSpread0 = Value::int16(static_cast<std::int16_t>(kSpreadX));
    p.YSpread0 = Value::int16(static_cast<std::int16_t>(kSpreadY));
    p.Swirl0 = Value::int16(3);
    p.GOffset0 = Value::dbl(kGravity);
    p.Twinkle0 = Value::int16(kTwinkle);
    p.RndEmitXUp0 = Value::int16(99);
    p.RndEmitYUp0 = Value::int16(79);
    return p;
}

// initialize, then StartParticles, so the start's own draws are already taken when a test copies
// the generator.
void start(World& w, const EngineParameters& p) {
    w.initialize(p);
    w.control.StartParticles();
}

// The range 0 to ParticleUpperIndex is inclusive.
std::vector<Particle> snapshot(World& w) {
    std::vector<Particle> particles;
    for (int i = 0; i <= w.state().ParticleUpperIndex; ++i) particles.push_back(w.state().particle(i));
    return particles;
}

TEST(MovementModels, EachOptionMovesByItsFormulaWithItsDrawsInOrder) {
    for (int option = 0; option <= 13; ++option) {
        SCOPED_TRACE("MovementOption " + std::to_string(option));
        World w;
        start(w, modelSetup(w, option));
        const std::vector<Particle> before = snapshot(w);
        // This copy is taken before the cycle, so r replays it: for each particle, one swirl draw,
        // then the model's draws.
        Random r = w.context.random();

        w.control.tmrInit_Timer();

        std::vector<double> swirls;
        for (int i = 0; i < kParticles; ++i) {
            SCOPED_TRACE("particle " + std::to_string(i));
            const double S = nearest(r.next() * 3.0 - 1.5);
            swirls.push_back(S);
            const Position want = expectedMove(option, before[i], S, r);
            const Particle& got = w.state().particle(i);
            // Intermediate widths are free where no reduction is asked for; a thousandth of a
            // pixel still tells every formula and every draw apart.
            EXPECT_NEAR(got.X, want.x, 1e-3);
            EXPECT_NEAR(got.Y, want.y, 1e-3);
            // Gravity subtracts kGravity once in every cycle, whatever the option.
            EXPECT_DOUBLE_EQ(got.RiseSpeed, before[i].RiseSpeed - kGravity);
            EXPECT_EQ(got.Age, 1);
        }
        // If the engine had taken more or fewer draws than r, their next values would differ.
        EXPECT_EQ(w.context.random().next(), r.next()) << "the cycle took a different number of draws";
        // If every S came out 0, the swirl terms of the formulas would go untested.
        EXPECT_NE(std::count(swirls.begin(), swirls.end(), 0.0), kParticles) << "the setup should give swirl";
        EXPECT_TRUE(w.messageTexts().empty());
    }
}

TEST(MovementModels, OptionEightMovesNinePixelsRightWhenSwirlGivesNothing) {
    for (const int swirl : {0, 1}) {
        SCOPED_TRACE("SwirlPower " + std::to_string(swirl));
        World w;
        EngineParameters p = w.parameters();
        p.Opt10 = Value::int16(8);
        // drift = Pspeed 2 + Wind 1 + S. A swirl of 1 gives nearest(r - 0.5), which is always 0,
        // so x grows by 3 * 3 = 9 per cycle.
        p.Pspeed0 = Value::int16(2);
        p.Wind0 = Value::int16(1);
        p.XSpread0 = Value::int16(3);
        p.YSpread0 = Value::int16(5);
        p.Swirl0 = Value::int16(static_cast<std::int16_t>(swirl));
        start(w, p);
        Random r = w.context.random();
        for (int cycle = 1; cycle <= 3; ++cycle) {
            w.control.tmrInit_Timer();
            for (int i = 0; i < kParticles; ++i) {
                EXPECT_EQ(w.state().particle(i).X, 50 + 9 * cycle);
                EXPECT_EQ(w.state().particle(i).Y, 40);
            }
        }
        // Nothing to see, but one number drawn per particle and cycle all the same.
        for (int n = 0; n < 3 * kParticles; ++n) r.next();
        EXPECT_EQ(w.context.random().next(), r.next());
    }
}

TEST(MovementModels, TwinkleMovesNoneBelowOneAndAllFromUpperIndexPlusOne) {
    struct Case {
        int twinkle;
        bool moves;
    };
    // With Twinkle 0, t >= 1 always exceeds it, so no particle moves; with Twinkle 10, t < 10
    // never exceeds it, so every particle moves.
    for (const Case c : {Case{0, false}, Case{kParticles, true}}) {
        SCOPED_TRACE("TwinkelIntensity " + std::to_string(c.twinkle));
        World w;
        EngineParameters p = modelSetup(w, 12);
        p.Twinkle0 = Value::int16(static_cast<std::int16_t>(c.twinkle));
        // A swirl of 0 makes S = nearest(r*0 - 0) = 0, so below, the drift reduces to kSpeed +
        // kWind.
        p.Swirl0 = Value::int16(0);
        start(w, p);
        for (int cycle = 0; cycle < 3; ++cycle) {
            const std::vector<Particle> before = snapshot(w);
            Random r = w.context.random();
            w.control.tmrInit_Timer();
            for (int i = 0; i < kParticles; ++i) {
                r.next();  // swirl
                r.next();  // twinkle test
                const Particle& got = w.state().particle(i);
                if (!c.moves) {
                    EXPECT_EQ(got.X, before[i].X);
                    EXPECT_EQ(got.Y, before[i].Y);
                    continue;
                }
                const double x = (kWidth + 1) * static_cast<double>(r.next()) + (kSpeed + kWind) * kSpreadX;
                const double y = single((kHeight + 1) * static_cast<double>(r.next())) + (kSpeed + kWind) * kSpreadY;
                EXPECT_DOUBLE_EQ(got.X, x);
                EXPECT_DOUBLE_EQ(got.Y, y);
            }
            // Checked in every cycle, so a draw missing in one cycle cannot be made up in another.
            EXPECT_EQ(w.context.random().next(), r.next());
        }
    }
}

TEST(MovementModels, OptionsOutsideTheModelsStandStillYetAgeFeelGravityAndDrawTheirSwirl) {
    for (const int option : {14, 15, -1, 200}) {
        SCOPED_TRACE("MovementOption " + std::to_string(option));
        World w;
        EngineParameters p = modelSetup(w, option);
        start(w, p);
        const std::vector<Particle> before = snapshot(w);
        Random r = w.context.random();
        for (int cycle = 0; cycle < 4; ++cycle) w.control.tmrInit_Timer();
        for (int i = 0; i < kParticles; ++i) {
            const Particle& got = w.state().particle(i);
            EXPECT_EQ(got.X, before[i].X);
            EXPECT_EQ(got.Y, before[i].Y);
            // Four cycles mean Age 4 and four subtractions of kGravity, while the position stays
            // where it started.
            EXPECT_EQ(got.Age, 4);
            EXPECT_EQ(got.Life, 46);
            EXPECT_DOUBLE_EQ(got.RiseSpeed, before[i].RiseSpeed - 4 * kGravity);
        }
        // Only the swirl draws are taken: 4 cycles times 10 particles.
        for (int n = 0; n < 4 * kParticles; ++n) r.next();
        EXPECT_EQ(w.context.random().next(), r.next());
    }
}

// A wind that is no number fails where the formula reads it: after the draw that comes before
// it in the written order. Option 11 draws the swirl, then r1, then converts WindPower; the
// screen rule of a start draws r1 first as well.
TEST(MovementModels, WindThatIsNoNumberFailsAfterTheDrawsWrittenBeforeIt) {
    struct Case {
        const char* what;
        int option;
        bool failsAtStart;
        int drawsBeforeFailure;
    };
    for (const Case& c : {Case{"option 11 in a cycle", 11, false, 2}, Case{"screen rule at start", 15, true, 1}}) {
        SCOPED_TRACE(c.what);
        World w;
        EngineParameters p = modelSetup(w, c.option);
        p.Wind0 = Value("gusty");
        // With both emitter ranges at 0, option 11's start takes no position draws, so r counts
        // only the two life draws per particle.
        p.RndEmitXUp0 = Value::int16(0);  // option 11 starts on the emitter: no draws but the life's
        p.RndEmitYUp0 = Value::int16(0);
        w.initialize(p);
        w.platform.clearMessages();
        Random r = w.context.random();
        if (c.failsAtStart) {
            w.control.StartParticles();
            EXPECT_EQ(w.messageTexts(), std::vector<std::string>{unexpectedErrorText("A4", "Type mismatch")});
        } else {
            w.control.StartParticles();
            ASSERT_TRUE(w.messageTexts().empty());
            for (int i = 0; i < 2 * kParticles; ++i) r.next();  // the start's life draws
            w.control.tmrInit_Timer();
            EXPECT_EQ(w.messageTexts(), std::vector<std::string>{unexpectedErrorText("A2", "Type mismatch")});
        }
        // The generator must stop right after these draws: nothing is drawn once the wind read
        // fails.
        for (int n = 0; n < c.drawsBeforeFailure; ++n) r.next();
        EXPECT_EQ(w.context.random().next(), r.next()) << "exactly the draws before the wind was read";
    }
}

TEST(Gravity, TakesGravityOffsetOffEachCycleUnlessLinear) {
    struct Case {
        int linear;
        double loss;
    };
    // Ten cycles of 0.1 take 1.0 away unless LinGrav is exactly 1.
    for (const Case c : {Case{0, 1.0}, Case{1, 0.0}, Case{-1, 1.0}}) {  // a script's true (-1) is not linear
        SCOPED_TRACE("LinearGravity " + std::to_string(c.linear));
        World w;
        EngineParameters p = w.parameters();  // option 13 ignores RiseSpeed, gravity acts all the same
        p.GOffset0 = Value::dbl(0.1);
        p.LinGrav0 = Value::int16(static_cast<std::int16_t>(c.linear));
        start(w, p);
        const std::vector<Particle> before = snapshot(w);
        for (int cycle = 0; cycle < 10; ++cycle) w.control.tmrInit_Timer();
        for (int i = 0; i < kParticles; ++i) {
            if (c.loss == 0.0) {
                EXPECT_EQ(w.state().particle(i).RiseSpeed, before[i].RiseSpeed);
            } else {
                // A tolerance is used because ten subtractions of 0.1 do not add up to exactly 1.0
                // in binary.
                EXPECT_NEAR(w.state().particle(i).RiseSpeed, before[i].RiseSpeed - c.loss, 1e-9);
            }
        }
    }
}

TEST(Gravity, RisingParticlesOfOptionZeroTurnAndFallOnceRiseSpeedIsSpent) {
    World w;
    EngineParameters p = w.parameters();
    p.PAmount0 = Value::int16(1);
    p.Opt10 = Value::int16(0);
    p.YSpread0 = Value::int16(1);
    p.GOffset0 = Value::int16(1);
    start(w, p);
    // Set after the start, so the value the start gave this particle plays no part.
    w.state().particle(0).RiseSpeed = 2;
    std::vector<double> ys;
    for (int cycle = 0; cycle < 4; ++cycle) {
        w.control.tmrInit_Timer();
        ys.push_back(w.state().particle(0).Y);
    }
    // RiseSpeed 2, 1, 0, -1 while moving: up 2, up 1, still, down 1.
    EXPECT_EQ(ys, (std::vector<double>{38, 37, 37, 38}));
}

}  // namespace
}  // namespace sparkwell::test
