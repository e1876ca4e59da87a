// The animated GIF: decoded again as a viewer composes it (rectangles, transparency, disposal),
// it stays close to the frames it was given, draws only what changes, keeps still areas still,
// and shows every frame for its share of the virtual time.
#include "base/failure.h"
#include "cli/command_line.h"
#include "export/gif_palette.h"
#include "export/gif_writer.h"
#include "platform/imageio/image_files.h"
#include "support/world.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace sparkwell::test {
namespace {

namespace fs = std::filesystem;

// One image of the file as stored, and the picture a viewer shows once it is drawn.
struct DecodedFrame {
    int left = 0, top = 0, width = 0, height = 0;
    int delayCs = 0;
    int disposal = 0;
    int transparent = NO_TRANSPARENT_COLOR;
    bool localColours = false;
    std::vector<int> indices;  // of the rectangle, row by row
    std::vector<bool> drawn;   // pixels of the rectangle that are not transparent
    Image shown;               // the whole screen after this image
};

struct DecodedGif {
    int width = 0, height = 0;
    bool loops = false;
    std::vector<DecodedFrame> frames;

    int totalCs() const {
        int total = 0;
        for (const DecodedFrame& f : frames) total += f.delayCs;
        return total;
    }
    std::vector<int> delays() const {
        std::vector<int> all;
        for (const DecodedFrame& f : frames) all.push_back(f.delayCs);
        return all;
    }
};

// Decodes path with giflib and composes its images the way a viewer does.
DecodedGif decodeGif(const std::string& path) {
    DecodedGif gif;
    int error = 0;
    GifFileType* file = DGifOpenFileName(path.c_str(), &error);
    if (file == nullptr) {
        ADD_FAILURE() << "cannot open " << path << ": " << GifErrorString(error);
        return gif;
    }
    if (DGifSlurp(file) != GIF_OK) {
        ADD_FAILURE() << "cannot decode " << path << ": " << GifErrorString(file->Error);
        DGifCloseFile(file, &error);
        return gif;
    }
    gif.width = file->SWidth;
    gif.height = file->SHeight;
    // The looping block comes before the first image, so the library files it with that image.
    auto isLoopBlock = [](const ExtensionBlock& block) {
        return block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
               std::string(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0";
    };
    if (file->ImageCount > 0)
        for (int b = 0; b < file->SavedImages[0].ExtensionBlockCount; ++b)
            gif.loops = gif.loops || isLoopBlock(file->SavedImages[0].ExtensionBlocks[b]);
    Image screen{gif.width, gif.height, std::vector<Pixel>(static_cast<std::size_t>(gif.width) * gif.height, 0)};
    for (int i = 0; i < file->ImageCount; ++i) {
        const SavedImage& image = file->SavedImages[i];
        GraphicsControlBlock control{};
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(file, i, &control);
        DecodedFrame frame;
        frame.left = image.ImageDesc.Left;
        frame.top = image.ImageDesc.Top;
        frame.width = image.ImageDesc.Width;
        frame.height = image.ImageDesc.Height;
        frame.delayCs = control.DelayTime;
        frame.disposal = control.DisposalMode;
        frame.transparent = control.TransparentColor;
        frame.localColours = image.ImageDesc.ColorMap != nullptr;
        const ColorMapObject* map = image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : file->SColorMap;
        EXPECT_NE(map, nullptr) << "image " << i << " has no colours";
        EXPECT_LE(frame.left + frame.width, gif.width);
        EXPECT_LE(frame.top + frame.height, gif.height);
        const Image before = screen;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                const int index = image.RasterBits[y * frame.width + x];
                frame.indices.push_back(index);
                const bool drawn = index != frame.transparent;
                frame.drawn.push_back(drawn);
                if (!drawn || map == nullptr) continue;
                EXPECT_LT(index, map->ColorCount);
                const GifColorType c = map->Colors[index];
                screen.pixels[static_cast<std::size_t>(frame.top + y) * gif.width + frame.left + x] =
                    rgb(c.Red, c.Green, c.Blue);
            }
        frame.shown = screen;
        // What the next image is drawn over.
        if (frame.disposal == DISPOSE_BACKGROUND)
            for (int y = 0; y < frame.height; ++y)
                for (int x = 0; x < frame.width; ++x)
                    screen.pixels[static_cast<std::size_t>(frame.top + y) * gif.width + frame.left + x] = 0;
        if (frame.disposal == DISPOSE_PREVIOUS) screen = before;
        gif.frames.push_back(std::move(frame));
    }
    DGifCloseFile(file, &error);
    return gif;
}

double psnr(const Image& a, const Image& b) {
    EXPECT_EQ(a.pixels.size(), b.pixels.size());
    double squared = 0;
    for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
        squared += colourDistance(a.pixels[i], b.pixels[i]);
    const double mean = squared / (3.0 * static_cast<double>(a.pixels.size()));
    return mean == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mean);
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

Image solid(int width, int height, Pixel colour) {
    return Image{width, height, std::vector<Pixel>(static_cast<std::size_t>(width) * height, colour)};
}

// A smooth picture of far more than 256 colours (up to 96 x 64), its colours moved by shift
// (up to 100).
Image manyColours(int width, int height, int shift = 0) {
    Image image = solid(width, height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.pixels[static_cast<std::size_t>(y) * width + x] = rgb(2 * x + shift, 3 * y, 255 - x - y - shift);
    return image;
}

void fillSquare(Image& image, int left, int top, int size, Pixel colour) {
    for (int y = top; y < top + size; ++y)
        for (int x = left; x < left + size; ++x) image.pixels[static_cast<std::size_t>(y) * image.width + x] = colour;
}

struct TimedFrame {
    Image image;
    std::int64_t atMs;
};

void writeGif(const std::string& path, const std::vector<TimedFrame>& frames, std::int64_t endMs,
              GifWriterOptions options = {}) {
    AnimatedGifWriter writer(path, kDefaultOutputLimitBytes, options);
    for (const TimedFrame& f : frames) writer.addFrame(f.image, f.atMs);
    writer.finish(endMs);
}

TEST(GifWriter, SnowDemoIsSmallAndCloseToItsPngFrames) {
    TempFolder folder;
    const std::string gifPath = folder.file("snow.gif");
    const std::string frames = folder.file("frames");
    std::ostringstream out, err;
    ASSERT_EQ(commandLineMain({"run", "--gif", gifPath, "--frames", frames}, out, err), 0) << err.str();

    // The bounds the demo's 75 frames are held to: at most 1.83 MB, at least 48.5 dB on average.
    EXPECT_LE(fs::file_size(gifPath), 1'830'000u);
    const DecodedGif gif = decodeGif(gifPath);
    ASSERT_EQ(gif.frames.size(), 75u);
    EXPECT_TRUE(gif.loops);
    EXPECT_EQ(gif.totalCs(), 300);
    double sum = 0;
    for (std::size_t i = 0; i < gif.frames.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%05zu.png", i + 1);
        const double p = psnr(gif.frames[i].shown, readPictureFile(frames + name));
        EXPECT_GE(p, 45.0) << "frame " << i + 1;
        sum += p;
    }
    EXPECT_GE(sum / static_cast<double>(gif.frames.size()), 48.5);
    // After the first, no image is drawn whole: the sky and the hills stay.
    for (std::size_t i = 1; i < gif.frames.size(); ++i) {
        const DecodedFrame& f = gif.frames[i];
        EXPECT_EQ(f.disposal, DISPOSE_DO_NOT);
        std::size_t drawn = 0;
        for (bool d : f.drawn) drawn += d ? 1 : 0;
        EXPECT_LT(drawn, f.drawn.size() / 4) << "frame " << i + 1;
    }
}

TEST(GifWriter, DelaysAddUpToTheVirtualTimeWithoutALongerFrame) {
    // Each frame its own colour, so the decoded images tell which frame each one shows.
    struct Case {
        const char* says;
        std::vector<std::int64_t> atMs;
        std::int64_t endMs;
        std::vector<int> delays;
        std::vector<int> showsFrame;  // the frame each image shows
    };
    const Case cases[] = {
        {"even ticks", {0, 40, 80}, 120, {4, 4, 4}, {0, 1, 2}},
        {"thirds round without drift", {0, 33, 66, 100}, 133, {3, 4, 3, 3}, {0, 1, 2, 3}},
        {"starting late counts from the first frame", {1001, 1041}, 1081, {4, 4}, {0, 1}},
        {"two frames at one millisecond: the later shows", {0, 40, 40, 80}, 120, {4, 4, 4}, {0, 2, 3}},
        {"a frame under half a centisecond gives its place to the next", {0, 3, 20}, 30, {2, 1}, {1, 2}},
        {"a frame rounding to nothing between two", {0, 5, 10}, 20, {1, 1}, {0, 2}},
        {"the last frame ending as it starts is left out", {0, 40}, 40, {4}, {0}},
        {"a single frame of no time is still written", {100}, 100, {0}, {0}},
        {"time running backwards is taken as standing", {0, 50, 30}, 100, {5, 5}, {0, 2}},
        {"a pause longer than one delay goes on in empty images", {0}, 700'000, {65535, 4465}, {0, 0}},
    };
    const Pixel colours[] = {rgb(200, 0, 0), rgb(0, 200, 0), rgb(0, 0, 200), rgb(200, 200, 0)};
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        std::vector<TimedFrame> frames;
        for (std::size_t i = 0; i < c.atMs.size(); ++i) frames.push_back({solid(8, 6, colours[i]), c.atMs[i]});
        const std::string path = folder.file("delays.gif");
        writeGif(path, frames, c.endMs);
        const DecodedGif gif = decodeGif(path);
        EXPECT_EQ(gif.delays(), c.delays);
        EXPECT_EQ(gif.totalCs(), (c.endMs - c.atMs.front() + 5) / 10);
        ASSERT_EQ(gif.frames.size(), c.showsFrame.size());
        for (std::size_t i = 0; i < gif.frames.size(); ++i)
            EXPECT_EQ(gif.frames[i].shown.pixels[0], colours[c.showsFrame[i]]) << "image " << i;
    }
}

TEST(GifWriter, DrawsOnlyTheChangedRectangleWithTheRestOfItTransparent) {
    // A background of few colours (the palette holds them exactly) and a square that moves.
    Image background = solid(40, 30, 0);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) background.pixels[static_cast<std::size_t>(y) * 40 + x] = rgb(x / 4 * 20, y / 3 * 20, 90);
    std::vector<TimedFrame> frames;
    Image frame = background;
    fillSquare(frame, 5, 4, 4, rgb(255, 255, 255));
    frames.push_back({frame, 0});
    frame = background;
    fillSquare(frame, 8, 6, 4, rgb(255, 255, 255));  // overlaps where it was
    frames.push_back({frame, 40});
    frames.push_back({frame, 80});  // nothing changes
    frame = background;
    fillSquare(frame, 30, 20, 4, rgb(255, 255, 255));
    frames.push_back({frame, 120});

    TempFolder folder;
    const std::string path = folder.file("square.gif");
    writeGif(path, frames, 160);
    const DecodedGif gif = decodeGif(path);
    ASSERT_EQ(gif.frames.size(), 4u);
    struct Rect {
        int left, top, width, height;
    };
    const Rect expected[] = {{0, 0, 40, 30}, {5, 4, 7, 6}, {0, 0, 1, 1}, {8, 6, 26, 18}};
    for (std::size_t i = 0; i < gif.frames.size(); ++i) {
        SCOPED_TRACE("image " + std::to_string(i));
        const DecodedFrame& f = gif.frames[i];
        EXPECT_EQ(f.left, expected[i].left);
        EXPECT_EQ(f.top, expected[i].top);
        EXPECT_EQ(f.width, expected[i].width);
        EXPECT_EQ(f.height, expected[i].height);
        EXPECT_EQ(f.disposal, DISPOSE_DO_NOT);
        EXPECT_FALSE(f.localColours);
        // Few colours: every frame comes out exactly.
        EXPECT_EQ(f.shown.pixels, frames[i].image.pixels);
        // Inside the rectangle, a pixel is drawn only where the picture changes.
        const Image& before = i > 0 ? gif.frames[i - 1].shown : solid(40, 30, 0xFFFFFFFFu);
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                const std::size_t at = static_cast<std::size_t>(f.top + y) * 40 + f.left + x;
                EXPECT_EQ(f.drawn[static_cast<std::size_t>(y * f.width + x)], before.pixels[at] != f.shown.pixels[at])
                    << "at " << f.left + x << ", " << f.top + y;
            }
    }
    EXPECT_EQ(std::count(gif.frames[2].drawn.begin(), gif.frames[2].drawn.end(), true), 0);
}

