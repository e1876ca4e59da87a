/*
 * Runs one export on a worker thread started in the constructor. run writes the scene text to a
 * temporary file, builds run options with exportRunOptions, and calls runCommand with a monitor
 * that shares the cancel flag and writes progress_. Error text is stored under the mutex, and
 * exitCode_ and finished_ are set after it, so a reader that sees finished also sees the final
 * code and text. The destructor cancels and joins.
 */
#include "studio/export/export_job.h"

#include "cli/run_command.h"
#include "cli/run_options.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace sparkwell {
namespace fs = std::filesystem;

namespace {


// The scene text as a file the run reads, removed again when the export ends.
class SceneFile {
public:
    explicit SceneFile(const std::string& text) {
        // The process id plus a process-wide counter keep concurrent exports from sharing a file
        // name.
        static std::atomic<unsigned> counter{0};
        path_ = (fs::temp_directory_path() /
                 ("sparkwell-export-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".scene"))
                    .string();
        std::ofstream(path_, std::ios::binary) << text;
    }
    ~SceneFile() {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing when the file is already
        // gone.
        fs::remove(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace

RunOptions exportRunOptions(const std::string& scriptPath, const std::string& backgroundPath,
                            const ExportSettings& settings) {
    RunOptions o;
    o.command = "run";
    o.script = scriptPath;
    if (!backgroundPath.empty()) o.background = backgroundPath;
    o.seed = settings.seed;
    o.durationMs = settings.durationMs;
    // Zero or negative settings leave these options unset, the run's own defaults.
    if (settings.fromMs > 0) o.fromMs = settings.fromMs;
    if (settings.loopMs > 0) o.loopMs = settings.loopMs;
    if (settings.webpQuality >= 0) o.webpQuality = settings.webpQuality;
    // A .png path becomes a sprite sheet; any other extension is a plain output file.
    if (namesPngFile(settings.path)) o.sheetPath = settings.path;
    else o.outPaths.push_back(settings.path);
    o.quiet = true;
    return o;
}

// worker_ is declared last, so every other member is built before the thread starts using this.
ExportJob::ExportJob(std::string sceneText, std::string backgroundPath, ExportSettings settings)
    : settings_(std::move(settings)),
      worker_([this, text = std::move(sceneText), background = std::move(backgroundPath)] { run(text, background); }) {}

ExportJob::~ExportJob() {
    cancel();
    worker_.join();
}

std::string ExportJob::errorText() const {
    std::lock_guard lock(mutex_);
    return errorText_;
}

void ExportJob::run(const std::string& sceneText, const std::string& backgroundPath) {
    std::ostringstream out;
    std::ostringstream err;
    // Starts at 1 so a thrown exception still reports failure.
    int code = 1;
    try {
        // Scoped to the try, so the temporary file is removed even when runCommand throws.
        const SceneFile scene(sceneText);
        RunMonitor monitor;
        monitor.cancelled = &cancelled_;
        monitor.progress = [this](std::int64_t done, std::int64_t total) {
            // A total of 0 counts as done.
            progress_ = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
        };
        code = runCommand(exportRunOptions(scene.path(), backgroundPath, settings_), out, err, false, &monitor);
    } catch (const UsageError& e) {
        err << "sparkwell: " << e.message << "\n";
    } catch (const std::exception& e) {
        err << "sparkwell: " << e.what() << "\n";
    }
    {
        std::lock_guard lock(mutex_);
        errorText_ = err.str();
    }
    // Set after the error text and before finished_, in that order, for the readers on the other
    // thread.
    exitCode_ = code;
    finished_ = true;
}

}  // namespace sparkwell
