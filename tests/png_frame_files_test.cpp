/*
 * Checks the fast PNG encoder and the numbered PNG frame writer. encodePngFast output, written to
 * disk and read back with readPictureFile, must give exactly the pixels it was given.
 * PngRowWriter, fed rows in bands of any size, must give the same bytes as the whole-picture
 * encoding, and it refuses calls that break its row count. PngFrameFiles must have every added
 * frame on disk, in order, once finish returns. A frame that hits a full device or the byte limit
 * surfaces as Failure, and a writer destroyed before finish leaves no ".partial" names.
 */
#include "export/png_encoder.h"
#include "export/png_frame_files.h"
#include "platform/imageio/image_files.h"
#include "support/world.h"

#include "base/failure.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace sparkwell {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// Fills the picture row by row with values derived from x and y, so a shifted, swapped or missing
// row changes the pixels compared.
Image patterned(int width, int height) {
    Image image{width, height, std::vector<Pixel>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height))};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.pixels[static_cast<std::size_t>(y * width + x)] = rgb(x * 7 + y, y * 13, (x ^ y) * 3);
    return image;
}

// Writes the bytes to a file in the folder and decodes them from there, so the encoder's output is
// judged by reading it back.
Image decoded(const TempFolder& folder, const std::string& name, const std::string& bytes) {
    const std::string path = folder.file(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return readPictureFile(path);
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FastPng, DecodesToExactlyThePixelsItWasGiven) {
    TempFolder folder;
    // The sizes cover a single pixel, a small odd picture, a larger one and a one-pixel-wide
    // column of 300 rows.
    for (const auto& [width, height] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{640, 480}, std::pair{1, 300}}) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        const Image image = patterned(width, height);
        const Image back = decoded(folder, "p.png", encodePngFast(image));
        ASSERT_EQ(back.width, width);
        ASSERT_EQ(back.height, height);
        EXPECT_EQ(back.pixels, image.pixels);
    }
    EXPECT_THROW(encodePngFast(Image{}), Failure);
    EXPECT_THROW(encodePngFast(Image{2, 2, std::vector<Pixel>(3)}), Failure) << "fewer pixels than its size";
}

// Rows handed in bands of any size make the very file the whole picture makes; rows past the
// last, or a file asked for before its last row, are refused.
TEST(FastPng, RowsInBandsMakeTheSameFileAsTheWholePicture) {
    const Image image = patterned(37, 29);
    const std::string whole = encodePngFast(image);
    // Every band list totals 29 rows. One includes a zero-row band and one hands in the rows one
    // at a time.
    for (const std::vector<int>& bands : {std::vector<int>{29}, {1, 28}, {10, 0, 10, 9}, std::vector<int>(29, 1)}) {
        PngRowWriter writer(image.width, image.height);
        int row = 0;
        for (int count : bands) {
            // The source pointer moves by row times 37, the picture's width, so each band starts
            // at its first pixel.
            writer.addRows(image.pixels.data() + static_cast<std::size_t>(row) * 37, count);
            row += count;
        }
        EXPECT_EQ(writer.rowsWritten(), 29);
        // Comparing the strings with == checks byte-for-byte equality with the whole-picture
        // encoding.
        EXPECT_TRUE(writer.finish() == whole) << bands.size() << " bands";
    }
    PngRowWriter writer(image.width, image.height);
    writer.addRows(image.pixels.data(), 20);
    EXPECT_THROW(writer.finish(), Failure) << "9 rows are missing";
    // After 20 rows, 10 more would reach row 30 of 29, so the call is refused.
    EXPECT_THROW(writer.addRows(image.pixels.data(), 10), Failure) << "one row past the last";
    EXPECT_THROW(writer.addRows(image.pixels.data(), -1), Failure);
    // The refused calls above leave the writer able to take the remaining 9 rows and still produce
    // the whole-picture bytes.
    writer.addRows(image.pixels.data() + 20 * 37, 9);
    EXPECT_TRUE(writer.finish() == whole);
    EXPECT_THROW(writer.finish(), Failure) << "finished once";
    EXPECT_THROW(PngRowWriter(0, 5), Failure);
}