TEST(GifWriter, StillAreasNeverShimmerAndTheSameFramesGiveTheSameBytes) {
    // More colours than a palette holds, so the dither is at work; a square passes over the
    // picture and leaves it again: what it uncovers is drawn as it was before.
    const Image picture = manyColours(96, 64);
    std::vector<TimedFrame> frames{{picture, 0}};
    for (int step = 0; step < 6; ++step) {
        Image covered = picture;
        fillSquare(covered, 10 + 12 * step, 20, 8, rgb(250, 250, 250));
        frames.push_back({covered, 40 * (step + 1)});
    }
    frames.push_back({picture, 280});
    TempFolder folder;
    const std::string path = folder.file("still.gif");
    writeGif(path, frames, 320);
    const DecodedGif gif = decodeGif(path);
    ASSERT_EQ(gif.frames.size(), frames.size());
    EXPECT_EQ(gif.frames.back().shown.pixels, gif.frames.front().shown.pixels);
    EXPECT_GE(psnr(gif.frames.front().shown, picture), 35.0);
    for (std::size_t i = 1; i < gif.frames.size(); ++i) {
        // Only around the square, never the whole picture again.
        EXPECT_LE(gif.frames[i].width, 20) << "image " << i;
        EXPECT_LE(gif.frames[i].height, 8) << "image " << i;
    }

    const std::string again = folder.file("again.gif");
    writeGif(again, frames, 320);
    EXPECT_EQ(readBytes(again), readBytes(path));
}

