#include "export/png_frame_files.h"

#include "base/failure.h"
#include "export/output_file.h"
#include "export/png_encoder.h"

#include <cstdio>
#include <filesystem>

namespace sparkwell {
namespace {

// Frames waiting for the worker: enough to keep it busy through a slow frame, few enough that a
// long run holds only a handful of pictures.
constexpr std::size_t kMaxWaitingFrames = 4;

}  // namespace

PngFrameFiles::PngFrameFiles(std::string folder, std::uint64_t limitBytes)
    : folder_(std::move(folder)), limitBytes_(limitBytes), worker_([this] { work(); }) {}

PngFrameFiles::~PngFrameFiles() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();  // a run that did not finish writes nothing more
    }
    changed_.notify_all();
    worker_.join();
}

std::string PngFrameFiles::fileName(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", n);
    return name;
}

void PngFrameFiles::throwIfFailed() {
    if (failure_) throw Failure(*failure_);
}

void PngFrameFiles::addFrame(const Image& image, std::int64_t) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return failure_ || jobs_.size() < kMaxWaitingFrames; });
    throwIfFailed();
    jobs_.push_back(Job{(std::filesystem::path(folder_) / fileName(++count_)).string(), image});
    lock.unlock();
    changed_.notify_all();
}

void PngFrameFiles::finish(std::int64_t) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return failure_ || (jobs_.empty() && !busy_); });
    throwIfFailed();
}

void PngFrameFiles::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        changed_.notify_all();  // room in the line
        std::optional<std::string> failure;
        try {
            writeWholeFile(job.path, encodePngFast(job.image), limitBytes_);
        } catch (const std::exception& e) {
            failure = e.what();
        }
        lock.lock();
        busy_ = false;
        if (failure && !failure_) {
            failure_ = std::move(failure);
            jobs_.clear();  // nothing after a failed frame is written
        }
        changed_.notify_all();
    }
}

}  // namespace sparkwell
