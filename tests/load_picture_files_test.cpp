#include "support/world.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace sparkwell {
namespace {

constexpr const char* kLoadedLine = "D: Particle files loaded\r\n";

class LoadPictureFilesTest : public ::testing::Test {
protected:
    LoadPictureFilesTest() {
        state().ParticleFile.fill("0");
        state().MaskingFile.fill("0");
    }

    EngineState& state() { return world.state(); }
    void load() { world.control.LoadPictureFiles(); }

    // A w x h picture file of one colour.
    std::string picture(const std::string& name, int w, int h, Pixel colour) {
        return test::writeSolidBmp(folder, name, w, h, colour);
    }

    static void expectShows(const Surface& surface, int w, int h, Pixel colour) {
        ASSERT_EQ(surface.width(), w);
        ASSERT_EQ(surface.height(), h);
        EXPECT_EQ(surface.at(0, 0), colour);
        EXPECT_EQ(surface.at(w - 1, h - 1), colour);
    }
    // The slot surfaces as the component made them, before any picture was loaded.
    void expectUntouchedPart(std::size_t k) { EXPECT_EQ(world.control.picPart[k].picture().width, 0) << "part " << k; }
    void expectUntouchedMask(std::size_t k) { EXPECT_EQ(world.control.picMask[k].picture().width, 0) << "mask " << k; }

