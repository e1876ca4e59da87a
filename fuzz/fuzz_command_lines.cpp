// The command lines of run (and demo and routine) and sweep: the input is the arguments, one a
// line. A line that parses is run on a small scale in a fresh folder of its own, removed after:
// every path an option names is taken inside that folder (an absolute path or one through '..'
// is not run at all), and the folder holds a small scene (scene.scene) and the pictures it
// loads, so that a line can name them. Sizes above 64 x 64 are not run, the built-in 640 x 480
// background is replaced by a 32 x 24 one, durations and moments are cut to about two seconds
// and a sweep runs at most a handful of cells. Bad input (UsageError) is an expected outcome;
// any other exception that escapes is a finding, as is a crash or a sanitizer report.
//
// SPARKWELL_FUZZ_TRACE=1 prints how each input ended (for reading a reproducer).
#include "cli/run_command.h"
#include "cli/run_options.h"
#include "cli/sweep_command.h"
#include "platform/imageio/image_files.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#ifndef SPARKWELL_DEMO_ASSETS
#error "SPARKWELL_DEMO_ASSETS must name the folder of the demo pictures"
#endif

namespace {

using namespace sparkwell;
namespace fs = std::filesystem;

constexpr int kLargestSide = 64;
constexpr std::int64_t kLongestMs = 2000;
constexpr std::size_t kMostCells = 6;

// The scene a command line can name, small and letting time pass, and the pictures it loads.
const char* const kScene =
    "' Sparks on a small background, the wind changing after a wait.\n"
    "Component(\"Sparkwell\").Object.InitializeEngine BackgroundObject.hDC, BackgroundObject.hWnd, _\n"
    "\t32, 24, 0, 0, 16, 20, 30, 1, 0.08, 0, 0, 5, 2, 0, 0, 2, 0, 0, 0, 40, 30, 30, _\n"
    "\tGetPath(2) + \"spark.bmp\", 0, 0, 0, GetPath(2) + \"spark_mask.bmp\", 0, 0, 0, _\n"
    "\t0, 0, 0, 0, 0, 0, 0, 0, 0\n"
    "Component(\"Sparkwell\").Object.StartParticles\n"
    "Wait 150\n"
    "Component(\"Sparkwell\").Object.WindPower = 2\n";

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh folder for one input, with the scene and its pictures in it; removed when done.
class RunFolder {
public:
    RunFolder() {
        static const std::string spark = readFile(SPARKWELL_DEMO_ASSETS "/spark.bmp");
        static const std::string sparkMask = readFile(SPARKWELL_DEMO_ASSETS "/spark_mask.bmp");
        std::string pattern = (fs::temp_directory_path() / "sparkwell-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
        writeFile(path_ / "scene.scene", kScene);
        writeFile(path_ / "spark.bmp", spark);
        writeFile(path_ / "spark_mask.bmp", sparkMask);
    }
    ~RunFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    // path taken inside the folder; false for one that could reach out of it.
    bool inside(std::string& path) const {
        const fs::path p(path);
        if (p.has_root_name() || p.has_root_directory()) return false;
        for (const fs::path& part : p)
            if (part == "..") return false;
        path = (path_ / p).string();
        return true;
    }
    bool inside(std::optional<std::string>& path) const { return !path || inside(*path); }

private:
    fs::path path_;
};

// The background small: a size no larger than the largest side, or the 32 x 24 one in place of
// the built-in picture. A named picture is one of the folder's, all of them small.
bool smallScene(SceneInputOptions& o, std::string& script, const RunFolder& folder) {
    if (o.size && (o.size->first > kLargestSide || o.size->second > kLargestSide)) return false;
    if (!o.size && !o.background) o.size = std::pair{32, 24};
    // An empty script is the built-in demo scene, which stays.
    return (script.empty() || folder.inside(script)) && folder.inside(o.background) && folder.inside(o.assets);
}

bool tracing() {
    static const bool on = [] {
        const char* flag = std::getenv("SPARKWELL_FUZZ_TRACE");
        return flag != nullptr && *flag != '\0' && *flag != '0';
    }();
    return on;
}

void trace(const char* how, int code, const std::ostringstream& err) {
    if (tracing()) std::fprintf(stderr, "%s %d: %s\n", how, code, err.str().c_str());
}

bool smallRun(RunOptions& o, const RunFolder& folder) {
    if (!smallScene(o, o.script, folder)) return false;
    // run's default of three seconds is cut too; routine's is none.
    if (o.durationMs || o.command != "routine") o.durationMs = std::min(o.durationMs.value_or(3000), kLongestMs);
    // Past the end of the run stays possible: it is refused at the end.
    if (o.fromMs) o.fromMs = std::min(*o.fromMs, kLongestMs + 500);
    if (o.loopMs) o.loopMs = std::min(*o.loopMs, kLongestMs);
    for (std::string& path : o.outPaths)
        if (!folder.inside(path)) return false;
    // --state - is standard output, here a string.
    return folder.inside(o.framesFolder) && folder.inside(o.gifPath) && folder.inside(o.sheetPath) &&
           (o.statePath == "-" || folder.inside(o.statePath));
}

bool smallSweep(SweepOptions& o, const RunFolder& folder) {
    if (!smallScene(o, o.script, folder)) return false;
    o.atMs = std::min(o.atMs, kLongestMs);
    std::size_t cells = o.seeds.size();
    for (const SweepProperty& p : o.vary) cells *= p.values.size();  // each at most the sweep's own limit
    return cells <= kMostCells && folder.inside(o.outPath);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    std::vector<std::string> args;
    for (std::size_t from = 0;;) {
        const std::size_t at = text.find('\n', from);
        args.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    std::ostringstream out, err;
    try {
        // Parsed before the folder is made: most inputs end here.
        if (args[0] == "sweep") {
            SweepOptions o = parseSweepOptions(args);
            if (o.help) return 0;
            const RunFolder folder;
            if (!smallSweep(o, folder)) return trace("not run", 0, err), 0;
            trace("sweep", sweepCommand(o, out, err), err);
        } else {
            RunOptions o = parseRunOptions(args);
            if (o.help) return 0;
            const RunFolder folder;
            if (!smallRun(o, folder)) return trace("not run", 0, err), 0;
            trace(o.command.c_str(), o.command == "routine" ? routineCommand(o, out, err) : runCommand(o, out, err, false),
                  err);
        }
    } catch (const UsageError& e) {
        // bad input, told in one line: expected
        if (tracing()) std::fprintf(stderr, "usage: %s\n", e.message.c_str());
    }
    return 0;
}
