#include "export/video_writer.h"

#include "base/failure.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/cpu.h>
#include <libavutil/opt.h>
#include <libavutil/rational.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

namespace sparkwell {
namespace fs = std::filesystem;

namespace {

// The muxers' write callback took const bytes from libavformat 61 on.
#if LIBAVFORMAT_VERSION_MAJOR >= 61
using WrittenBytes = const std::uint8_t;
#else
using WrittenBytes = std::uint8_t;
#endif

// Virtual time is counted in milliseconds, and so is the video's.
constexpr AVRational kMilliseconds{1, 1000};
constexpr int kIoBufferBytes = 1 << 16;
constexpr std::size_t kCopyChunkBytes = std::size_t{1} << 20;

std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The libraries' log lines would mix with the run's own messages on standard error. They go
// nowhere, except the last error line, which the message of a failed step quotes.
thread_local std::string lastLibraryError;

void keepLibraryError(void*, int level, const char* format, va_list arguments) {
    if (level > AV_LOG_ERROR) return;
    char line[512];
    std::vsnprintf(line, sizeof line, format, arguments);
    lastLibraryError = line;
    while (!lastLibraryError.empty() && (lastLibraryError.back() == '\n' || lastLibraryError.back() == ' '))
        lastLibraryError.pop_back();
}

void quietLibraries() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(keepLibraryError); });
}

std::string limitText(std::uint64_t limitBytes) {
    return "it would grow past " + std::to_string(limitBytes >> 20) + " MB (--max-output-mb raises the limit)";
}

// The video as the muxer writes it, seeks included: a file without a name, which the system
// removes when it is closed however the process ends.
struct Scratch {
    int handle = -1;
    std::int64_t position = 0;
    std::int64_t size = 0;
    std::uint64_t limit = 0;
    std::string failure;  // why a write was refused, as the run tells it

    Scratch() = default;
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch() {
        if (handle >= 0) ::close(handle);
    }
};

// The muxer's output callbacks. No exception may cross libavformat's C frames: a refusal is
// kept in the scratch for the message and told to the library as an error code.
int writeScratch(void* opaque, WrittenBytes* bytes, int count) {
    auto* scratch = static_cast<Scratch*>(opaque);
    if (!scratch->failure.empty()) return AVERROR(EIO);
    if (count <= 0) return 0;
    if (static_cast<std::uint64_t>(scratch->position) + static_cast<std::uint64_t>(count) > scratch->limit) {
        scratch->failure = limitText(scratch->limit);
        return AVERROR(EFBIG);
    }
    std::size_t done = 0;
    const auto total = static_cast<std::size_t>(count);
    while (done < total) {
        const ssize_t wrote = ::pwrite(scratch->handle, bytes + done, total - done,
                                       static_cast<off_t>(scratch->position + static_cast<std::int64_t>(done)));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            const int error = wrote < 0 ? errno : ENOSPC;
            scratch->failure = std::strerror(error);
            return AVERROR(error);
        }
        done += static_cast<std::size_t>(wrote);
    }
    scratch->position += count;
    scratch->size = std::max(scratch->size, scratch->position);
    return count;
}

std::int64_t seekScratch(void* opaque, std::int64_t offset, int whence) {
    auto* scratch = static_cast<Scratch*>(opaque);
    std::int64_t to = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return scratch->size;
    case SEEK_SET: to = offset; break;
    case SEEK_CUR: to = scratch->position + offset; break;
    case SEEK_END: to = scratch->size + offset; break;
    default: return AVERROR(EINVAL);
    }
    if (to < 0) return AVERROR(EINVAL);
    scratch->position = to;
    return to;
}

// BT.709 in limited range, as the stream is tagged, in 16-bit fixed point.
constexpr int fixedPoint(double v) { return static_cast<int>(v * 65536.0 + (v < 0 ? -0.5 : 0.5)); }
constexpr double kLumaRange = 219.0 / 255.0;
constexpr double kChromaRange = 224.0 / 255.0;
constexpr int kYR = fixedPoint(0.2126 * kLumaRange);
constexpr int kYG = fixedPoint(0.7152 * kLumaRange);
constexpr int kYB = fixedPoint(0.0722 * kLumaRange);
constexpr int kUR = fixedPoint(-0.2126 / 1.8556 * kChromaRange);
constexpr int kUG = fixedPoint(-0.7152 / 1.8556 * kChromaRange);
constexpr int kUB = fixedPoint(0.9278 / 1.8556 * kChromaRange);
constexpr int kVR = fixedPoint(0.7874 / 1.5748 * kChromaRange);
constexpr int kVG = fixedPoint(-0.7152 / 1.5748 * kChromaRange);
constexpr int kVB = fixedPoint(-0.0722 / 1.5748 * kChromaRange);

