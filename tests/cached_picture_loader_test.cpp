#include "platform/imageio/cached_picture_loader.h"
#include "platform/imageio/image_files.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace sparkwell::test {
namespace {

namespace fs = std::filesystem;

// A file loaded again while unchanged is not decoded again, with the same limits; a change to
// it, other limits or another name reach the decoder; a failure is remembered like a picture.
TEST(CachedPictureLoader, AnUnchangedFileIsDecodedOnce) {
    TempFolder folder;
    const std::string red = writeSolidBmp(folder, "red.bmp", 3, 2, rgb(255, 0, 0));
    std::ofstream(folder.file("broken.bmp"), std::ios::binary) << "BM not really";
    CachedPictureLoader loader(std::make_unique<FilePictureLoader>());

    const Image first = loader.load(red);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(loader.load(red).pixels, first.pixels);
    EXPECT_EQ(loader.decodes(), 1);

    PictureLimits preview;
    preview.fitWidth = 1;
    preview.fitHeight = 1;
    EXPECT_EQ(loader.load(red, preview).width, 1);
    EXPECT_EQ(loader.decodes(), 2);

    const std::string why = failureOf([&] { loader.load(folder.file("broken.bmp")); });
    EXPECT_EQ(failureOf([&] { loader.load(folder.file("broken.bmp")); }), why);
    EXPECT_EQ(loader.decodes(), 3);

    // Rewritten in place with another colour and size: read afresh, not the old picture.
    writeSolidBmp(folder, "red.bmp", 4, 4, rgb(0, 0, 255));
    const Image changed = loader.load(red);
    EXPECT_EQ(changed.width, 4);
    EXPECT_EQ(changed.pixels.front(), rgb(0, 0, 255));
    EXPECT_EQ(loader.decodes(), 4);

    // Gone: the decoder tells, whatever was kept.
    fs::remove(red);
    EXPECT_NE(failureOf([&] { loader.load(red); }).find("red.bmp"), std::string::npos);
}

}  // namespace
}  // namespace sparkwell::test
