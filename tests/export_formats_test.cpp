// The outputs of --out (GIF, animated WebP, MP4, WebM) and --sheet, each read back with its own
// decoder: what a viewer shows at every moment must be the frame the run presented then.
#include "base/failure.h"
#include "cli/command_line.h"
#include "host/scene_files.h"
#include "export/sprite_sheet.h"
#include "export/video_writer.h"
#include "platform/imageio/image_files.h"
#include "platform/platform.h"
#include "support/world.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <webp/demux.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace sparkwell::test {
namespace {

namespace fs = std::filesystem;

using Result = CommandResult;

std::string readBytes(const std::string& path) { return readFileBytes(path); }

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

int channel(Pixel p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

int largestChannelDifference(Pixel a, Pixel b) {
    return std::max({std::abs(channel(a, 16) - channel(b, 16)), std::abs(channel(a, 8) - channel(b, 8)),
                     std::abs(channel(a, 0) - channel(b, 0))});
}

// How far a lossy picture is from a frame: the mean of each pixel's largest channel difference.
double meanDifference(const Image& got, const Image& expected) {
    long long total = 0;
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x) total += largestChannelDifference(got.at(x, y), expected.at(x, y));
    return static_cast<double>(total) / (expected.width * expected.height);
}

// The mean difference where the frame is flat, a few pixels away from any edge: there a codec
// must give the colour back, though it may smear and ring around the edges (none if the frame has
// no such place). got may be larger than the frame, its extra columns and rows repeating the
// frame's last ones.
std::optional<double> flatDifference(const Image& got, const Image& expected) {
    constexpr int kReach = 4;
    long long total = 0;
    long long pixels = 0;
    for (int y = 0; y < got.height; ++y) {
        for (int x = 0; x < got.width; ++x) {
            const int ex = std::min(x, expected.width - 1);
            const int ey = std::min(y, expected.height - 1);
            bool flat = true;
            for (int ny = std::max(0, ey - kReach); flat && ny <= std::min(expected.height - 1, ey + kReach); ++ny)
                for (int nx = std::max(0, ex - kReach); flat && nx <= std::min(expected.width - 1, ex + kReach); ++nx)
                    flat = expected.at(nx, ny) == expected.at(ex, ey);
            if (!flat) continue;
            total += largestChannelDifference(got.at(x, y), expected.at(ex, ey));
            ++pixels;
        }
    }
    if (pixels == 0) return std::nullopt;
    return static_cast<double>(total) / static_cast<double>(pixels);
}

// A lossy picture shows the frame it should: it is nearer to that frame than to any other of the
// run, and where the frame is flat its colours come through.
void expectShows(const Image& got, const std::vector<Image>& presented, std::size_t index) {
    const double own = meanDifference(got, presented[index]);
    for (std::size_t other = 0; other < presented.size(); ++other) {
        if (presented[other].pixels != presented[index].pixels) {
            EXPECT_LT(own, meanDifference(got, presented[other])) << "nearer to frame " << other;
        }
    }
    const std::optional<double> flat = flatDifference(got, presented[index]);
    ASSERT_TRUE(flat.has_value()) << "the scene leaves some of the background clear";
    EXPECT_LE(*flat, 5.0);
}

// --- the scene ----------------------------------------------------------------------------------

// The built-in snow, sized to a blue picture of odd sides, 300 ms: pre-rendered at 1 ms, redraws at 2, 42, ... 282 ms,
// the last shown until 300. The frames written beside the output are what every output must show.
constexpr int kWidth = 45;
constexpr int kHeight = 31;
constexpr std::int64_t kFirstAtMs = 2;
constexpr std::int64_t kTickMs = 40;
constexpr std::int64_t kEndMs = 300;
constexpr int kFrames = 8;
constexpr auto kFrameCount = static_cast<std::size_t>(kFrames);
const Pixel kBlue = rgb(40, 90, 200);

// The demo snow scene with the flakes' area, emitter, amount, band of births and lives made to fit the
// small picture.
std::string smallSnowScene() {
    std::string text = readBytes(builtInAssetsFolder() + "/demo/snow.scene");
    for (const auto& [from, to] : {std::pair{"\t640, _", "\t45, _"}, std::pair{"\t480, _", "\t31, _"},
                                   std::pair{"\t320, _", "\t22, _"}, std::pair{"\t600, _", "\t6, _"},
                                   std::pair{"\t640, _", "\t45, _"}, std::pair{"\t480, _", "\t20, _"},
                                   std::pair{"\t220, _", "\t20, _"}}) {
        const auto at = text.find(from);
        if (at == std::string::npos) ADD_FAILURE() << "the demo scene has no " << from;
        else text.replace(at, std::strlen(from), to);
    }
    return text;
}

struct Scene {
    TempFolder folder;
    std::string script;
    std::string background;
    std::string frames;