    test::World world;
    test::TempFolder folder;
};

TEST_F(LoadPictureFilesTest, NoFilesLoadsNothingAndSaysNothing) {
    state().PictureCount = 3;
    state().MaskLoaded = true;
    load();
    EXPECT_EQ(state().PictureCount, 0);
    EXPECT_FALSE(state().MaskLoaded);
    EXPECT_TRUE(world.platform.messages().empty());
    EXPECT_EQ(world.log(), kLoadedLine);
    for (std::size_t k = 0; k < 4; ++k) {
        expectUntouchedPart(k);
        expectUntouchedMask(k);
    }
}

// Every setting that names no existing file, other than "0", gets its own stop box, particle
// slots first; the routine goes on to the end.
TEST_F(LoadPictureFilesTest, EachFileNotFoundIsToldInSlotOrder) {
    std::filesystem::create_directory(folder.file("pics"));
    const std::string missing = folder.file("absent.bmp");
    const std::string folderPath = folder.file("pics");
    state().ParticleFile = {"0", missing, folderPath, ""};
    state().MaskingFile = {"", "0", "0", missing};
    load();

    const std::vector<std::string> expected = {
        "The file " + missing + " was not found...",
        "The file " + folderPath + " was not found...",
        "The file  was not found...",
        "The mask file  was not found...",
        "The mask file " + missing + " was not found...",
    };
    EXPECT_EQ(world.messageTexts(), expected);
    for (const RecordedMessage& m : world.platform.messages()) {
        EXPECT_EQ(m.style, kStyleStop);
        EXPECT_EQ(m.title, "File not found...");
    }
    EXPECT_EQ(state().PictureCount, 0);
    EXPECT_FALSE(state().MaskLoaded);
    EXPECT_EQ(world.log(), kLoadedLine);
}

TEST_F(LoadPictureFilesTest, LoadsEachNamedFileIntoItsSlot) {
    state().ParticleFile = {picture("a.bmp", 5, 3, rgb(255, 0, 0)), "0", picture("c.bmp", 2, 7, rgb(0, 255, 0)), "0"};
    state().MaskingFile = {"0", picture("m.bmp", 4, 4, rgb(255, 255, 255)), "0", "0"};
    load();

    EXPECT_TRUE(world.platform.messages().empty());
    EXPECT_EQ(state().PictureCount, 2);
    EXPECT_TRUE(state().MaskLoaded);
    expectShows(world.control.picPart[0], 5, 3, rgb(255, 0, 0));
    expectShows(world.control.picPart[2], 2, 7, rgb(0, 255, 0));
    expectShows(world.control.picMask[1], 4, 4, rgb(255, 255, 255));
    for (std::size_t k : {1u, 3u}) expectUntouchedPart(k);
    for (std::size_t k : {0u, 2u, 3u}) expectUntouchedMask(k);
    EXPECT_EQ(world.log(), kLoadedLine);
}

// The count starts again at every call: a second load of four files still counts four.
TEST_F(LoadPictureFilesTest, LoadingAgainCountsAfresh) {
    for (std::size_t k = 0; k < 4; ++k) {
        state().ParticleFile[k] = picture("p" + std::to_string(k) + ".bmp", 3, 3, rgb(10, 20, 30));
    }
    load();
    load();
    EXPECT_EQ(state().PictureCount, 4);
    EXPECT_FALSE(state().MaskLoaded);
}

TEST_F(LoadPictureFilesTest, MasksAloneSetMaskLoadedButCountNoPicture) {
    state().MaskingFile[2] = picture("m.bmp", 3, 3, rgb(0, 0, 0));
    load();
    EXPECT_EQ(state().PictureCount, 0);
    EXPECT_TRUE(state().MaskLoaded);
}

// A slot whose file is gone, or set to none, keeps the picture it showed.
TEST_F(LoadPictureFilesTest, ASlotKeepsItsPictureWhenNothingNewLoads) {
    const std::string first = picture("first.bmp", 6, 2, rgb(1, 2, 3));
    const std::string mask = picture("mask.bmp", 2, 6, rgb(4, 5, 6));
    state().ParticleFile[0] = first;
    state().MaskingFile[0] = mask;
    load();
    std::filesystem::remove(first);
    state().MaskingFile[0] = "0";
    load();

    EXPECT_EQ(state().PictureCount, 0);
    EXPECT_FALSE(state().MaskLoaded);
    expectShows(world.control.picPart[0], 6, 2, rgb(1, 2, 3));
    expectShows(world.control.picMask[0], 2, 6, rgb(4, 5, 6));
}

// A file that exists but is no picture ends the routine at that slot with the A15 report:
// what came before it stays loaded and counted, nothing after it is tried, and no log line.
TEST(LoadPictureFiles, AnUnreadableFileStopsTheWholeRoutine) {
    struct Case {
        const char* label;
        bool inMaskSlot;
        std::int16_t pictureCount;
        bool maskLoaded;
    };
    const std::vector<Case> cases = {
        {"particle slot", false, 1, false},
        {"mask slot", true, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::World w;
        test::TempFolder files;
        EngineState& s = w.state();
        for (std::size_t k = 0; k < 4; ++k) {
            s.ParticleFile[k] = test::writeSolidBmp(files, "p" + std::to_string(k) + ".bmp", 2, 2, rgb(9, 9, 9));
            s.MaskingFile[k] = test::writeSolidBmp(files, "m" + std::to_string(k) + ".bmp", 2, 2, rgb(9, 9, 9));
        }
        const std::string broken = files.file("broken.bmp");
        std::ofstream(broken) << "no picture in here";
        (c.inMaskSlot ? s.MaskingFile : s.ParticleFile)[1] = broken;
        // A missing file after the broken one would be told if the routine went on.
        (c.inMaskSlot ? s.MaskingFile : s.ParticleFile)[2] = files.file("absent.bmp");

        w.control.LoadPictureFiles();

        ASSERT_EQ(w.platform.messages().size(), 1u);
        const RecordedMessage& report = w.platform.messages()[0];
        EXPECT_EQ(report.style, kStyleStop);
        EXPECT_EQ(report.title, "Unexpected error...");
        EXPECT_EQ(report.text.rfind(test::unexpectedErrorText("A15", "The file " + broken), 0), 0u) << report.text;
        EXPECT_EQ(s.PictureCount, c.pictureCount);
        EXPECT_EQ(s.MaskLoaded, c.maskLoaded);
        const auto& stopped = c.inMaskSlot ? w.control.picMask : w.control.picPart;
        EXPECT_EQ(stopped[0].width(), 2);
        EXPECT_EQ(stopped[1].picture().width, 0);
        EXPECT_EQ(stopped[3].picture().width, 0);
        EXPECT_EQ(w.log().find("Particle files loaded"), std::string::npos);
    }
}

}  // namespace
}  // namespace sparkwell
