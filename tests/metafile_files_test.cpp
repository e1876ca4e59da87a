// Windows and enhanced metafiles read by readPictureFile: their own size, exact pixels inside the
// shapes and the back colour around them, and each kind of broken or oversized file refused with
// a description, whatever its name.
#include "platform/imageio/image_files.h"

#include "base/failure.h"
#include "platform/surface.h"
#include "support/metafile_writers.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace sparkwell::test {
namespace {

constexpr Pixel kRed = rgb(255, 0, 0);
constexpr Pixel kBlue = rgb(0, 0, 255);
constexpr Pixel kGreen = rgb(0, 160, 0);
constexpr Pixel kBack = kDefaultBackColor;

struct Probe {
    int x;
    int y;
    Pixel colour;
};

void expectProbes(const Image& image, const std::vector<Probe>& probes) {
    for (const Probe& probe : probes) {
        ASSERT_LT(probe.x, image.width);
        ASSERT_LT(probe.y, image.height);
        EXPECT_EQ(image.at(probe.x, probe.y), probe.colour) << "pixel " << probe.x << "," << probe.y;
    }
}

// The shapes of shapesWmf at scale (pixels per window unit): inside the square, inside the
// ellipse, between them, the corners and just outside the ellipse's curve.
std::vector<Probe> shapeProbes(int scale) {
    const auto at = [scale](int x, int y, Pixel colour) { return Probe{x * scale, y * scale, colour}; };
    return {at(11, 11, kRed),  at(29, 29, kRed),  at(20, 20, kRed),  at(50, 20, kBlue), at(50, 2, kBlue),
            at(43, 20, kBlue), at(0, 0, kBack),   at(35, 20, kBack), at(9, 20, kBack),  at(20, 31, kBack),
            at(41, 2, kBack),  at(59, 39, kBack), at(59, 0, kBack)};
}

class MetafileFilesTest : public ::testing::Test {
protected:
    std::string write(const std::string& name, const MetafileBytes& bytes) const {
        return writeMetafile(folder_.file(name), bytes);
    }
    TempFolder folder_;
};

TEST_F(MetafileFilesTest, ReadsEachKindAtItsOwnSizeWithTheBackColourAroundTheShapes) {
    struct Case {
        const char* label;
        const char* name;
        MetafileBytes bytes;
        int width;
        int height;
        std::vector<Probe> probes;
    };
    const std::vector<Case> cases = {
        {"plain: its window as pixels", "plain.wmf", shapesWmf().file(), 60, 40, shapeProbes(1)},
        {"placeable at 96 units per inch", "placeable.wmf", shapesWmf().file(96, 0, 0, 60, 40), 60, 40,
         shapeProbes(1)},
        {"placeable at 48 units per inch is twice the size", "large.wmf", shapesWmf().file(48, 0, 0, 60, 40), 120, 80,
         shapeProbes(2)},
        {"placeable away from the origin", "moved.wmf", shapesWmf(-300, 200).file(96, -300, 200, -240, 240), 60, 40,
         shapeProbes(1)},
        {"placeable in its own units without a window", "dpi.wmf",
         shapesWmf(0, 0, false).file(192, 0, 0, 120, 80), 60, 40,
         {{5, 5, kRed}, {14, 14, kRed}, {25, 10, kBlue}, {17, 10, kBack}, {0, 0, kBack}, {59, 39, kBack}}},
        {"enhanced: its frame", "triangle.emf", triangleEmf(), 80, 60,
         {{40, 40, kGreen}, {40, 15, kGreen}, {15, 48, kGreen}, {65, 48, kGreen}, {5, 5, kBack}, {15, 15, kBack},
          {65, 15, kBack}, {40, 55, kBack}, {79, 59, kBack}}},
        {"content decides, not the name", "really_wmf.emf", shapesWmf().file(96, 0, 0, 60, 40), 60, 40,
         shapeProbes(1)},
        {"an enhanced file named as a bitmap", "really_emf.bmp", triangleEmf(), 80, 60, {{40, 40, kGreen}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Image image;
        try {
            image = readPictureFile(write(c.name, c.bytes));
        } catch (const Failure& failure) {
            ADD_FAILURE() << failure.what();
            continue;
        }
        ASSERT_EQ(image.width, c.width);
        ASSERT_EQ(image.height, c.height);
        expectProbes(image, c.probes);
        for (Pixel p : image.pixels) ASSERT_EQ(p & 0xFF000000u, 0u) << "the top byte stays clear";
    }
}

// A plain metafile has no size of its own: the window it sets, shrunk to the side limit when
// its logical units make it larger, or without a window what it draws from its origin.
TEST_F(MetafileFilesTest, APlainMetafileTakesItsSizeFromItsWindowOrItsDrawing) {
    struct Case {
        const char* label;
        MetafileBytes bytes;
        int width;
        int height;
        std::vector<Probe> probes;
    };
    const std::vector<Case> cases = {
        {"window far larger than a picture", WmfWriter()
                                                 .mapMode(8)
                                                 .windowOrigin(0, 0)
                                                 .windowExtent(16000, 2000)
                                                 .nullPen()
                                                 .select(0)
                                                 .solidBrush(kRed)
                                                 .select(1)
                                                 .rectangle(8000, 0, 16000, 1000)
                                                 .file(),
         8192, 1024, {{4096 + 10, 10, kRed}, {8191, 511, kRed}, {4000, 10, kBack}, {5000, 600, kBack}}},
        {"no window: what it draws, from the origin", shapesWmf(0, 0, false).file(), 60, 40,
         {{20, 20, kRed}, {50, 20, kBlue}, {5, 5, kBack}, {35, 20, kBack}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Image image = readPictureFile(write("plain.wmf", c.bytes));
        ASSERT_EQ(image.width, c.width);
        ASSERT_EQ(image.height, c.height);
        expectProbes(image, c.probes);
    }
}

// A 2 x 2 bitmap of 24-bit pixels, rows bottom-up as the files store them: red, white over
// blue, green. As the words of a record.
std::vector<int> bitmapWords() {
    MetafileBytes dib;
    for (std::uint32_t value : {40u, 2u, 2u}) putLittleEndian(dib, value, 4);
    putLittleEndian(dib, 1, 2);
    putLittleEndian(dib, 24, 2);
    for (int i = 0; i < 6; ++i) putLittleEndian(dib, 0, 4);
    for (int v : {0xFF, 0, 0, 0, 0xFF, 0, 0, 0,            // bottom row: blue, green, padding
                  0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}) {  // top row: red, white, padding
        dib.push_back(static_cast<std::uint8_t>(v));
    }
    std::vector<int> words;
    for (std::size_t i = 0; i < dib.size(); i += 2) words.push_back(dib[i] | dib[i + 1] << 8);
    return words;
}

// A bitmap stretched over the whole window comes out upright, each pixel a quarter of the
// picture. One whose header does not fit its record (libwmf's reader would read past it and
// loop for minutes) is left out, and the rest of the file is drawn.
TEST_F(MetafileFilesTest, BitmapsAreDrawnUprightAndOnesThatDoNotFitAreLeftOut) {
    // Copies the source's 2 x 2 pixels onto (0, 0)-(60, 40).
    std::vector<int> stretch{0x0020, 0x00CC, 0, 2, 2, 0, 0, 40, 60, 0, 0};
    const std::vector<int> dib = bitmapWords();
    stretch.insert(stretch.end(), dib.begin(), dib.end());
    const MetafileBytes bitmap =
        WmfWriter().mapMode(8).windowOrigin(0, 0).windowExtent(60, 40).record(0x0F43, stretch).file();
    const Image image = readPictureFile(write("bitmap.wmf", bitmap));
    ASSERT_EQ(image.width, 60);
    ASSERT_EQ(image.height, 40);
    expectProbes(image, {{5, 5, kRed}, {55, 5, rgb(255, 255, 255)}, {5, 35, kBlue}, {55, 35, rgb(0, 255, 0)}});

    // A pattern brush whose bitmap is four bytes long, chosen after the shapes are drawn.
    const MetafileBytes broken = shapesWmf().object(0x0142, {0, 0xFF, 0, 0}).select(3).rectangle(0, 35, 60, 40).file();
    const Image drawn = readPictureFile(write("pattern.wmf", broken));
    ASSERT_EQ(drawn.width, 60);
    expectProbes(drawn, {{20, 20, kRed}, {50, 20, kBlue}});
}

// A triangle whose apex lies five million pixels above the picture. Qt's rasterisers go wrong
// on it as it is: without antialiasing nothing is drawn, with it the drawing takes longer than
// the player may, and the file is refused.
TEST_F(MetafileFilesTest, AShapeReachingFarPastThePictureIsDrawn) {
    const MetafileBytes file = EmfWriter()
                                   .selectStock(8)
                                   .solidBrush(1, kGreen)
                                   .select(1)
                                   .polygon({{10, 50}, {70, 50}, {40, -5000000}})
                                   .file(0, 0, 2117, 1588);
    const Image image = readPictureFile(write("tall.emf", file));
    ASSERT_EQ(image.width, 80);
    expectProbes(image, {{15, 5, kGreen}, {65, 45, kGreen}, {5, 5, kBack}, {75, 45, kBack}, {40, 55, kBack}});
}

// Previews ask for a picture shrunk to fit their box: a metafile is drawn at that size, not
// drawn large and scaled.
TEST_F(MetafileFilesTest, AMetafileIsDrawnAtTheSizeAPreviewAsksFor) {
    PictureLimits preview;
    preview.fitWidth = 30;
    preview.fitHeight = 30;
    const Image wmf = readPictureFile(write("shapes.wmf", shapesWmf().file(48, 0, 0, 60, 40)), preview);
    ASSERT_EQ(wmf.width, 30);
    ASSERT_EQ(wmf.height, 20);
    expectProbes(wmf, {{10, 10, kRed}, {25, 10, kBlue}, {17, 10, kBack}});
    const Image emf = readPictureFile(write("triangle.emf", triangleEmf()), preview);
    ASSERT_EQ(emf.width, 30);
    ASSERT_EQ(emf.height, 22);
    expectProbes(emf, {{15, 15, kGreen}, {2, 2, kBack}});
}

TEST_F(MetafileFilesTest, RefusesBrokenAndOversizedMetafilesWithADescription) {
    const MetafileBytes wmf = shapesWmf().file();
    const MetafileBytes emf = triangleEmf();
    const auto cut = [](MetafileBytes bytes, std::size_t size) {
        bytes.resize(size);
        return bytes;
    };
    const auto changed = [](MetafileBytes bytes, std::size_t at, std::uint8_t value) {
        bytes[at] = value;
        return bytes;
    };
    const std::string unreadable = "is not a picture that can be read: ";
    struct Case {
        const char* label;
        MetafileBytes bytes;
        std::vector<std::string> described;
    };
    const std::vector<Case> cases = {
        {"header only", cut(wmf, 18), {unreadable, "end record"}},
        {"cut inside a record", cut(wmf, wmf.size() - 10), {unreadable}},
        {"without its end record", cut(wmf, wmf.size() - 6), {unreadable, "end record"}},
        {"a record longer than the file", changed(wmf, 18, 0xF0), {unreadable, "record 1"}},
        // libwmf would set aside room for the largest record the header announces, here 2 GB.
        {"a header announcing a record longer than the file", changed(wmf, 15, 0x40),
         {unreadable, "its header announces a record longer than the file"}},
        {"placeable with no units per inch", changed(changed(shapesWmf().file(96, 0, 0, 60, 40), 14, 0), 15, 0),
         {unreadable, "0 units per inch"}},
        {"placeable with an empty box", shapesWmf().file(96, 10, 10, 10, 50), {unreadable, "empty"}},
        {"enhanced cut inside its header", cut(emf, 60), {unreadable}},
        {"enhanced cut inside a record", cut(emf, emf.size() - 30), {unreadable}},
        {"enhanced without its end record", cut(emf, emf.size() - 20), {unreadable, "end record"}},
        {"enhanced record of a size that is no multiple of four", changed(emf, 92, 13), {unreadable, "record 2"}},
        {"placeable claiming 100000 x 100000 pixels", shapesWmf().file(1, 0, 0, 1042, 1042),
         {"is 100032 x 100032 pixels; the largest picture accepted is 8192 x 8192"}},
        {"enhanced frame of 100000 x 100000 pixels", EmfWriter().file(0, 0, 2645834, 2645834),
         {"is 100000 x 100000 pixels; the largest picture accepted is 8192 x 8192"}},
        {"within the side limit, over the pixel limit", shapesWmf().file(96, 0, 0, 8000, 8000),
         {"is 8000 x 8000 pixels; the largest picture accepted holds 16777216 pixels"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string file = write("broken.wmf", c.bytes);
        const std::string description = failureOf([&] { (void)readPictureFile(file); });
        EXPECT_TRUE(description.starts_with("The ")) << description;
        EXPECT_NE(description.find(file), std::string::npos) << description;
        for (const std::string& part : c.described) EXPECT_NE(description.find(part), std::string::npos) << description;
    }
}

}  // namespace
}  // namespace sparkwell::test
