/*
 * Checks what the Designer's create-routine button and the warning window's button put on the
 * clipboard. The button reads every Designer field and list and validates them. On success it
 * writes a script routine, one argument per CRLF line, and adds a dated log line; on failure it
 * shows the validation message, logs the refusal and leaves the clipboard untouched. The fixture
 * fixes the platform's date text, so headers and log lines can be compared whole, and types a
 * distinct text into each field, so an argument in the wrong place shows. commasMadePoints and
 * pictureArgument are also checked on their own.
 */
#include "support/world.h"

#include "windows/designer/frm_warning.h"
#include "windows/designer/routine_generator.h"
#include "windows/designer/movement_option_text.h"
#include "platform/headless/headless_widgets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sparkwell {
namespace {

// The frame of every routine, written out in full: the interpreter that reads it is not ours.
constexpr const char* kBeginLine =
    "'---------------------------------------BEGINNING OF ROUTINE-------------------------------------";
constexpr const char* kRuleLine =
    "'------------------------------------------------------------------------------------------------";
constexpr const char* kEndLine =
    "'-------------------------------------END OF ROUTINE---------------------------------------------";
// The first line of the call. Each argument follows on its own tab-indented line ending in ",_",
// except the last.
constexpr const char* kCallLine =
    "Component(\"Sparkwell\").Object.InitializeEngine BackgroundObject.hDC,BackgroundObject.hWnd,_";

// CRLF goes between lines and not after the last, the form the clipboard text is compared in.
std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i == 0 ? "" : "\r\n") + lines[i];
    return text;
}

// Splits at each CRLF. A trailing CRLF gives an empty last entry, and an empty text gives one
// empty line.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return lines;
        // Adding 2 skips both characters of the CRLF.
        start = end + 2;
    }
}

// A locale with another separator, as the platform and the numbers on this thread see it;
// leaves both as the other tests expect them.
struct SeparatorScope {
    // The separator is set both on the platform and, through the numbers member, for number
    // conversion on this thread.
    SeparatorScope(HeadlessPlatform& shown, char separator) : platform(shown), numbers(separator) {
        platform.setDecimalSeparator(separator);
    }
    // Puts the platform back to '.', the separator the other tests assume.
    ~SeparatorScope() { platform.setDecimalSeparator('.'); }
    HeadlessPlatform& platform;
    DecimalSeparatorScope numbers;
};

class RoutineGeneratorTest : public ::testing::Test {
protected:
    RoutineGeneratorTest() {
        world.initialize();  // the engine runs 100 wide; the Designer is edited below without applying
        // A fixed date text makes the routine's header line and the log lines predictable.
        // Clearing the messages afterwards leaves each test only its own.
        world.platform.setDateTimeText("24.12.2024 18:30:05");
        world.platform.clearMessages();
    }

    frmDebug& designer() { return world.windows.designer(); }
    static void pick(DropDownList* list, const std::string& item) {
        // A reference dynamic_cast throws std::bad_cast for a list that is not the headless kind.
        // A missing item fails the test with its name.
        ASSERT_TRUE(dynamic_cast<HeadlessDropDownList&>(*list).pick(item)) << item;
    }

    // A distinct text in every field, so an argument out of its place shows.
    void typeDistinctFields() {
        frmDebug& d = designer();
        const std::vector<std::pair<TextBox*, std::string>> texts = {
            {d.txtW, "640"},          {d.txtH, "480"},        {d.txtX, "12"},          {d.txtY, "34"},
            {d.txtEmitX, "56"},       {d.txtEmitY, "78"},     {d.txtPAmount, "250"},   {d.txtPSpeed, "1.5"},
            {d.txtGOffset, "0.25"},   {d.txtDOffsetBuf, "3"}, {d.txtTwinkle, "4"},     {d.txtXSpread, "5"},
            {d.txtYSpread, "6"},      {d.txtWind, "-2"},      {d.txtSwirl, "0.5"},     {d.txtPart1, "11"},
            {d.txtPart2, "22"},       {d.txtPart3, "33"},     {d.txtLifeRnd, "44"},    {d.txtLifeAss, "55"},
            {d.txtRefreshRate, "20"}, {d.txtPreRenderCycle, "100"}, {d.txtRenderCycle, "300"},
            {d.txtRndEmitXLow, "-10"}, {d.txtRndEmitXUp, "10"}, {d.txtRndEmitYLow, "-20"}, {d.txtRndEmitYUp, "20"},
        };
        for (const auto& [field, text] : texts) field->setText(text);
    }

    void createRoutine() { designer().cmdMakeSLRoutine->click(); }
    std::vector<std::string> clipboardLines() { return splitLines(world.platform.clipboardText()); }
    std::string topLogLine() {
        const std::string log = world.log();
        // The log grows at the top, so this is the newest entry. Without a CRLF, npos makes it the
        // whole log.
        return log.substr(0, log.find("\r\n"));
    }