    Scene()
        : script(folder.file("snow.scene")),
          background(writeSolidBmp(folder, "blue.bmp", kWidth, kHeight, kBlue)),
          frames(folder.file("frames")) {
        std::ofstream(script, std::ios::binary) << smallSnowScene();
    }

    // Runs the scene with the outputs given, writing the PNG frames too.
    Result run(std::vector<std::string> outputs) const {
        std::vector<std::string> args = {"run", script, "--assets", builtInAssetsFolder() + "/demo", "--background",
                                         background, "--duration", std::to_string(kEndMs), "--frames", frames};
        args.insert(args.end(), outputs.begin(), outputs.end());
        return sparkwell(args);
    }

    // The presented frames, in order; frame i is presented at kFirstAtMs + i * kTickMs.
    std::vector<Image> presented() const {
        std::vector<Image> images;
        for (int i = 1;; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/frame-%05d.png", i);
            if (!fs::exists(frames + name)) break;
            images.push_back(readPictureFile(frames + name));
        }
        return images;
    }
};

// When an output shows presented frame i: the recording starts with the run, so the first frame
// is shown from 0 although it was presented a tick later.
std::int64_t shownFrom(std::size_t i) { return i == 0 ? 0 : kFirstAtMs + static_cast<std::int64_t>(i) * kTickMs; }
std::int64_t shownUntil(std::size_t i) { return i + 1 < kFrameCount ? shownFrom(i + 1) : kEndMs; }

// The presented frame a viewer should see at msFromStart (milliseconds from the run's start).
std::size_t shownAt(std::int64_t msFromStart) {
    std::size_t i = 0;
    while (i + 1 < kFrameCount && shownFrom(i + 1) <= msFromStart) ++i;
    return i;
}

std::vector<std::int64_t> presentedStarts() {
    std::vector<std::int64_t> starts;
    for (std::size_t i = 0; i < kFrameCount; ++i) starts.push_back(shownFrom(i));
    return starts;
}

// --- WebP ---------------------------------------------------------------------------------------

struct DecodedAnimation {
    int width = 0;
    int height = 0;
    int loops = -1;
    std::vector<Image> frames;
    std::vector<int> endsMs;  // when each frame gives way to the next, from the start
};

DecodedAnimation decodeWebp(const std::string& path) {
    const std::string bytes = readBytes(path);
    WebPData data{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    options.color_mode = MODE_BGRA;  // in memory as our pixels are, with alpha on top
    std::unique_ptr<WebPAnimDecoder, void (*)(WebPAnimDecoder*)> decoder(WebPAnimDecoderNew(&data, &options),
                                                                          WebPAnimDecoderDelete);
    DecodedAnimation decoded;
    if (!decoder) return decoded;
    WebPAnimInfo info;
    if (!WebPAnimDecoderGetInfo(decoder.get(), &info)) return decoded;
    decoded.width = static_cast<int>(info.canvas_width);
    decoded.height = static_cast<int>(info.canvas_height);
    decoded.loops = static_cast<int>(info.loop_count);
    while (WebPAnimDecoderHasMoreFrames(decoder.get())) {
        std::uint8_t* canvas = nullptr;
        int timestamp = 0;
        if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp)) break;
        Image image{decoded.width, decoded.height, std::vector<Pixel>(static_cast<std::size_t>(decoded.width) * decoded.height)};
        std::memcpy(image.pixels.data(), canvas, image.pixels.size() * sizeof(Pixel));
        for (Pixel& p : image.pixels) {
            EXPECT_EQ(p >> 24, 0xFFu) << "every frame is opaque";
            p &= 0xFFFFFFu;
        }
        decoded.frames.push_back(std::move(image));
        decoded.endsMs.push_back(timestamp);
    }
    return decoded;
}

