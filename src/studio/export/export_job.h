#pragma once
#include "cli/run_options.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace sparkwell {

// What File > Export writes: one file in the format its extension names (GIF, WebP, MP4, WebM)
// or, for ".png", a sprite sheet with its JSON table beside it.
struct ExportSettings {
    std::string path;
    std::int64_t durationMs = 3000;
    std::int64_t fromMs = 0;  // recording starts after this warm-up
    std::int64_t loopMs = 0;  // cross-faded overlap that makes the end flow into the start
    int webpQuality = -1;     // lossy WebP at this quality; lossless when negative
    std::uint64_t seed = 1;
};

// The run options of an export of a scene script file on a background picture file.
RunOptions exportRunOptions(const std::string& scriptPath, const std::string& backgroundPath,
                            const ExportSettings& settings);

// One export on a worker thread: the scene text rendered headless from the start, as
// `sparkwell run` would, so the file is the same whatever the studio's engine is doing. Cancel
// stops it at the next step and leaves nothing under the output's name.
class ExportJob {
public:
    ExportJob(std::string sceneText, std::string backgroundPath, ExportSettings settings);
    ~ExportJob();  // cancels and waits
    ExportJob(const ExportJob&) = delete;
    ExportJob& operator=(const ExportJob&) = delete;

    void cancel() { cancelled_ = true; }
    bool finished() const { return finished_; }
    // How far the render got, 0 to 1.
    double progress() const { return progress_; }
    // Once finished: 0 written, otherwise the reason in errorText().
    int exitCode() const { return exitCode_; }
    std::string errorText() const;

private:
    void run(const std::string& sceneText, const std::string& backgroundPath);

    ExportSettings settings_;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> finished_{false};
    std::atomic<double> progress_{0};
    std::atomic<int> exitCode_{0};
    mutable std::mutex mutex_;
    std::string errorText_;
    std::thread worker_;
};

}  // namespace sparkwell