std::uint8_t clampedByte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// image into frame's yuv420p planes, each colour sample the mean of its 2 x 2 pixels. The frame
// may be a column and a row larger (even sides): those repeat the picture's last ones, so the
// edge's colour does not bleed. Our own arithmetic rather than a general scaler's: it reads no
// pixel outside the picture and writes every sample, so the same frames give the same bytes.
void toYuv420(const Image& image, AVFrame& frame) {
    const auto pixel = [&image](int x, int y) { return image.at(std::min(x, image.width - 1), std::min(y, image.height - 1)); };
    for (int y = 0; y < frame.height; ++y) {
        std::uint8_t* luma = frame.data[0] + static_cast<std::ptrdiff_t>(y) * frame.linesize[0];
        for (int x = 0; x < frame.width; ++x) {
            const Pixel p = pixel(x, y);
            luma[x] = clampedByte(16 + ((kYR * redOf(p) + kYG * greenOf(p) + kYB * blueOf(p) + (1 << 15)) >> 16));
        }
    }
    for (int cy = 0; cy < (frame.height + 1) / 2; ++cy) {
        std::uint8_t* u = frame.data[1] + static_cast<std::ptrdiff_t>(cy) * frame.linesize[1];
        std::uint8_t* v = frame.data[2] + static_cast<std::ptrdiff_t>(cy) * frame.linesize[2];
        for (int cx = 0; cx < (frame.width + 1) / 2; ++cx) {
            int r = 0, g = 0, b = 0;
            for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}}) {
                const Pixel p = pixel(2 * cx + dx, 2 * cy + dy);
                r += redOf(p);
                g += greenOf(p);
                b += blueOf(p);
            }
            // The sums are four pixels: two more bits to shift away.
            u[cx] = clampedByte(128 + ((kUR * r + kUG * g + kUB * b + (1 << 17)) >> 18));
            v[cx] = clampedByte(128 + ((kVR * r + kVG * g + kVB * b + (1 << 17)) >> 18));
        }
    }
}

const AVCodec* findEncoder(VideoKind kind) {
    if (kind == VideoKind::Webm) return avcodec_find_encoder_by_name("libvpx-vp9");
    if (const AVCodec* h264 = avcodec_find_encoder_by_name("libx264")) return h264;
    // Without libx264 the MP4 still plays everywhere, in the older MPEG-4 Visual.
    return avcodec_find_encoder(AV_CODEC_ID_MPEG4);
}

}  // namespace

struct VideoFile::Encoder {
    std::string path;
    std::unique_ptr<OutputFile> output;
    Scratch scratch;
    const AVCodec* codec = nullptr;
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    AVCodecContext* codecContext = nullptr;
    AVStream* stream = nullptr;
    AVFrame* held = nullptr;  // the latest frame, converted, sent when its duration is known
    // The first frame, kept until the second one's duration gives the nominal frame rate: the
    // first is shown from the recording's start, so its own length is seldom the pace.
    AVFrame* first = nullptr;
    std::int64_t firstShownMs = 0;
    AVPacket* packet = nullptr;
    int width = 0;  // the frames'
    int height = 0;
    int codedWidth = 0;  // the video's, padded to even sides where the codec needs them
    int codedHeight = 0;
    std::int64_t firstAtMs = 0;
    std::int64_t heldAtMs = 0;
    bool holding = false;
    // How long each frame sent is shown, by presentation time: the codec gives packets back
    // later and out of order, and the muxer needs each one's duration to end the video exactly.
    std::map<std::int64_t, std::int64_t> durations;

    ~Encoder() {
        av_frame_free(&held);
        av_frame_free(&first);
        av_packet_free(&packet);
        avcodec_free_context(&codecContext);
        avformat_free_context(format);  // the I/O context is ours and goes below
        if (io != nullptr) av_freep(&io->buffer);
        avio_context_free(&io);
    }

    // A library step failed: the scratch's own reason first, since the library only has a code.
    [[noreturn]] void fail(const std::string& why) const {
        throw Failure("cannot write " + path + ": " + (scratch.failure.empty() ? why : scratch.failure));
    }
    void check(int result, const char* step) const {
        if (result >= 0) {
            lastLibraryError.clear();
            return;
        }
        std::string why = std::string(step) + ": " + avError(result);
        if (!lastLibraryError.empty()) why += " (" + lastLibraryError + ")";
        fail(why);
    }

    void newHeldFrame();
    void convert(const Image& image);
    void openCodec(std::int64_t paceMs);
    void send(AVFrame* frame);
    void copyToOutput();
};