TEST(ExportFormats, AnimatedWebpShowsEveryFrameForItsVirtualTime) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        bool lossless;
    };
    const std::vector<Case> cases = {
        {"lossless", {}, true},
        {"lossy", {"--quality", "80"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        const std::string webp = scene.folder.file("snow.WebP");
        std::vector<std::string> outputs = {"--out", webp};
        outputs.insert(outputs.end(), c.options.begin(), c.options.end());
        const Result r = scene.run(outputs);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const std::vector<Image> presented = scene.presented();
        ASSERT_EQ(presented.size(), static_cast<std::size_t>(kFrames));
        ASSERT_NE(presented.front().pixels, presented.back().pixels) << "the snow falls";

        const DecodedAnimation decoded = decodeWebp(webp);
        EXPECT_EQ(decoded.width, kWidth);
        EXPECT_EQ(decoded.height, kHeight);
        EXPECT_EQ(decoded.loops, 0) << "loops forever";
        ASSERT_FALSE(decoded.frames.empty());
        // Frames that show the same picture one after the other may be one longer frame, so the
        // check is over time: every decoded frame begins and ends where presented ones do, and
        // shows each of those it stands for. The whole lasts the run, to the millisecond.
        EXPECT_EQ(decoded.endsMs.back(), kEndMs);
        const std::vector<std::int64_t> starts = presentedStarts();
        std::int64_t start = 0;
        for (std::size_t k = 0; k < decoded.frames.size(); ++k) {
            SCOPED_TRACE("decoded frame " + std::to_string(k));
            const std::int64_t end = decoded.endsMs[k];
            EXPECT_TRUE(end == kEndMs || std::find(starts.begin(), starts.end(), end) != starts.end())
                << "ends at " << end << " ms, where no presented frame begins";
            for (std::size_t index = shownAt(start); index < kFrameCount && shownFrom(index) < end; ++index) {
                SCOPED_TRACE("presented frame " + std::to_string(index));
                if (c.lossless) EXPECT_EQ(decoded.frames[k].pixels, presented[index].pixels);
                else expectShows(decoded.frames[k], presented, index);
            }
            start = end;
        }
    }
}

// --- video --------------------------------------------------------------------------------------

struct DecodedVideo {
    AVCodecID codec = AV_CODEC_ID_NONE;
    int width = 0;
    int height = 0;
    std::int64_t durationMs = 0;
    std::vector<std::int64_t> ptsMs;
    // Each packet's duration as the container states it, by its presentation time (0: none
    // stated, the frame lasts until the next one's timestamp).
    std::map<std::int64_t, std::int64_t> packetDurationMs;
    std::vector<Image> frames;  // at the video's own size
};

DecodedVideo decodeVideo(const std::string& path) {
    DecodedVideo decoded;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return decoded;
    std::unique_ptr<AVFormatContext*, void (*)(AVFormatContext**)> closeFormat(&format, avformat_close_input);
    if (avformat_find_stream_info(format, nullptr) < 0) return decoded;
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (index < 0 || codec == nullptr) return decoded;
    const AVStream* stream = format->streams[index];
    decoded.codec = stream->codecpar->codec_id;
    decoded.width = stream->codecpar->width;
    decoded.height = stream->codecpar->height;
    if (format->duration != AV_NOPTS_VALUE) decoded.durationMs = av_rescale(format->duration, 1000, AV_TIME_BASE);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    std::unique_ptr<AVCodecContext*, void (*)(AVCodecContext**)> freeContext(&context, avcodec_free_context);
    avcodec_parameters_to_context(context, stream->codecpar);
    if (avcodec_open2(context, codec, nullptr) < 0) return decoded;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* scaler = nullptr;
    const auto take = [&] {
        while (avcodec_receive_frame(context, frame) >= 0) {
            decoded.ptsMs.push_back(av_rescale_q(frame->best_effort_timestamp, stream->time_base, AVRational{1, 1000}));
            scaler = sws_getCachedContext(scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                          frame->width, frame->height, AV_PIX_FMT_BGR0, SWS_BILINEAR | SWS_ACCURATE_RND,
                                          nullptr, nullptr, nullptr);
            // Back to RGB with the matrix the stream says it was made with.
            const int matrix = frame->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
            sws_setColorspaceDetails(scaler, sws_getCoefficients(matrix), frame->color_range == AVCOL_RANGE_JPEG ? 1 : 0,
                                     sws_getCoefficients(matrix), 1, 0, 1 << 16, 1 << 16);
            Image image{frame->width, frame->height, std::vector<Pixel>(static_cast<std::size_t>(frame->width) * frame->height)};
            std::uint8_t* planes[1] = {reinterpret_cast<std::uint8_t*>(image.pixels.data())};
            const int strides[1] = {frame->width * 4};
            sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
            for (Pixel& p : image.pixels) p &= 0xFFFFFFu;
            decoded.frames.push_back(std::move(image));
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index) {
            decoded.packetDurationMs[av_rescale_q(packet->pts, stream->time_base, AVRational{1, 1000})] =
                av_rescale_q(packet->duration, stream->time_base, AVRational{1, 1000});
            if (avcodec_send_packet(context, packet) >= 0) take();
        }
        av_packet_unref(packet);
    }
    avcodec_send_packet(context, nullptr);
    take();
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    return decoded;
}

TEST(ExportFormats, VideosHoldEachFrameFromItsVirtualTime) {
    // H.264 needs even sides, so the MP4 is padded; VP9 takes the odd ones as they are.
    const bool h264 = avcodec_find_encoder_by_name("libx264") != nullptr;
    struct Case {
        const char* file;
        AVCodecID codec;
        int width;
        int height;
        std::string encoder;
    };
    const std::vector<Case> cases = {
        {"snow.mp4", h264 ? AV_CODEC_ID_H264 : AV_CODEC_ID_MPEG4, kWidth + 1, kHeight + 1, h264 ? "libx264" : "mpeg4"},
        {"snow.WEBM", AV_CODEC_ID_VP9, kWidth, kHeight, "libvpx-vp9"},
    };
    Scene scene;
    const Result r = scene.run({"--out", scene.folder.file(cases[0].file), "--out", scene.folder.file(cases[1].file)});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "") << "the libraries' log stays out of the run's messages";
    const std::vector<Image> presented = scene.presented();
    ASSERT_EQ(presented.size(), static_cast<std::size_t>(kFrames));
    const std::vector<std::int64_t> startsMs = presentedStarts();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(VideoFile::encoderFor(c.codec == AV_CODEC_ID_VP9 ? VideoKind::Webm : VideoKind::Mp4), c.encoder);
        const DecodedVideo video = decodeVideo(scene.folder.file(c.file));
        EXPECT_EQ(video.codec, c.codec);
        EXPECT_EQ(video.width, c.width);
        EXPECT_EQ(video.height, c.height);
        EXPECT_EQ(video.ptsMs, startsMs);
        EXPECT_EQ(video.durationMs, kEndMs) << "the video lasts the run, its last frame until the end";
        // Each frame lasts until the next one's timestamp. A duration the container states is the
        // frame's own: neither container states one per video frame as read back (0), and the
        // WebM must not give them one default either, which a player would take for every frame.
        ASSERT_EQ(video.packetDurationMs.size(), presented.size());
        for (std::size_t f = 0; f < presented.size(); ++f) {
            SCOPED_TRACE("packet " + std::to_string(f));
            const std::int64_t stated = video.packetDurationMs.at(shownFrom(f));
            if (stated != 0) {
                EXPECT_EQ(stated, shownUntil(f) - shownFrom(f));
            }
        }
        ASSERT_EQ(video.frames.size(), presented.size());
        for (std::size_t f = 0; f < presented.size(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            ASSERT_EQ(video.frames[f].width, c.width);
            expectShows(video.frames[f], presented, f);
        }
    }
}

