// Metafiles where the component uses pictures: LoadPictureFiles and its A15 report, the File
// Selector's previews, a scene run from the command line; and the child process that plays
// them, which keeps a player's fault or hang out of the component.
#include "base/failure.h"
#include "cli/command_line.h"
#include "platform/imageio/child_process.h"
#include "platform/imageio/image_files.h"
#include "platform/surface.h"
#include "support/metafile_writers.h"
#include "support/world.h"

#include "windows/pictures/frm_file_selector.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace sparkwell::test {
namespace {

// The same colours the shape writers draw with: the square is red, the ellipse blue, and the
// triangle of triangleEmf green.
constexpr Pixel kRed = rgb(255, 0, 0);
constexpr Pixel kBlue = rgb(0, 0, 255);
constexpr Pixel kGreen = rgb(0, 160, 0);

// Wraps a description in the full A15 report text, so each test can compare the whole message the
// component shows.
std::string a15(const std::string& description) { return unexpectedErrorText("A15", description); }

// Takes the bytes by value so the caller's copy stays whole. Dropping the last six bytes of a
// metafile leaves it without its end record, which the truncated cases expect.
MetafileBytes cut(MetafileBytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

class MetafileLoadingTest : public ::testing::Test {
protected:
    // Every slot is set to "0", meaning no file, so LoadPictureFiles only tries the files a test
    // names itself.
    MetafileLoadingTest() {
        w.state().ParticleFile.fill("0");
        w.state().MaskingFile.fill("0");
    }
    // Returns the path the bytes were written to, which the tests store in the file settings.
    std::string write(const std::string& name, const MetafileBytes& bytes) const {
        return writeMetafile(folder.file(name), bytes);
    }
    World w;
    TempFolder folder;
};

TEST_F(MetafileLoadingTest, MetafilesLoadIntoTheSlotsAtTheirOwnSize) {
    w.state().ParticleFile[0] = write("shapes.wmf", shapesWmf().file(96, 0, 0, 60, 40));
    w.state().MaskingFile[0] = write("triangle.emf", triangleEmf());
    w.control.LoadPictureFiles();
    EXPECT_EQ(w.messageTexts(), std::vector<std::string>{});
    // Only the particle slot adds to PictureCount; a loaded mask sets MaskLoaded instead.
    EXPECT_EQ(w.state().PictureCount, 1);
    EXPECT_TRUE(w.state().MaskLoaded);
    const Surface& part = w.control.picPart[0];
    ASSERT_EQ(part.width(), 60);
    ASSERT_EQ(part.height(), 40);
    EXPECT_EQ(part.at(20, 20), kRed);
    EXPECT_EQ(part.at(50, 20), kBlue);
    EXPECT_EQ(part.at(35, 20), kDefaultBackColor);
    const Surface& mask = w.control.picMask[0];
    ASSERT_EQ(mask.width(), 80);
    ASSERT_EQ(mask.height(), 60);
    EXPECT_EQ(mask.at(40, 40), kGreen);
}

// A truncated or corrupt metafile ends the routine with its report; the slot keeps the picture
// it had, here the same metafile loaded whole before.
TEST_F(MetafileLoadingTest, ABrokenMetafileIsReportedAndTheSlotKeepsItsPicture) {
    const MetafileBytes whole = shapesWmf().file(96, 0, 0, 60, 40);
    const std::string file = write("shapes.wmf", whole);
    w.state().ParticleFile[0] = file;
    w.control.LoadPictureFiles();
    // The whole metafile must load once first, so the cases below can show the slot keeps this 60
    // x 40 picture.
    ASSERT_EQ(w.control.picPart[0].width(), 60);

    MetafileBytes corrupt = whole;
    // This byte is the first record's size; the reader reports it as record 1, malformed or cut
    // short.
    corrupt[40] = 0xFF;  // the first record's size, far past the end of the file
    struct Case {
        const char* label;
        MetafileBytes bytes;
        std::string description;
    };
    const std::vector<Case> cases = {
        {"truncated", cut(whole, whole.size() - 6),
         "The file " + file + " is not a picture that can be read: the file ends before its end record"},
        {"corrupt", corrupt, "The file " + file + " is not a picture that can be read: record 1 is malformed or cut short"},
        {"enhanced, truncated", cut(triangleEmf(), 100),
         "The file " + file + " is not a picture that can be read: the file ends before its end record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case rewrites the same path, so every report names the same file.
        write("shapes.wmf", c.bytes);
        // Messages build up across cases in the one world, so each check counts only the report
        // added by this call.
        const std::size_t before = w.messageTexts().size();
        w.control.LoadPictureFiles();
        const std::vector<std::string> messages = w.messageTexts();
        ASSERT_EQ(messages.size(), before + 1);
        EXPECT_EQ(messages.back(), a15(c.description));
        const Surface& part = w.control.picPart[0];
        ASSERT_EQ(part.width(), 60) << "the slot keeps what it had";
        EXPECT_EQ(part.at(20, 20), kRed);
        // The count starts again on every call, and the failing slot ends the routine before
        // anything is counted, so it stays 0.
        EXPECT_EQ(w.state().PictureCount, 0);
    }
}

TEST_F(MetafileLoadingTest, AMetafileClaimingAHugePictureIsRefusedBeforeItIsDrawn) {
    // A frame of 2645834 units comes to 100000 pixels a side, over the 8192 side limit, so the
    // file is refused before anything is drawn.
    const std::string file = write("huge.emf", EmfWriter().file(0, 0, 2645834, 2645834));
    w.state().ParticleFile[0] = file;
    w.control.LoadPictureFiles();
    EXPECT_EQ(w.messageTexts(),
              std::vector<std::string>{a15("The picture " + file +
                                           " is 100000 x 100000 pixels; the largest picture accepted is 8192 x 8192")});
    // The slot surface keeps the 16-pixel width it had before any picture loaded.
    EXPECT_EQ(w.control.picPart[0].width(), 16) << "the slot keeps what it had";
}

// The File Selector's previews show metafiles, drawn at the size of their 49 x 49 boxes.
TEST_F(MetafileLoadingTest, PreviewsShowMetafilesAtTheSizeOfTheirBox) {
    w.initialize();
    w.state().ParticleFile[0] = write("large.wmf", shapesWmf().file(48, 0, 0, 60, 40));
    w.state().MaskingFile[0] = write("triangle.emf", triangleEmf());
    frmFileSelector& selector = w.windows.fileSelector();
    // Reads the current file settings into the selector's preview boxes.
    selector.UpdateFileInfo();
    ASSERT_TRUE(selector.picPart[0]->picture().has_value());
    const Image& wmf = *selector.picPart[0]->picture();
    // Drawn at 48 units per inch, the file is 120 x 80. Fitting it into 49 x 49 gives 49 wide and
    // 80 * 49 / 120 = 32.67 high, taken down to 32.
    ASSERT_EQ(wmf.width, 49);
    ASSERT_EQ(wmf.height, 32);
    EXPECT_EQ(wmf.at(16, 16), kRed);
    EXPECT_EQ(wmf.at(40, 16), kBlue);
    EXPECT_EQ(wmf.at(28, 16), kDefaultBackColor);
    ASSERT_TRUE(selector.picMaskFile[0]->picture().has_value());
    const Image& emf = *selector.picMaskFile[0]->picture();
    ASSERT_EQ(emf.width, 49);
    // The 80 x 60 triangle fits as 49 wide and 60 * 49 / 80 = 36.75 high, taken down to 36.
    ASSERT_EQ(emf.height, 36);
    EXPECT_EQ(emf.at(24, 25), kGreen);
    EXPECT_EQ(emf.at(3, 3), kDefaultBackColor);
}

// A scene naming a metafile as its particle picture, run by the command line: the sprite is
// drawn at the emitter through a black mask, so its own colours show in the frame.
TEST(MetafileScene, AMetafileSpriteRendersThroughTheCommandLine) {
    TempFolder folder;
    writeMetafile(folder.file("shapes.wmf"), shapesWmf().file(96, 0, 0, 60, 40));
    writeSolidBmp(folder, "mask.bmp", 60, 40, rgb(0, 0, 0));
    const std::string script = folder.file("metafile.scene");
    // The scene places the emitter at (20, 30) and names the metafile as the particle picture,
    // with the all-black bitmap as its mask.
    std::ofstream(script, std::ios::binary)
        << "Component(\"Sparkwell\").Object.InitializeEngine BackgroundObject.hDC, BackgroundObject.hWnd, _\n"
           "\t200, 150, 0, 0, 20, 30, 1, 0, 0, 0, 0, 0, 0, 13, 0, 0, 0, 0, 0, 0, 50, 20, _\n"
           "\tGetPath(2) + \"shapes.wmf\", 0, 0, 0, GetPath(2) + \"mask.bmp\", 0, 0, 0, _\n"
           "\t0, 0, 0, 0, False, 0, 0, 0, 0\n"
           "Component(\"Sparkwell\").Object.StartParticles\n";
    const std::string frames = folder.file("frames");
    std::ostringstream out, err;
    // Runs the scene for 50 units of duration and writes each frame as a PNG into the frames
    // folder.
    const int code = commandLineMain({"run", script, "--size", "200x150", "--duration", "50", "--frames", frames}, out, err);
    ASSERT_EQ(code, 0) << err.str();
    EXPECT_EQ(err.str(), "");
    const Image frame = readPictureFile(frames + "/frame-00001.png");
    ASSERT_EQ(frame.width, 200);
    // Each probe is a point of the 60 x 40 picture, shifted by (20, 30) to where the sprite's
    // top-left corner lands in the frame.
    EXPECT_EQ(frame.at(20 + 20, 30 + 20), kRed);
    EXPECT_EQ(frame.at(20 + 50, 30 + 20), kBlue);
    EXPECT_EQ(frame.at(20 + 35, 30 + 20), kDefaultBackColor);
}

Image solid(int width, int height, Pixel colour) {
    Image image;
    image.width = width;
    image.height = height;
    // Casting both sides to size_t before multiplying keeps width * height from overflowing int.
    image.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), colour);
    return image;
}

// What the child does to itself stays there: its picture or its Failure comes back whole; a
// crash, a hang, or an answer larger than asked for is told without a picture.
TEST(ChildProcess, TheCallerGetsThePictureTheFailureOrHowTheChildEnded) {
    ChildLimits limits;
    // One second of CPU ends the endless-loop case quickly. The 100-pixel limit accepts 10 x 10
    // but refuses 11 x 10 = 110.
    limits.cpuSeconds = 1;
    limits.wallSeconds = 30;
    limits.maxPixels = 100;
    struct Case {
        const char* label;
        std::function<Image()> work;
        std::string failure;
        std::string abnormalEnd;
    };
    const std::vector<Case> cases = {
        {"picture", [] { return solid(10, 10, rgb(1, 2, 3)); }, "", ""},
        {"failure", []() -> Image { throw Failure("The file x is not a picture that can be read: because"); },
         "The file x is not a picture that can be read: because", ""},
        {"crash", []() -> Image { std::abort(); }, "", "stopped on signal 6"},
        {"endless loop", []() -> Image {
             // Making the counter volatile gives the loop a side effect, so the compiler cannot
             // treat the endless loop as undefined and drop it.
             volatile unsigned spin = 0;
             while (true) {
                 spin = spin + 1;
             }
         },
         "", "took more time than it may have"},
        {"more pixels than asked for", [] { return solid(11, 10, rgb(1, 2, 3)); }, "",
         "gave an answer that could not be read"},
        {"exit without an answer", []() -> Image { ::_exit(3); }, "", "ended with code 3 before it answered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The work runs in a child process. A crash, hang or exit there comes back as text in
        // abnormalEnd instead of ending the test.
        const ChildAnswer answer = runInChild(c.work, limits);
        EXPECT_EQ(answer.failure, c.failure);
        if (c.abnormalEnd.empty()) {
            EXPECT_EQ(answer.abnormalEnd, "");
        } else {
            EXPECT_NE(answer.abnormalEnd.find(c.abnormalEnd), std::string::npos) << answer.abnormalEnd;
        }
        // A picture comes back only when there is neither a failure nor an abnormal end.
        EXPECT_EQ(answer.picture.has_value(), c.failure.empty() && c.abnormalEnd.empty());
        if (answer.picture) {
            // 100 pixels is the 10 x 10 solid picture, the only case that comes back with one.
            ASSERT_EQ(answer.picture->pixels.size(), 100u);
            EXPECT_EQ(answer.picture->pixels.back(), rgb(1, 2, 3));
        }
    }
}

}  // namespace
}  // namespace sparkwell::test
