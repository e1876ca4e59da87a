/*
 * Tests the sweep command through the in-process command line: a contact sheet with one cell per
 * seed and varied property value, rendered at one time. The tests check that the sheet does not
 * depend on the thread count, that each cell's script reruns to the frame shown above its label,
 * that bad options fail with one line and exit 2 before writing anything, how cells count against
 * the 4096 limit, and how a failing cell is reported. The last tests cover the labels' bitmap
 * font.
 */
#include "export/bitmap_font.h"
#include "cli/command_line.h"
#include "export/contact_sheet.h"
#include "host/scene_files.h"
#include "cli/sweep_command.h"
#include "platform/imageio/image_files.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace sparkwell::test {
namespace {

namespace fs = std::filesystem;

using Result = CommandResult;

std::string readText(const std::string& path) { return readFileBytes(path); }

// Binary mode writes the text without newline translation.
void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

std::string snow() { return builtInAssetsFolder() + "/demo/snow.scene"; }

// Two wind values and two seeds, small and short: four cells of 64 x 48 at 300 ms.
std::vector<std::string> smallSweep(const std::string& sheet, const std::string& threads) {
    // Index 1 is the scene path and index 7 the --at value; tests replace these by position.
    return {"sweep", snow(), "--vary", "WindPower=-3,3", "--seeds", "1-2", "--at", "300",
            "--size", "64x48", "--out", sheet, "--threads", threads};
}

// The part of picture inside rect.
Image cut(const Image& picture, const Rect& rect) {
    // Rect is half-open; pixels are copied row by row into an image of the rect's size.
    Image out{rect.right - rect.left, rect.bottom - rect.top, {}};
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x) out.pixels.push_back(picture.at(x, y));
    return out;
}

// The words of the last line of a cell's script: its command to run it again.
std::vector<std::string> againArguments(const std::string& cellScript) {
    std::string text = cellScript;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    // On a one-line script rfind gives npos, and npos + 1 wraps to 0, so the whole text is taken.
    const std::string line = text.substr(text.rfind('\n') + 1);
    EXPECT_TRUE(line.starts_with("' sparkwell run ")) << line;
    // Dropping "' sparkwell " leaves "run" as the first argument; words split on whitespace.
    std::istringstream words(line.substr(std::string("' sparkwell ").size()));
    std::vector<std::string> args;
    for (std::string w; words >> w;) args.push_back(w);
    return args;
}

// The line of text that holds part, or "".
std::string line(const std::string& text, const std::string& part) {
    const std::size_t at = text.find(part);
    if (at == std::string::npos) return "";
    // The same wrap starts the line at 0 when no newline precedes part; with none after, substr
    // runs to the end.
    const std::size_t begin = text.rfind('\n', at) + 1;
    return text.substr(begin, text.find('\n', at) - begin);
}

TEST(Sweep, TheSheetIsTheSameByteForByteWhateverTheNumberOfThreads) {
    TempFolder folder;
    const Result one = sparkwell(smallSweep(folder.file("one.png"), "1"));
    ASSERT_EQ(one.code, 0) << one.err;
    const std::string sheet = readText(folder.file("one.png"));
    ASSERT_FALSE(sheet.empty());
    // Three threads share four cells unevenly.
    for (const std::string threads : {"2", "3"}) {
        SCOPED_TRACE(threads);
        const std::string name = "run" + threads;
        const Result r = sparkwell(smallSweep(folder.file(name + ".png"), threads));
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(readText(folder.file(name + ".png")), sheet);
        for (const char* cell : {"cell-001.scene", "cell-002.scene", "cell-003.scene", "cell-004.scene"}) {
            // The scripts differ only in the folder their frames go to when run again.
            std::string a = readText(folder.file(std::string("one-cells/") + cell));
            // Replacing the first three characters turns "one-cells" into e.g. "run2-cells", which
            // no longer matches, so the loop ends.
            for (std::size_t at; (at = a.find("one-cells")) != std::string::npos;) a.replace(at, 3, name);
            EXPECT_EQ(a, readText(folder.file(name + "-cells/" + cell))) << cell;
        }
    }
    // Two wind values times two seeds make exactly four cells.
    EXPECT_FALSE(fs::exists(folder.file("one-cells/cell-005.scene")));
}