// No dates, random identifiers or thread timing get into the files: the same run gives the same
// bytes, as every other output does.
TEST(ExportFormats, TheSameRunWritesTheSameBytes) {
    const std::vector<std::string> names = {"snow.webp", "snow.mp4", "snow.webm", "snow.gif", "sheet.png", "sheet.json"};
    std::vector<std::string> first;
    for (int run = 0; run < 2; ++run) {
        Scene scene;
        const Result r = scene.run({"--out", scene.folder.file("snow.webp"), "--out", scene.folder.file("snow.mp4"),
                                    "--out", scene.folder.file("snow.webm"), "--out", scene.folder.file("snow.gif"),
                                    "--sheet", scene.folder.file("sheet.png")});
        ASSERT_EQ(r.code, 0) << r.err;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string bytes = readBytes(scene.folder.file(names[i]));
            ASSERT_FALSE(bytes.empty()) << names[i];
            if (run == 0) first.push_back(bytes);
            else EXPECT_TRUE(bytes == first[i]) << names[i] << " differs";
        }
    }
}

// --- the sprite sheet ---------------------------------------------------------------------------

// Just enough JSON to read the frame table back: objects, arrays, strings, whole numbers, booleans.
struct Json {
    std::variant<std::nullptr_t, bool, long long, std::string, std::vector<Json>, std::map<std::string, Json>> value;
    const Json& operator[](const std::string& key) const { return std::get<std::map<std::string, Json>>(value).at(key); }
    const Json& operator[](std::size_t i) const { return std::get<std::vector<Json>>(value).at(i); }
    std::size_t size() const { return std::get<std::vector<Json>>(value).size(); }
    long long number() const { return std::get<long long>(value); }
    const std::string& text() const { return std::get<std::string>(value); }
};

class JsonReader {
public:
    explicit JsonReader(std::string text) : text_(std::move(text)) {}
    Json document() {
        Json j = next();
        skipSpace();
        if (at_ != text_.size()) throw std::runtime_error("text after the document");
        return j;
    }

private:
    void skipSpace() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    }
    char peek() {
        skipSpace();
        if (at_ >= text_.size()) throw std::runtime_error("the document ends early");
        return text_[at_];
    }
    void expect(char c) {
        if (peek() != c) throw std::runtime_error(std::string("expected ") + c + " at " + std::to_string(at_));
        ++at_;
    }
    std::string string() {
        expect('"');
        std::string s;
        while (at_ < text_.size() && text_[at_] != '"') {
            if (text_[at_] == '\\') ++at_;
            s += text_[at_++];
        }
        expect('"');
        return s;
    }
    Json next() {
        const char c = peek();
        if (c == '{') {
            ++at_;
            std::map<std::string, Json> object;
            while (peek() != '}') {
                std::string key = string();
                expect(':');
                object[key] = next();
                if (peek() == ',') ++at_;
            }
            ++at_;
            return Json{std::move(object)};
        }
        if (c == '[') {
            ++at_;
            std::vector<Json> array;
            while (peek() != ']') {
                array.push_back(next());
                if (peek() == ',') ++at_;
            }
            ++at_;
            return Json{std::move(array)};
        }
        if (c == '"') return Json{string()};
        for (const auto& [word, value] : {std::pair{"true", true}, std::pair{"false", false}}) {
            if (text_.compare(at_, std::strlen(word), word) == 0) {
                at_ += std::strlen(word);
                return Json{value};
            }
        }
        std::size_t used = 0;
        const long long n = std::stoll(text_.substr(at_), &used);
        at_ += used;
        return Json{n};
    }

    std::string text_;
    std::size_t at_ = 0;
};

