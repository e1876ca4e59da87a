/*
 * Tests ParticleControl::InitializeEngine through a World fixture. Each test builds a fresh World,
 * copies its default EngineParameters, changes a few fields and calls initialize. It then checks
 * the EngineState, the control's host binding, rectangle, surfaces and timers, the log and any
 * platform messages. The groups cover four areas: how each setting is converted and stored, how
 * the background under the host rectangle is saved and wiped across repeated calls, where a
 * failing conversion stops the call, and that two controls on one context share one state. The
 * checks show the defaults as a 100 by 80 rectangle at (10, 20), giving HostRect {10, 20, 110,
 * 100}.
 */
#include "control/particle_control.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace sparkwell::test {
namespace {

// Formats a Value for trace output as its kind number, a colon and its text; a null Value is named
// "Null" without calling toText.
std::string describe(const Value& v) {
    if (v.isNull()) return "Null";
    return std::to_string(static_cast<int>(v.kind())) + ":" + v.toText();
}

// Marks every particle so that a write to any of them shows.
void markParticles(EngineState& s) {
    for (Particle& p : s.Particles) p = Particle{-3.0, -4.0, -5, true, -6.0, -7, 3};
}

// Compares each of the seven fields exactly with what markParticles wrote; exact comparison is
// fine because the values are assigned, not computed.
bool particleIsMarked(const Particle& p) {
    return p.X == -3.0 && p.Y == -4.0 && p.Life == -5 && p.Dead && p.RiseSpeed == -6.0 && p.Age == -7 &&
           p.PictureIndex == 3;
}

// --- how each setting is stored ----------------------------------------------------------------

TEST(InitializeEngine, NumberSettingsKeepTheValueAndKindTheyWereGiven) {
    // Pairs a parameter member with the state member it should land in, using pointers to data
    // members, so one loop covers all ten settings.
    struct Setting {
        const char* name;
        Value EngineParameters::*parameter;
        Value EngineState::*setting;
    };
    const std::vector<Setting> settings = {
        {"Width", &EngineParameters::Width0, &EngineState::Width},
        {"XPos", &EngineParameters::X0, &EngineState::XPos},
        {"YPos", &EngineParameters::Y0, &EngineState::YPos},
        {"GravityOffest", &EngineParameters::GOffset0, &EngineState::GravityOffest},
        {"DeathOffSet", &EngineParameters::DOffset0, &EngineState::DeathOffSet},
        {"SpreadX", &EngineParameters::XSpread0, &EngineState::SpreadX},
        {"WindPower", &EngineParameters::Wind0, &EngineState::WindPower},
        {"RenderCycleAmount", &EngineParameters::RenderCycle0, &EngineState::RenderCycleAmount},
        {"RandomEmitXLow", &EngineParameters::RndEmitXLow0, &EngineState::RandomEmitXLow},
        {"RandomEmitYLow", &EngineParameters::RndEmitYLow0, &EngineState::RandomEmitYLow},
    };
    // The given values span 16-bit, 32-bit, single, double and text kinds, including text with
    // surrounding spaces, so a setting that converted instead of keeping the Value would fail the
    // sameAs check.
    const std::vector<Value> given = {Value::int16(12), Value::int32(12), Value::single(12.5f), Value::dbl(12.25),
                                      Value("12"), Value(" 12.75 ")};
    for (const Setting& setting : settings) {
        for (const Value& value : given) {
            SCOPED_TRACE(std::string(setting.name) + " given " + describe(value));
            // A fresh World per combination, so nothing stored by an earlier case can satisfy a
            // later check.
            World w;
            EngineParameters p = w.parameters();
            // Only this one parameter differs from the World's defaults.
            p.*setting.parameter = value;
            w.initialize(p);
            EXPECT_TRUE((w.state().*setting.setting).sameAs(value)) << describe(w.state().*setting.setting);
            EXPECT_TRUE(w.messageTexts().empty());
        }
    }
}

// Each case reads its state field back as a double, so 16-bit and single fields compare the same
// way. The float cases expect static_cast<double>(0.1f), so the setting must be stored in single
// precision, not as the given double.
TEST(InitializeEngine, ConvertedSettingsTakeTheNearestValueWithTiesToEven) {
    struct Case {
        const char* name;
        Value EngineParameters::*parameter;
        Value given;
        std::function<double(const EngineState&)> stored;
        double expected;
    };
    // Ties round to even: 80.5 gives 80, 81.5 gives 82, -2.5 gives -2. ParticleUpperIndex is the
    // amount minus one, rounded after the subtraction: 3.5 - 1 = 2.5 rounds to 2, whereas rounding
    // 3.5 first would give 4 - 1 = 3. Amount -32767 gives -32768, which still fits 16 bits.
    // SpreadY, LifeRandomness and LifeAssurance keep fractions. RandomEmitXUp -0.5 rounds to -0,
    // which compares equal to 0.
    const std::vector<Case> cases = {
        {"Height", &EngineParameters::Height0, Value::dbl(80.5), [](auto& s) { return s.Height; }, 80},
        {"Height", &EngineParameters::Height0, Value::dbl(81.5), [](auto& s) { return s.Height; }, 82},
        {"Height", &EngineParameters::Height0, Value("79.5"), [](auto& s) { return s.Height; }, 80},
        {"EmitterXPos", &EngineParameters::EmitX0, Value::dbl(49.5), [](auto& s) { return s.EmitterXPos; }, 50},
        {"EmitterXPos", &EngineParameters::EmitX0, Value::dbl(-2.5), [](auto& s) { return s.EmitterXPos; }, -2},
        {"EmitterYPos", &EngineParameters::EmitY0, Value("40.5"), [](auto& s) { return s.EmitterYPos; }, 40},
        {"ParticleUpperIndex", &EngineParameters::PAmount0, Value::int16(1),
         [](auto& s) { return s.ParticleUpperIndex; }, 0},
        {"ParticleUpperIndex", &EngineParameters::PAmount0, Value::int16(0),
         [](auto& s) { return s.ParticleUpperIndex; }, -1},
        {"ParticleUpperIndex", &EngineParameters::PAmount0, Value("250"),
         [](auto& s) { return s.ParticleUpperIndex; }, 249},
        {"ParticleUpperIndex", &EngineParameters::PAmount0, Value::int32(10001),
         [](auto& s) { return s.ParticleUpperIndex; }, 10000},
        {"ParticleUpperIndex", &EngineParameters::PAmount0, Value::dbl(3.5),
         [](auto& s) { return s.ParticleUpperIndex; }, 2},
        {"ParticleUpperIndex", &EngineParameters::PAmount0, Value::int32(-32767),
         [](auto& s) { return s.ParticleUpperIndex; }, -32768},
        {"ParticleSpeed", &EngineParameters::Pspeed0, Value::dbl(0.1), [](auto& s) { return s.ParticleSpeed; },
         static_cast<double>(0.1f)},
        {"TwinkelIntensity", &EngineParameters::Twinkle0, Value::dbl(2.5),
         [](auto& s) { return s.TwinkelIntensity; }, 2},
        {"SpreadY", &EngineParameters::YSpread0, Value("1.5"), [](auto& s) { return s.SpreadY; }, 1.5},
        {"MovementOption", &EngineParameters::Opt10, Value::dbl(4.5), [](auto& s) { return s.MovementOption; }, 4},
        {"SwirlPower", &EngineParameters::Swirl0, Value::dbl(0.3), [](auto& s) { return s.SwirlPower; },
         static_cast<double>(0.3f)},
        {"RebirthDelay1", &EngineParameters::Part10, Value::dbl(0.5), [](auto& s) { return s.RebirthDelay1; }, 0},
        {"RebirthDelay2", &EngineParameters::Part20, Value::dbl(1.5), [](auto& s) { return s.RebirthDelay2; }, 2},
        {"RebirthDelay3", &EngineParameters::Part30, Value("3"), [](auto& s) { return s.RebirthDelay3; }, 3},
        {"LifeRandomness", &EngineParameters::LifeRnd0, Value::dbl(7.25),
         [](auto& s) { return s.LifeRandomness; }, 7.25},
        {"LifeAssurance", &EngineParameters::LifeAss0, Value("50.5"), [](auto& s) { return s.LifeAssurance; },
         50.5},
        {"MovementDelay", &EngineParameters::RefreshRate0, Value::dbl(20.5),
         [](auto& s) { return s.MovementDelay; }, 20},
        {"ActionAfterRenderCycle", &EngineParameters::AfterRenderCycle0, Value::dbl(1.5),
         [](auto& s) { return s.ActionAfterRenderCycle; }, 2},
        {"RandomEmitXUp", &EngineParameters::RndEmitXUp0, Value::dbl(-0.5),
         [](auto& s) { return s.RandomEmitXUp; }, 0},
        {"RandomEmitYUp", &EngineParameters::RndEmitYUp0, Value("7"), [](auto& s) { return s.RandomEmitYUp; }, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " given " + describe(c.given));
        World w;
        EngineParameters p = w.parameters();
        p.*c.parameter = c.given;
        w.initialize(p);
        // Exact comparison of doubles is intended; the expected values are exactly what the stated
        // conversion yields.
        EXPECT_EQ(c.stored(w.state()), c.expected);
        // No conversion here is expected to raise a message.
        EXPECT_TRUE(w.messageTexts().empty());
    }
}

// Only three slots are given numbers; the other five are left at the World's defaults, and all
// eight are expected to read "0".
TEST(InitializeEngine, FileSettingsAreStoredAsText) {
    World w;
    EngineParameters p = w.parameters();
    // Numbers that read as "0" mark empty slots like the text does: no file message follows.
    p.PFile10 = Value::int16(0);
    p.PFile20 = Value::dbl(0.0);
    p.MaskFile40 = Value::int32(0);
    w.initialize(p);
    for (int k = 0; k < 4; ++k) {
        // Both arrays have four slots. Each number must convert to the text "0", not to a numeric
        // form such as "0.0".
        EXPECT_EQ(w.state().ParticleFile[k], "0");
        EXPECT_EQ(w.state().MaskingFile[k], "0");
    }
    EXPECT_TRUE(w.messageTexts().empty());
}

// Maps a whole number 0 to 4 to a fixed text. Any other value leaves RenderingMethode as it was,
// which is empty in a fresh World.
TEST(InitializeEngine, RenderingMethodeIsTheCodeTextOfNumbersZeroToFourAndOtherwiseUnchanged) {
    struct Case {
        Value given;
        const char* expected;
    };
    // 2.0 hits the table but 2.5 does not, so no rounding happens before the lookup. Text "3" is
    // converted and matches like the number 3.
    const std::vector<Case> cases = {
        {Value::int16(0), "15597702"}, {Value::int16(1), "6684742"},  {Value::dbl(2.0), "4457256"},
        {Value("3"), "13369376"},      {Value::int32(4), "8913094"},  {Value::int16(7), ""},
        {Value::dbl(2.5), ""},         {Value::int16(-1), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("RenderMethode0 " + describe(c.given));
        World w;
        EngineParameters p = w.parameters();
        p.RenderMethode0 = c.given;
        w.initialize(p);
        EXPECT_EQ(w.state().RenderingMethode, c.expected);
    }

    // A number outside the table keeps whatever an earlier call chose.
    World w;
    EngineParameters p = w.parameters();
    p.RenderMethode0 = Value::int16(3);
    w.initialize(p);
    p.RenderMethode0 = Value::int16(7);
    w.initialize(p);
    EXPECT_EQ(w.state().RenderingMethode, "13369376");
    EXPECT_TRUE(w.messageTexts().empty());
}

// The comparison is made on the given value itself, so 0.5 counts as above zero although it would
// round to 0.
TEST(InitializeEngine, LinearGravityIsTrueOnlyForValuesAboveZero) {
    struct Case {
        Value given;
        bool expected;
    };
    // Boolean true is expected to give false, i.e. it does not count as above zero.
    const std::vector<Case> cases = {
        {Value::int16(1), true},        {Value::int16(-1), false}, {Value::int16(0), false},
        {Value::dbl(0.5), true},        {Value("2"), true},        {Value::boolean(true), false},
        {Value::dbl(-0.25), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("LinGrav0 " + describe(c.given));
        World w;
        EngineParameters p = w.parameters();
        p.LinGrav0 = c.given;
        // Start from the opposite, so that "not stored" cannot pass for the expected value.
        w.state().LinearGravity = !c.expected;
        w.initialize(p);
        EXPECT_EQ(w.state().LinearGravity, c.expected);
    }
}

// PreRenderCyclesAmount is the rounded 16-bit amount, and PreRenderEnabled is 1 when that amount
// is at least 1, else 0.
TEST(InitializeEngine, PreRenderingIsEnabledFromOneConvertedCycleOn) {
    struct Case {
        Value given;
        std::int16_t amount;
        std::int16_t enabled;
    };
    // 0.5 rounds to 0 and stays disabled, 1.5 rounds to 2 and enables, and -5 is stored as it is
    // but disabled.
    const std::vector<Case> cases = {
        {Value::int16(0), 0, 0},   {Value::int16(1), 1, 1}, {Value::int16(-5), -5, 0},
        {Value::dbl(0.5), 0, 0},   {Value::dbl(1.5), 2, 1}, {Value("3"), 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("PreRenderCycle0 " + describe(c.given));
        World w;
        // Preset to 7 so that both expected results, 0 and 1, must actually be written.
        w.state().PreRenderEnabled = 7;
        EngineParameters p = w.parameters();
        p.PreRenderCycle0 = c.given;
        w.initialize(p);
        EXPECT_EQ(w.state().PreRenderCyclesAmount, c.amount);
        EXPECT_EQ(w.state().PreRenderEnabled, c.enabled);
    }
}

// Handles arrive as decimal text and must be converted to the numbers the host uses.
TEST(InitializeEngine, HostHandlesGivenAsNumericTextAreBound) {
    World w;
    EngineParameters p = w.parameters();
    p.HDCC = Value(std::to_string(w.host.hDC()));
    p.hWnd0 = Value(std::to_string(w.host.hWnd()));
    w.initialize(p);
    EXPECT_EQ(w.state().HostDC, w.host.hDC());
    EXPECT_EQ(w.control.HostWindow, w.host.hWnd());
    // The background was read through the converted handle, at the default rectangle's origin.
    EXPECT_TRUE(showsBackgroundFrom(w.control.picBackground, 10, 20));
}

// --- surfaces, rectangle and timers -------------------------------------------------------------

TEST(InitializeEngine, FirstCallSavesTheBackgroundUnderTheRectangleWithoutTouchingTheHost) {
    // Default parameters throughout; this is the first call on a fresh World.
    World w;
    w.initialize();

    EXPECT_EQ(w.state().HostDC, w.host.hDC());
    EXPECT_EQ(w.control.HostWindow, w.host.hWnd());
    // Rect edges are left, top, left + width, top + height: 10 + 100 = 110 and 20 + 80 = 100.
    EXPECT_EQ(w.control.HostRect, (Rect{10, 20, 110, 100}));

    ASSERT_EQ(w.control.picBackground.width(), 100);
    ASSERT_EQ(w.control.picBackground.height(), 80);
    EXPECT_TRUE(showsBackgroundFrom(w.control.picBackground, 10, 20));
    ASSERT_EQ(w.control.picScreen.width(), 100);
    ASSERT_EQ(w.control.picScreen.height(), 80);
    // Clearing the composition surface brings the saved background back.
    w.control.picScreen.set(3, 4, 0);
    w.control.picScreen.clear();
    EXPECT_TRUE(showsBackgroundFrom(w.control.picScreen, 10, 20));

    // The host surface over its whole 200 by 150 area still shows only background, and it was
    // never asked to redraw.
    EXPECT_EQ(pixelsOffBackground(w, Rect{0, 0, 200, 150}), 0);
    EXPECT_EQ(w.host.redrawCount(), 0);

    // The timer gets a one millisecond interval but stays off until particles are started.
    EXPECT_EQ(w.control.tmrInit().interval(), 1);
    EXPECT_FALSE(w.control.tmrInit().enabled());
    EXPECT_FALSE(w.control.tmrPreRender().enabled());

    // Pictures are loaded first, then the Designer's view and last the File Selector's, which
    // is created by that refresh and so fills its rows twice: newest line on top.
    const std::string log = w.log();
    // Two file-info lines come from picture loading; "New settings received" comes after them.
    EXPECT_TRUE(log.starts_with("D: Particle file info received\r\nD: Particle file info received\r\n"
                                "D: New settings received\r\n"))
        << log;
    EXPECT_TRUE(log.ends_with("D: Particle files loaded\r\n")) << log;
    EXPECT_TRUE(w.windows.hasFileSelector());
    EXPECT_FALSE(w.windows.designer().window().visible());
    EXPECT_TRUE(w.messageTexts().empty());
}

// Edges are rounded sums of the converted values, not sums of rounded values. In the third case
// 1.0 + 99.5 = 100.5 rounds to 100, while rounding 99.5 first would give 101. Top 3.5 rounds to 4,
// and bottom 3.5 + 41 = 44.5 rounds to 44.
TEST(InitializeEngine, RectangleEdgesAreNumericSumsRoundedToEven) {
    struct Case {
        Value width, x, y;
        std::int16_t height;
        Rect expected;
    };
    const std::vector<Case> cases = {
        {Value("100"), Value("10"), Value("20"), 80, Rect{10, 20, 110, 100}},  // text sums, not joins
        {Value::int16(100), Value::dbl(10.5), Value::dbl(20.5), 80, Rect{10, 20, 110, 100}},
        {Value::dbl(99.5), Value::dbl(1.0), Value::dbl(3.5), 41, Rect{1, 4, 100, 44}},
        {Value("99.5"), Value("0.5"), Value::int32(0), 10, Rect{0, 0, 100, 10}},
    };
    // The default width, height and position are all replaced, so only the case decides the
    // rectangle.
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.width) + " wide at " + describe(c.x) + ", " + describe(c.y));
        World w;
        EngineParameters p = w.parameters();
        p.Width0 = c.width;
        p.Height0 = Value::int16(c.height);
        p.X0 = c.x;
        p.Y0 = c.y;
        w.initialize(p);
        EXPECT_EQ(w.control.HostRect, c.expected);
        EXPECT_TRUE(w.messageTexts().empty());
    }
}

// Draws one frame, then re-initializes with a 40 by 30 rectangle at the same origin on the same
// surface.
TEST(InitializeEngine, AgainOnTheSameSurfaceWipesTheWholeOldRectangleBeforeSavingTheNewBackground) {
    World w;
    EngineParameters p = w.parameters();
    p.EmitX0 = Value::int16(5);  // sprites at (15, 25) on the host: inside the new rectangle too
    p.EmitY0 = Value::int16(5);
    w.initialize(p);
    w.control.StartParticles();
    // Advancing the platform clock one step lets the started timer render one frame onto the host.
    w.platform.advance(1);
    const Rect old{10, 20, 110, 100};
    // Without pixels to remove, the later wipe check could not fail.
    ASSERT_GT(pixelsOffBackground(w, old), 0) << "the first frame should show the particles";
    const int redraws = w.host.redrawCount();

    p.Width0 = Value::int16(40);
    p.Height0 = Value::int16(30);
    // Same handles, so this counts as the same surface and the old rectangle must be wiped.
    w.initialize(p);

    // The old 100 by 80 area is clean, not only the part outside the new rectangle, and one redraw
    // covered exactly that old area.
    EXPECT_EQ(pixelsOffBackground(w, old), 0);
    EXPECT_EQ(w.host.redrawCount(), redraws + 1);
    EXPECT_EQ(w.host.lastRedrawRect(), old);
    EXPECT_EQ(w.state().HostDC, w.host.hDC());
    EXPECT_EQ(w.control.HostRect, (Rect{10, 20, 50, 50}));
    ASSERT_EQ(w.control.picBackground.width(), 40);
    ASSERT_EQ(w.control.picBackground.height(), 30);
    // The sprites at (15, 25) lie inside the new rectangle, so a clean saved background proves the
    // wipe ran before the save.
    EXPECT_TRUE(showsBackgroundFrom(w.control.picBackground, 10, 20)) << "saved before the wipe";
    EXPECT_EQ(w.control.picScreen.picture().width, 40);
}

// Binds the same control to a second host surface after a frame was drawn on the first.
TEST(InitializeEngine, OnAnotherSurfaceAdoptsItAndLeavesTheOldOneAlone) {
    World w;
    w.initialize();
    w.control.StartParticles();
    w.platform.advance(1);
    const Image drawn = w.host.surface().image();
    const int redraws = w.host.redrawCount();
    ASSERT_GT(pixelsOffBackground(w, Rect{10, 20, 110, 100}), 0);

    const Pixel other = rgb(1, 2, 3);
    // A uniform image, so any pixel of picBackground equal to `other` was read from the second
    // surface.
    HostSurface second(w.platform, Image{200, 150, std::vector<Pixel>(200 * 150, other)});
    EngineParameters p = w.parameters();
    p.HDCC = Value::int32(second.hDC());
    p.hWnd0 = Value::int32(second.hWnd());
    w.initialize(p);

    // The first surface keeps the drawn frame pixel for pixel and gets no redraw: switching
    // surfaces does not wipe.
    EXPECT_EQ(w.host.surface().image().pixels, drawn.pixels);
    EXPECT_EQ(w.host.redrawCount(), redraws);
    EXPECT_EQ(w.state().HostDC, second.hDC());
    EXPECT_EQ(w.control.HostWindow, second.hWnd());
    // Corners (0, 0) and (99, 79) of the 100 by 80 background both come from the second surface.
    EXPECT_EQ(w.control.picBackground.at(0, 0), other);
    EXPECT_EQ(w.control.picBackground.at(99, 79), other);
}

TEST(InitializeEngine, NeitherStartsNorMovesAnything) {
    World w;
    // Marked particles and a nonzero RenderedCycles let any reset or movement during
    // initialization show.
    markParticles(w.state());
    w.state().RenderedCycles = 4;
    w.initialize();
    EXPECT_FALSE(w.control.tmrInit().enabled());
    EXPECT_FALSE(w.control.tmrPreRender().enabled());
    EXPECT_FALSE(w.control.ParticlesVisible);
    EXPECT_EQ(w.state().RenderedCycles, 4);
    // Indices 0 and 9 are inside the default amount, while 10 and 9999 are beyond it; none may be
    // rewritten.
    for (int i : {0, 9, 10, 9999}) EXPECT_TRUE(particleIsMarked(w.state().Particles[i])) << i;
    // No random number was drawn.
    Random fresh(1);
    // The World's generator is seeded like Random(1), so equal next draws mean initialization
    // consumed none.
    EXPECT_EQ(w.context.random().next(), fresh.next());
}

// A second call while particles run must not stop them or reset their positions.
TEST(InitializeEngine, AgainOnARunningEngineKeepsItRunningWithTheTimerAtOneMillisecond) {
    World w;
    w.initialize();
    w.control.StartParticles();
    w.platform.advance(1);
    // After one tick the interval is no longer 1, so resetting it to 1 is observable.
    ASSERT_EQ(w.control.tmrInit().interval(), 20);
    const auto before = w.state().Particles;

    // Default parameters again, on the same surface as the first call.
    w.initialize();

    EXPECT_TRUE(w.control.tmrInit().enabled());
    EXPECT_EQ(w.control.tmrInit().interval(), 1);
    EXPECT_TRUE(w.control.ParticlesVisible);
    for (int i = 0; i < 10; ++i) {
        // The first ten particles keep X and Life, so neither reseeding nor a tick happened during
        // the call.
        EXPECT_EQ(w.state().Particles[i].X, before[i].X);
        EXPECT_EQ(w.state().Particles[i].Life, before[i].Life);
    }
}

// --- failures -----------------------------------------------------------------------------------

TEST(InitializeEngine, HeightBeyondSixteenBitsStopsAfterWidthWasStored) {
    // A successful first call fills every setting, so the values kept after the failure show where
    // it stopped.
    World w;
    w.initialize();
    w.state().PictureCount = 3;  // picture loading would set it afresh
    const std::string log = w.log();

    EngineParameters p = w.parameters();
    p.Width0 = Value::int16(60);
    // 40000 does not fit a 16-bit height, so this conversion fails.
    p.Height0 = Value::int32(40000);
    p.X0 = Value::int16(5);
    p.Y0 = Value::int16(6);
    p.EmitX0 = Value::int16(7);
    p.Opt10 = Value::int16(3);
    p.RenderMethode0 = Value::int16(3);
    w.initialize(p);

    // Exactly one message box, with style 16 and this title.
    ASSERT_EQ(w.platform.messages().size(), 1u);
    const RecordedMessage& m = w.platform.messages()[0];
    EXPECT_EQ(m.style, 16);
    EXPECT_EQ(m.title, "Unexpected error...");
    EXPECT_EQ(m.text, unexpectedErrorText("A3", "Overflow"));

    EngineState& s = w.state();
    // Width, converted before Height, holds the new 60; every setting after it keeps what the
    // first call stored.
    EXPECT_TRUE(s.Width.sameAs(Value::int16(60)));
    EXPECT_EQ(s.Height, 80);
    EXPECT_TRUE(s.XPos.sameAs(Value::int16(10)));
    EXPECT_TRUE(s.YPos.sameAs(Value::int16(20)));
    EXPECT_EQ(s.EmitterXPos, 50);
    EXPECT_EQ(s.MovementOption, 13);
    EXPECT_EQ(s.RenderingMethode, "15597702");
    // The rectangle and background stay from the first call because the failure comes before they
    // are rebuilt.
    EXPECT_EQ(w.control.HostRect, (Rect{10, 20, 110, 100}));
    EXPECT_EQ(w.control.picBackground.width(), 100);
    EXPECT_EQ(s.PictureCount, 3);
    // No new log lines, so neither picture loading nor the refresh ran.
    EXPECT_EQ(w.log(), log);
}

TEST(InitializeEngine, FailuresEndTheCallWhereTheyHappen) {
    struct Case {
        const char* what;
        std::function<void(EngineParameters&)> spoil;
        const char* description;
        std::function<bool(World&)> storedBefore;  // a step before the failure took effect
        std::function<bool(World&)> notAfter;      // a step after it did not
    };
    // Together the cases show the order of steps: hWnd is bound before HDCC is converted, and HDCC
    // before Width. HostRect comes before the amount, and the amount before ParticleSpeed. The
    // second particle file and LifeAssurance come before the first mask file and the rendering
    // text. DeathOffSet comes before twinkle, and twinkle before the timer interval and
    // MovementDelay. RandomEmitXLow comes before the upper x bound, and that before
    // RandomEmitYLow. 32767.5 rounds to even, 32768, one beyond the 16-bit range.
    const std::vector<Case> cases = {
        {"HDCC that is not a number", [](auto& p) { p.HDCC = Value("screen"); }, "Type mismatch",
         [](World& w) { return w.control.HostWindow == w.host.hWnd(); },
         [](World& w) { return w.state().HostDC == 0 && w.state().Width.isEmpty(); }},
        {"amount that is not a number", [](auto& p) { p.PAmount0 = Value("many"); }, "Type mismatch",
         [](World& w) { return w.control.HostRect == Rect{10, 20, 110, 100}; },
         [](World& w) { return w.state().ParticleSpeed == 0.0f && w.state().ParticleUpperIndex == 0; }},
        {"null particle file", [](auto& p) { p.PFile30 = Value::null(); }, "Invalid use of Null",
         [](World& w) { return w.state().ParticleFile[1] == "0" && w.state().LifeAssurance == 50.0f; },
         [](World& w) { return w.state().MaskingFile[0].empty() && w.state().RenderingMethode.empty(); }},
        {"twinkle beyond 16 bits", [](auto& p) { p.Twinkle0 = Value::int32(-40000); }, "Overflow",
         [](World& w) { return w.state().DeathOffSet.sameAs(Value::int16(0)); },
         [](World& w) { return w.control.tmrInit().interval() == 10 && w.state().MovementDelay == 0; }},
        {"upper x bound beyond 16 bits", [](auto& p) { p.RndEmitXUp0 = Value::dbl(32767.5); }, "Overflow",
         [](World& w) { return w.state().RandomEmitXLow.sameAs(Value::int16(0)); },
         [](World& w) { return w.state().RandomEmitYLow.isEmpty(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        // PictureCount preset to 3 so a picture load that ran would show by changing it.
        w.state().PictureCount = 3;
        EngineParameters p = w.parameters();
        c.spoil(p);
        w.initialize(p);
        // Exactly one message, carrying the description of the failure.
        EXPECT_EQ(w.messageTexts(), std::vector<std::string>{unexpectedErrorText("A3", c.description)});
        EXPECT_TRUE(c.storedBefore(w));
        EXPECT_TRUE(c.notAfter(w));
        EXPECT_EQ(w.state().PictureCount, 3);
        // Empty log: every failure stops the call before any picture loading or refresh.
        EXPECT_EQ(w.log(), "");
    }
}

// Width and height that convert but that no surface accepts make the platform report in its own
// words. Widths that fail conversion are reported by their conversion error.
TEST(InitializeEngine, GeometryNoSurfaceCanHoldIsReportedWithoutHarm) {
    struct Case {
        Value width;
        Value height;
        const char* description;  // nullptr: the platform's own words
    };
    // A width that converts lets a later call on the same surface wipe and start afresh; one that
    // does not convert fails that later call's wipe too, so only the first kind is retried here.
    const std::vector<Case> cases = {
        {Value::dbl(1e9), Value::int16(80), nullptr},
        {Value::int16(-5), Value::int16(80), nullptr},
        {Value::int16(100), Value::int16(-1), nullptr},
        {Value::dbl(1e10), Value::int16(80), "Overflow"},
        {Value("wide"), Value::int16(80), "Type mismatch"},
    };
    // Each geometry case is run in a fresh World with only width and height changed.
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.width) + " x " + describe(c.height));
        World w;
        EngineParameters p = w.parameters();
        p.Width0 = c.width;
        p.Height0 = c.height;
        w.initialize(p);
        const std::vector<std::string> texts = w.messageTexts();
        ASSERT_EQ(texts.size(), 1u);
        if (c.description != nullptr) {
            EXPECT_EQ(texts[0], unexpectedErrorText("A3", c.description));
        } else {
            // The platform's own message keeps the common prefix and adds a nonempty description.
            EXPECT_TRUE(texts[0].starts_with(unexpectedErrorText("A3", ""))) << texts[0];
            EXPECT_GT(texts[0].size(), unexpectedErrorText("A3", "").size()) << "a description is given";
        }
        // Width is stored as given before the surface fails.
        EXPECT_TRUE(w.state().Width.sameAs(c.width));
        EXPECT_EQ(w.log(), "");
        if (c.description != nullptr) continue;

        // Clears the recorded messages so the retry's emptiness check sees only its own.
        w.platform.clearMessages();
        // A retry with defaults on the same surface must succeed and rebuild a full 100-wide
        // background.
        w.initialize();
        EXPECT_TRUE(w.messageTexts().empty());
        EXPECT_EQ(w.control.picBackground.width(), 100);
        EXPECT_TRUE(showsBackgroundFrom(w.control.picBackground, 10, 20));
    }
}

// --- shared state -------------------------------------------------------------------------------

TEST(InitializeEngine, TwoComponentsOnOneThreadShareSettingsAndParticles) {
    World w;
    w.initialize();
    // A second control on the same context, so it shares the first control's state.
    ParticleControl second(w.context);
    EngineParameters p = w.parameters();
    p.EmitX0 = Value::int16(70);
    p.PAmount0 = Value::int16(3);
    // Only the second control is initialized, with emitter x 70 and three particles.
    second.InitializeEngine(p);

    // The first control sees the emitter moved to 70 although it was never re-initialized.
    EXPECT_EQ(w.control.state().EmitterXPos, 70);
    EXPECT_EQ(&w.control.state(), &second.state());
    // Each keeps its own binding.
    EXPECT_EQ(w.control.HostRect, (Rect{10, 20, 110, 100}));

    // The first component now draws what the second configured.
    w.control.StartParticles();
    w.platform.advance(1);
    // Index 2 is the last of three particles, seeded at the new emitter x.
    EXPECT_EQ(w.state().Particles[2].X, 70);
    EXPECT_EQ(w.state().Particles[3].Life, 0) << "only three particles take part";
    // (80, 60) is the new emitter (70, 40) offset by the rectangle origin (10, 20), and it is
    // drawn. (60, 60) is the old emitter position, and it is left as background.
    EXPECT_NE(w.host.surface().at(80, 60), backgroundPixel(80, 60));
    EXPECT_EQ(w.host.surface().at(60, 60), backgroundPixel(60, 60));
    EXPECT_TRUE(w.messageTexts().empty());
}

}  // namespace
}  // namespace sparkwell::test
