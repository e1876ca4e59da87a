#pragma once
#include "export/output_options.h"
#include "host/scene_files.h"
#include "platform/image.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sparkwell {

// Where a scene runs, as run and sweep both take it: --background FILE or --size WxH, and
// --assets DIR.
struct SceneInputOptions {
    std::optional<std::string> background;
    std::optional<std::pair<int, int>> size;
    std::optional<std::string> assets;
};

// What one sparkwell command line asks for, checked for form but not yet against the disk.
struct RunOptions : SceneInputOptions, OutputOptions {
    std::string command;
    std::string script;  // empty: the built-in demo scene
    bool opening = false;
    std::optional<std::int64_t> durationMs;
    // --at: single moments of the scene's virtual time, in the order asked for.
    std::vector<std::int64_t> atMs;
    std::uint64_t seed = 1;
    bool quiet = false;  // no progress bar
    bool printLog = false;
    // --frame-hash: print the SHA-256 of the last frame, as the web page shows it.
    bool frameHash = false;
    bool help = false;
};


// The most moments one --at names: each is a picture held until the run ends.
inline constexpr std::size_t kMaxMoments = 1000;

// Bad input: one line saying what and where; the command writes nothing.
struct UsageError {
    std::string message;
};

// Reads the command and its options; throws UsageError on anything it does not understand.
RunOptions parseRunOptions(const std::vector<std::string>& arguments);

// A whole number in [low, high] written in plain decimal digits, nothing else around it.
bool parseWhole(const std::string& text, long long low, long long high, long long& out);
// --at MS[,MS...]: at most kMaxMoments moments, each from 0 to a day; UsageError otherwise.
std::vector<std::int64_t> parseMoments(const std::string& text);
// --size WxH, each side from 1 to 8192; UsageError otherwise.
std::pair<int, int> parseSizeOption(const std::string& text);
// Takes option when it is one of the scene-input options, its value read through value(what).
template <typename ValueReader>
bool readSceneInputOption(const std::string& option, ValueReader&& value, SceneInputOptions& o) {
    if (option == "--background") o.background = value("a picture file");
    else if (option == "--size") o.size = parseSizeOption(value("a size such as 640x480"));
    else if (option == "--assets") o.assets = value("a folder");
    else return false;
    return true;
}
// The scene-input options together: --background and --size exclude each other.
void checkSceneInputOptions(const SceneInputOptions& o);

// The host's background for --size WxH (plain black) or --background FILE (the built-in picture
// when neither is given). Throws UsageError naming what is wrong with the picture.
Image backgroundOption(const std::optional<std::pair<int, int>>& size, const std::optional<std::string>& picture);
// The host's background for a run of scene: --size or --background when given, else the picture
// the scene file remembers, else the built-in one. Throws UsageError naming what is wrong. When
// the remembered picture's size changed since the scene was saved, note says so.
Image runBackground(const SceneInputOptions& o, const LoadedScript& scene, std::string* note);
// The folder GetPath(n) gives: --assets DIR when given (UsageError when it is no folder),
// otherwise the script's own.
std::string assetsOption(const std::optional<std::string>& assets, std::string scriptFolder);
// A file an option names can be written: its folder exists and it is not a folder itself.
void checkWritableTarget(const std::string& path, const char* option);

// The text of sparkwell --help.
extern const char* const kCommandLineHelp;

}  // namespace sparkwell
