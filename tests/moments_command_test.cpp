/*
 * Tests the run command's --at mode, which renders still pictures at chosen moments instead of a
 * recording. Each picture is compared with the last frame that a plain timed run of that length
 * writes into its frames folder. Contact sheets are checked only by their size. Wrong option
 * combinations must end with an exit code and a message and leave no file behind. momentPath's
 * numbering of output names is checked on its own.
 */
#include "cli/moments_command.h"
#include "host/scene_files.h"
#include "platform/imageio/image_files.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace sparkwell::test {
namespace {

namespace fs = std::filesystem;

std::string demo(const std::string& name) { return builtInAssetsFolder() + "/demo/" + name; }

// The last frame a plain run of ms presents, as its frames folder holds it.
Image lastFrameOfRun(const TempFolder& folder, const std::string& scene, std::int64_t ms, const std::string& seed) {
    // The folder name carries ms and seed so runs of different lengths in one TempFolder stay
    // apart; --overwrite lets a repeated moment, such as ring.scene's two 900s, reuse its folder.
    const std::string frames = folder.file("frames-" + std::to_string(ms) + "-" + seed);
    const CommandResult r = sparkwell({"run", scene, "--duration", std::to_string(ms), "--seed", seed, "--frames", frames,
                                       "--overwrite", "--quiet"});
    // EXPECT, not ASSERT, because gtest's fatal assertions only work in functions returning void.
    EXPECT_EQ(r.code, 0) << r.err;
    std::vector<fs::path> written;
    // directory_iterator gives no order, so the paths are sorted and the name that sorts last is
    // taken as the last frame.
    for (const auto& entry : fs::directory_iterator(frames)) written.push_back(entry.path());
    std::sort(written.begin(), written.end());
    // With no frame written, an empty Image is returned instead of calling back() on an empty
    // vector, and the comparison then fails.
    if (written.empty()) return {};
    return readPictureFile(written.back().string());
}

// A scene file name, its seed as text, and the moments in milliseconds in the order they are
// passed to --at.
struct MomentsCase {
    const char* scene;
    const char* seed;
    std::vector<std::int64_t> moments;
};

// Moments in any order, each the last frame of a run that lasts that long.
TEST(AtMoments, EachPictureIsTheLastFrameOfARunThatLong) {
    // The moments are out of order, repeated (900, 900) and one apart (40, 41); output numbers
    // follow list position, not time.
    const std::vector<MomentsCase> cases = {
        {"sparks.scene", "1", {1300, 250, 700}},
        {"snow.scene", "9", {40, 1000, 41}},
        {"ring.scene", "3", {900, 900, 300}},
    };
    for (const MomentsCase& c : cases) {
        TempFolder folder;
        std::string list;
        // Joins the moments with commas, e.g. {1300, 250, 700} becomes "1300,250,700".
        for (const std::int64_t ms : c.moments) list += (list.empty() ? "" : ",") + std::to_string(ms);
        const CommandResult r =
            sparkwell({"run", demo(c.scene), "--seed", c.seed, "--at", list, "--out", folder.file("moment.png")});
        ASSERT_EQ(r.code, 0) << r.err;
        for (std::size_t i = 0; i < c.moments.size(); ++i) {
            // Several moments turn moment.png into moment-1.png, moment-2.png and so on, numbered
            // from 1.
            const Image got = readPictureFile(folder.file("moment-" + std::to_string(i + 1) + ".png"));
            const Image want = lastFrameOfRun(folder, demo(c.scene), c.moments[i], c.seed);
            EXPECT_TRUE(got == want) << c.scene << " at " << c.moments[i];
        }
    }
}

// A single moment writes exactly the --out name, and a sheet of one picture is larger than 640 by
// 480 because of its label.
TEST(AtMoments, OneMomentKeepsItsNameAndTheStripLabelsEach) {
    TempFolder folder;
    const CommandResult r = sparkwell({"run", demo("sparks.scene"), "--at", "600", "--out", folder.file("one.png"),
                                       "--sheet", folder.file("strip.png")});
    ASSERT_EQ(r.code, 0) << r.err;
    const Image one = readPictureFile(folder.file("one.png"));
    EXPECT_EQ(one.width, 640);
    const Image strip = readPictureFile(folder.file("strip.png"));
    EXPECT_GT(strip.width, 640);
    EXPECT_GT(strip.height, 480);  // the label under the picture

    const CommandResult three =
        sparkwell({"run", demo("sparks.scene"), "--at", "0,600,1200", "--sheet", folder.file("three.png")});
    ASSERT_EQ(three.code, 0) << three.err;
    const Image wide = readPictureFile(folder.file("three.png"));
    EXPECT_GT(wide.width, 3 * 640) << "one row";
    EXPECT_LT(wide.height, 2 * 480);
}

TEST(AtMoments, WhatItCannotDoIsRefusedBeforeTheSceneRuns) {
    TempFolder folder;
    const std::string png = folder.file("m.png");
    std::string tooMany;
    // Builds "0,1,...,1000", which is 1001 moments, one more than the refusal names.
    for (int i = 0; i <= 1000; ++i) tooMany += (i ? "," : "") + std::to_string(i);
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string says;
    };
    // Code 2 is expected for option mistakes, and 1 for the oversized sheet and the unwritable
    // /proc path.
    const std::vector<Case> cases = {
        {{"run", "--at", "5,x", "--out", png}, 2, "--at needs whole numbers of milliseconds"},
        {{"run", "--at", "5,,6", "--out", png}, 2, "--at needs whole numbers"},
        {{"run", "--at", "86400001", "--out", png}, 2, "--at needs whole numbers"},
        {{"run", "--at", tooMany, "--out", png}, 2, "--at names more than 1000 moments"},
        {{"run", "--at", "5", "--gif", folder.file("a.gif")}, 2, "--gif is for recordings"},
        {{"run", "--at", "5", "--duration", "9", "--out", png}, 2, "--duration is for recordings"},
        {{"run", "--at", "5", "--out", folder.file("a.webm")}, 2, "--out with a recording's format"},
        {{"run", "--at", "5"}, 2, "--at needs --out FILE.png or --sheet FILE.png"},
        {{"run", "--out", png}, 2, "--out FILE.png writes the moments of --at"},
        {{"run", "--size", "4000x4000", "--at", "0,1,2,3,4", "--columns", "5", "--sheet", png}, 1,
         "the contact sheet would be"},
        {{"run", "--at", "5", "--out", "/proc/m.png"}, 1, "/proc/m.png"},
    };
    for (const Case& c : cases) {
        const CommandResult r = sparkwell(c.args);
        EXPECT_EQ(r.code, c.code) << c.says << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // No case may leave m.png behind, not even the cases that name it as output.
        EXPECT_FALSE(fs::exists(png)) << c.says;
    }
}

TEST(AtMoments, NumbersTheFilesOfSeveralMoments) {
    // A count of 1 keeps the name unchanged; otherwise index + 1 goes before the extension, and
    // the extension keeps its case.
    EXPECT_EQ(momentPath("out/shot.png", 0, 1), "out/shot.png");
    EXPECT_EQ(momentPath("out/shot.png", 0, 3), "out/shot-1.png");
    EXPECT_EQ(momentPath("shot.PNG", 11, 12), "shot-12.PNG");
}

}  // namespace
}  // namespace sparkwell::test