    test::World world;
};

TEST_F(RoutineGeneratorTest, CreateSLRoutinePutsTheDesignerSettingsOnTheClipboardAsARoutine) {
    typeDistinctFields();
    pick(designer().cmbOpt1, MovementOptionItem(7));
    pick(designer().cmbAfterRenderCycle, "Freeze");
    pick(designer().cmbRenderMethode, "And");  // the item captioned "And" is index 3
    pick(designer().cmbLinGrav, "True");
    // Four slots each. A full path keeps its file name, "0" marks an empty slot and gives 0, while
    // a bare name and a folder ending in a separator both give an empty name.
    world.state().ParticleFile = {"C:\\Game\\Pics\\spark.bmp", "0", "spark.bmp", "D:\\Pics\\"};
    world.state().MaskingFile = {"0", "0", "0", "C:\\Game\\Masks\\spark mask.bmp"};
    world.platform.setClipboardText("what was there");

    createRoutine();

    const std::string expected = joinLines({
        kBeginLine,
        "'Sparkwell Initialization Routine created on 24.12.2024 18:30:05 by Sparkwell 1.0 Design Module",
        "'Please copy all image files to the external folder of your project",
        kRuleLine,
        "",
        kCallLine,
        "\t640,_",
        "\t480,_",
        "\t12,_",
        "\t34,_",
        "\t56,_",
        "\t78,_",
        "\t250,_",
        "\t1.5,_",
        "\t0.25,_",
        "\t3,_",
        "\t4,_",
        "\t5,_",
        "\t6,_",
        "\t7,_",
        "\t-2,_",
        "\t0.5,_",
        "\t11,_",
        "\t22,_",
        "\t33,_",
        "\t44,_",
        "\t55,_",
        "\t20,_",
        "\tGetPath(2)+\"spark.bmp\",_",
        "\t0,_",
        "\tGetPath(2)+\"\",_",
        "\tGetPath(2)+\"\",_",
        "\t0,_",
        "\t0,_",
        "\t0,_",
        "\tGetPath(2)+\"spark mask.bmp\",_",
        "\t100,_",
        "\t300,_",
        "\t1,_",
        "\t3,_",
        "\t1,_",
        "\t-10,_",
        "\t10,_",
        "\t-20,_",
        "\t20",
        "\tComponent(\"Sparkwell\").Object.StartParticles",
        "",
        kEndLine,
    });
    EXPECT_EQ(world.platform.clipboardText(), expected);
    // 48 lines: five header lines, the call line, 39 argument lines, the start call, an empty line
    // and the end line.
    EXPECT_EQ(clipboardLines().size(), 48u);
    EXPECT_EQ(topLogLine(), "24.12.2024 18:30:05: Storyloom VBS routine created");
    EXPECT_TRUE(world.platform.messages().empty()) << "success is told by the log line alone";
    // The fields were written as shown; the engine still runs with what it was given.
    EXPECT_EQ(world.state().Width.toText(), "100");
    EXPECT_EQ(world.state().MovementOption, 13);
}

// Fields are copied as typed: no clamp of the apply and no rounding; only commas change.
TEST_F(RoutineGeneratorTest, FieldsAreWrittenAsTypedWithCommasMadePoints) {
    // A comma locale, so comma decimals are what a user here would type.
    SeparatorScope comma(world.platform, ',');
    typeDistinctFields();
    designer().txtPSpeed->setText("1,5");
    designer().txtGOffset->setText("0,25");
    designer().txtSwirl->setText("0,5");
    designer().txtPAmount->setText("20000");
    designer().txtLifeRnd->setText(" 7");
    // Read before the click. An equal value afterwards shows the 20000 particles were only
    // written, not applied.
    const std::int16_t upperIndexBefore = world.state().ParticleUpperIndex;

    createRoutine();

    // A line's index is its argument number plus 3. The call line already carries arguments 1 and
    // 2, so argument 3, the width, is at index 6.
    const std::vector<std::string> lines = clipboardLines();
    ASSERT_EQ(lines.size(), 48u);
    EXPECT_EQ(lines[12], "\t20000,_");  // argument 9, PAmount0
    EXPECT_EQ(lines[13], "\t1.5,_");    // argument 10, Pspeed0
    EXPECT_EQ(lines[14], "\t0.25,_");   // argument 11, GOffset0
    EXPECT_EQ(lines[21], "\t0.5,_");    // argument 18, Swirl0
    EXPECT_EQ(lines[25], "\t 7,_");     // argument 22, LifeRnd0: not trimmed
    EXPECT_EQ(world.state().ParticleUpperIndex, upperIndexBefore);
    EXPECT_EQ(topLogLine(), "24.12.2024 18:30:05: Storyloom VBS routine created");
}

