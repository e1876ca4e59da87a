/*
 * Turns the argument list of the run, routine and demo commands into a RunOptions, checking each
 * value's form as it is read and the options against each other once all are read, and reporting
 * any problem as a UsageError. parseRunOptions walks the arguments in order: an option's value is
 * fetched through a lambda that also moves the index past it, and numbers are read through
 * parseWhole. The helpers for background, assets and output targets are also used by the sweep
 * command, and they turn file errors into UsageError too.
 */
#include "cli/run_options.h"

#include "host/scene_files.h"

#include "base/names.h"
#include "script/script_runner.h"
#include "platform/imageio/image_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace sparkwell {

// Declared extern in the header, so that the command which finds help set in RunOptions can print
// it.
const char* const kCommandLineHelp =
    "usage: sparkwell run [SCRIPT] [options]      run a scene script on the headless host\n"
    "       sparkwell routine [SCRIPT] [options]  print the Designer's initialisation routine for it\n"
    "       sparkwell routine --opening           print the routine that opens the Designer\n"
    "       sparkwell demo [options]              run the built-in snow scene (run without SCRIPT)\n"
    "       sparkwell sweep [SCENE] --vary P=V,V... [--seeds A-B] --at MS [--out SHEET.png] [--threads N]\n"
    "                                             every combination at MS on one labelled contact sheet\n"
    "                                             (sparkwell sweep --help tells its options)\n"
    "\n"
    "SCRIPT is a scene script; without one the built-in demo scene (snow) runs.\n"
    "\n"
    "options:\n"
    "  --duration MS      virtual milliseconds to let pass after the script (default 3000; routine: 0)\n"
    "  --at MS[,MS...]    render single moments of the scene's virtual time, in any order: --out FILE.png\n"
    "                     writes one picture each (FILE-1.png, FILE-2.png, ... for several), --sheet\n"
    "                     FILE.png one labelled strip of them\n"
    "  --background FILE  the host's background picture (default: the built-in 640 x 480 one)\n"
    "  --size WxH         a plain black background of that size instead\n"
    "  --assets DIR       the folder GetPath(n) gives (default: the script's folder)\n"
    "  --seed N           seed of the engine's random generator (default 1)\n"
    "  --frames DIR       write the host surface after every redraw as DIR/frame-00001.png, ...\n"
    "  --overwrite        replace the frames an earlier run left in the --frames folder\n"
    "  --gif FILE         write the same frames as one animated GIF\n"
    "  --out FILE         write them as FILE in the format of its extension: .gif, .webp (animated),\n"
    "                     .mp4 (H.264), .webm (VP9) or .html (a page that plays the scene live in a\n"
    "                     browser); may be given more than once\n"
    "  --quality N        a lossy .webp of --out at quality N (0 to 100) instead of a lossless one\n"
    "  --sheet FILE.png   write every frame into one PNG grid, with FILE.json beside it telling each\n"
    "                     frame's rectangle and duration; more frames than one picture holds go\n"
    "                     on pages FILE-1.png, FILE-2.png, ...\n"
    "  --columns N        at most N frames a row of the sheet (default: a nearly square sheet)\n"
    "  --state FILE       write the final state as JSON (- for standard output)\n"
    "  --frame-hash       print the SHA-256 of the last frame's RGBA pixels (what effect.html#at=MS shows)\n"
    "  --from MS          record from virtual time MS of the run on; the frames before are a warm-up\n"
    "  --loop MS          render MS more past the end, cross-faded into the first frames: a seamless loop\n"
    "  --quiet            no progress bar (it shows on a terminal when a render takes a while)\n"
    "  --log              print the event log at the end\n"
    "  --max-output-mb N  the largest one output file may grow (default 2048); the run stops there\n"
    "  --help             show this text\n"
    "\n"
    "examples:\n"
    "  sparkwell run --gif out/snow.gif\n"
    "  sparkwell run assets/demo/sparks.scene --duration 5000 --frames out/sparks\n"
    "  sparkwell run my.scene --background scene.png --state - --log\n"
    "  sparkwell run assets/demo/sparks.scene --out out/sparks.mp4 --out out/sparks.webp\n"
    "  sparkwell run --size 96x96 --duration 400 --sheet out/snow-sheet.png\n"
    "  sparkwell run assets/demo/sparks.scene --at 500,2000,9000 --sheet out/sparks-moments.png\n"
    "  sparkwell routine assets/demo/ring.scene > ring-routine.txt\n"
    "\n"
    "Message boxes are printed to standard error as [STYLE] TITLE: TEXT and answered OK.\n";

