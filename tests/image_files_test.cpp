#include "platform/imageio/image_files.h"

#include "base/failure.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace sparkwell {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// --- little-endian byte building for the hand-made fixtures ---

void put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
void putBytes(Bytes& b, std::initializer_list<int> values) {
    for (int v : values) b.push_back(static_cast<std::uint8_t>(v));
}

// A BMP file header and info header announcing width x height at 24 bits, with no pixel data.
Bytes bmpHeaderOnly(std::int32_t width, std::int32_t height) {
    Bytes b{'B', 'M'};
    put32(b, 54);  // file size: only the headers are there
    put32(b, 0);
    put32(b, 54);
    put32(b, 40);
    put32(b, static_cast<std::uint32_t>(width));
    put32(b, static_cast<std::uint32_t>(height));
    put16(b, 1);
    put16(b, 24);
    for (int i = 0; i < 6; ++i) put32(b, 0);
    return b;
}

// A 2 x 2 icon (type 1) or cursor (type 2) whose one entry is a BMP payload: the palette, the
// colour rows bottom-up, then the AND mask rows (1 = transparent), each row padded to 4 bytes.
Bytes iconFile(int type, int bitsPerPixel, const Bytes& palette, const Bytes& colourRows, const Bytes& maskRows) {
    Bytes b;
    put16(b, 0);
    put16(b, static_cast<unsigned>(type));
    put16(b, 1);
    putBytes(b, {2, 2, 0, 0});
    // An icon keeps planes and bit count here; a cursor keeps its hot spot instead.
    if (type == 1) {
        put16(b, 1);
        put16(b, static_cast<unsigned>(bitsPerPixel));
    } else {
        put16(b, 1);
        put16(b, 1);
    }
    put32(b, static_cast<std::uint32_t>(40 + palette.size() + colourRows.size() + maskRows.size()));
    put32(b, 22);
    put32(b, 40);
    put32(b, 2);
    put32(b, 4);  // colour and mask heights together
    put16(b, 1);
    put16(b, static_cast<unsigned>(bitsPerPixel));
    for (int i = 0; i < 4; ++i) put32(b, 0);
    put32(b, static_cast<std::uint32_t>(palette.size() / 4));
    put32(b, 0);
    for (const Bytes* part : {&palette, &colourRows, &maskRows}) b.insert(b.end(), part->begin(), part->end());
    return b;
}

// 32-bit icon: red and green on top, fully transparent white and half-transparent blue below.
Bytes iconWithAlpha() {
    const Bytes colour{0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x80,   // bottom row, BGRA
                       0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0xFF};  // top row
    return iconFile(1, 32, {}, colour, Bytes(8, 0x00));
}

// 8-bit cursor over a four-colour palette: yellow, white (masked out) / cyan, magenta.
Bytes cursorWithMask() {
    const Bytes palette{0x00, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0x00, 0, 0xFF, 0x00, 0xFF, 0};  // BGR0
    const Bytes colour{2, 3, 0, 0,   // bottom row
                       0, 1, 0, 0};  // top row
    const Bytes mask{0x00, 0, 0, 0,   // bottom row opaque
                     0x40, 0, 0, 0};  // top row: the second pixel is transparent
    return iconFile(2, 8, palette, colour, mask);
}