// Only ',' changes. A thousands comma becomes a point too, and spaces and exponents pass through.
TEST(CommasMadePoints, ReplacesEveryCommaAndNothingElse) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1,5", "1.5"}, {"1,000.5", "1.000.5"}, {",,", ".."}, {"", ""}, {" 2,50 ", " 2.50 "}, {"1e3", "1e3"},
    };
    for (const auto& [field, written] : cases) EXPECT_EQ(commasMadePoints(field), written) << field;
}

TEST(PictureArgument, NamesTheFileInTheExternalFolderOrZeroForAnEmptySlot) {
    // pictureArgument is given the platform, whose own separator counts as well as the backslash.
    HeadlessPlatform platform;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C:\\Game\\Pics\\spark.bmp", "GetPath(2)+\"spark.bmp\""},
        {"0", "0"},
        {"spark.bmp", "GetPath(2)+\"\""},       // no separator: no name
        {"C:\\Game\\Pics\\", "GetPath(2)+\"\""},  // ends with one: no name
        {"/home/me/spark.bmp", "GetPath(2)+\"spark.bmp\""},  // this system's own separator
        {"", "GetPath(2)+\"\""},                 // empty is not the empty-slot marker
        {"00", "GetPath(2)+\"\""},
    };
    for (const auto& [setting, argument] : cases) EXPECT_EQ(pictureArgument(platform, setting), argument) << setting;
    // None of these cases shows a message.
    EXPECT_TRUE(platform.messages().empty());
}

// A freshly loaded Designer has no selection in its four lists, and each is written as -1.
TEST_F(RoutineGeneratorTest, AListWithoutASelectionIsWrittenAsMinusOne) {
    world.windows.unloadDesigner();  // a fresh Designer: lists filled, nothing selected
    typeDistinctFields();

    createRoutine();

    const std::vector<std::string> lines = clipboardLines();
    ASSERT_EQ(lines.size(), 48u);
    EXPECT_EQ(lines[19], "\t-1,_");  // argument 16, Opt10
    EXPECT_EQ(lines[38], "\t-1,_");  // argument 35, AfterRenderCycle0
    EXPECT_EQ(lines[39], "\t-1,_");  // argument 36, RenderMethode0
    EXPECT_EQ(lines[40], "\t-1,_");  // argument 37, LinGrav0
}

TEST_F(RoutineGeneratorTest, InvalidSettingsCreateNoRoutineAndLeaveTheClipboardAlone) {
    typeDistinctFields();
    designer().txtSwirl->setText("");
    world.platform.setClipboardText("keep me");

    createRoutine();

    EXPECT_EQ(world.platform.clipboardText(), "keep me");
    EXPECT_EQ(world.messageTexts(), std::vector<std::string>{"Swirl amount should be a numeric value."});
    EXPECT_EQ(topLogLine(), "24.12.2024 18:30:05: Storyloom VBS routine NOT created: invalid settings");
    // Searched across the whole log: the refusal line says "NOT created", so it does not contain
    // this text.
    EXPECT_EQ(world.log().find("Storyloom VBS routine created"), std::string::npos);
}

// The warning window's button copies a routine that opens the Designer: an extended note line, 39
// zero arguments and an OpenDesignModule call. It reports with one information message, closes the
// window and writes no log line.
TEST_F(RoutineGeneratorTest, WarningWindowCopiesTheOpeningRoutineThenCloses) {
    world.platform.setClipboardText("what was there");
    frmWarning& warning = world.windows.warning();
    const std::string logBefore = world.log();

    warning.cmdCreateRoutine->click();

    std::vector<std::string> lines = {
        kBeginLine,
        "'Sparkwell Initialization Routine created on 24.12.2024 18:30:05 by Sparkwell 1.0 Design Module",
        "'Please copy all image files to the external folder of your project. Put this code inside a subroutine.",
        kRuleLine,
        "",
        kCallLine,
    };
    // 38 arguments ending in ",_", then a last one without it: the same 39 as the full routine.
    for (int i = 0; i < 38; ++i) lines.push_back("\t0,_");
    lines.push_back("\t0");
    lines.push_back("\tComponent(\"Sparkwell\").Object.OpenDesignModule");
    lines.push_back("");
    lines.push_back(kEndLine);
    EXPECT_EQ(world.platform.clipboardText(), joinLines(lines));

    ASSERT_EQ(world.platform.messages().size(), 1u);
    const RecordedMessage& message = world.platform.messages()[0];
    EXPECT_EQ(message.style, kStyleInformation);
    EXPECT_EQ(message.title, "Routine copied to clipboard...");
    EXPECT_EQ(message.text,
              "The initial routine to open the Designer Module is now available on your clipboard. Just paste the "
              "routine in Storyloom and call it from a hotspot or from the VBS procedures.");
    EXPECT_FALSE(world.windows.hasWarning());
    EXPECT_EQ(world.log(), logBefore);
}

}  // namespace
}  // namespace sparkwell
