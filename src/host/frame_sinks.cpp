/*
 * Turns the run options into frame outputs: a folder of numbered PNG files, one animated GIF, or
 * both. Each output is bounded by outputLimitBytes. Both follow the FrameSink protocol of addFrame
 * for each presented frame, then finish once.
 */
#include "host/frame_sinks.h"

#include "base/failure.h"
#include "host/gif_writer.h"
#include "host/output_file.h"
#include "platform/imageio/image_files.h"

#include <cstdio>
#include <filesystem>

namespace sparkwell {
namespace fs = std::filesystem;

namespace {

// --frames DIR: DIR/frame-00001.png, ... one file per presented frame, each written whole.
class PngFrameFiles final : public FrameSink {
public:
    PngFrameFiles(std::string folder, std::uint64_t limitBytes) : folder_(std::move(folder)), limitBytes_(limitBytes) {}
    void addFrame(const Image& image, std::int64_t) override {
        char name[32];
        // count_ is raised before it is formatted, so the first file is frame-00001.png; past
        // 99999 the number simply grows wider.
        std::snprintf(name, sizeof name, "frame-%05d.png", ++count_);
        // The frame time is ignored, because each PNG holds one still picture and is encoded and
        // written on its own.
        writeWholeFile((fs::path(folder_) / name).string(), encodePng(image), limitBytes_);
    }
    void finish(std::int64_t) override {}

private:
    std::string folder_;
    std::uint64_t limitBytes_;
    int count_ = 0;
};

// --gif FILE: one animated GIF of every frame.
class GifFile final : public FrameSink {
public:
    // path_ is copied before path is moved into the writer, so the error in finish can still name
    // the file.
    GifFile(std::string path, std::uint64_t limitBytes) : path_(path), writer_(std::move(path), limitBytes) {}
    void addFrame(const Image& image, std::int64_t atMs) override {
        writer_.addFrame(image, atMs);
        any_ = true;
    }
    void finish(std::int64_t endMs) override {
        // This is checked before the writer's own finish, so the message names the --gif option.
        if (!any_) throw Failure("--gif " + path_ + ": no frame was presented, nothing to write");
        writer_.finish(endMs);
    }

private:
    std::string path_;
    AnimatedGifWriter writer_;
    bool any_ = false;
};

}  // namespace

std::vector<std::unique_ptr<FrameSink>> makeFrameSinks(const RunOptions& o) {
    std::vector<std::unique_ptr<FrameSink>> sinks;
    // PNG files come before the GIF, and this is the order in which the sinks receive each frame.
    if (o.framesFolder) sinks.push_back(std::make_unique<PngFrameFiles>(*o.framesFolder, o.outputLimitBytes));
    if (o.gifPath) sinks.push_back(std::make_unique<GifFile>(*o.gifPath, o.outputLimitBytes));
    return sinks;
}

}  // namespace sparkwell
