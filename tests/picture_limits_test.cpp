// Pictures named by careless or hostile settings: a pipe, a tiny file announcing a huge picture,
// a name that is not UTF-8 or holds a NUL, a file that cannot be read. Each ends as a report of
// LoadPictureFiles (or a "File not found" box) without hanging and without taking the memory.
#include "support/world.h"

#include "windows/designer/frm_debug.h"
#include "windows/pictures/frm_file_selector.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace sparkwell::test {
namespace {

// A GIF of a few dozen bytes whose logical screen is width x height, holding one 1 x 1 image:
// the decoder makes a picture of the whole screen.
std::string writeHugeScreenGif(const TempFolder& folder, const std::string& name, int width, int height) {
    const auto lo = [](int v) { return static_cast<char>(v & 0xFF); };
    const auto hi = [](int v) { return static_cast<char>((v >> 8) & 0xFF); };
    std::string bytes = "GIF89a";
    bytes += {lo(width), hi(width), lo(height), hi(height), '\x80', 0, 0};  // 2-colour table follows
    bytes += {0, 0, 0, '\xFF', '\xFF', '\xFF'};
    bytes += {',', 0, 0, 0, 0, 1, 0, 1, 0, 0};                              // a 1 x 1 image at 0, 0
    bytes += {2, 2, '\x44', '\x01', 0};                                     // clear, 0, end of data
    bytes += ';';
    const std::string path = folder.file(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string a15(const std::string& description) { return unexpectedErrorText("A15", description); }

class PictureLimitsTest : public ::testing::Test {
protected:
    PictureLimitsTest() {
        w.state().ParticleFile.fill("0");
        w.state().MaskingFile.fill("0");
    }
    World w;
    TempFolder folder;
};

TEST_F(PictureLimitsTest, APipeNamedAsAPictureIsRefusedWithoutWaiting) {
    const std::string pipe = folder.file("flake.bmp");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    w.state().ParticleFile[0] = pipe;
    w.control.LoadPictureFiles();  // would block forever in open() if it waited for a writer
    EXPECT_EQ(w.messageTexts(), std::vector<std::string>{a15("The file " + pipe + " is not a regular file")});
    EXPECT_EQ(w.state().PictureCount, 0);
}

// The screen is read from the header: past the side limit the decoder would fail with its own
// words after allocating, so the size in the message shows the check came first.
TEST_F(PictureLimitsTest, ATinyFileAnnouncingAHugePictureIsRefusedBeforeDecoding) {
    struct Case {
        int side;
        std::string limit;
    };
    for (const Case& c : {Case{8000, "the largest picture accepted holds 16777216 pixels"},
                          Case{65535, "the largest picture accepted is 8192 x 8192"}}) {
        const std::string gif = writeHugeScreenGif(folder, "tiny" + std::to_string(c.side) + ".gif", c.side, c.side);
        ASSERT_LT(std::filesystem::file_size(gif), 40u);
        w.state().ParticleFile[0] = gif;
        w.control.LoadPictureFiles();
        const std::string side = std::to_string(c.side);
        EXPECT_EQ(w.messageTexts(),
                  std::vector<std::string>{a15("The picture " + gif + " is " + side + " x " + side + " pixels; " + c.limit)});
        EXPECT_EQ(w.control.picPart[0].width(), 16) << "the slot keeps what it had";
        w.platform.clearMessages();
    }
}

// Each picture within its own limit, yet together more than a component may hold: the slot
// that would pass the budget is refused, and the one before it stays loaded.
TEST_F(PictureLimitsTest, AllPicturesOfAComponentShareOneBudget) {
    const std::string big = writeHugeScreenGif(folder, "big.gif", 4096, 4096);
    w.state().ParticleFile[0] = big;
    w.state().ParticleFile[1] = big;
    w.control.LoadPictureFiles();
    const std::int64_t others = 4096 * 4096 + 2 * 16 * 16 + 15 * 15 + 3 * 14 * 14;  // all but slot 1
    EXPECT_EQ(w.messageTexts(),
              std::vector<std::string>{a15("The picture " + big +
                                           " is 4096 x 4096 pixels; the eight pictures of a component may hold "
                                           "33554432 pixels together, and the other seven hold " +
                                           std::to_string(others))});
    EXPECT_EQ(w.control.picPart[0].width(), 4096);
    EXPECT_EQ(w.control.picPart[1].width(), 16) << "the refused slot keeps what it had";
    EXPECT_EQ(w.state().PictureCount, 1);
}

TEST_F(PictureLimitsTest, NamesAreTheBytesTheyAreAndANulNamesNoFile) {
    // Written under a plain name, then given bytes that are no UTF-8.
    const std::string odd = folder.file("flake\xff\xfe.bmp");
    ASSERT_EQ(std::rename(writeSolidBmp(folder, "odd.bmp", 3, 2, rgb(1, 2, 3)).c_str(), odd.c_str()), 0);
    const std::string plain = writeSolidBmp(folder, "snowflake.bmp", 5, 5, rgb(4, 5, 6));
    const std::string withNul = plain + std::string(1, '\0') + ".txt";
    w.state().ParticleFile[0] = odd;
    w.state().ParticleFile[1] = withNul;
    w.control.LoadPictureFiles();
    EXPECT_EQ(w.control.picPart[0].width(), 3) << "a name that is not UTF-8 loads";
    EXPECT_EQ(w.control.picPart[1].width(), 16) << "the part before the NUL is not loaded";
    EXPECT_EQ(w.state().PictureCount, 1);
    EXPECT_EQ(w.messageTexts(), std::vector<std::string>{"The file " + withNul + " was not found..."});
}

TEST_F(PictureLimitsTest, AFileThatCannotBeReadIsReportedAsSuch) {
    const std::string locked = writeSolidBmp(folder, "locked.bmp", 3, 3, rgb(1, 1, 1));
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    w.state().ParticleFile[0] = locked;
    const std::vector<std::string> expected{a15("The file " + locked + " cannot be read: Permission denied")};
    EXPECT_TRUE(holdsForOrdinaryUser([&] {
        w.control.LoadPictureFiles();
        return w.messageTexts() == expected;
    })) << "another report than Permission denied";
}

// The File Selector's previews decode at the size of their 49 x 49 boxes.
TEST_F(PictureLimitsTest, PreviewsAreDecodedAtTheSizeOfTheirBox) {
    w.initialize();
    w.state().ParticleFile[0] = writeSolidBmp(folder, "wide.bmp", 196, 96, rgb(9, 9, 9));
    w.state().ParticleFile[1] = writeSolidBmp(folder, "small.bmp", 7, 5, rgb(9, 9, 9));
    frmFileSelector& selector = w.windows.fileSelector();
    selector.UpdateFileInfo();
    ASSERT_TRUE(selector.picPart[0]->picture().has_value());
    EXPECT_EQ(selector.picPart[0]->picture()->width, 49);
    EXPECT_EQ(selector.picPart[0]->picture()->height, 24);
    EXPECT_EQ(selector.picPart[1]->picture()->width, 7) << "a small picture keeps its size";
    EXPECT_EQ(selector.picPart[1]->picture()->height, 5);
}

}  // namespace
}  // namespace sparkwell::test
