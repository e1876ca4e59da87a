#pragma once
#include "export/frame_sink.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace sparkwell {

// --frames DIR: DIR/frame-00001.png, ... one file per presented frame, each written whole.
// Frames are encoded and written on a worker thread while the next ones render; a few wait
// in line at most, so memory stays bounded. A failure of the worker stops the run at the next
// frame (or at finish) with its reason, and the frame it failed on leaves no file.
class PngFrameFiles final : public FrameSink {
public:
    PngFrameFiles(std::string folder, std::uint64_t limitBytes);
    ~PngFrameFiles() override;
    PngFrameFiles(const PngFrameFiles&) = delete;
    PngFrameFiles& operator=(const PngFrameFiles&) = delete;

    void addFrame(const Image& image, std::int64_t atMs) override;
    void finish(std::int64_t endMs) override;

    // The name of the n-th frame's file (from 1).
    static std::string fileName(int n);

private:
    struct Job {
        std::string path;
        Image image;
    };
    void work();
    void throwIfFailed();  // with the lock held

    std::string folder_;
    std::uint64_t limitBytes_;
    int count_ = 0;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    bool busy_ = false;  // the worker holds a job
    bool stopping_ = false;
    std::optional<std::string> failure_;
    std::thread worker_;
};

}  // namespace sparkwell