// A 2 x 2 GIF with a four-colour table (red, green, blue, white) and two frames: indices
// 0 1 / 2 3, then 3 2 / 1 0. The LZW codes are written out uncompressed (clear, four
// literals, end; the code size grows to 4 bits for the last two).
Bytes twoFrameGif() {
    Bytes b{'G', 'I', 'F', '8', '9', 'a'};
    put16(b, 2);
    put16(b, 2);
    putBytes(b, {0x91, 0, 0});
    putBytes(b, {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
    for (const Bytes& codes : {Bytes{0x44, 0x34, 0x05}, Bytes{0x9C, 0x02, 0x05}}) {
        b.push_back(0x2C);
        put16(b, 0);
        put16(b, 0);
        put16(b, 2);
        put16(b, 2);
        b.push_back(0x00);
        b.push_back(2);  // minimum code size
        b.push_back(static_cast<std::uint8_t>(codes.size()));
        b.insert(b.end(), codes.begin(), codes.end());
        b.push_back(0);
    }
    b.push_back(0x3B);
    return b;
}

// A 16 x 8 greyscale baseline JPEG whose two blocks hold nothing but a zero DC value, so
// every pixel decodes to exactly 128. Both Huffman tables have a single one-bit code.
Bytes flatGreyJpeg() {
    Bytes b{0xFF, 0xD8};
    putBytes(b, {0xFF, 0xDB, 0x00, 0x43, 0x00});
    b.insert(b.end(), 64, 0x01);
    putBytes(b, {0xFF, 0xC0, 0x00, 0x0B, 8, 0x00, 0x08, 0x00, 0x10, 1, 1, 0x11, 0});
    putBytes(b, {0xFF, 0xC4, 0x00, 0x26});
    for (int tableClass : {0x00, 0x10}) {
        b.push_back(static_cast<std::uint8_t>(tableClass));
        b.push_back(1);
        b.insert(b.end(), 15, 0x00);
        b.push_back(0x00);  // the one symbol: DC size 0, or end of block
    }
    putBytes(b, {0xFF, 0xDA, 0x00, 0x08, 1, 1, 0x00, 0, 63, 0});
    b.push_back(0x0F);  // two blocks of "DC 0, end of block", padded with ones
    putBytes(b, {0xFF, 0xD9});
    return b;
}

Image makeImage(int width, int height, std::vector<Pixel> pixels) {
    Image image;
    image.width = width;
    image.height = height;
    image.pixels = std::move(pixels);
    return image;
}

// Colours that catch swapped channels and a lost row or column.
Image sampleImage() {
    return makeImage(3, 2, {rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255),
                            rgb(0, 0, 0), rgb(255, 255, 255), rgb(0x12, 0x34, 0x56)});
}

class ImageFilesTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return folder_.file(name); }

    std::string writeBytes(const std::string& name, const Bytes& bytes) const {
        std::ofstream out(path(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path(name);
    }

    test::TempFolder folder_;
};

void expectPixels(const Image& image, int width, int height, const std::vector<Pixel>& expected) {
    ASSERT_EQ(image.width, width);
    ASSERT_EQ(image.height, height);
    ASSERT_EQ(image.pixels.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(image.pixels[i], expected[i]) << "pixel " << i % width << "," << i / width;
    }
}

// Every format we read, at its own size and with exact pixels. Transparent parts come out
// black, and the top byte is always clear. The GIF, JPEG, ICO and CUR readers are plugins:
// these cases also show that they are found from a plain program without an application object.
TEST_F(ImageFilesTest, ReadsEachFormatAtItsOwnSize) {
    const Image sample = sampleImage();
    struct Case {
        const char* label;
        const char* fileName;
        std::function<void(const std::string&)> make;
        int width;
        int height;
        std::vector<Pixel> pixels;
    };
    const auto bytes = [this](const Bytes& content) {
        return [this, content](const std::string& p) { writeBytes(fs::path(p).filename().string(), content); };
    };
    const std::vector<Case> cases = {
        {"png", "sample.png", [&](const std::string& p) { writePngFile(sample, p); }, 3, 2, sample.pixels},
        {"bmp", "sample.bmp", [&](const std::string& p) { writeBmpFile(sample, p); }, 3, 2, sample.pixels},
        {"dib is a bmp", "sample.dib", [&](const std::string& p) { writeBmpFile(sample, p); }, 3, 2, sample.pixels},
        {"content decides, not the name", "really_png.bmp", [&](const std::string& p) { writePngFile(sample, p); },
         3, 2, sample.pixels},
        {"gif first frame", "frames.gif", bytes(twoFrameGif()), 2, 2,
         {rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255), rgb(255, 255, 255)}},
        {"jpeg", "grey.jpg", bytes(flatGreyJpeg()), 16, 8, std::vector<Pixel>(16 * 8, rgb(128, 128, 128))},
        {"ico with alpha", "icon.ico", bytes(iconWithAlpha()), 2, 2,
         {rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 0), rgb(0, 0, 0x80)}},
        {"cur with mask", "pointer.cur", bytes(cursorWithMask()), 2, 2,
         {rgb(255, 255, 0), rgb(0, 0, 0), rgb(0, 255, 255), rgb(255, 0, 255)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string file = path(c.fileName);
        c.make(file);
        Image image;
        try {
            image = readPictureFile(file);
        } catch (const Failure& failure) {
            ADD_FAILURE() << failure.what();
            continue;
        }
        expectPixels(image, c.width, c.height, c.pixels);
    }
}

TEST_F(ImageFilesTest, RefusesWhatIsNotAReadablePicture) {
    struct Case {
        const char* label;
        const char* fileName;
        std::function<void(const std::string&)> make;  // nothing: the file does not exist
        std::vector<std::string> described;           // the description holds each of these
    };
    const std::string text = "just some words, not a picture\r\n";
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"><rect width=\"4\" height=\"4\"/></svg>";
    const std::string ppm = "P6 2 1 255\n\x80\x80\x80\x80\x80\x80";
    Bytes truncatedPng;
    {
        writePngFile(sampleImage(), path("whole.png"));
        std::ifstream in(path("whole.png"), std::ios::binary);
        truncatedPng.assign(std::istreambuf_iterator<char>(in), {});
        truncatedPng.resize(20);  // the signature and part of the header chunk
    }
    Bytes truncatedBmp = bmpHeaderOnly(2, 2);
    putBytes(truncatedBmp, {0, 0, 0xFF, 0, 0xFF, 0, 0, 0});  // the first of two rows
    const std::vector<Case> cases = {
        {"text named .bmp", "notes.bmp", [&](const std::string&) { writeBytes("notes.bmp", Bytes(text.begin(), text.end())); },
         {"notes.bmp", "is not a picture that can be read"}},
        {"empty file", "empty.png", [&](const std::string&) { writeBytes("empty.png", {}); },
         {"empty.png", "is not a picture that can be read"}},
        {"cut-off png", "cut.png", [&](const std::string&) { writeBytes("cut.png", truncatedPng); },
         {"cut.png", "is not a picture that can be read"}},
        {"bmp cut short", "cut.bmp", [&](const std::string&) { writeBytes("cut.bmp", truncatedBmp); },
         {"cut.bmp", "is not a picture that can be read"}},
        {"missing file", "absent.bmp", nullptr, {"absent.bmp"}},
        {"a folder", "folder.bmp", [&](const std::string& p) { fs::create_directory(p); }, {"folder.bmp"}},
        // Kinds the toolkit could decode but a picture slot does not take.
        {"svg", "drawing.svg", [&](const std::string&) { writeBytes("drawing.svg", Bytes(svg.begin(), svg.end())); },
         {"drawing.svg", "is not a picture that can be read: it is a picture of the kind SVG"}},
        {"ppm named .bmp", "grey.bmp", [&](const std::string&) { writeBytes("grey.bmp", Bytes(ppm.begin(), ppm.end())); },
         {"grey.bmp", "of the kind PPM; the kinds taken are BMP, DIB, GIF, JPEG, PNG, ICO, CUR, WMF and EMF"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string file = path(c.fileName);
        if (c.make) c.make(file);
        const std::string description = test::failureOf([&] { (void)readPictureFile(file); });
        for (const std::string& part : c.described) EXPECT_NE(description.find(part), std::string::npos) << description;
    }
}

// The side limit holds on each side alone. A header that claims a huge picture is refused from
// the header alone: those files hold no pixel data at all.
TEST_F(ImageFilesTest, RefusesPicturesOverTheSideLimit) {
    struct Case {
        const char* label;
        int width;
        int height;
        bool headerOnly;
        std::vector<std::string> described;  // empty: the picture is accepted
    };
    const std::vector<Case> cases = {
        {"widest accepted", kMaxPictureSide, 1, false, {}},
        {"tallest accepted", 1, kMaxPictureSide, false, {}},
        {"one too wide", kMaxPictureSide + 1, 1, false, {"8193 x 1", "8192 x 8192"}},
        {"one too tall", 1, kMaxPictureSide + 1, false, {"1 x 8193", "8192 x 8192"}},
        {"large claim, no pixels", 12000, 12000, true, {"12000 x 12000", "8192 x 8192"}},
        // Past what the BMP decoder itself accepts: refused before we learn the size.
        {"huge claim, no pixels", 20000, 20000, true, {"is not a picture that can be read"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string file = path("limit.bmp");
        if (c.headerOnly) {
            writeBytes("limit.bmp", bmpHeaderOnly(c.width, c.height));
        } else {
            writeBmpFile(makeImage(c.width, c.height,
                                   std::vector<Pixel>(static_cast<std::size_t>(c.width) * c.height, rgb(1, 2, 3))),
                         file);
        }
        if (c.described.empty()) {
            const Image image = readPictureFile(file);
            EXPECT_EQ(image.width, c.width);
            EXPECT_EQ(image.height, c.height);
            EXPECT_EQ(image.pixels.back(), rgb(1, 2, 3));
            continue;
        }
        const std::string description = test::failureOf([&] { (void)readPictureFile(file); });
        EXPECT_NE(description.find(file), std::string::npos) << description;
        for (const std::string& part : c.described) EXPECT_NE(description.find(part), std::string::npos) << description;
    }
}

TEST_F(ImageFilesTest, BmpIsWrittenWith24BitPixels) {
    writeBmpFile(sampleImage(), path("deep.bmp"));
    std::ifstream in(path("deep.bmp"), std::ios::binary);
    const Bytes file{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GE(file.size(), 30u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(file[28] | (file[29] << 8), 24);
}

// Whatever the top byte holds, the written colours are the low 24 bits.
TEST_F(ImageFilesTest, WritersIgnoreTheTopByte) {
    const Image withTopByte = makeImage(2, 1, {0xFF112233u, 0x80445566u});
    for (const char* name : {"top.png", "top.bmp"}) {
        SCOPED_TRACE(name);
        const std::string file = path(name);
        if (std::string(name).ends_with(".png")) {
            writePngFile(withTopByte, file);
        } else {
            writeBmpFile(withTopByte, file);
        }
        expectPixels(readPictureFile(file), 2, 1, {0x112233u, 0x445566u});
    }
}

TEST_F(ImageFilesTest, WritersRefuseWhatTheyCannotWrite) {
    struct Case {
        const char* label;
        Image image;
        std::string file;
    };
    const std::vector<Case> cases = {
        {"folder that does not exist", sampleImage(), path("no_such_folder/out")},
        {"empty image", Image{}, path("empty_out")},
        {"pixel count not matching the size", makeImage(4, 4, {rgb(1, 1, 1)}), path("short_out")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const char* extension : {".png", ".bmp"}) {
            const std::string file = c.file + extension;
            const std::string description = test::failureOf([&] {
                if (std::string(extension) == ".png") {
                    writePngFile(c.image, file);
                } else {
                    writeBmpFile(c.image, file);
                }
            });
            EXPECT_NE(description.find(file), std::string::npos) << description;
            EXPECT_FALSE(fs::exists(file));
        }
    }
}

}  // namespace
}  // namespace sparkwell
