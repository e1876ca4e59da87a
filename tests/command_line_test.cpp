/*
 * Drives the sparkwell command line end to end through the sparkwell() helper, which takes an
 * argument list and returns a CommandResult holding the exit code and the text written to out and
 * err. The tests cover the help text, bad input refused with exit code 2 and no output files, a
 * script stopped at a failing line with exit 1, message boxes printed to err, the state JSON, and
 * GIF and frame output. They also cover the routine command, whose printed code must give back the
 * same settings when it is run again. Each test writes its scripts and fixtures into its own
 * TempFolder, and the demo scenes come from the built-in assets folder.
 */
#include "cli/command_line.h"
#include "host/scene_files.h"
#include "platform/imageio/image_files.h"
#include "support/world.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace sparkwell::test {
namespace {

namespace fs = std::filesystem;

using Result = CommandResult;

// Path of a scene shipped in the built-in assets' demo folder; the routine test runs four of them.
std::string demo(const std::string& name) { return builtInAssetsFolder() + "/demo/" + name; }

// Binary mode writes the text byte for byte, so the CRLF lines a printed routine holds reach the
// copied script unchanged.
void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string readText(const std::string& path) { return readFileBytes(path); }

// The settings part of a state JSON: everything before the engine values.
std::string settingsOf(const std::string& json) { return json.substr(0, json.find(",\"HostDC\"")); }

// Only presence is checked, not order or wording, and a missing option is named in the failure
// message through the streamed text.
TEST(CommandLine, HelpNamesEveryOptionWithExamples) {
    const Result r = sparkwell({"--help"});
    EXPECT_EQ(r.code, 0);
    for (const char* option : {"--duration", "--background", "--size", "--assets", "--seed", "--frames", "--gif",
                               "--state", "--log", "--opening", "sparkwell run", "sparkwell routine"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

// Every case must exit with code 2 and print exactly one line on err that holds the expected text.
// Neither the state file nor the GIF may be created, even though each run asks for both.
TEST(CommandLine, BadInputIsOneLineExitTwoAndWritesNothing) {
    TempFolder folder;
    const std::string state = folder.file("state.json");
    const std::string gif = folder.file("run.gif");
    // The second line opens a call and never closes it, so the case expects the message to point
    // at it as broken.scene:2:.
    writeText(folder.file("broken.scene"), "Component(\"Sparkwell\").Object.StartParticles\n  Call (\n");
    // A .png that holds plain text, so the picture reader refuses it, which is a different message
    // from a missing file.
    writeText(folder.file("notapicture.png"), "hello");
    // Pipes would block a reader that opened them: they are refused, not waited on.
    ASSERT_EQ(::mkfifo(folder.file("pipe.scene").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(folder.file("pipe.png").c_str(), 0600), 0);
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // The size cases mark the pixel limit. 8192x8192 is 67108864 pixels against at most 16777216
    // (4096 times 4096), and 4097x4096 is 16781312, only 4096 pixels over. The last case ends on
    // an option with no value.
    const std::vector<Case> cases = {
        {{"run", "--bogus"}, "unknown option '--bogus'"},
        {{"fly"}, "unknown command 'fly'"},
        {{}, "no command given"},
        {{"run", folder.file("missing.scene")}, "missing.scene: no such script file"},
        {{"run", "--seed", "abc"}, "--seed needs a whole number"},
        {{"run", "--seed", "-1"}, "--seed needs a whole number"},
        {{"run", "--duration", "1.5"}, "--duration needs a whole number"},
        {{"run", "--size", "0x10"}, "--size needs WxH"},
        {{"run", "--size", "8192x8192"}, "--size 8192x8192 is 67108864 pixels; a picture holds at most 16777216"},
        {{"run", "--size", "4097x4096"}, "--size 4097x4096 is 16781312 pixels"},
        {{"run", "--overwrite"}, "--overwrite needs --frames"},
        {{"run", "--background", folder.file("none.png")}, "none.png: no such picture file"},
        {{"run", "--background", folder.file("notapicture.png")}, "is not a picture that can be read"},
        {{"run", folder.file("broken.scene")}, "broken.scene:2:"},
        {{"run", folder.file("pipe.scene")}, "pipe.scene: is not a regular file"},
        {{"run", "--background", folder.file("pipe.png")}, "pipe.png is not a regular file"},
        {{"run", "--assets", folder.file("nowhere")}, "nowhere: no such folder"},
        {{"run", "--gif", folder.file("no/such/folder/x.gif")}, "does not exist"},
        {{"run", "--duration"}, "--duration needs"},
    };
    for (const Case& c : cases) {
        // Outputs asked for first, so a case's own options come after them and win.
        std::vector<std::string> args = c.args;
        // Inserting at begin() + 1 puts the outputs right after the command word, so {"run",
        // "--bogus"} becomes run --state S --gif G --bogus. The empty case gets nothing, because
        // it has no position 1.
        if (!args.empty()) args.insert(args.begin() + 1, {"--state", state, "--gif", gif});
        const Result r = sparkwell(args);
        EXPECT_EQ(r.code, 2) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // A count of exactly one newline means a single line ending in a newline, not a message
        // spread over several lines.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // Nothing is deleted between cases, so an output left behind by one case would also fail
        // every case after it.
        EXPECT_FALSE(fs::exists(state)) << c.says;
        EXPECT_FALSE(fs::exists(gif)) << c.says;
    }
}

// The third line calls Fly, which is expected to fail while running. The second line's setting is
// kept, and the fourth never runs, so SwirlPower stays 0 in the state.
TEST(CommandLine, ARuntimeErrorStopsTheScriptWithItsLineAndKeepsWhatRan) {
    TempFolder folder;
    const std::string script = folder.file("stops.scene");
    writeText(script, "' a comment\nComponent(\"Sparkwell\").Object.WindPower = \"3\"\n"
                      "Component(\"Sparkwell\").Object.Fly 1\nComponent(\"Sparkwell\").Object.SwirlPower = \"2\"\n");
    // --state - sends the state JSON to out, which is where the assertions below search for it.
    const Result r = sparkwell({"run", script, "--size", "20x10", "--state", "-"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(script + ":3: "), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("\"WindPower\":\"3\""), std::string::npos);
    EXPECT_NE(r.out.find("\"SwirlPower\":0"), std::string::npos);
}

// A Height of 40000 is expected to raise the overflow box. Its line break is printed as a literal
// backslash-n, so the box stays on one line of err, and the run still exits 0.
TEST(CommandLine, MessageBoxesArePrintedOnOneLineAsTheyHappen) {
    TempFolder folder;
    const std::string script = folder.file("box.scene");
    writeText(script, "Component(\"Sparkwell\").Object.Height = \"40000\"\n");
    const Result r = sparkwell({"run", script, "--size", "20x10", "--duration", "0"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "[16] Unexpected error...: Sparkwell1.0 encountered an unexpected error in routine A21:\\nOverflow\n");
}

// InitializeEngine gets a mix of quoted text, whole numbers and decimals, and the JSON must keep
// each kind. Width stays the text "40" while Height is the number 10, 1.5 and 0.25 stay decimals,
// and HostRect is [0,0,40,10] from position 0,0 at that size.
TEST(CommandLine, StateJsonKeepsTheKindsOfNumberSettings) {
    TempFolder folder;
    const std::string script = folder.file("kinds.scene");
    writeText(script,
              "Component(\"Sparkwell\").Object.InitializeEngine BackgroundObject.hDC,BackgroundObject.hWnd,_\n"
              "\t\"40\",10,0,0,5,5,2,1.5,0.25,0,0,2,3,13,-1,0,0,0,0,0,20,30,_\n"
              "\t0,0,0,0,0,0,0,0,0,3,1,0,True,0,0,0,0\n"
              "Component(\"Sparkwell\").Object.StartParticles\n");
    const std::string state = folder.file("state.json");
    // The state goes to a file here, so with --log the out text carries the event log, where ':
    // Engine started' must appear.
    const Result r = sparkwell({"run", script, "--size", "64x32", "--duration", "100", "--state", state, "--log"});
    ASSERT_EQ(r.code, 0) << r.err;
    // Each part is searched as a substring, and parts such as
    // "ParticleSpeed":1.5,"GravityOffest":0.25 also fix which key must come right after which.
    const std::string json = readText(state);
    for (const char* part : {"{\"ParticleUpperIndex\":1,\"Width\":\"40\",\"Height\":10,\"XPos\":0,",
                             "\"ParticleSpeed\":1.5,\"GravityOffest\":0.25,", "\"WindPower\":-1,",
                             "\"RenderCycleAmount\":3,", "\"RenderingMethode\":\"15597702\",\"LinearGravity\":false,",
                             "\"HostRect\":[0,0,40,10],", "\"Timers\":{\"tmrInit\":{\"Enabled\":true,\"Interval\":30}",
                             "\"FormTimer\":{\"Enabled\":true,\"Interval\":10}",
                             "{\"TimeMs\":1,\"Name\":\"CyclesRendered\",\"Value\":0}", "\"Clipboard\":\"\",\"TimeMs\":100}"})
        EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;
    EXPECT_NE(r.out.find(": Engine started"), std::string::npos);
}

TEST(CommandLine, GifHoldsEveryPresentedFrameForTheTimeUntilTheNext) {
    TempFolder folder;
    const std::string gif = folder.file("snow.gif");
    const std::string frames = folder.file("frames");
    // With no script and no --size the run is expected to produce 640 by 480 frames, both to the
    // GIF and as PNGs under the frames folder.
    const Result r = sparkwell({"run", "--duration", "200", "--gif", gif, "--frames", frames});
    ASSERT_EQ(r.code, 0) << r.err;
    int error = 0;
    GifFileType* file = DGifOpenFileName(gif.c_str(), &error);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(DGifSlurp(file), GIF_OK);
    // Ticks at 1, 41, 81, 121, 161 ms: five frames, 40 ms apart, the last shown until 200 ms.
    ASSERT_EQ(file->ImageCount, 5);
    EXPECT_EQ(file->SWidth, 640);
    EXPECT_EQ(file->SHeight, 480);
    std::vector<int> delays;
    for (int i = 0; i < file->ImageCount; ++i) {
        GraphicsControlBlock block{};
        DGifSavedExtensionToGCB(file, i, &block);
        delays.push_back(block.DelayTime);
    }
    // GIF delays count hundredths of a second, so each 40 ms gap is 4. The last frame, from 161 ms
    // to the 200 ms end, is also expected to be 4.
    EXPECT_EQ(delays, (std::vector<int>{4, 4, 4, 4, 4}));
    // The first frame's colours match the PNG of the same frame closely (a 256-colour palette).
    const Image png = readPictureFile(frames + "/frame-00001.png");
    const SavedImage& first = file->SavedImages[0];
    // A GIF image may carry its own colour map; without one, the global screen map applies.
    const ColorMapObject* map = first.ImageDesc.ColorMap ? first.ImageDesc.ColorMap : file->SColorMap;
    long long difference = 0;
    for (int i = 0; i < 640 * 480; ++i) {
        const GifColorType c = map->Colors[first.RasterBits[i]];
        const Pixel p = png.pixels[static_cast<std::size_t>(i)];
        // A Pixel holds red in bits 16 to 23, green in bits 8 to 15 and blue in bits 0 to 7, which
        // the shifts and masks take apart.
        difference += std::abs(c.Red - static_cast<int>((p >> 16) & 0xFF)) + std::abs(c.Green - static_cast<int>((p >> 8) & 0xFF)) +
                      std::abs(c.Blue - static_cast<int>(p & 0xFF));
    }
    // The mean of the summed three-channel difference must stay below 12 per pixel, which allows
    // for the error of a 256-colour palette.
    EXPECT_LT(difference / (640 * 480), 12);
    DGifCloseFile(file, &error);
    // The PNGs are numbered from 00001, one for each presented frame, so exactly five exist and a
    // sixth does not.
    EXPECT_TRUE(fs::exists(frames + "/frame-00005.png"));
    EXPECT_FALSE(fs::exists(frames + "/frame-00006.png"));
}

// For each demo scene the routine's printed code refers to pictures through GetPath(2)+. Saved as
// a copy and run with --assets set to the demo folder, it must give the same settings as the scene
// itself, with both runs at --duration 0.
TEST(CommandLine, RoutineRunAgainReproducesTheSettings) {
    TempFolder folder;
    for (const char* scene : {"snow.scene", "sparks.scene", "ring.scene", "stars.scene"}) {
        SCOPED_TRACE(scene);
        const Result routine = sparkwell({"routine", demo(scene)});
        ASSERT_EQ(routine.code, 0) << routine.err;
        EXPECT_TRUE(routine.out.starts_with("'---------------------------------------BEGINNING OF ROUTINE"));
        // The printed routine uses CRLF line ends, and its continuation lines start with a tab.
        EXPECT_NE(routine.out.find("\r\n\tGetPath(2)+\""), std::string::npos);
        const std::string copy = folder.file(std::string("copy-") + scene);
        writeText(copy, routine.out);

        const Result original = sparkwell({"run", demo(scene), "--duration", "0", "--state", "-"});
        const Result again = sparkwell({"run", copy, "--assets", builtInAssetsFolder() + "/demo", "--duration", "0",
                                        "--state", "-"});
        ASSERT_EQ(original.code, 0) << original.err;
        ASSERT_EQ(again.code, 0) << again.err;
        // settingsOf cuts each JSON at ,"HostDC", so only the settings before the engine values
        // are compared.
        EXPECT_EQ(settingsOf(again.out), settingsOf(original.out));
    }
}

// --opening prints a routine without reading any scene, and it must end with the END OF ROUTINE
// marker line.
TEST(CommandLine, OpeningRoutineNeedsNoScene) {
    const Result r = sparkwell({"routine", "--opening"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Put this code inside a subroutine."), std::string::npos);
    EXPECT_TRUE(r.out.ends_with("'-------------------------------------END OF ROUTINE---------------------------------------------"));
}

// A script that never initialises the engine has no routine to print: it exits 1, writes nothing
// to out, and its err text points to --opening.
TEST(CommandLine, RoutineOfAScriptThatNeverInitialisesExplainsWhy) {
    TempFolder folder;
    const std::string script = folder.file("empty.scene");
    writeText(script, "' nothing here\n");
    const Result r = sparkwell({"routine", script, "--size", "10x10"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("--opening"), std::string::npos);
}

}  // namespace
}  // namespace sparkwell::test
