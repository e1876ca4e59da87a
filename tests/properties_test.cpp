/*
 * Tests ParticleControl::SetProperty against the plain World setup: how each property converts its
 * value, stores it in EngineState, announces it through PropertyChanged, and logs the Designer
 * refresh line. The PropertiesTest fixture starts from an initialised world with an empty log, no
 * messages and a recorder for notifications. A shared table of settings drives the general checks:
 * valid text is stored, text that is no number is ignored, and a Null is reported under the
 * property's own routine. Separate tests then cover the special cases: rounding, exact-text
 * choice, the timer, pre-rendering, picture files and HDCChange. Loops call forget() before each
 * case, so records never mix between cases, but EngineState carries over.
 */
#include "support/world.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace sparkwell::test {
namespace {

const Rect kRect{10, 20, 110, 100};  // the plain setup's rectangle on the host
// refreshed() searches the whole log for this text, including its CR LF ending, so other lines
// around it do not matter.
constexpr const char* kRefreshLine = "D: New settings received\r\n";

// The plain setup, initialised, with an empty log, no messages, and the container's
// notifications recorded.
class PropertiesTest : public ::testing::Test {
protected:
    // The world is initialised before the handler is installed, so no notification from
    // initialisation is recorded; the log and messages from initialisation are then cleared as
    // well.
    PropertiesTest() {
        w.initialize();
        w.context.clearEventLog();
        w.platform.clearMessages();
        w.control.PropertyChanged = [this](const std::string& name) { notified.push_back(name); };
    }

    // Returns what SetProperty returns: the Null test shows true even when the property reports an
    // error, and only names that are not properties give false.
    bool set(const std::string& name, const Value& value) { return w.control.SetProperty(name, value); }
    // The Designer refresh logs its line; it may log others beside it.
    bool refreshed() { return w.log().find(kRefreshLine) != std::string::npos; }
    // Clears only the three records. Settings stay as the previous case left them, and some tests
    // rely on that, e.g. TwinkelIntensity keeps the 12 set before its failing cases.
    void forget() {
        notified.clear();
        w.context.clearEventLog();
        w.platform.clearMessages();
    }
    // What ignored input must leave behind: no notification, an empty log and no message.
    void expectNothingHappened() {
        EXPECT_TRUE(notified.empty());
        EXPECT_EQ(w.log(), "");
        EXPECT_TRUE(w.messageTexts().empty());
    }
    // A failed conversion must produce exactly one unexpected-error message, naming the routine
    // and the description, with no notification and no refresh line, since the property stops
    // before announcing.
    void expectOnlyReport(const std::string& routine, const std::string& description) {
        EXPECT_EQ(w.messageTexts(), std::vector<std::string>{unexpectedErrorText(routine, description)});
        EXPECT_TRUE(notified.empty());
        EXPECT_FALSE(refreshed());
    }

