/*
 * Tests the one-line Background remark a scene file may carry. sceneBackgroundOf reads the picture
 * path and size out of a scene's text, and sceneBackgroundRemark writes that remark for a picture
 * relative to the scene. A run of the command-line program then takes its picture and size from
 * the remark. The first two are checked on plain strings; the run writes pictures and scenes into
 * a temporary folder and reads back the shot it wrote.
 */
#include "host/scene_background.h"
#include "host/scene_files.h"
#include "platform/imageio/image_files.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace sparkwell::test {
namespace {

namespace fs = std::filesystem;

TEST(SceneBackground, ReadsTheRemarkOfAScene) {
    struct Case {
        const char* text;
        std::optional<SceneBackground> expected;
    };
    // The keyword ignores case and surrounding blanks, the path may hold commas and blanks up to
    // the comma before the size, a size alone leaves the path empty, only the first remark counts,
    // and a remark merely starting with Backgrounds is not one.
    const Case cases[] = {
        {"' Background: sky.png, 1024 x 300\nComponent(\"Sparkwell\").Object.StartParticles\n",
         SceneBackground{"sky.png", 1024, 300}},
        {"' A remark first\r\n'   background:   art/my sky, at dusk.png ,  800x600  \r\n", SceneBackground{"art/my sky, at dusk.png", 800, 600}},
        {"' Background: 320 x 200\n", SceneBackground{"", 320, 200}},
        {"' Background: a.png, 10 x 10\n' Background: b.png, 20 x 20\n", SceneBackground{"a.png", 10, 10}},
        {"Component(\"Sparkwell\").Object.StartParticles\n' Backgrounds are nice\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = sceneBackgroundOf(c.text);
        // Checking presence first with ASSERT stops the case before either optional is
        // dereferenced when only one holds a value.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.text;
        if (!got) continue;
        EXPECT_EQ(got->picturePath, c.expected->picturePath) << c.text;
        EXPECT_EQ(got->width, c.expected->width) << c.text;
        EXPECT_EQ(got->height, c.expected->height) << c.text;
    }
    // These throw instead of yielding nullopt: no size, a zero width, a side beyond the accepted
    // bound, and a separator other than x.
    for (const char* bad : {"' Background: sky.png\n", "' Background: sky.png, 0 x 300\n",
                            "' Background: 9000 x 10\n", "' Background: 4096 x 4097\n", "' Background: 12 by 3\n"}) {
        EXPECT_THROW(sceneBackgroundOf(bad), SceneFileError) << bad;
    }
}

TEST(SceneBackground, NamesThePictureRelativeToTheSceneWhereItLiesNear) {
    TempFolder folder;
    const std::string scene = folder.file("project/scenes/night.scene");
    struct Case {
        std::string picture;
        std::string remark;
    };
    // A picture in the scene's folder, below it or reached through its parent is named relatively;
    // one elsewhere keeps its absolute path; no picture writes the size alone.
    const Case cases[] = {
        {folder.file("project/scenes/sky.png"), "' Background: sky.png, 640 x 480"},
        {folder.file("project/scenes/art/sky.png"), "' Background: art/sky.png, 640 x 480"},
        {folder.file("project/art/sky.png"), "' Background: ../art/sky.png, 640 x 480"},
        {"/elsewhere/far/away/sky.png", "' Background: /elsewhere/far/away/sky.png, 640 x 480"},
        {"", "' Background: 640 x 480"},
    };
    for (const Case& c : cases) EXPECT_EQ(sceneBackgroundRemark(c.picture, 640, 480, scene), c.remark) << c.picture;
    // A path holding a line break gets no remark, as it could not stay on one line.
    EXPECT_FALSE(sceneBackgroundRemark("/tmp/a\nb.png", 640, 480, scene).has_value());
}

// A scene saved on its own picture runs on it with no options, whatever folder the command runs
// from; an option still chooses another; a missing picture is said, naming the scene.
TEST(SceneBackground, ARunWithoutOptionsTakesThePictureTheSceneRemembers) {
    TempFolder folder;
    fs::create_directories(folder.file("art"));
    // A single colour throughout, so the corner pixel of a shot at time 0 shows whether this
    // picture was drawn on.
    writePngFile(Image{48, 30, std::vector<Pixel>(48 * 30, 0x00336699)}, folder.file("art/wide.png"));
    const std::string body = "Component(\"Sparkwell\").Object.StartParticles\n";
    const std::string scene = folder.file("wide.scene");
    std::ofstream(scene, std::ios::binary) << "' Background: art/wide.png, 48 x 30\n" << body;

    const CommandResult r = sparkwell({"run", scene, "--at", "0", "--out", folder.file("shot.png")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    const Image shot = readPictureFile(folder.file("shot.png"));
    EXPECT_EQ(shot.width, 48);
    EXPECT_EQ(shot.height, 30);
    EXPECT_EQ(shot.at(0, 0), 0x00336699u);

    // --size overrides the remembered size, so the shot is 20 wide, not 48.
    const CommandResult sized = sparkwell({"run", scene, "--size", "20x10", "--at", "0", "--out", folder.file("small.png")});
    ASSERT_EQ(sized.code, 0) << sized.err;
    EXPECT_EQ(readPictureFile(folder.file("small.png")).width, 20);

    // The remark claims 64 x 30 while the file is 48 x 30: the run still succeeds and warns,
    // giving both sizes.
    std::ofstream(folder.file("changed.scene"), std::ios::binary) << "' Background: art/wide.png, 64 x 30\n" << body;
    const CommandResult changed = sparkwell({"run", folder.file("changed.scene"), "--at", "0", "--out", folder.file("c.png")});
    EXPECT_EQ(changed.code, 0);
    EXPECT_NE(changed.err.find("is 48 x 30 now; the scene was saved on 64 x 30"), std::string::npos) << changed.err;

    std::ofstream(folder.file("lost.scene"), std::ios::binary) << "' Background: art/gone.png, 48 x 30\n" << body;
    const CommandResult lost = sparkwell({"run", folder.file("lost.scene"), "--at", "0", "--out", folder.file("l.png")});
    // A missing picture fails the run with exit code 2, names the scene in the message and writes
    // no shot.
    EXPECT_EQ(lost.code, 2);
    EXPECT_NE(lost.err.find("lost.scene: its Background remark names art/gone.png"), std::string::npos) << lost.err;
    EXPECT_FALSE(fs::exists(folder.file("l.png")));

    std::ofstream(folder.file("plain.scene"), std::ios::binary) << "' Background: 33 x 21\n" << body;
    const CommandResult plain = sparkwell({"run", folder.file("plain.scene"), "--at", "0", "--out", folder.file("p.png")});
    ASSERT_EQ(plain.code, 0) << plain.err;
    EXPECT_EQ(readPictureFile(folder.file("p.png")).width, 33);

    // A scene from before the remark keeps the built-in picture.
    std::ofstream(folder.file("old.scene"), std::ios::binary) << body;
    const CommandResult old = sparkwell({"run", folder.file("old.scene"), "--at", "0", "--out", folder.file("o.png")});
    ASSERT_EQ(old.code, 0) << old.err;
    // 640 is the built-in picture's width, so a scene without the remark keeps it.
    EXPECT_EQ(readPictureFile(folder.file("o.png")).width, 640);
}

}  // namespace
}  // namespace sparkwell::test