// The scene waits 120 ms of its own, so time passes both in the script and after it; its
// pictures are in the demo folder, not beside it.
TEST(Sweep, EveryCellRunsAgainToTheFrameTheSheetShows) {
    TempFolder folder;
    const std::string sheetPath = folder.file("sheet.png");
    const std::string scene = folder.file("waits.scene");
    // The added Wait 120 makes the script itself take 120 ms.
    writeText(scene, readText(snow()) + "Wait 120\n");
    std::vector<std::string> args = smallSweep(sheetPath, "2");
    args[1] = scene;
    args[7] = "600";  // --at
    // The copied scene sits in the temp folder, away from the demo pictures, so --assets names
    // their folder.
    args.insert(args.end(), {"--assets", builtInAssetsFolder() + "/demo"});
    const Result r = sparkwell(args);
    ASSERT_EQ(r.code, 0) << r.err;
    const Image sheet = readPictureFile(sheetPath);

    // Seeds across, wind values down, each cell labelled with its values.
    const std::vector<std::vector<std::string>> labels = {{"WindPower=-3", "seed=1"}, {"WindPower=-3", "seed=2"},
                                                          {"WindPower=3", "seed=1"}, {"WindPower=3", "seed=2"}};
    // The expected size comes from the same layout function, given four cells, the 64 x 48 picture
    // and the widest label's width.
    const ContactSheetLayout layout = layOutContactSheet(4, 2, 64, 48, 2, textWidth("WindPower=-3"));
    ASSERT_EQ(sheet.width, layout.width);
    ASSERT_EQ(sheet.height, layout.height);
    std::vector<std::vector<Pixel>> shownCells;
    const std::string sceneText = readText(scene);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        char name[32];
        std::snprintf(name, sizeof name, "cell-%03d", k + 1);
        const std::string script = readText(folder.file(std::string("sheet-cells/") + name + ".scene"));
        // The scene's own script, then the cell's assignment in the script language.
        EXPECT_TRUE(script.starts_with(sceneText));
        // substr(10) drops "WindPower=", so the line must set "-3" or "3" as quoted text.
        EXPECT_NE(script.find("\nComponent(\"Sparkwell\").Object.WindPower = \"" + labels[k][0].substr(10) + "\"\n"),
                  std::string::npos)
            << script;
        const std::vector<std::string> again = againArguments(script);
        const auto seed = std::find(again.begin(), again.end(), "--seed");
        ASSERT_TRUE(seed != again.end() && seed + 1 != again.end());
        // substr(5) drops "seed=".
        EXPECT_EQ(seed[1], labels[k][1].substr(5));
        // The duration is the requested 600 less the 120 the script waits: 480.
        EXPECT_NE(line(script, "--duration 480 --from 600"), "") << "600 ms less the script's own 120";
        const Result rerun = sparkwell(again);
        ASSERT_EQ(rerun.code, 0) << rerun.err;
        // The line replaces the frame it wrote before, so it can be run as often as wanted.
        if (k == 0) {
            EXPECT_EQ(sparkwell(again).code, 0);
        }
        const Image frame = readPictureFile(folder.file(std::string("sheet-cells/") + name + "/frame-00001.png"));
        // No second frame shows the repeated run wrote frame-00001 again instead of numbering a
        // new one.
        EXPECT_FALSE(fs::exists(folder.file(std::string("sheet-cells/") + name + "/frame-00002.png")));
        const Image shown = cut(sheet, layout.pictureRect(k, 64, 48));
        // The cell on the sheet equals the rerun's frame pixel for pixel.
        EXPECT_EQ(shown.pixels, frame.pixels);
        shownCells.push_back(shown.pixels);

        // The label under it, drawn in the sheet's font.
        const Rect area = layout.labelRect(k, 48);
        Image label = cut(sheet, area);
        // The expected label is drawn fresh: background filled, then each label line one
        // kLineHeight lower.
        Image expected{label.width, label.height, std::vector<Pixel>(label.pixels.size(), rgb(28, 28, 32))};
        for (std::size_t line = 0; line < labels[k].size(); ++line)
            drawText(expected, 0, static_cast<int>(line) * ContactSheetLayout::kLineHeight, labels[k][line],
                     rgb(235, 235, 235));
        EXPECT_EQ(label.pixels, expected.pixels);
    }
    // The seed and the wind each change the picture.
    EXPECT_NE(shownCells[0], shownCells[1]);
    EXPECT_NE(shownCells[0], shownCells[2]);
}