TEST(GifWriter, ALongRunIsWrittenInStretchesEachWithItsOwnPalette) {
    // The colours move on as the run goes: a palette for each stretch keeps them close.
    std::vector<TimedFrame> frames;
    for (int i = 0; i < 6; ++i) frames.push_back({manyColours(64, 48, 20 * i), 40 * i});
    TempFolder folder;
    GifWriterOptions tight;
    tight.heldFramesBudgetBytes = 2 * 64 * 48 * sizeof(Pixel);  // about two frames held
    const std::string path = folder.file("long.gif");
    writeGif(path, frames, 240, tight);
    const DecodedGif gif = decodeGif(path);
    ASSERT_EQ(gif.frames.size(), frames.size());
    EXPECT_EQ(gif.totalCs(), 24);
    EXPECT_FALSE(gif.frames.front().localColours);
    EXPECT_TRUE(gif.frames.back().localColours);
    for (std::size_t i = 0; i < gif.frames.size(); ++i) EXPECT_GE(psnr(gif.frames[i].shown, frames[i].image), 35.0) << i;
}

TEST(GifWriter, RefusesWhatItCannotWriteAndLeavesNoFile) {
    TempFolder folder;
    const std::string path = folder.file("refused.gif");
    struct Case {
        const char* says;
        std::function<void()> write;
        const char* message;
    };
    const Case cases[] = {
        {"frames of two sizes",
         [&] {
             AnimatedGifWriter writer(path);
             writer.addFrame(solid(8, 6, 0), 0);
             writer.addFrame(solid(6, 8, 0), 40);
         },
         "the frames differ in size"},
        {"no frame at all", [&] { AnimatedGifWriter(path).finish(100); }, "no frame was presented"},
        {"more than the output may take",
         [&] {
             AnimatedGifWriter writer(path, 1000);
             writer.addFrame(manyColours(64, 48), 0);
             writer.finish(40);
         },
         path.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        EXPECT_NE(failureOf(c.write).find(c.message), std::string::npos) << failureOf(c.write);
        EXPECT_TRUE(fs::is_empty(folder.path()));
    }
}

TEST(GifPalette, KeepsEveryColourThatFitsAndTheFrequentOnesWhenTooMany) {
    ColourHistogram few;
    for (Pixel c : {rgb(1, 2, 3), rgb(200, 0, 0), rgb(0, 0, 0)}) few.add(c, 5);
    EXPECT_EQ(choosePalette(few, 255), (std::vector<Pixel>{rgb(0, 0, 0), rgb(1, 2, 3), rgb(200, 0, 0)}));

    // A thousand colours, two of them drawn far more often than the rest: those two come out
    // exact, and the palette is the same whatever order the colours were counted in.
    ColourHistogram many, reversed;
    std::vector<Pixel> colours;
    for (int i = 0; i < 1000; ++i) colours.push_back(rgb(i % 10 * 25, i / 10 % 10 * 25, i / 100 * 25 + 3));
    for (Pixel c : colours) many.add(c);
    for (auto c = colours.rbegin(); c != colours.rend(); ++c) reversed.add(*c);
    for (ColourHistogram* h : {&many, &reversed}) {
        h->add(rgb(26, 51, 77), 5000);
        h->add(rgb(240, 17, 99), 5000);
    }
    const std::vector<Pixel> palette = choosePalette(many, 255);
    EXPECT_LE(palette.size(), 255u);
    EXPECT_GE(palette.size(), 200u);
    EXPECT_NE(std::find(palette.begin(), palette.end(), rgb(26, 51, 77)), palette.end());
    EXPECT_NE(std::find(palette.begin(), palette.end(), rgb(240, 17, 99)), palette.end());
    EXPECT_EQ(choosePalette(reversed, 255), palette);

    // Too many colours to count one by one (a photograph): they are counted by their cell of
    // 8 x 8 x 8 values, at the cell's mean colour, so a colour drawn often that is alone in its
    // cell still comes out exact, not at the corner of its cell.
    ColourHistogram photo;
    for (Pixel i = 0; i < 70000; ++i) photo.add(rgb(static_cast<int>(i & 0xFF), static_cast<int>((i >> 8) & 0xFF), static_cast<int>(i >> 16)));
    photo.add(rgb(101, 101, 101), 1'000'000);
    EXPECT_FALSE(photo.exact());
    const std::vector<Pixel> coarse = choosePalette(photo, 255);
    EXPECT_LE(coarse.size(), 255u);
    EXPECT_NE(std::find(coarse.begin(), coarse.end(), rgb(101, 101, 101)), coarse.end());
}

TEST(GifPalette, DitherMixesNeighboursByAFixedPatternAndLeavesExactColoursAlone) {
    PaletteMapper mapper({rgb(0, 0, 0), rgb(100, 100, 100), rgb(255, 255, 255)});
    struct Case {
        Pixel colour;
        double meanGrey;    // of the 8 x 8 pattern
        int indicesUsed;
    };
    const Case cases[] = {
        {rgb(100, 100, 100), 100, 1},  // in the palette: never dithered
        {rgb(50, 50, 50), 50, 2},      // half way: half of each
        {rgb(40, 40, 40), 40.6, 2},    // 26 of 64 positions grey
        {rgb(25, 25, 25), 0, 1},       // a quarter of the way: the pattern's noise would cost more
        {rgb(98, 98, 98), 100, 1},     // so near one colour that a pattern would add only noise
        {rgb(178, 178, 178), 178, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        double sum = 0;
        std::vector<int> seen(3, 0);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const std::uint8_t index = mapper.index(c.colour, x, y);
                ASSERT_LT(index, 3);
                ++seen[index];
                sum += mapper.palette()[index] & 0xFF;
                // The pattern is fixed to the position: the same everywhere and every time.
                EXPECT_EQ(mapper.index(c.colour, x + 8, y + 16), index);
                EXPECT_EQ(PaletteMapper(mapper.palette()).index(c.colour, x, y), index);
            }
        EXPECT_NEAR(sum / 64, c.meanGrey, 2.5);
        EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](int n) { return n > 0; }), c.indicesUsed);
    }
}

}  // namespace
}  // namespace sparkwell::test
