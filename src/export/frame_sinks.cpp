/*
 * Turns the output options into the frame sinks a run feeds, one per requested output, and defines
 * the GIF sink used for both --gif and a .gif --out path. The sinks are built in a fixed order:
 * the PNG frame folder, --gif, each --out path as given, then the sprite sheet. HTML pages get no
 * sink.
 */
#include "export/frame_sinks.h"

#include "base/failure.h"
#include "export/gif_writer.h"
#include "export/output_file.h"
#include "export/png_frame_files.h"
#include "export/sprite_sheet.h"
#include "export/video_writer.h"
#include "export/webp_writer.h"
#include "platform/imageio/image_files.h"

#include <cstdio>
#include <filesystem>

namespace sparkwell {
namespace fs = std::filesystem;

namespace {

// --gif FILE or --out FILE.gif: one animated GIF of every frame.
class GifFile final : public FrameSink {
public:
    // option_ and path_ are declared before writer_, so path_ copies path before writer_ takes it
    // by move; reordering these members would leave path_ holding a moved-from string.
    GifFile(std::string option, std::string path, std::uint64_t limitBytes)
        : option_(std::move(option)), path_(path), writer_(std::move(path), limitBytes) {}
    void addFrame(const Image& image, std::int64_t atMs) override {
        writer_.addFrame(image, atMs);
        // Set only after the writer accepted the frame, so a failed first frame still counts as
        // none.
        any_ = true;
    }
    void finish(std::int64_t endMs) override {
        // An animation with no frames is refused, and the message names the option and path that
        // asked for it.
        if (!any_) throw Failure(option_ + " " + path_ + ": no frame was presented, nothing to write");
        writer_.finish(endMs);
    }

private:
    std::string option_;
    std::string path_;
    AnimatedGifWriter writer_;
    bool any_ = false;
};

}  // namespace

std::vector<std::unique_ptr<FrameSink>> makeFrameSinks(const OutputOptions& o) {
    std::vector<std::unique_ptr<FrameSink>> sinks;
    if (o.framesFolder) sinks.push_back(std::make_unique<PngFrameFiles>(*o.framesFolder, o.outputLimitBytes));
    if (o.gifPath) sinks.push_back(std::make_unique<GifFile>("--gif", *o.gifPath, o.outputLimitBytes));
    for (const std::string& path : o.outPaths) {
        // value() throws std::bad_optional_access for a path with no known format.
        switch (outFormatOf(path).value()) {
        case OutFormat::Gif: sinks.push_back(std::make_unique<GifFile>("--out", path, o.outputLimitBytes)); break;
        case OutFormat::Webp: sinks.push_back(std::make_unique<AnimatedWebpFile>(path, o.outputLimitBytes, o.webpQuality)); break;
        case OutFormat::Mp4: sinks.push_back(std::make_unique<VideoFile>(path, VideoKind::Mp4, o.outputLimitBytes)); break;
        case OutFormat::Webm: sinks.push_back(std::make_unique<VideoFile>(path, VideoKind::Webm, o.outputLimitBytes)); break;
        case OutFormat::Html: break;  // the page plays the scene itself: it takes no frames
        }
    }
    if (o.sheetPath) sinks.push_back(std::make_unique<SpriteSheetFile>(*o.sheetPath, o.outputLimitBytes, o.sheetColumns));
    return sinks;
}

}  // namespace sparkwell