void VideoFile::Encoder::newHeldFrame() {
    av_frame_unref(held);
    held->format = AV_PIX_FMT_YUV420P;
    held->width = codedWidth;
    held->height = codedHeight;
    check(av_frame_get_buffer(held, 0), "no memory for a frame");
    // The planes' rows are longer than the picture, and an encoder may read past its odd edge
    // into them: left as they came from the allocator, the same frames would not always give
    // the same bytes.
    for (AVBufferRef* buffer : held->buf)
        if (buffer != nullptr) std::memset(buffer->data, 0, buffer->size);
}

void VideoFile::Encoder::convert(const Image& image) {
    // The encoder may still hold the frame sent last; the next one goes into fresh memory then.
    if (!av_frame_is_writable(held)) newHeldFrame();
    toYuv420(image, *held);
}

void VideoFile::Encoder::openCodec(std::int64_t paceMs) {
    codecContext = avcodec_alloc_context3(codec);
    if (codecContext == nullptr) fail("no memory for the encoder");
    AVCodecContext* c = codecContext;
    c->width = codedWidth;
    c->height = codedHeight;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = kMilliseconds;
    av_reduce(&c->framerate.num, &c->framerate.den, 1000, std::max<std::int64_t>(paceMs, 1), 65535);
    c->color_range = AVCOL_RANGE_MPEG;
    c->colorspace = AVCOL_SPC_BT709;
    c->color_primaries = AVCOL_PRI_BT709;
    c->color_trc = AVCOL_TRC_BT709;
    // One thread: the same frames always give the same bytes.
    c->thread_count = 1;
    if ((format->oformat->flags & AVFMT_GLOBALHEADER) != 0) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    if (codec->id == AV_CODEC_ID_H264) {
        av_dict_set(&options, "preset", "fast", 0);
        av_dict_set(&options, "crf", "20", 0);
        // x264's AVX-512 routines give results that depend on where the buffers lie in memory,
        // so the same frames did not always give the same bytes within one process; up to
        // AVX2 its output is the same as its plain C code's, on every machine.
        if ((av_get_cpu_flags() & AV_CPU_FLAG_AVX512) != 0) av_dict_set(&options, "x264-params", "asm=AVX2", 0);
    } else if (codec->id == AV_CODEC_ID_VP9) {
        c->bit_rate = 0;  // constant quality
        av_dict_set(&options, "crf", "31", 0);
        av_dict_set(&options, "deadline", "good", 0);
        av_dict_set(&options, "cpu-used", "5", 0);
    } else {
        c->flags |= AV_CODEC_FLAG_QSCALE;
        c->global_quality = FF_QP2LAMBDA * 3;
    }
    const int opened = avcodec_open2(c, codec, &options);
    av_dict_free(&options);
    check(opened, (std::string("starting the ") + codec->name + " encoder").c_str());

    stream = avformat_new_stream(format, nullptr);
    if (stream == nullptr) fail("no memory for the video stream");
    stream->time_base = c->time_base;
    // A Matroska track with a frame rate gets a default duration, which a player takes for every
    // frame that states none, and the muxer states none for video: uneven frames would all be
    // shown for the first one's time. Without it each frame lasts until the next one's
    // timestamp, and the last until the duration the segment ends with.
    if (std::strcmp(format->oformat->name, "webm") != 0) stream->avg_frame_rate = c->framerate;
    check(avcodec_parameters_from_context(stream->codecpar, c), "the stream's parameters");
    check(avformat_write_header(format, nullptr), "the header");
}

void VideoFile::Encoder::send(AVFrame* frame) {
    check(avcodec_send_frame(codecContext, frame), "encoding a frame");
    for (;;) {
        const int received = avcodec_receive_packet(codecContext, packet);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
        check(received, "encoding a frame");
        if (const auto shown = durations.find(packet->pts); shown != durations.end()) {
            packet->duration = shown->second;
            durations.erase(shown);
        }
        av_packet_rescale_ts(packet, codecContext->time_base, stream->time_base);
        packet->stream_index = stream->index;
        check(av_interleaved_write_frame(format, packet), "writing a frame");
    }
}

void VideoFile::Encoder::copyToOutput() {
    std::string chunk(kCopyChunkBytes, '\0');
    for (std::int64_t at = 0; at < scratch.size;) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(scratch.size - at, static_cast<std::int64_t>(chunk.size())));
        const ssize_t got = ::pread(scratch.handle, chunk.data(), want, static_cast<off_t>(at));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) fail(got < 0 ? std::strerror(errno) : "the video's scratch file ended early");
        output->write(std::string_view(chunk.data(), static_cast<std::size_t>(got)));
        at += got;
    }
    output->commit();
}

VideoFile::VideoFile(std::string path, VideoKind kind, std::uint64_t limitBytes)
    : path_(std::move(path)), kind_(kind), limitBytes_(limitBytes) {}

