#pragma once
#include "export/frame_sink.h"
#include "export/output_file.h"

#include <cstdint>
#include <memory>
#include <string>

namespace sparkwell {

// The videos --out writes: MP4 with H.264 (MPEG-4 Visual where the libraries have no H.264
// encoder) and WebM with VP9.
enum class VideoKind { Mp4, Webm };

// One video of a run's frames, in yuv420p. Time is kept in milliseconds: each frame's
// presentation time is its virtual time from the first frame, so uneven frame times stay exact;
// the nominal frame rate is the second frame's (the first, shown from the recording's start, is
// seldom the pace). A side the codec needs even is padded by repeating the last column or row.
//
// A muxer seeks back to complete what it wrote first, which an OutputFile cannot do, so the
// video is made in a scratch file that has no name (nothing to leave behind, even on SIGKILL)
// and copied through an OutputFile when finished. Both grow at most to the output limit.
class VideoFile final : public FrameSink {
public:
    VideoFile(std::string path, VideoKind kind, std::uint64_t limitBytes = kDefaultOutputLimitBytes);
    ~VideoFile() override;
    VideoFile(const VideoFile&) = delete;
    VideoFile& operator=(const VideoFile&) = delete;

    void addFrame(const Image& image, std::int64_t atMs) override;
    void finish(std::int64_t endMs) override;

    // The name of the encoder kind would use here ("libx264", "mpeg4", "libvpx-vp9"), or empty.
    static std::string encoderFor(VideoKind kind);

    struct Encoder;

private:
    void start(const Image& image);
    void sendHeld(std::int64_t untilMs);

    std::string path_;
    VideoKind kind_;
    std::uint64_t limitBytes_;
    std::unique_ptr<Encoder> encoder_;
};

}  // namespace sparkwell