TEST(ExportFormats, SheetHoldsEveryFrameInAGridThatItsTableDescribes) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        int columns;
    };
    // Eight frames of 45 x 31: two columns make the sheet 90 x 124, the nearest to square.
    const std::vector<Case> cases = {
        {"nearly square", {}, 2},
        {"three columns", {"--columns", "3"}, 3},
        {"more columns than frames", {"--columns", "50"}, kFrames},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        const std::string png = scene.folder.file("snow-sheet.png");
        std::vector<std::string> outputs = {"--sheet", png};
        outputs.insert(outputs.end(), c.options.begin(), c.options.end());
        const Result r = scene.run(outputs);
        ASSERT_EQ(r.code, 0) << r.err;
        const std::vector<Image> presented = scene.presented();
        ASSERT_EQ(presented.size(), static_cast<std::size_t>(kFrames));
        const int rows = (kFrames + c.columns - 1) / c.columns;

        const Image sheet = readPictureFile(png);
        ASSERT_EQ(sheet.width, c.columns * kWidth);
        ASSERT_EQ(sheet.height, rows * kHeight);
        const Json table = JsonReader(readBytes(scene.folder.file("snow-sheet.json"))).document();
        EXPECT_EQ(table["meta"]["image"].text(), "snow-sheet.png");
        EXPECT_EQ(table["meta"]["size"]["w"].number(), sheet.width);
        EXPECT_EQ(table["meta"]["size"]["h"].number(), sheet.height);
        ASSERT_EQ(table["frames"].size(), presented.size());
        for (std::size_t i = 0; i < presented.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            const Json& entry = table["frames"][i];
            const Json& rect = entry["frame"];
            EXPECT_EQ(rect["x"].number(), static_cast<long long>(i % static_cast<std::size_t>(c.columns)) * kWidth);
            EXPECT_EQ(rect["y"].number(), static_cast<long long>(i / static_cast<std::size_t>(c.columns)) * kHeight);
            EXPECT_EQ(rect["w"].number(), kWidth);
            EXPECT_EQ(rect["h"].number(), kHeight);
            EXPECT_EQ(entry["sourceSize"]["w"].number(), kWidth);
            EXPECT_EQ(entry["duration"].number(), shownUntil(i) - shownFrom(i));
            // The cell the table names holds exactly the frame.
            int differing = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    differing += sheet.at(static_cast<int>(rect["x"].number()) + x, static_cast<int>(rect["y"].number()) + y) !=
                                 presented[i].at(x, y);
            EXPECT_EQ(differing, 0);
        }
    }
}