TEST(Sweep, BadInputIsOneLineExitTwoAndWritesNothing) {
    TempFolder folder;
    const std::string sheet = folder.file("sheet.png");
    writeText(folder.file("waits.scene"), "Wait 500\n");
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // "0-4095,0" is 4097 seeds and the repeated forms go far beyond; the longest, about 126000
    // characters, is refused rather than expanded. 2048 seeds times three values make 6144 cells.
    const std::vector<Case> cases = {
        {{"--vary", "WindPower", "--at", "10"}, "--vary needs PROPERTY=V1,V2,..."},
        {{"--vary", "Windy=1,2", "--at", "10"}, "has no property 'Windy'"},
        {{"--vary", "WindPower=1,,2", "--at", "10"}, "a value is empty"},
        {{"--vary", "WindPower=1\",2", "--at", "10"}, "holds a quote"},
        {{"--vary", "WindPower=1", "--vary", "windpower=2", "--at", "10"}, "is given twice"},
        {{"--vary", "WindPower=1"}, "sweep needs --at MS"},
        {{"--at", "-1"}, "--at needs a whole number"},
        {{"--at", "10", "--seeds", "5-1"}, "--seeds needs A-B"},
        {{"--at", "10", "--seeds", "1-100000"}, "more seeds than the 4096 cells"},
        // Ranges and single seeds within the limit each, but not together.
        {{"--at", "10", "--seeds", "0-4095,0"}, "more seeds than the 4096 cells"},
        {{"--at", "10", "--seeds", repeated("0-4095,", 40) + "0-4095"}, "more seeds than the 4096 cells"},
        {{"--at", "10", "--seeds", repeated("7,", 4096) + "7"}, "more seeds than the 4096 cells"},
        // As long as one argument may be: refused, not listed until memory runs out.
        {{"--at", "10", "--seeds", repeated("0-4095,", 18'000) + "0-4095"}, "more seeds than the 4096 cells"},
        {{"--at", "10", "--seeds", "0-2047", "--vary", "WindPower=1,2,3"}, "more than the 4096 cells it may render"},
        {{"--at", "10", "--threads", "0"}, "--threads needs a whole number from 1"},
        {{"--at", "10", "--out", folder.file("sheet.jpg")}, "its name ends in .png"},
        {{"--at", "10", "--out", folder.file("no/such/sheet.png")}, "does not exist"},
        {{"--at", "10", "--fly"}, "unknown sweep option '--fly'"},
        {{folder.file("missing.scene"), "--at", "10"}, "missing.scene: no such script file"},
        {{folder.file("waits.scene"), "--at", "100"}, "--at 100: the scene script itself runs until 500 ms"},
        {{"--at", "10", "--size", "4000x10", "--seeds", "1-5"}, "the contact sheet would be"},
    };
    for (const Case& c : cases) {
        // Each case shares a small size and one --out, so the checks below can look for the sheet
        // and its -cells folder.
        std::vector<std::string> args = {"sweep", "--size", "16x12", "--out", sheet};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = sparkwell(args);
        EXPECT_EQ(r.code, 2) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // Exactly one newline: the error is a single line.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(fs::exists(sheet)) << c.says;
        EXPECT_FALSE(fs::exists(folder.file("sheet-cells"))) << c.says;
    }
}

TEST(Sweep, TheCellsAreCountedOverEverySeedAndValueUpToTheLimitItself) {
    struct Case {
        std::vector<std::string> args;
        std::size_t seeds;
    };
    // Cells are seeds times each varied property's value count: 1024 x 2 x 2 is exactly 4096 and
    // passes; the throw below has 0-1024, 1025 seeds, so 4100 cells.
    const std::vector<Case> cases = {
        {{"--seeds", "0-4095"}, 4096},
        {{"--seeds", "0-2047,2048-4095"}, 4096},
        {{"--seeds", "0-1023", "--vary", "WindPower=1,2", "--vary", "SwirlPower=1,2"}, 1024},
        {{"--seeds", "4611686018427387903-4611686018427387904"}, 2},  // up to 2^62
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"sweep", "--at", "10"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        try {
            // A UsageError is turned into a test failure naming the seeds argument, so the
            // remaining cases still run.
            EXPECT_EQ(parseSweepOptions(args).seeds.size(), c.seeds) << c.args[1];
        } catch (const UsageError& e) {
            ADD_FAILURE() << c.args[1] << ": " << e.message;
        }
    }
    // Seeds keep the order they are written in, ranges and single ones alike.
    const SweepOptions o = parseSweepOptions({"sweep", "--at", "10", "--seeds", "9,2-4,0,3"});
    // Ranges expand in place and duplicates stay: 9, then 2 to 4, then 0, then 3 again.
    EXPECT_EQ(o.seeds, (std::vector<std::uint64_t>{9, 2, 3, 4, 0, 3}));
    EXPECT_THROW(parseSweepOptions({"sweep", "--at", "10", "--seeds", "0-1024", "--vary", "WindPower=1,2", "--vary",
                                    "SwirlPower=1,2"}),
                 UsageError);
}

TEST(Sweep, ACellWhoseScriptStopsIsToldAndShownWhereItStopped) {
    TempFolder folder;
    writeText(folder.file("stops.scene"), "Component(\"Sparkwell\").Object.Fly 1\n");
    const Result r = sparkwell({"sweep", folder.file("stops.scene"), "--vary", "WindPower=1,2", "--at", "10", "--size",
                                "16x12", "--out", folder.file("sheet.png")});
    // A failing cell gives exit 1, unlike the 2 of bad input, and the sheet is still written.
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("cell-001.scene:1: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("cell-002.scene:1: "), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(folder.file("sheet.png")));
    // No command to run it again to a frame it never reached.
    EXPECT_EQ(readText(folder.file("sheet-cells/cell-001.scene")).find("sparkwell run"), std::string::npos);
}

TEST(Sweep, HelpNamesItsOptions) {
    const Result r = sparkwell({"sweep", "--help"});
    EXPECT_EQ(r.code, 0);
    for (const char* option : {"--vary", "--seeds", "--at", "--out", "--threads", "sparkwell sweep"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    EXPECT_NE(sparkwell({"--help"}).out.find("sparkwell sweep"), std::string::npos);
}

// --- the font the labels are drawn in ---

TEST(BitmapFont, EveryCharacterOfALabelHasAGlyphOfItsOwn) {
    const std::string alphabet =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz=-+.,:_()/?";
    // A set of glyph rows catches two characters drawn alike.
    std::set<std::array<std::uint8_t, kGlyphHeight>> seen;
    for (char c : alphabet) {
        EXPECT_TRUE(hasGlyph(c)) << c;
        const auto& rows = glyphRows(c);
        EXPECT_TRUE(seen.insert(rows).second) << "'" << c << "' looks like another character";
        // Only the low five bits may be set, so a glyph is at most 5 pixels wide.
        for (std::uint8_t row : rows) EXPECT_EQ(row & ~0x1F, 0) << c << " is wider than 5 pixels";
    }
    EXPECT_FALSE(hasGlyph('@'));
    // A character without a glyph is drawn as '?'.
    EXPECT_EQ(glyphRows('@'), glyphRows('?'));
}

TEST(BitmapFont, TextIsDrawnGlyphByGlyphAndClippedAtTheEdges) {
    EXPECT_EQ(textWidth(""), 0);
    EXPECT_EQ(textWidth("1"), 5);
    // Glyphs are 5 wide with a 1-pixel gap between them: 7 characters give 7 * 6 - 1 = 41; at
    // scale 3, "-2" gives (2 * 6 - 1) * 3 = 33.
    EXPECT_EQ(textWidth("seed=12"), 7 * 6 - 1);
    EXPECT_EQ(textWidth("-2", 3), 33);

    // "-" is one row of five pixels, the fourth: drawn at (1, 1), scaled twice at (8, 0) past
    // the right edge, and at (-3, -2) past the left and top.
    Image image{16, 8, std::vector<Pixel>(16 * 8, 0)};
    drawText(image, 1, 1, "-", 9);
    drawText(image, 8, 0, "-", 5, 2);
    drawText(image, -3, -2, "-", 7);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            Pixel expected = 0;
            // At (1, 1) the fourth glyph row lands on y = 4.
            if (y == 4 && x >= 1 && x <= 5) expected = 9;
            // Scaled twice at (8, 0), the row covers y = 6 and 7, from x = 8 to the right edge at
            // 15.
            if ((y == 6 || y == 7) && x >= 8) expected = 5;
            // At (-3, -2), the row lands on y = 1 and only x = 0 and 1 of its five columns are
            // inside.
            if (y == 1 && x <= 1) expected = 7;
            EXPECT_EQ(image.at(x, y), expected) << x << "," << y;
        }
}

}  // namespace
}  // namespace sparkwell::test