// The first-character test rejects a sign, leading blanks and an empty text, all of which strtoll
// would otherwise accept. More than 19 characters cannot fit a long long, and 19 digits above its
// maximum set ERANGE. Leading zeros pass: "007" reads as 7.
bool parseWhole(const std::string& text, long long low, long long high, long long& out) {
    if (text.empty() || text.size() > 19 || !(text[0] >= '0' && text[0] <= '9')) return false;
    char* end = nullptr;
    // strtoll sets errno only on overflow, so a value left over from an earlier call would
    // otherwise fail a good number.
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // A nonzero *end means characters follow the digits, as in "5ms" or "5 ", and the number is
    // refused. On any failure out is left as it was.
    if (*end != '\0' || errno != 0 || v < low || v > high) return false;
    out = v;
    return true;
}

// The size wins when both are set, but checkSceneInputOptions refuses that pair earlier. The black
// picture has width times height pixels of value 0; parseSizeOption's pixel cap keeps that product
// small.
Image backgroundOption(const std::optional<std::pair<int, int>>& size, const std::optional<std::string>& picture) {
    if (size) {
        return Image{size->first, size->second,
                     std::vector<Pixel>(static_cast<std::size_t>(size->first) * static_cast<std::size_t>(size->second), 0)};
    }
    // Rethrown as UsageError so that an unreadable or bad picture is reported as bad input rather
    // than as a failure of the run.
    try {
        return loadBackgroundPicture(picture.value_or(""));
    } catch (const SceneFileError& e) {
        throw UsageError{e.what()};
    }
}

// Any explicit --size or --background overrides the picture the scene file remembers, and a scene
// with none falls back to backgroundOption as well. Only when neither option is given and the
// scene names a background is loadSceneBackground called, and only then may note be filled.
Image runBackground(const SceneInputOptions& o, const LoadedScript& scene, std::string* note) {
    if (o.size || o.background || !scene.background) return backgroundOption(o.size, o.background);
    try {
        return loadSceneBackground(*scene.background, scene.path, note);
    } catch (const SceneFileError& e) {
        throw UsageError{e.what()};
    }
}

// scriptFolder is returned untouched when --assets is absent. A given folder is only checked for
// being a directory, and is returned as written, not made absolute.
std::string assetsOption(const std::optional<std::string>& assets, std::string scriptFolder) {
    if (!assets) return scriptFolder;
    // The error_code overload never throws, so a path that cannot be examined is reported as "no
    // such folder".
    std::error_code ec;
    if (!std::filesystem::is_directory(*assets, ec)) throw UsageError{"--assets " + *assets + ": no such folder"};
    return *assets;
}

// Only the parent folder's existence and the path not being a folder are checked; nothing is
// created and permissions are not tested. A bare name such as "out.gif" has an empty parent and
// passes, while "out/snow.gif" fails when there is no out folder.
void checkWritableTarget(const std::string& path, const char* option) {
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty() && !std::filesystem::is_directory(parent, ec))
        throw UsageError{std::string(option) + " " + path + ": the folder " + parent.string() + " does not exist"};
    if (std::filesystem::is_directory(path, ec)) throw UsageError{std::string(option) + " " + path + ": is a folder"};
}

void checkSceneInputOptions(const SceneInputOptions& o) {
    if (o.background && o.size) throw UsageError{"--background and --size exclude each other"};
}

// Splits at the first x or X: "640x480" gives 640 and 480, "x480" fails on the empty width, and
// "640x480x2" fails because "480x2" is not a whole number.
std::pair<int, int> parseSizeOption(const std::string& text) {
    const auto x = text.find_first_of("xX");
    long long w = 0, h = 0;
    if (x == std::string::npos || !parseWhole(text.substr(0, x), 1, 8192, w) || !parseWhole(text.substr(x + 1), 1, 8192, h))
        throw UsageError{"--size needs WxH with each side from 1 to 8192, not '" + text + "'"};
    // The host surface is a picture like any other, and is held as such by every output.
    if (w * h > kMaxPicturePixels)
        throw UsageError{"--size " + text + " is " + std::to_string(w * h) + " pixels; a picture holds at most " +
                         std::to_string(kMaxPicturePixels) + " (4096 x 4096)"};
    // Both sides are at most 8192, so w * h fits a long long before the cap is checked. For
    // example 5000x4000 is 20,000,000 pixels and is refused, while 8192x2048 is exactly 4096 x
    // 4096 and passes.
    return {static_cast<int>(w), static_cast<int>(h)};
}