TEST(PngFrameFiles, WritesEveryFrameInOrderByTheTimeFinishReturns) {
    TempFolder folder;
    std::vector<Image> frames;
    for (int i = 0; i < 7; ++i) {
        Image frame = patterned(20, 10);
        frame.pixels[0] = rgb(i, i, i);  // each frame its own
        frames.push_back(frame);
    }
    {
        // The 1 << 20 (1048576) byte limit is far above any 20 x 10 frame, so only the ordering
        // and completion are tested here.
        PngFrameFiles files(folder.path().string(), 1 << 20);
        for (int i = 0; i < 7; ++i) files.addFrame(frames[static_cast<std::size_t>(i)], i * 40);
        files.finish(280);
        // The files are read while the writer is still alive, right after finish, which shows
        // finish waits until every frame is on disk.
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(readPictureFile(folder.file(PngFrameFiles::fileName(i + 1))).pixels,
                      frames[static_cast<std::size_t>(i)].pixels);
    }
    // After the writer is destroyed, exactly seven names remain, so no temporaries were left.
    EXPECT_EQ(namesIn(folder.path()).size(), 7u);
}

// The worker's failure stops the run at once with its reason: frames before it stay whole,
// the one it failed on and those after it leave nothing.
TEST(PngFrameFiles, AFailedFrameIsReportedAndNothingAfterItIsWritten) {
    struct stat info {};
    if (::stat("/dev/full", &info) != 0 || !S_ISCHR(info.st_mode)) GTEST_SKIP() << "no /dev/full here";
    TempFolder folder;
    // The third frame's name leads to a full disk.
    fs::create_symlink("/dev/full", folder.file(PngFrameFiles::fileName(3)));
    PngFrameFiles files(folder.path().string(), 1 << 20);
    std::string reason;
    try {
        // The failure may surface from addFrame or from finish, so both sit inside the try. The
        // caught text becomes the reason.
        for (int i = 0; i < 50; ++i) files.addFrame(patterned(64, 64), i * 40);
        files.finish(2000);
    } catch (const Failure& f) {
        reason = f.what();
    }
    EXPECT_NE(reason.find("No space left on device"), std::string::npos) << reason;
    // Frames 1 and 2 are whole, name 3 is still only the link, and no file exists for frame 4 or
    // later.
    EXPECT_EQ(namesIn(folder.path()),
              (std::vector<std::string>{PngFrameFiles::fileName(1), PngFrameFiles::fileName(2), PngFrameFiles::fileName(3)}));
    EXPECT_TRUE(fs::is_symlink(folder.file(PngFrameFiles::fileName(3))));
}

TEST(PngFrameFiles, AFrameOverTheSizeLimitFailsAndAnUnfinishedRunLeavesNoTemporaries) {
    TempFolder folder;
    {
        // A 100-byte limit is smaller than any encoded 64 x 64 frame, so the first frame already
        // fails.
        PngFrameFiles files(folder.path().string(), 100);  // smaller than any frame
        files.addFrame(patterned(64, 64), 0);
        EXPECT_THROW(files.finish(40), Failure);
    }
    {
        PngFrameFiles files(folder.path().string(), 1 << 20);
        for (int i = 0; i < 3; ++i) files.addFrame(patterned(64, 64), i * 40);
        // Destroyed without finish: what is still waiting is dropped, nothing half-written stays.
    }
    // Only the absence of ".partial" names is checked, since the earlier frames of this run may or
    // may not have been written.
    for (const std::string& name : namesIn(folder.path())) EXPECT_EQ(name.find(".partial"), std::string::npos) << name;
}

}  // namespace
}  // namespace sparkwell
