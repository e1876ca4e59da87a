#include "cli/command_line.h"
#include "export/frame_timing.h"
#include "platform/imageio/image_files.h"
#include "support/world.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace sparkwell::test {
namespace {

namespace fs = std::filesystem;

// One pixel whose value names the frame, so a test can tell which frame went where.
Image tagged(Pixel tag) { return Image{1, 1, {tag}}; }

struct Seen {
    Pixel tag;
    std::int64_t atMs;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s) { return out << "{" << s.tag << " @" << s.atMs << "}"; }

// Writes down what reaches an output.
struct Recording {
    std::vector<Seen> frames;
    std::vector<Image> images;
    std::optional<std::int64_t> endMs;
};

class RecordingSink final : public FrameSink {
public:
    explicit RecordingSink(Recording& into) : into_(into) {}
    void addFrame(const Image& image, std::int64_t atMs) override {
        into_.frames.push_back({image.pixels.empty() ? 0 : image.pixels[0], atMs});
        into_.images.push_back(image);
    }
    void finish(std::int64_t endMs) override { into_.endMs = endMs; }

private:
    Recording& into_;
};

// The run presents frames tagged with their own time; the output receives what RecordFrom
// passes on.
TEST(RecordFrom, TheOutputStartsWithTheSurfaceAsItStandsAtTheMoment) {
    constexpr Pixel kStart = 7777;  // the surface the run began with
    struct Case {
        const char* what;
        std::vector<std::int64_t> presented;
        std::int64_t fromMs;
        std::int64_t endMs;
        std::vector<Seen> expected;
    };
    const std::vector<Case> cases = {
        {"the last warm-up frame stands at the moment", {1, 41, 81, 121}, 50, 150, {{41, 50}, {81, 81}, {121, 121}}},
        {"a frame presented at the very moment is the first", {1, 41, 81}, 41, 100, {{41, 41}, {81, 81}}},
        {"before any frame the run's own surface stands", {81, 121}, 50, 150, {{kStart, 50}, {81, 81}, {121, 121}}},
        {"no frame after the moment: one still to the end", {1, 41}, 50, 90, {{41, 50}}},
        {"from 0 keeps every frame after the start", {1, 41}, 0, 60, {{kStart, 0}, {1, 1}, {41, 41}}},
        {"the last of several frames at one moment stands", {10, 10, 30}, 20, 40, {{10, 20}, {30, 30}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recording out;
        RecordFrom sink(std::make_unique<RecordingSink>(out), c.fromMs, tagged(kStart));
        Pixel sameMoment = 0;
        for (std::int64_t at : c.presented) {
            // Frames of one moment differ: the second at 10 is tagged 10, the first 10000.
            const bool repeated = at == 10 && sameMoment++ == 0;
            sink.addFrame(tagged(repeated ? 10000 : static_cast<Pixel>(at)), at);
        }
        sink.finish(c.endMs);
        EXPECT_EQ(out.frames, c.expected);
        EXPECT_EQ(out.endMs, c.endMs);
    }
}

TEST(RecordFrom, ARunThatEndsBeforeTheMomentIsAFailure) {
    Recording out;
    RecordFrom sink(std::make_unique<RecordingSink>(out), 500, tagged(0));
    sink.addFrame(tagged(1), 1);
    const std::string why = failureOf([&] { sink.finish(400); });
    EXPECT_NE(why.find("--from 500: the run ended at 400 ms"), std::string::npos) << why;
    EXPECT_TRUE(out.frames.empty());
    EXPECT_FALSE(out.endMs);
}

TEST(MixPixels, EachChannelIsTheRoundedLinearMix) {
    struct Case {
        Pixel a, b;
        std::int64_t part, total;
        Pixel expected;
    };
    const std::vector<Case> cases = {
        {rgb(200, 100, 0), rgb(0, 100, 200), 0, 80, rgb(200, 100, 0)},      // all of a
        {rgb(200, 100, 0), rgb(0, 100, 200), 80, 80, rgb(0, 100, 200)},     // all of b
        {rgb(200, 100, 0), rgb(0, 100, 200), 40, 80, rgb(100, 100, 100)},   // halfway
        {rgb(255, 0, 1), rgb(0, 255, 0), 1, 4, rgb(191, 64, 1)},            // 191.25, 63.75, 0.75
        {rgb(255, 255, 255), rgb(0, 0, 0), 1, 3, rgb(170, 170, 170)},       // no carry between channels
        {rgb(3, 0, 0), rgb(0, 0, 0), 1, 2, rgb(2, 0, 0)},                   // 1.5 rounds up
    };
    for (const Case& c : cases)
        EXPECT_EQ(mixPixels(c.a, c.b, c.part, c.total), c.expected) << std::hex << c.a << " " << c.b << " " << c.part;
}

// Plays presented to a loop as the command line does: a first pass gathers the tail, the
// second streams the recording through the seam.
Recording loopOf(const std::vector<Seen>& presented, std::int64_t overlapMs, std::int64_t endMs) {
    const auto image = [](const Seen& f) { return tagged(rgb(static_cast<int>(f.tag), 0, 0)); };
    auto tail = std::make_shared<LoopTail>(overlapMs);
    for (const Seen& f : presented) tail->addFrame(image(f), f.atMs);
    tail->finish(endMs);
    Recording out;
    SeamlessLoop sink(std::make_unique<RecordingSink>(out), tail);
    for (const Seen& f : presented) sink.addFrame(image(f), f.atMs);
    sink.finish(endMs);
    return out;
}

// The run ends at 150 with an overlap of 50, so the output is [0, 100) and the frames from 100
// on are mixed into its start. A frame is tagged with a red level; the output frame at t < 50
// is (tail * (50 - t) + own * t) / 50, tail being the first frame at or after 100 + t.
TEST(SeamlessLoop, TheFirstFramesAreMixedWithTheFramesThatFollowTheEnd) {
    struct Case {
        const char* what;
        std::vector<Seen> presented;  // tag = red level
        std::vector<Seen> expected;
    };
    const std::vector<Case> cases = {
        {"frames every 30 ms: the tails are 120 and 150, after 100 and 130",
         {{0, 0}, {30, 30}, {60, 60}, {90, 90}, {120, 120}, {150, 150}},
         {{120, 0}, {(150 * 20 + 30 * 30) / 50, 30}, {60, 60}, {90, 90}}},
        {"frames every 25 ms: a frame at 100 + t is that moment's tail",
         {{0, 0}, {25, 25}, {50, 50}, {75, 75}, {100, 100}, {125, 125}, {150, 150}},
         {{100, 0}, {(125 * 25 + 25 * 25) / 50, 25}, {50, 50}, {75, 75}}},
        {"of two frames at one moment the later one stood",
         {{0, 0}, {50, 50}, {100, 100}, {200, 100}, {150, 150}},
         {{200, 0}, {50, 50}}},
        {"no frame past the end: the last one is every tail",
         {{0, 0}, {30, 30}, {60, 60}, {90, 90}},
         {{90, 0}, {(90 * 20 + 30 * 30) / 50, 30}, {60, 60}, {90, 90}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Recording out = loopOf(c.presented, 50, 150);
        std::vector<Seen> expected = c.expected;
        for (Seen& e : expected) e.tag = rgb(static_cast<int>(e.tag), 0, 0);
        // The frames and times of the recording up to its end, where the output ends.
        EXPECT_EQ(out.frames, expected);
        EXPECT_EQ(out.endMs, 100);
    }
}

TEST(SeamlessLoop, ARecordingShorterThanTheOverlapIsAFailureOfTheFirstPass) {
    LoopTail tail(100);
    for (std::int64_t at = 0; at <= 150; at += 30) tail.addFrame(tagged(1), at);
    const std::string why = failureOf([&] { tail.finish(150); });  // output [0, 50): 50 ms
    EXPECT_NE(why.find("--loop 100: the recording is only 50 ms long"), std::string::npos) << why;
}

// The tail holds the last overlap of frames however long the run: a limit that a few frames
// fit is never reached on a long run, and one frame too many is a failure naming the limit.
TEST(SeamlessLoop, TheTailHoldsOnlyTheOverlapOfFrames) {
    const Image frame{64, 64, std::vector<Pixel>(64 * 64, 0)};
    const std::uint64_t frameBytes = frame.pixels.size() * sizeof(Pixel);
    LoopTail longRun(100, 4 * frameBytes);  // frames every 40 ms: at most 4 within 100 ms and one before
    EXPECT_NO_THROW({
        for (std::int64_t at = 1; at < 100'000; at += 40) longRun.addFrame(frame, at);
    });
    LoopTail tooLong(200, 4 * frameBytes);
    const std::string why = failureOf([&] {
        for (std::int64_t at = 1; at < 1000; at += 40) tooLong.addFrame(frame, at);
    });
    EXPECT_EQ(why, "--loop 200: the frames it cross-fades take more than 0 MB of memory at 64 x 64 pixels; a "
                   "shorter --loop or a smaller picture needs less");
}

// The seam of the second pass stands on the first: a run that differs is told, not mixed.
TEST(SeamlessLoop, ASecondPassThatDiffersFromTheFirstIsAFailure) {
    auto tail = std::make_shared<LoopTail>(50);
    for (std::int64_t at : {0, 40, 80, 120, 160}) tail->addFrame(tagged(1), at);
    tail->finish(160);
    const std::string says = "--loop 50: the scene did not run the same way twice";
    Recording out;
    SeamlessLoop laterStart(std::make_unique<RecordingSink>(out), tail);
    EXPECT_NE(failureOf([&] { laterStart.addFrame(tagged(1), 10); }).find(says), std::string::npos);
    SeamlessLoop laterEnd(std::make_unique<RecordingSink>(out), tail);
    laterEnd.addFrame(tagged(1), 0);
    EXPECT_NE(failureOf([&] { laterEnd.finish(170); }).find(says), std::string::npos);
}

// --- through the command line: the demo scene pre-renders at 1 ms, then ticks at 2, 42, 82, ... ms ---

using Result = CommandResult;

std::vector<Image> framesIn(const std::string& folder) {
    std::vector<Image> frames;
    for (int k = 1;; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%05d.png", k);
        if (!fs::exists(folder + name)) return frames;
        frames.push_back(readPictureFile(folder + name));
    }
}

std::vector<int> gifDelays(const std::string& path) {
    int error = 0;
    GifFileType* file = DGifOpenFileName(path.c_str(), &error);
    EXPECT_NE(file, nullptr);
    if (file == nullptr) return {};
    EXPECT_EQ(DGifSlurp(file), GIF_OK);
    std::vector<int> delays;
    for (int i = 0; i < file->ImageCount; ++i) {
        GraphicsControlBlock block{};
        DGifSavedExtensionToGCB(file, i, &block);
        delays.push_back(block.DelayTime);
    }
    DGifCloseFile(file, &error);
    return delays;
}

const std::vector<std::string> kSmallRun = {"run", "--size", "64x48", "--seed", "3"};

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

TEST(RunFrom, TheWarmUpIsLeftOutAndTheOutputStartsAtTheMoment) {
    TempFolder folder;
    const Result whole = sparkwell(with(kSmallRun, {"--duration", "200", "--frames", folder.file("whole")}));
    const Result from = sparkwell(with(kSmallRun, {"--duration", "200", "--from", "100", "--frames",
                                                   folder.file("from"), "--gif", folder.file("from.gif")}));
    ASSERT_EQ(whole.code, 0) << whole.err;
    ASSERT_EQ(from.code, 0) << from.err;
    const std::vector<Image> all = framesIn(folder.file("whole"));
    const std::vector<Image> recorded = framesIn(folder.file("from"));
    // Presented at 2, 42, 82, 122, 162; from 100: the surface of 82, then 122 and 162.
    ASSERT_EQ(all.size(), 5u);
    ASSERT_EQ(recorded.size(), 3u);
    EXPECT_EQ(recorded[0].pixels, all[2].pixels);
    EXPECT_EQ(recorded[1].pixels, all[3].pixels);
    EXPECT_EQ(recorded[2].pixels, all[4].pixels);
    // Shown 100-122, 122-162, 162-200, in centiseconds rounded without drift.
    EXPECT_EQ(gifDelays(folder.file("from.gif")), (std::vector<int>{2, 4, 4}));
}

TEST(RunFrom, HelpNamesTheTimingOptions) {
    const Result r = sparkwell({"--help"});
    for (const char* option : {"--from MS", "--loop MS", "--quiet"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

TEST(RunFrom, BadMomentsAreRefused) {
    TempFolder folder;
    const std::string gif = folder.file("late.gif");
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"--from", "-5"}, 2, "--from needs a whole number of milliseconds from 0 to 86400000"},
        {{"--from", "86400001"}, 2, "--from needs a whole number"},
        {{"--from", "1.5"}, 2, "--from needs a whole number"},
        {{"--loop", "0"}, 2, "--loop needs a whole number of milliseconds from 1 to"},
        {{"--loop"}, 2, "--loop needs"},
        {{"--duration", "100", "--from", "500", "--gif", gif}, 1, "--from 500: the run ended at 100 ms"},
        {{"--duration", "100", "--loop", "200", "--gif", gif}, 1, "--loop 200: the recording is only 98 ms long"},
    };
    for (const Case& c : cases) {
        const Result r = sparkwell(with(kSmallRun, c.args));
        EXPECT_EQ(r.code, c.code) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(gif)) << c.says;
    }
}

// The loop of 400 ms with an overlap of 80 against the same run let go on to 480 ms: frame k
// of the plain run is the one presented at 1 + 40 (k - 1) ms.
TEST(RunLoop, TheSeamFlowsOnAndTheTimingStaysExact) {
    TempFolder folder;
    const Result plain = sparkwell(with(kSmallRun, {"--duration", "480", "--frames", folder.file("plain")}));
    const Result once = sparkwell(with(kSmallRun, {"--duration", "400", "--gif", folder.file("once.gif")}));
    const Result loop = sparkwell(with(kSmallRun, {"--duration", "400", "--loop", "80", "--frames", folder.file("loop"),
                                                   "--gif", folder.file("loop.gif")}));
    ASSERT_EQ(plain.code, 0) << plain.err;
    ASSERT_EQ(once.code, 0) << once.err;
    ASSERT_EQ(loop.code, 0) << loop.err;
    const std::vector<Image> run = framesIn(folder.file("plain"));
    const std::vector<Image> looped = framesIn(folder.file("loop"));
    ASSERT_EQ(run.size(), 12u);    // 1 ... 441
    ASSERT_EQ(looped.size(), 10u);  // 1 ... 361, as without the loop
    // The first frame is the one the run shows next after the last (401 follows 361).
    EXPECT_EQ(looped.front().pixels, run[10].pixels);
    // At 41 (40 of 80 ms into the overlap): half the frame of 441, half its own of 41.
    Image expected = run[1];
    for (std::size_t i = 0; i < expected.pixels.size(); ++i)
        expected.pixels[i] = mixPixels(run[11].pixels[i], run[1].pixels[i], 40, 80);
    EXPECT_EQ(looped[1].pixels, expected.pixels);
    EXPECT_NE(looped[1].pixels, run[1].pixels) << "the scene did not move; the mix shows nothing";
    // Past the overlap the frames are the run's own, up to the last one.
    for (std::size_t k = 2; k < looped.size(); ++k) EXPECT_EQ(looped[k].pixels, run[k].pixels) << k;
    // The same frames for the same times as the plain 400 ms run.
    EXPECT_EQ(gifDelays(folder.file("loop.gif")), gifDelays(folder.file("once.gif")));
}

}  // namespace
}  // namespace sparkwell::test