// Moments keep the order and duplicates they are given in. An empty item, as in "500,,2000" or a
// trailing comma, fails parseWhole. With "500,2000" the first item ends at the comma at 3, from
// becomes 4, and "2000" is the last item because no comma follows it.
std::vector<std::int64_t> parseMoments(const std::string& text) {
    std::vector<std::int64_t> moments;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = text.find(',', from);
        const std::string item = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        long long ms = 0;
        if (!parseWhole(item, 0, kMaxVirtualTimeMs, ms))
            throw UsageError{"--at needs whole numbers of milliseconds from 0 to " + std::to_string(kMaxVirtualTimeMs) +
                             " with commas between, not '" + excerpt(item) + "'"};
        // Tested before pushing, so kMaxMoments moments are accepted and the next one throws.
        if (moments.size() == kMaxMoments)
            throw UsageError{"--at names more than " + std::to_string(kMaxMoments) + " moments"};
        moments.push_back(ms);
        if (comma == std::string::npos) return moments;
        from = comma + 1;
    }
}

namespace {

// --at renders single moments, which a recording's options have no meaning for; and a PNG of
// --out is one of those moments.
void checkMomentOptions(const RunOptions& o) {
    // Computed first because both branches need it.
    const bool pngOut = std::any_of(o.outPaths.begin(), o.outPaths.end(), [](const std::string& p) { return namesPngFile(p); });
    if (o.atMs.empty()) {
        if (pngOut) throw UsageError{"--out FILE.png writes the moments of --at; a recording is a .gif, .webp, .mp4 or .webm"};
        return;
    }
    // routine only prints the initialisation routine, which has no moments to render.
    if (o.command == "routine") throw UsageError{"--at applies to sparkwell run"};
    // Each entry pairs whether an option was given with its name, so the first one present is
    // named in the error.
    const std::pair<bool, const char*> excluded[] = {
        {o.durationMs.has_value(), "--duration"}, {o.framesFolder.has_value(), "--frames"},
        {o.gifPath.has_value(), "--gif"},         {o.fromMs.has_value(), "--from"},
        {o.loopMs.has_value(), "--loop"},         {o.webpQuality.has_value(), "--quality"},
        {std::any_of(o.outPaths.begin(), o.outPaths.end(), [](const std::string& p) { return !namesPngFile(p); }),
         "--out with a recording's format"}};
    for (const auto& [given, option] : excluded)
        if (given)
            throw UsageError{std::string("--at renders single moments; ") + option +
                             " is for recordings (--out FILE.png and --sheet FILE.png take the moments)"};
    // Several moments are written under this one name as FILE-1.png, FILE-2.png and so on.
    if (o.outPaths.size() > 1) throw UsageError{"--at writes its moments under one --out FILE.png name"};
    // --state counts as an output, so --at with only --state is accepted.
    if (!pngOut && !o.sheetPath && !o.statePath)
        throw UsageError{"--at needs --out FILE.png or --sheet FILE.png to write its moments to"};
}

}  // namespace