    // The world under test: its state, control, host, platform and log.
    World w;
    // Names from PropertyChanged, in the order they came.
    std::vector<std::string> notified;
};

// A setting read back as a Value of the kind it is stored as.
using Reader = std::function<Value(const EngineState&)>;
// Builds a Reader from a pointer to a member, wrapping the field in a Value of its stored kind so
// that sameAs compares the kind as well as the value.
Reader int16Of(std::int16_t EngineState::*field) {
    return [field](const EngineState& s) { return Value::int16(s.*field); };
}
Reader singleOf(float EngineState::*field) {
    return [field](const EngineState& s) { return Value::single(s.*field); };
}
Reader valueOf(Value EngineState::*field) {
    return [field](const EngineState& s) { return s.*field; };
}

// One row of the setting table: the property name, the Value passed in, how to read the result
// back, and what that read must equal.
struct SettingCase {
    const char* name;
    Value given;
    Reader read;
    Value expected;
};

// Every numeric-tested property but the few with their own tests below, each once.
std::vector<SettingCase> settingCases() {
    // Worked rows: ParticleAmount "12" stores the highest index 11. Height "2.5" becomes 2 and 3.5
    // becomes 4, which is rounding half to even. Properties stored as text, such as XPos " 7 " or
    // YPos "&H10", keep the text exactly. LinearGravity "0.001" becomes true.
    return {
        {"ParticleAmount", Value("12"), int16Of(&EngineState::ParticleUpperIndex), Value::int16(11)},
        {"Width", Value("120.5"), valueOf(&EngineState::Width), Value("120.5")},
        // A number given to a text property arrives as its text.
        {"Width", Value::int16(120), valueOf(&EngineState::Width), Value("120")},
        {"Height", Value("2.5"), int16Of(&EngineState::Height), Value::int16(2)},
        {"Height", Value::dbl(3.5), int16Of(&EngineState::Height), Value::int16(4)},
        {"XPos", Value(" 7 "), valueOf(&EngineState::XPos), Value(" 7 ")},
        {"YPos", Value("&H10"), valueOf(&EngineState::YPos), Value("&H10")},
        {"EmitterXPos", Value("-3"), int16Of(&EngineState::EmitterXPos), Value::int16(-3)},
        {"EmitterYPos", Value("41"), int16Of(&EngineState::EmitterYPos), Value::int16(41)},
        {"SpreadX", Value("1e2"), valueOf(&EngineState::SpreadX), Value("1e2")},
        {"SpreadY", Value("0.1"), singleOf(&EngineState::SpreadY), Value::single(0.1f)},
        {"ParticleSpeed", Value("2.25"), singleOf(&EngineState::ParticleSpeed), Value::single(2.25f)},
        {"GravityOffest", Value("0.05"), valueOf(&EngineState::GravityOffest), Value("0.05")},
        {"DeathOffSet", Value("-2"), valueOf(&EngineState::DeathOffSet), Value("-2")},
        {"WindPower", Value("1.5"), valueOf(&EngineState::WindPower), Value("1.5")},
        {"SwirlPower", Value("3"), singleOf(&EngineState::SwirlPower), Value::single(3.0f)},
        {"PreRenderCyclesAmount", Value("4"), int16Of(&EngineState::PreRenderCyclesAmount), Value::int16(4)},
        {"LifeRandomness", Value("10.5"), singleOf(&EngineState::LifeRandomness), Value::single(10.5f)},
        {"LifeAssurance", Value("60"), singleOf(&EngineState::LifeAssurance), Value::single(60.0f)},
        {"RebirthDelay1", Value("30"), int16Of(&EngineState::RebirthDelay1), Value::int16(30)},
        {"RebirthDelay2", Value("31"), int16Of(&EngineState::RebirthDelay2), Value::int16(31)},
        {"RebirthDelay3", Value("32"), int16Of(&EngineState::RebirthDelay3), Value::int16(32)},
        {"RandomEmitXLow", Value("5"), valueOf(&EngineState::RandomEmitXLow), Value("5")},
        {"RandomEmitXUp", Value("95"), int16Of(&EngineState::RandomEmitXUp), Value::int16(95)},
        {"RandomEmitYLow", Value("6"), valueOf(&EngineState::RandomEmitYLow), Value("6")},
        {"RandomEmitYUp", Value("70"), int16Of(&EngineState::RandomEmitYUp), Value::int16(70)},
        {"RenderCycleAmount", Value("250"), valueOf(&EngineState::RenderCycleAmount), Value("250")},
        {"MovementDelay", Value("35"), int16Of(&EngineState::MovementDelay), Value::int16(35)},
        {"LinearGravity", Value("0.001"), [](const EngineState& s) { return Value::boolean(s.LinearGravity); },
         Value::boolean(true)},
        {"MovementOption", Value("5"), int16Of(&EngineState::MovementOption), Value::int16(5)},
        {"ActionAfterRenderCycle", Value("1"), int16Of(&EngineState::ActionAfterRenderCycle), Value::int16(1)},
        {"RenderingMethode", Value("1"), [](const EngineState& s) { return Value(s.RenderingMethode); },
         Value("6684742")},
    };
}

// Shows a Null as Null and any other value quoted, so traces tell "" apart from a missing value.
std::string describe(const Value& v) { return v.isNull() ? "Null" : "'" + v.toText() + "'"; }

// For each row, forget() first, so notified must hold exactly this row's name and the refresh line
// must come from this set.
TEST_F(PropertiesTest, EachSettingIsConvertedStoredAnnouncedAndShownInTheDesigner) {
    for (const SettingCase& c : settingCases()) {
        SCOPED_TRACE(std::string(c.name) + " given " + describe(c.given));
        forget();
        ASSERT_TRUE(set(c.name, c.given));
        EXPECT_TRUE(c.read(w.state()).sameAs(c.expected)) << "stored " << describe(c.read(w.state()));
        EXPECT_EQ(notified, std::vector<std::string>{c.name});
        EXPECT_TRUE(refreshed());
        EXPECT_TRUE(w.messageTexts().empty());
    }
}

// Text that is no number is ignored without a trace: no change, no notification, no log line.
TEST_F(PropertiesTest, TextThatIsNoNumberDoesNothingAtAll) {
    // Each row gets three texts that are no number; "1,5x" checks that a numeric prefix is not
    // enough. The value is read before the set so the test works whatever earlier rows stored.
    for (const SettingCase& c : settingCases()) {
        for (const char* text : {"abc", "", "1,5x"}) {
            SCOPED_TRACE(std::string(c.name) + " given '" + text + "'");
            forget();
            const Value before = c.read(w.state());
            ASSERT_TRUE(set(c.name, Value(text)));
            EXPECT_TRUE(c.read(w.state()).sameAs(before));
            expectNothingHappened();
        }
    }
}

// Each text is numeric but beyond the target type. Height 40000 and RebirthDelay3 "32767.5" exceed
// the 16-bit maximum 32767; the latter rounds half to even to 32768. EmitterYPos -32769 is below
// -32768, and SpreadY 1e39 is beyond the float range.
TEST_F(PropertiesTest, AConversionOutOfRangeIsReportedByTheRowsRoutineAndStopsThere) {
    struct Case {
        const char* name;
        const char* text;
        const char* routine;
        Reader read;
    };
    const std::vector<Case> cases = {
        {"Height", "40000", "A21", int16Of(&EngineState::Height)},
        {"EmitterYPos", "-32769", "A25", int16Of(&EngineState::EmitterYPos)},
        {"SpreadY", "1e39", "A27", singleOf(&EngineState::SpreadY)},
        {"RebirthDelay3", "32767.5", "A38", int16Of(&EngineState::RebirthDelay3)},
        {"PreRenderCyclesAmount", "99999", "A33", int16Of(&EngineState::PreRenderCyclesAmount)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forget();
        // The read before the set proves the overflow leaves the stored value as it was.
        const Value before = c.read(w.state());
        set(c.name, Value(c.text));
        EXPECT_TRUE(c.read(w.state()).sameAs(before));
        expectOnlyReport(c.routine, "Overflow");
    }
}

// Every property takes text; a Null has none, and fails inside the property's own routine.
TEST_F(PropertiesTest, EveryPropertyReportsUnderItsOwnRoutine) {
    // All forty properties and their routines: A19 to A57 in table order, except TwinkelIntensity,
    // which reports as A65.
    const std::vector<std::pair<const char*, const char*>> rows = {
        {"ParticleAmount", "A19"},        {"Width", "A20"},
        {"Height", "A21"},                {"XPos", "A22"},
        {"YPos", "A23"},                  {"EmitterXPos", "A24"},
        {"EmitterYPos", "A25"},           {"SpreadX", "A26"},
        {"SpreadY", "A27"},               {"ParticleSpeed", "A28"},
        {"GravityOffest", "A29"},         {"DeathOffSet", "A30"},
        {"WindPower", "A31"},             {"SwirlPower", "A32"},
        {"PreRenderCyclesAmount", "A33"}, {"LifeRandomness", "A34"},
        {"LifeAssurance", "A35"},         {"RebirthDelay1", "A36"},
        {"RebirthDelay2", "A37"},         {"RebirthDelay3", "A38"},
        {"RandomEmitXLow", "A39"},        {"RandomEmitXUp", "A40"},
        {"RandomEmitYLow", "A41"},        {"RandomEmitYUp", "A42"},
        {"RenderCycleAmount", "A43"},     {"MovementDelay", "A44"},
        {"LinearGravity", "A45"},         {"MovementOption", "A46"},
        {"ActionAfterRenderCycle", "A47"}, {"RenderingMethode", "A48"},
        {"ParticleFile1", "A49"},         {"ParticleFile2", "A50"},
        {"ParticleFile3", "A51"},         {"ParticleFile4", "A52"},
        {"MaskingFile1", "A53"},          {"MaskingFile2", "A54"},
        {"MaskingFile3", "A55"},          {"MaskingFile4", "A56"},
        {"HDCChange", "A57"},             {"TwinkelIntensity", "A65"},
    };
    // Each name must be a property, accept the Null with a true result, and report only "Invalid
    // use of Null" under its own routine.
    for (const auto& [name, routine] : rows) {
        SCOPED_TRACE(name);
        forget();
        EXPECT_TRUE(ParticleControl::IsProperty(name));
        EXPECT_TRUE(set(name, Value::null()));
        expectOnlyReport(routine, "Invalid use of Null");
    }
}

// "height" and "hEIGHT" both match, but the notification carries the canonical spelling "Height".
TEST_F(PropertiesTest, NamesAreMatchedIgnoringCaseAndNotifiedInTheirOwnSpelling) {
    EXPECT_TRUE(ParticleControl::IsProperty("height"));
    EXPECT_TRUE(set("hEIGHT", Value("40")));
    EXPECT_EQ(w.state().Height, 40);
    EXPECT_EQ(notified, std::vector<std::string>{"Height"});
}

TEST_F(PropertiesTest, NamesOutsideTheFortyAreRefusedWithoutEffect) {
    // Each is refused with false: "Heigh" is a prefix, "ParticleFile5" is beyond the four slots,
    // and "HostDC" is a state field but not a property.
    for (const char* name : {"HostDC", "PictureCount", "CommandCode", "", "ParticleFile5", "Heigh"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ParticleControl::IsProperty(name));
        EXPECT_FALSE(set(name, Value("1")));
    }
    expectNothingHappened();
}

// The stored value is the amount minus one, rounded half to even. "2.5" gives 1.5, then 2; "3.5"
// gives 2.5, then 2; "0.5" gives -0.5, then 0; "32769" gives 32768, which overflows.
TEST_F(PropertiesTest, ParticleAmountStoresTheHighestIndexRoundedToEven) {
    struct Case {
        const char* text;
        std::int16_t upper;
        bool overflows;
    };
    const std::vector<Case> cases = {
        {"1", 0, false}, {"2.5", 2, false}, {"0.5", 0, false}, {"3.5", 2, false}, {"32769", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        forget();
        // Presetting 77 makes a value left unchanged by the overflow case visible.
        w.state().ParticleUpperIndex = 77;
        set("ParticleAmount", Value(c.text));
        if (c.overflows) {
            EXPECT_EQ(w.state().ParticleUpperIndex, 77);
            expectOnlyReport("A19", "Overflow");
        } else {
            EXPECT_EQ(w.state().ParticleUpperIndex, c.upper);
            EXPECT_EQ(notified, std::vector<std::string>{"ParticleAmount"});
        }
    }
}

TEST_F(PropertiesTest, LinearGravityIsTrueOnlyAboveZero) {
    for (const auto& [text, expected] : std::vector<std::pair<const char*, bool>>{
             {"-1", false}, {"0", false}, {"0.001", true}, {"1", true}}) {
        SCOPED_TRACE(text);
        // Each case starts from the opposite value, so a set that changes nothing cannot pass.
        w.state().LinearGravity = !expected;
        set("LinearGravity", Value(text));
        EXPECT_EQ(w.state().LinearGravity, expected);
    }
}

TEST_F(PropertiesTest, RenderingMethodeChoosesByExactTextAndOtherNumbersLeaveItButStillAnnounce) {
    const std::vector<std::pair<const char*, const char*>> chosen = {
        {"0", "15597702"}, {"1", "6684742"}, {"2", "4457256"}, {"3", "13369376"}, {"4", "8913094"}};
    // Only these exact texts choose a stored value; the stored strings are compared as given.
    for (const auto& [text, stored] : chosen) {
        SCOPED_TRACE(text);
        set("RenderingMethode", Value(text));
        EXPECT_EQ(w.state().RenderingMethode, stored);
    }
    // Each of these is a number but not one of the exact texts, so the stored choice stays while
    // the property still notifies and refreshes.
    for (const char* text : {"5", "03", "3.0", " 3", "-0"}) {
        SCOPED_TRACE(text);
        forget();
        w.state().RenderingMethode = "6684742";
        set("RenderingMethode", Value(text));
        EXPECT_EQ(w.state().RenderingMethode, "6684742");
        EXPECT_EQ(notified, std::vector<std::string>{"RenderingMethode"});
        EXPECT_TRUE(refreshed());
    }
}

// Without the numeric test, text that is no number reaches the conversion and fails there.
TEST_F(PropertiesTest, TwinkelIntensityConvertsWithoutTheNumericTest) {
    set("TwinkelIntensity", Value("12"));
    EXPECT_EQ(w.state().TwinkelIntensity, 12);
    EXPECT_EQ(notified, std::vector<std::string>{"TwinkelIntensity"});

    // Text that is no number fails with a Type mismatch under A65, and the 12 from the first set
    // remains.
    for (const char* text : {"abc", ""}) {
        SCOPED_TRACE(std::string("'") + text + "'");
        forget();
        set("TwinkelIntensity", Value(text));
        EXPECT_EQ(w.state().TwinkelIntensity, 12);
        expectOnlyReport("A65", "Type mismatch");
    }
}

// The timer interval is set before the setting is converted, so a value that fits only the timer
// changes the timer alone. Whether the timer is enabled is never touched.
TEST_F(PropertiesTest, MovementDelaySetsTheRenderTimerFirstAndLeavesItRunningOrNot) {
    for (const bool running : {true, false}) {
        SCOPED_TRACE(running ? "running" : "stopped");
        forget();
        w.state().MovementDelay = 20;
        w.control.tmrInit().setInterval(20);
        w.control.tmrInit().setEnabled(running);

        // No minimum here; the Designer's apply keeps its own.
        set("MovementDelay", Value("0"));
        EXPECT_EQ(w.control.tmrInit().interval(), 0);
        EXPECT_EQ(w.state().MovementDelay, 0);
        EXPECT_EQ(w.control.tmrInit().enabled(), running);
        EXPECT_EQ(notified, std::vector<std::string>{"MovementDelay"});

        // Fits the timer but not the setting: the timer has it, the setting does not.
        forget();
        set("MovementDelay", Value("40000"));
        EXPECT_EQ(w.control.tmrInit().interval(), 40000);
        EXPECT_EQ(w.state().MovementDelay, 0);
        EXPECT_EQ(w.control.tmrInit().enabled(), running);
        expectOnlyReport("A44", "Overflow");

        // Fits neither: nothing changes.
        forget();
        set("MovementDelay", Value("3000000000"));
        EXPECT_EQ(w.control.tmrInit().interval(), 40000);
        expectOnlyReport("A44", "Overflow");
    }
}

// Pre-rendering is enabled when the rounded amount is 1 or more: "0.6" rounds to 1 and enables it,
// "0.5" rounds half to even to 0, and "-3" stays disabled.
TEST_F(PropertiesTest, PreRenderingIsEnabledByAnAmountOfOneOrMore) {
    struct Case {
        const char* text;
        std::int16_t amount;
        std::int16_t enabled;
    };
    for (const Case& c : std::vector<Case>{{"0", 0, 0}, {"-3", -3, 0}, {"1", 1, 1}, {"0.6", 1, 1}, {"0.5", 0, 0}}) {
        SCOPED_TRACE(c.text);
        // Starts from the opposite flag, so an unchanged flag fails the check.
        w.state().PreRenderEnabled = static_cast<std::int16_t>(1 - c.enabled);
        set("PreRenderCyclesAmount", Value(c.text));
        EXPECT_EQ(w.state().PreRenderCyclesAmount, c.amount);
        EXPECT_EQ(w.state().PreRenderEnabled, c.enabled);
    }
}

// The Designer may object to such an option when it refreshes; the property does not.
TEST_F(PropertiesTest, MovementOptionStoresAValueOutsideTheModelsToo) {
    set("MovementOption", Value("99"));
    EXPECT_EQ(w.state().MovementOption, 99);
    EXPECT_EQ(notified, std::vector<std::string>{"MovementOption"});
    // Messages from elsewhere may appear; none may name the property's routine A46.
    for (const std::string& text : w.messageTexts()) EXPECT_EQ(text.find("routine A46"), std::string::npos);
}

// --- picture files ----------------------------------------------------------------------------

class FilePropertiesTest : public PropertiesTest {
protected:
    // Bitmap files that the file tests write and then name in properties.
    TempFolder folder;
};

// The digit in each name picks slot digit minus one, in the mask or particle arrays. Setting it
// both stores the path and reloads that slot's picture.
TEST_F(FilePropertiesTest, EachFilePropertyStoresItsSlotAndReloadsThePicturesAfterTheRefresh) {
    struct Case {
        const char* name;
        bool mask;
        std::size_t slot;
    };
    const std::vector<Case> cases = {
        {"ParticleFile1", false, 0}, {"ParticleFile2", false, 1}, {"ParticleFile3", false, 2},
        {"ParticleFile4", false, 3}, {"MaskingFile1", true, 0},   {"MaskingFile2", true, 1},
        {"MaskingFile3", true, 2},   {"MaskingFile4", true, 3},
    };
    Pixel colour = 0x00102030;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forget();
        // Each case gets a different colour, so a slot still holding an earlier picture would fail
        // the pixel check.
        colour += 0x00010101;
        const std::string path = writeSolidBmp(folder, std::string(c.name) + ".bmp", 5, 4, colour);

        set(c.name, Value(path));

        EngineState& s = w.state();
        EXPECT_EQ((c.mask ? s.MaskingFile : s.ParticleFile)[c.slot], path);
        const Surface& slot = (c.mask ? w.control.picMask : w.control.picPart)[c.slot];
        EXPECT_EQ(slot.width(), 5);
        // (4, 3) is the bottom-right pixel of the 5 by 4 file.
        EXPECT_EQ(slot.at(4, 3), colour);
        EXPECT_EQ(notified, std::vector<std::string>{c.name});
        // Newest line on top: the reload came after the refresh.
        const std::string log = w.log();
        // The log puts the newest line first, so the reload line at position 0 shows it came after
        // the refresh line.
        EXPECT_EQ(log.find("D: Particle files loaded\r\n"), 0u) << log;
        EXPECT_NE(log.find(kRefreshLine), std::string::npos);
        EXPECT_TRUE(w.messageTexts().empty());
    }
    EXPECT_EQ(w.state().PictureCount, 4);
    EXPECT_TRUE(w.state().MaskLoaded);
}

// Slots three and four name real files before the set; the later count of 2 reflects those two
// alone.
TEST_F(FilePropertiesTest, AnyTextIsStoredAndTheReloadCountsWhatIsThere) {
    w.state().ParticleFile[2] = writeSolidBmp(folder, "c.bmp", 3, 3, 0x00FF0000);
    w.state().ParticleFile[3] = writeSolidBmp(folder, "d.bmp", 3, 3, 0x0000FF00);

    set("ParticleFile2", Value("0"));
    // "0" is stored as text like any path; the reload raises no message for it.
    EXPECT_EQ(w.state().ParticleFile[1], "0");
    EXPECT_EQ(w.state().PictureCount, 2);
    EXPECT_EQ(w.control.picPart[2].at(0, 0), 0x00FF0000);
    EXPECT_EQ(w.control.picPart[3].at(0, 0), 0x0000FF00);
    EXPECT_TRUE(w.messageTexts().empty());

    // A path that names nothing is stored too; the reload reports it.
    const std::string missing = folder.file("absent.bmp");
    set("MaskingFile4", Value(missing));
    EXPECT_EQ(w.state().MaskingFile[3], missing);
    // A missing mask path is still stored; only the reload reports it.
    EXPECT_EQ(w.messageTexts(), std::vector<std::string>{"The mask file " + missing + " was not found..."});
    EXPECT_EQ(notified, (std::vector<std::string>{"ParticleFile2", "MaskingFile4"}));
}

// --- HDCChange --------------------------------------------------------------------------------

TEST_F(PropertiesTest, HDCChangeWithTheCurrentContextRepaintsTheHostFromTheBackground) {
    // Starting the particles and advancing 1 ms draws them, so the check below shows the host
    // really has pixels off the background to wipe.
    w.control.StartParticles();
    w.platform.advance(1);
    ASSERT_GT(pixelsOffBackground(w, kRect), 0);
    forget();
    const int redraws = w.host.redrawCount();

    set("HDCChange", Value(std::to_string(w.host.hDC())));

    // Giving the host's own context stores it, repaints the host once over kRect, and leaves
    // picScreen showing the background from offset 10, 20. This sends no notification, yet the
    // refresh line is still logged.
    EXPECT_EQ(w.state().HostDC, w.host.hDC());
    EXPECT_TRUE(hostUntouched(w)) << "the particles are wiped off";
    EXPECT_EQ(w.host.redrawCount(), redraws + 1);
    EXPECT_EQ(w.host.lastRedrawRect(), kRect);
    EXPECT_TRUE(showsBackgroundFrom(w.control.picScreen, 10, 20));
    EXPECT_TRUE(notified.empty()) << "HDCChange sends no notification";
    EXPECT_TRUE(refreshed());
    EXPECT_TRUE(w.messageTexts().empty());
}

TEST_F(PropertiesTest, HDCChangeWithAnotherContextTakesItsPictureAsTheBackgroundAndDrawsNothing) {
    const Pixel other = 0x00336699;
    // A second host of 200 by 150, filled with one colour, so any pixel copied from it is
    // recognisable.
    HostSurface second(w.platform, Image{200, 150, std::vector<Pixel>(200 * 150, other)});
    const int redraws = w.host.redrawCount();

    set("HDCChange", Value::int32(second.hDC()));

    // A different context becomes the background source: picBackground is filled from it at width
    // 100 and picScreen matches it, while neither host is redrawn or drawn on.
    EXPECT_EQ(w.state().HostDC, second.hDC());
    const Surface& background = w.control.picBackground;
    ASSERT_EQ(background.width(), 100);
    for (int y = 0; y < background.height(); ++y)
        for (int x = 0; x < background.width(); ++x) ASSERT_EQ(background.at(x, y), other) << x << "," << y;
    EXPECT_EQ(w.control.picScreen.picture().pixels, background.image().pixels);
    EXPECT_TRUE(hostUntouched(w));
    EXPECT_EQ(w.host.redrawCount(), redraws);
    EXPECT_EQ(second.redrawCount(), 0);
    for (const Pixel p : second.surface().pixels()) ASSERT_EQ(p, other);
    EXPECT_TRUE(notified.empty());
    EXPECT_TRUE(refreshed());
}

// Text that is no number fails under A57 with a Type mismatch, before HostDC changes.
TEST_F(PropertiesTest, HDCChangeWithNoNumberFailsBeforeAnythingChanges) {
    const std::int32_t dc = w.state().HostDC;
    for (const char* text : {"abc", ""}) {
        SCOPED_TRACE(std::string("'") + text + "'");
        forget();
        set("HDCChange", Value(text));
        EXPECT_EQ(w.state().HostDC, dc);
        expectOnlyReport("A57", "Type mismatch");
    }
}

}  // namespace
}  // namespace sparkwell::test