VideoFile::~VideoFile() = default;

std::string VideoFile::encoderFor(VideoKind kind) {
    const AVCodec* codec = findEncoder(kind);
    return codec != nullptr ? codec->name : "";
}

void VideoFile::start(const Image& image) {
    quietLibraries();
    lastLibraryError.clear();
    auto e = std::make_unique<Encoder>();
    e->path = path_;
    e->codec = findEncoder(kind_);
    if (e->codec == nullptr)
        e->fail(kind_ == VideoKind::Webm ? "FFmpeg's libraries here have no VP9 encoder (libvpx-vp9)"
                                         : "FFmpeg's libraries here have neither an H.264 nor an MPEG-4 encoder");
    e->width = image.width;
    e->height = image.height;
    // 4:2:0 halves the colour planes; VP9 rounds them up itself, the others want even sides.
    const bool evenSides = e->codec->id != AV_CODEC_ID_VP9;
    e->codedWidth = evenSides ? (image.width + 1) & ~1 : image.width;
    e->codedHeight = evenSides ? (image.height + 1) & ~1 : image.height;

    // The output's own temporary first, so that a place that cannot take it stops the run now.
    e->output = std::make_unique<OutputFile>(path_, limitBytes_);
    e->scratch.limit = limitBytes_;
    e->scratch.handle = openUnnamedScratch(path_);
    if (e->scratch.handle < 0) e->fail(std::string("no scratch file for the video: ") + std::strerror(errno));

    e->check(avformat_alloc_output_context2(&e->format, nullptr, kind_ == VideoKind::Mp4 ? "mp4" : "webm", nullptr),
             "the container");
    // No library versions, random identifiers or dates in the file: a run gives the same bytes.
    e->format->flags |= AVFMT_FLAG_BITEXACT;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
    if (buffer == nullptr) e->fail("no memory for the output buffer");
    e->io = avio_alloc_context(buffer, kIoBufferBytes, 1, &e->scratch, nullptr, writeScratch, seekScratch);
    if (e->io == nullptr) {
        av_free(buffer);
        e->fail("no memory for the output");
    }
    e->format->pb = e->io;

    e->held = av_frame_alloc();
    e->packet = av_packet_alloc();
    if (e->held == nullptr || e->packet == nullptr) e->fail("no memory for a frame");
    e->newHeldFrame();
    encoder_ = std::move(e);
}

void VideoFile::sendHeld(std::int64_t untilMs) {
    Encoder& e = *encoder_;
    const std::int64_t shownMs = untilMs - e.heldAtMs;
    e.held->pts = e.heldAtMs - e.firstAtMs;
    e.durations[e.held->pts] = shownMs;
    e.holding = false;
    if (e.codecContext == nullptr) {
        if (e.first == nullptr) {
            // A reference: the next frame is converted into fresh memory.
            e.first = av_frame_clone(e.held);
            if (e.first == nullptr) e.fail("no memory for a frame");
            e.firstShownMs = shownMs;
            return;
        }
        e.openCodec(shownMs);
        e.send(e.first);
        av_frame_free(&e.first);
    }
    e.send(e.held);
}

void VideoFile::addFrame(const Image& image, std::int64_t atMs) {
    if (!encoder_) {
        start(image);
        encoder_->firstAtMs = atMs;
    } else if (image.width != encoder_->width || image.height != encoder_->height) {
        encoder_->fail("the frames changed size from " + std::to_string(encoder_->width) + " x " +
                       std::to_string(encoder_->height) + " to " + std::to_string(image.width) + " x " +
                       std::to_string(image.height));
    }
    Encoder& e = *encoder_;
    // A frame replaced within the same millisecond is never seen, and none may last 0 ms.
    if (e.holding && atMs > e.heldAtMs) sendHeld(atMs);
    e.convert(image);
    e.heldAtMs = atMs;
    e.holding = true;
}

void VideoFile::finish(std::int64_t endMs) {
    if (!encoder_ || !encoder_->holding) throw Failure("--out " + path_ + ": no frame was presented, nothing to write");
    Encoder& e = *encoder_;
    // The last frame stays until the run ends, and at least a millisecond.
    sendHeld(std::max(endMs, e.heldAtMs + 1));
    if (e.codecContext == nullptr) {
        // The only frame: its own length is the pace.
        e.openCodec(e.firstShownMs);
        e.send(e.first);
        av_frame_free(&e.first);
    }
    e.send(nullptr);
    e.check(av_write_trailer(e.format), "the end of the video");
    avio_flush(e.io);
    if (e.io->error < 0) e.check(e.io->error, "the end of the video");
    e.copyToOutput();
    encoder_.reset();
}

}  // namespace sparkwell