// args[0] is the command, not the program name. A help word as the command returns at once,
// without reading anything after it.
RunOptions parseRunOptions(const std::vector<std::string>& args) {
    RunOptions o;
    if (args.empty()) throw UsageError{"no command given (try sparkwell --help)"};
    o.command = args[0];
    if (o.command == "--help" || o.command == "-h" || o.command == "help") {
        o.help = true;
        return o;
    }
    if (o.command != "run" && o.command != "routine" && o.command != "demo")
        throw UsageError{"unknown command '" + o.command + "' (try sparkwell --help)"};
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The lambda moves i onto the value, so the loop skips it and the error messages below can
        // quote args[i]. When the option is the last argument, it throws.
        auto value = [&](const char* what) -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError{std::string(a) + " needs " + what};
            return args[++i];
        };
        long long n = 0;
        // --help here only sets the flag; parsing goes on, so a later bad option still throws and
        // the checks after the loop still apply.
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--duration") {
            if (!parseWhole(value("a number of milliseconds"), 0, kMaxVirtualTimeMs, n))
                throw UsageError{"--duration needs a whole number of milliseconds from 0 to " +
                                 std::to_string(kMaxVirtualTimeMs) + ", not '" + args[i] + "'"};
            o.durationMs = n;
        } else if (a == "--at") {
            o.atMs = parseMoments(value("moments such as 500,2000"));
        } else if (readSceneInputOption(a, value, o)) {
        } else if (a == "--seed") {
            if (!parseWhole(value("a number"), 0, (1LL << 62), n))
                throw UsageError{"--seed needs a whole number from 0 to 2^62, not '" + args[i] + "'"};
            o.seed = static_cast<std::uint64_t>(n);
        } else if (a == "--frames") {
            o.framesFolder = value("a folder");
        } else if (a == "--overwrite") {
            o.overwriteFrames = true;
        } else if (a == "--gif") {
            o.gifPath = value("a file");
        } else if (a == "--out") {
            const std::string& path = value("a file such as run.webp");
            if (!outFormatOf(path) && !namesPngFile(path))
                throw UsageError{"--out " + path +
                                 ": unknown format (the formats are .gif, .webp, .mp4, .webm and .html); .png takes the moments of --at"};
            o.outPaths.push_back(path);
        } else if (a == "--quality") {
            if (!parseWhole(value("a number from 0 to 100"), 0, 100, n))
                throw UsageError{"--quality needs a whole number from 0 to 100, not '" + args[i] + "'"};
            o.webpQuality = static_cast<int>(n);
        } else if (a == "--sheet") {
            const std::string& path = value("a PNG file");
            if (!namesPngFile(path))
                throw UsageError{"--sheet " + path + ": the sheet is a PNG picture, its name ends in .png"};
            o.sheetPath = path;
        } else if (a == "--columns") {
            if (!parseWhole(value("a number of columns"), 1, kMaxPictureSide, n))
                throw UsageError{"--columns needs a whole number from 1 to " + std::to_string(kMaxPictureSide) +
                                 ", not '" + args[i] + "'"};
            o.sheetColumns = static_cast<int>(n);
        } else if (a == "--state") {
            o.statePath = value("a file or -");
        } else if (a == "--log") {
            o.printLog = true;
        } else if (a == "--from" || a == "--loop") {
            // --from may start at 0, but a loop must add at least 1 ms.
            const long long low = a == "--from" ? 0 : 1;
            if (!parseWhole(value("a number of milliseconds"), low, kMaxVirtualTimeMs, n))
                throw UsageError{a + " needs a whole number of milliseconds from " + std::to_string(low) + " to " +
                                 std::to_string(kMaxVirtualTimeMs) + ", not '" + args[i] + "'"};
            (a == "--from" ? o.fromMs : o.loopMs) = n;
        } else if (a == "--frame-hash") {
            o.frameHash = true;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--max-output-mb") {
            if (!parseWhole(value("a number of megabytes"), 1, 1'048'576, n))
                throw UsageError{"--max-output-mb needs a whole number of megabytes from 1 to 1048576, not '" + args[i] + "'"};
            // Shifting by 20 turns megabytes into bytes; the largest, 1048576 << 20, is 2^40 and
            // fits easily.
            o.outputLimitBytes = static_cast<std::uint64_t>(n) << 20;
        } else if (a == "--opening" && o.command == "routine") {
            o.opening = true;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            throw UsageError{"unknown option '" + a + "' (try sparkwell --help)"};
        } else if (o.script.empty() && o.command != "demo") {
            o.script = a;
        } else {
            throw UsageError{"unexpected argument '" + a + "'"};
        }
    }
    // These checks run after the loop so that options may be given in any order, for example
    // --columns before --sheet.
    checkSceneInputOptions(o);
    checkMomentOptions(o);
    if (o.sheetColumns && !o.sheetPath) throw UsageError{"--columns needs --sheet"};
    if (o.overwriteFrames && !o.framesFolder) throw UsageError{"--overwrite needs --frames"};
    // --quality applies only to a lossy .webp, so at least one --out must name that format.
    if (o.webpQuality && std::none_of(o.outPaths.begin(), o.outPaths.end(),
                                      [](const std::string& p) { return outFormatOf(p) == OutFormat::Webp; }))
        throw UsageError{"--quality applies to a .webp of --out, and none is asked for"};
    return o;
}

}  // namespace sparkwell