TEST(ExportFormats, SheetLayoutIsNearlySquareAndWithinOnePicture) {
    struct Case {
        std::int64_t count;
        int width;
        int height;
        std::optional<int> columns;
        std::optional<std::pair<int, int>> grid;  // columns, rows; none: too large
    };
    const std::vector<Case> cases = {
        {1, 64, 48, std::nullopt, std::pair{1, 1}},
        {5, 20, 10, std::nullopt, std::pair{2, 3}},     // 40 x 30
        {8, 100, 10, std::nullopt, std::pair{1, 8}},    // 100 x 80
        {16, 64, 64, std::nullopt, std::pair{4, 4}},
        {17, 64, 64, std::nullopt, std::pair{4, 5}},    // 256 x 320 and 320 x 256 tie: the fewer columns
        {3, 1, 8192, std::nullopt, std::pair{3, 1}},    // tall frames side by side
        {7, 10, 10, 3, std::pair{3, 3}},
        {7, 10, 10, 9, std::pair{7, 1}},
        // What one picture may be: 8192 a side, 4096 x 4096 in all.
        {4, 4096, 4096, std::nullopt, std::nullopt},
        {1, 4096, 4096, std::nullopt, std::pair{1, 1}},
        {2, 8192, 1024, std::nullopt, std::pair{1, 2}},
        {3, 8192, 1024, std::nullopt, std::nullopt},
        {2, 10, 10, 1, std::pair{1, 2}},
        {819, 10, 10, 1, std::pair{1, 819}},
        {820, 10, 10, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " of " + std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::optional<SheetLayout> layout = sheetLayoutFor(c.count, c.width, c.height, c.columns);
        ASSERT_EQ(layout.has_value(), c.grid.has_value());
        if (!layout) continue;
        EXPECT_EQ(layout->columns, c.grid->first);
        EXPECT_EQ(layout->rows, c.grid->second);
        EXPECT_EQ(layout->width, layout->columns * c.width);
        EXPECT_EQ(layout->height, layout->rows * c.height);
        EXPECT_LE(layout->width, kMaxPictureSide);
        EXPECT_LE(layout->height, kMaxPictureSide);
        EXPECT_LE(std::int64_t{layout->width} * layout->height, kMaxPicturePixels);
    }
}

// --- time -----------------------------------------------------------------------------------------

std::vector<int> gifDelaysOf(const std::string& path) {
    int error = 0;
    GifFileType* file = DGifOpenFileName(path.c_str(), &error);
    if (file == nullptr) return {};
    std::vector<int> delays;
    if (DGifSlurp(file) == GIF_OK) {
        for (int i = 0; i < file->ImageCount; ++i) {
            GraphicsControlBlock block{};
            DGifSavedExtensionToGCB(file, i, &block);
            delays.push_back(block.DelayTime);
        }
    }
    DGifCloseFile(file, &error);
    return delays;
}

// Every format, decoded, lasts the recording to the millisecond and shows each frame from its
// virtual time until the next one's, with and without --from and --loop. The demo scene at
// 64 x 48 presents at 2, 42, 82, ... ms; the recording starts with the run (or at --from).
TEST(ExportFormats, EveryOutputLastsTheRecordingToTheMillisecond) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::int64_t> durations;  // of the recorded frames, in order
    };
    const std::vector<Case> cases = {
        {"the whole run", {"--duration", "200"}, {42, 40, 40, 40, 38}},
        {"from a moment between frames", {"--duration", "200", "--from", "100"}, {22, 40, 38}},
        {"from a moment a frame is presented", {"--duration", "200", "--from", "82"}, {40, 40, 38}},
        {"a loop", {"--duration", "400", "--loop", "80"}, {42, 40, 40, 40, 40, 40, 40, 40, 40, 38}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        std::vector<std::string> args = {"run", "--size", "64x48", "--seed", "3"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        for (const char* file : {"a.gif", "a.webp", "a.mp4", "a.webm"}) {
            args.push_back("--out");
            args.push_back(folder.file(file));
        }
        args.push_back("--sheet");
        args.push_back(folder.file("a.png"));
        const Result r = sparkwell(args);
        ASSERT_EQ(r.code, 0) << r.err;

        std::vector<std::int64_t> starts;  // from the recording's start
        std::int64_t total = 0;
        for (std::int64_t d : c.durations) {
            starts.push_back(total);
            total += d;
        }

        const Json table = JsonReader(readBytes(folder.file("a.json"))).document();
        std::vector<std::int64_t> sheetDurations;
        for (std::size_t i = 0; i < table["frames"].size(); ++i) sheetDurations.push_back(table["frames"][i]["duration"].number());
        EXPECT_EQ(sheetDurations, c.durations) << "the sheet";

        // Centiseconds, each frame ending at its own end rounded, so no rounding adds up.
        std::vector<int> expectedDelays;
        std::int64_t shownCs = 0;
        for (std::size_t i = 0; i < starts.size(); ++i) {
            const std::int64_t untilCs = (starts[i] + c.durations[i] + 5) / 10;
            expectedDelays.push_back(static_cast<int>(untilCs - shownCs));
            shownCs = untilCs;
        }
        EXPECT_EQ(gifDelaysOf(folder.file("a.gif")), expectedDelays) << "the GIF";

        const DecodedAnimation webp = decodeWebp(folder.file("a.webp"));
        ASSERT_FALSE(webp.endsMs.empty());
        EXPECT_EQ(webp.endsMs.back(), total) << "the WebP";
        for (int end : webp.endsMs)
            EXPECT_TRUE(end == total || std::find(starts.begin(), starts.end(), end) != starts.end()) << end;

        for (const char* file : {"a.mp4", "a.webm"}) {
            SCOPED_TRACE(file);
            const DecodedVideo video = decodeVideo(folder.file(file));
            EXPECT_EQ(video.ptsMs, starts);
            EXPECT_EQ(video.durationMs, total);
            ASSERT_EQ(video.packetDurationMs.size(), starts.size());
            for (std::size_t i = 0; i < starts.size(); ++i) {
                const std::int64_t stated = video.packetDurationMs.at(starts[i]);
                if (stated != 0) {  // 0: until the next timestamp
                    EXPECT_EQ(stated, c.durations[i]) << "frame " << i;
                }
            }
        }
    }
}

// --- refusals and failures ------------------------------------------------------------------------

TEST(ExportFormats, BadOutputsAreRefusedBeforeAnythingIsWritten) {
    TempFolder folder;
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const std::string missing = folder.file("no/such/folder");
    const std::vector<Case> cases = {
        {{"--out", folder.file("snow.avi")}, "--out " + folder.file("snow.avi") +
                                                 ": unknown format (the formats are .gif, .webp, .mp4, .webm and .html)"},
        {{"--out", folder.file("snow")}, "unknown format (the formats are .gif, .webp, .mp4, .webm and .html)"},
        {{"--out", missing + "/snow.mp4"}, "--out " + missing + "/snow.mp4: the folder " + missing + " does not exist"},
        {{"--out", missing + "/snow.webp"}, "the folder " + missing + " does not exist"},
        {{"--sheet", missing + "/sheet.png"}, "--sheet " + missing + "/sheet.png: the folder " + missing + " does not exist"},
        {{"--sheet", folder.file("sheet.jpg")}, "--sheet " + folder.file("sheet.jpg") + ": the sheet is a PNG picture"},
        {{"--columns", "2"}, "--columns needs --sheet"},
        {{"--sheet", folder.file("s.png"), "--columns", "0"}, "--columns needs a whole number from 1 to 8192"},
        {{"--quality", "101", "--out", folder.file("a.webp")}, "--quality needs a whole number from 0 to 100"},
        {{"--quality", "50", "--out", folder.file("a.mp4")}, "--quality applies to a .webp of --out"},
        {{"--out", folder.file("a.webm"), "--out", folder.file("a.webm")}, "name the same place"},
        {{"--sheet", folder.file("s.png"), "--state", folder.file("s.json")}, "name the same place"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        std::vector<std::string> args = {"run", "--size", "16x16", "--duration", "100"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = sparkwell(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(namesIn(folder.path()).empty());
    }
}

// Each output, named by a link to a device that is always full: one line, exit 1, and nothing
// beside the link. The video is made in a scratch file first, so its failure comes at the copy.
TEST(ExportFormats, AWriteFailureIsOneLineAndLeavesNothingBehind) {
    struct stat info {};
    if (::stat("/dev/full", &info) != 0 || !S_ISCHR(info.st_mode)) GTEST_SKIP() << "no /dev/full here";
    for (const char* name : {"full.gif", "full.webp", "full.mp4", "full.webm", "full.png"}) {
        SCOPED_TRACE(name);
        TempFolder folder;
        const std::string link = folder.file(name);
        fs::create_symlink("/dev/full", link);
        const bool sheet = fs::path(name).extension() == ".png";
        const Result r = sparkwell({"run", "--size", "16x16", "--duration", "100", sheet ? "--sheet" : "--out", link});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err.rfind("sparkwell: cannot write " + link + ": ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{name});
    }
}

// A video that would grow past its limit fails at the frame that passes it, in the words of every
// other output, and leaves nothing: noise, which no codec can make small, gets there in a few frames.
TEST(ExportFormats, AVideoPastItsLimitFailsAndLeavesNothing) {
    constexpr std::uint64_t kLimit = std::uint64_t{1} << 20;
    for (const auto& [name, kind] : {std::pair{"noise.mp4", VideoKind::Mp4}, std::pair{"noise.webm", VideoKind::Webm}}) {
        SCOPED_TRACE(name);
        TempFolder folder;
        const std::string path = folder.file(name);
        std::string failure;
        {
            VideoFile video(path, kind, kLimit);
            std::uint32_t seed = 7;
            Image noise{64, 64, std::vector<Pixel>(64 * 64)};
            try {
                for (int frame = 0; frame < 1000; ++frame) {
                    for (Pixel& p : noise.pixels) p = (seed = seed * 1664525u + 1013904223u) >> 8;
                    video.addFrame(noise, frame * kTickMs);
                }
                video.finish(1000 * kTickMs);
            } catch (const Failure& f) {
                failure = f.what();
            }
        }
        EXPECT_EQ(failure, "cannot write " + path + ": it would grow past 1 MB (--max-output-mb raises the limit)");
        EXPECT_TRUE(namesIn(folder.path()).empty());
    }
}

// A run of more frames than one picture holds goes on pages, each as large as a picture may be
// (here a tiny page of 72 pixels: six frames of 4 x 3), the last only as large as it needs. The
// table names each frame's page and place; nothing appears before the end, and a frame replaced
// within its millisecond at a page's edge is the one kept.
TEST(ExportFormats, ASheetOfMoreFramesThanOnePictureGoesOnPages) {
    constexpr int kW = 4, kH = 3;
    constexpr std::int64_t kPagePixels = 72;
    struct Case {
        std::optional<int> columns;
        int pageColumns, pageRows;  // of a full page
        int lastColumns, lastRows;  // of the last, with two frames
    };
    const std::vector<Case> cases = {
        {std::nullopt, 2, 3, 2, 1},
        {3, 3, 2, 2, 1},
        {1, 1, 6, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns ? "--columns " + std::to_string(*c.columns) : std::string("nearly square"));
        TempFolder folder;
        const std::string png = folder.file("run.png");
        const auto colourOf = [](int frame) { return rgb(10 * frame, 255 - 10 * frame, 7); };
        {
            SpriteSheetFile sheet(png, kDefaultOutputLimitBytes, c.columns, kPagePixels);
            for (int k = 0; k < 14; ++k) {
                // The last frame of the first page comes first as one its own millisecond replaces.
                if (k == 5) sheet.addFrame(Image{kW, kH, std::vector<Pixel>(kW * kH, rgb(1, 2, 3))}, 10 * k);
                sheet.addFrame(Image{kW, kH, std::vector<Pixel>(kW * kH, colourOf(k))}, 10 * k);
            }
            // The pages written so far wait in a file without a name.
            EXPECT_TRUE(namesIn(folder.path()).empty()) << "a page stands before the end";
            sheet.finish(145);
        }
        EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"run-1.png", "run-2.png", "run-3.png", "run.json"}));
        const Json table = JsonReader(readBytes(folder.file("run.json"))).document();
        const std::vector<std::pair<int, int>> sizes = {{c.pageColumns * kW, c.pageRows * kH},
                                                        {c.pageColumns * kW, c.pageRows * kH},
                                                        {c.lastColumns * kW, c.lastRows * kH}};
        EXPECT_EQ(table["meta"]["image"].text(), "run-1.png");
        ASSERT_EQ(table["meta"]["pages"].size(), 3u);
        std::map<std::string, Image> pages;
        for (std::size_t p = 0; p < 3; ++p) {
            const Json& page = table["meta"]["pages"][p];
            const std::string name = "run-" + std::to_string(p + 1) + ".png";
            EXPECT_EQ(page["image"].text(), name);
            pages[name] = readPictureFile(folder.file(name));
            EXPECT_EQ(pages[name].width, sizes[p].first);
            EXPECT_EQ(pages[name].height, sizes[p].second);
            EXPECT_EQ(page["size"]["w"].number(), sizes[p].first);
            EXPECT_EQ(page["size"]["h"].number(), sizes[p].second);
        }
        ASSERT_EQ(table["frames"].size(), 14u);
        for (int k = 0; k < 14; ++k) {
            SCOPED_TRACE("frame " + std::to_string(k));
            const Json& entry = table["frames"][static_cast<std::size_t>(k)];
            const std::string page = entry["page"].text();
            EXPECT_EQ(page, "run-" + std::to_string(k / 6 + 1) + ".png");
            EXPECT_EQ(entry["duration"].number(), k < 13 ? 10 : 15);
            const int columns = k < 12 ? c.pageColumns : c.lastColumns;
            const int x = static_cast<int>(entry["frame"]["x"].number());
            const int y = static_cast<int>(entry["frame"]["y"].number());
            EXPECT_EQ(x, (k % 6) % columns * kW);
            EXPECT_EQ(y, (k % 6) / columns * kH);
            const Image& picture = pages.at(page);
            for (int dy = 0; dy < kH; ++dy)
                for (int dx = 0; dx < kW; ++dx) ASSERT_EQ(picture.at(x + dx, y + dy), colourOf(k)) << dx << "," << dy;
        }
    }
}

TEST(ExportFormats, SheetPagesAreNamedAfterTheSheet) {
    EXPECT_EQ(SpriteSheetFile::pagePath("out/sheet.png", 1), "out/sheet-1.png");
    EXPECT_EQ(SpriteSheetFile::pagePath("SHEET.PNG", 12), "SHEET-12.PNG");
    EXPECT_EQ(SpriteSheetFile::pagePath("a.b.png", 2), "a.b-2.png");
}

// The run that once stopped at its 55th frame: 640 x 480 for the default 3 s, with frames, a GIF
// and a sheet. Every output is written, the sheet on two pages that hold every frame.
TEST(ExportFormats, TheDefaultRunAtFullSizeWritesEveryOutputWithItsSheet) {
    TempFolder folder;
    const Result r = sparkwell({"run", "--frames", folder.file("frames"), "--gif", folder.file("run.gif"), "--sheet",
                                folder.file("run.png")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::size_t frames = namesIn(folder.file("frames")).size();
    EXPECT_GT(frames, 54u);
    EXPECT_TRUE(fs::exists(folder.file("run.gif")));
    const Json table = JsonReader(readBytes(folder.file("run.json"))).document();
    ASSERT_EQ(table["frames"].size(), frames);
    EXPECT_EQ(table["meta"]["pages"].size(), 2u);
    long long total = 0;
    for (std::size_t i = 0; i < frames; ++i) total += table["frames"][i]["duration"].number();
    EXPECT_EQ(total, 3000);
    for (const char* page : {"run-1.png", "run-2.png"}) EXPECT_TRUE(fs::exists(folder.file(page))) << page;
}

}  // namespace
}  // namespace sparkwell::test
