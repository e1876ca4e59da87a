/*
 * Runs the headless sparkwell command line. commandLineMain parses the arguments into Options,
 * then either prints help, runs routineCommand, or runs runCommand for both "run" and "demo".
 * prepare loads the script and background and checks every output path before anything is created.
 * runCommand writes each redraw to PNG files and a GIF, runs the script, lets the extra duration
 * pass, and finally writes the GIF and the state. Bad input ends with exit code 2, and script or
 * output failures end with 1. An output failure is only recorded while the scene runs, then stops
 * time at the next step and is reported at the end.
 */
#include "host/command_line.h"

#include "base/failure.h"
#include "designer/frm_debug.h"
#include "designer/routine_generator.h"
#include "host/output_file.h"
#include "host/gif_writer.h"
#include "host/scene_files.h"
#include "host/scene_session.h"
#include "host/script_parser.h"
#include "host/script_runner.h"
#include "platform/imageio/image_files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

namespace sparkwell {
namespace fs = std::filesystem;

namespace {

constexpr const char* kHelp =
    "usage: sparkwell run [SCRIPT] [options]      run a scene script on the headless host\n"
    "       sparkwell routine [SCRIPT] [options]  print the Designer's initialisation routine for it\n"
    "       sparkwell routine --opening           print the routine that opens the Designer\n"
    "       sparkwell demo [options]              run the built-in snow scene (run without SCRIPT)\n"
    "\n"
    "SCRIPT is a scene script; without one the built-in demo scene (snow) runs.\n"
    "\n"
    "options:\n"
    "  --duration MS      virtual milliseconds to let pass after the script (default 3000; routine: 0)\n"
    "  --background FILE  the host's background picture (default: the built-in 640 x 480 one)\n"
    "  --size WxH         a plain black background of that size instead\n"
    "  --assets DIR       the folder GetPath(n) gives (default: the script's folder)\n"
    "  --seed N           seed of the engine's random generator (default 1)\n"
    "  --frames DIR       write the host surface after every redraw as DIR/frame-00001.png, ...\n"
    "  --gif FILE         write the same frames as one animated GIF\n"
    "  --state FILE       write the final state as JSON (- for standard output)\n"
    "  --log              print the event log at the end\n"
    "  --max-output-mb N  the largest one output file may grow (default 2048); the run stops there\n"
    "  --help             show this text\n"
    "\n"
    "examples:\n"
    "  sparkwell run --gif out/snow.gif\n"
    "  sparkwell run assets/demo/sparks.scene --duration 5000 --frames out/sparks\n"
    "  sparkwell run my.scene --background scene.png --state - --log\n"
    "  sparkwell routine assets/demo/ring.scene > ring-routine.txt\n"
    "\n"
    "Message boxes are printed to standard error as [STYLE] TITLE: TEXT and answered OK.\n";

// The parsed command line. Options that were not given stay empty, so each command can pick its
// own default, such as the duration 3000 for run and 0 for routine.
struct Options {
    std::string command;
    std::string script;  // empty: the built-in demo scene
    bool opening = false;
    std::optional<std::int64_t> durationMs;
    std::optional<std::string> background;
    std::optional<std::pair<int, int>> size;
    std::optional<std::string> assets;
    std::uint64_t seed = 1;
    std::optional<std::string> framesFolder;
    std::optional<std::string> gifPath;
    std::optional<std::string> statePath;
    std::uint64_t outputLimitBytes = kDefaultOutputLimitBytes;
    bool printLog = false;
    bool help = false;
};

// Bad input: one line saying what and where; the command writes nothing.
struct UsageError {
    std::string message;
};

// Accepts only plain decimal digits within [low, high]. strtoll alone would also take leading
// spaces and a sign, so "+5", "-5" and " 5" are refused by the first-character test. More than 19
// characters is refused outright. An overflow sets errno and is refused too. For example, "0640"
// gives 640.
bool parseWhole(const std::string& text, long long low, long long high, long long& out) {
    if (text.empty() || text.size() > 19) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || v < low || v > high || !(text[0] >= '0' && text[0] <= '9')) return false;
    out = v;
    return true;
}

// The value lambda advances i past the option's argument, so in the error messages below args[i]
// is that argument. An option given twice keeps its last value. Help may appear anywhere and wins
// over everything else.
Options parseOptions(const std::vector<std::string>& args) {
    Options o;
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
        auto value = [&](const char* what) -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError{std::string(a) + " needs " + what};
            return args[++i];
        };
        long long n = 0;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--duration") {
            if (!parseWhole(value("a number of milliseconds"), 0, kMaxVirtualTimeMs, n))
                throw UsageError{"--duration needs a whole number of milliseconds from 0 to " +
                                 std::to_string(kMaxVirtualTimeMs) + ", not '" + args[i] + "'"};
            o.durationMs = n;
        } else if (a == "--background") {
            o.background = value("a picture file");
        } else if (a == "--size") {
            const std::string& s = value("a size such as 640x480");
            const auto x = s.find_first_of("xX");
            long long w = 0, h = 0;
            if (x == std::string::npos || !parseWhole(s.substr(0, x), 1, 8192, w) || !parseWhole(s.substr(x + 1), 1, 8192, h))
                throw UsageError{"--size needs WxH with each side from 1 to 8192, not '" + s + "'"};
            o.size = std::make_pair(static_cast<int>(w), static_cast<int>(h));
        } else if (a == "--assets") {
            o.assets = value("a folder");
        } else if (a == "--seed") {
            if (!parseWhole(value("a number"), 0, (1LL << 62), n))
                throw UsageError{"--seed needs a whole number from 0 to 2^62, not '" + args[i] + "'"};
            o.seed = static_cast<std::uint64_t>(n);
        } else if (a == "--frames") {
            o.framesFolder = value("a folder");
        } else if (a == "--gif") {
            o.gifPath = value("a file");
        } else if (a == "--state") {
            o.statePath = value("a file or -");
        } else if (a == "--log") {
            o.printLog = true;
        } else if (a == "--max-output-mb") {
            if (!parseWhole(value("a number of megabytes"), 1, 1'048'576, n))
                throw UsageError{"--max-output-mb needs a whole number of megabytes from 1 to 1048576, not '" + args[i] + "'"};
            // Megabytes become bytes by a shift of 20. The top of the range, 1048576 MB, gives
            // 2^40 bytes.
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
    // Checked after the whole line is read, so the order of the two options does not matter.
    if (o.background && o.size) throw UsageError{"--background and --size exclude each other"};
    return o;
}

// Line breaks written as \n, so that every message box is one line.
std::string oneLine(const std::string& text) {
    // A "\r\n" pair becomes a single "\n" escape, because the '\r' is skipped when a '\n' follows.
    // A lone '\r' or '\n' becomes one escape.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\r' || text[i] == '\n') {
            out += "\\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

// A folder that can hold a new file: its parent exists.
void checkWritableTarget(const std::string& path, const char* option) {
    // A bare file name has an empty parent, meaning the current folder, and passes. Existing files
    // pass as well, since they may be overwritten.
    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty() && !fs::is_directory(parent, ec))
        throw UsageError{std::string(option) + " " + path + ": the folder " + parent.string() + " does not exist"};
    if (fs::is_directory(path, ec)) throw UsageError{std::string(option) + " " + path + ": is a folder"};
}

// Two outputs of one run may not name the same place: one would destroy the other, or the
// frames folder would stand where the file must go. Checked before anything is created.
void checkDistinctOutputs(const Options& o) {
    // Paths are made absolute and resolved as far as they exist, so "out/a.gif" and
    // "out/../out/a.gif" collide. If resolving fails, the path as given is compared instead. "-"
    // for --state is standard output and is never compared.
    std::vector<std::pair<std::string, fs::path>> outputs;
    const auto add = [&outputs](const char* option, const std::optional<std::string>& path) {
        if (!path || *path == "-") return;
        std::error_code ec;
        fs::path where = fs::weakly_canonical(fs::absolute(*path, ec), ec);
        outputs.emplace_back(std::string(option) + " " + *path, ec ? fs::path(*path) : where);
    };
    add("--frames", o.framesFolder);
    add("--gif", o.gifPath);
    add("--state", o.statePath);
    for (std::size_t i = 0; i < outputs.size(); ++i)
        for (std::size_t j = i + 1; j < outputs.size(); ++j)
            if (outputs[i].second == outputs[j].second)
                throw UsageError{outputs[i].first + " and " + outputs[j].first + " name the same place"};
}

struct Prepared {
    std::string scriptName;
    Script script;
    Image background;
    std::string assets;
};

// Scene file errors become usage errors, exit code 2. All checks run before the frames folder is
// created, so rejected input creates nothing. The --size background is all Pixel 0, which the help
// calls plain black.
Prepared prepare(const Options& o) {
    Prepared p;
    try {
        LoadedScript loaded = loadSceneScript(o.script.empty() ? defaultSceneScriptPath() : o.script);
        p.scriptName = loaded.path;
        p.script = std::move(loaded.script);
        p.assets = loaded.assetsFolder;
        if (o.size) {
            p.background = Image{o.size->first, o.size->second,
                                 std::vector<Pixel>(static_cast<std::size_t>(o.size->first) * static_cast<std::size_t>(o.size->second), 0)};
        } else {
            p.background = loadBackgroundPicture(o.background ? *o.background : defaultBackgroundPath());
        }
    } catch (const SceneFileError& e) {
        throw UsageError{e.what()};
    }
    if (o.assets) {
        std::error_code ec;
        if (!fs::is_directory(*o.assets, ec)) throw UsageError{"--assets " + *o.assets + ": no such folder"};
        p.assets = *o.assets;
    }
    if (o.gifPath) checkWritableTarget(*o.gifPath, "--gif");
    if (o.statePath && *o.statePath != "-") checkWritableTarget(*o.statePath, "--state");
    checkDistinctOutputs(o);
    if (o.framesFolder) {
        std::error_code ec;
        fs::create_directories(*o.framesFolder, ec);
        if (ec || !fs::is_directory(*o.framesFolder, ec))
            throw UsageError{"--frames " + *o.framesFolder + ": cannot create the folder"};
    }
    return p;
}

// An output failed: the run stops where it is, at a Wait of the script or in the duration.
struct OutputStopped {};

// Lets ms of virtual time pass in steps, showing how far it got when err is a terminal; stops
// at the first step after an output failed.
void letTimePass(SceneSession& session, std::int64_t ms, std::ostream& err, bool showProgress,
                 const std::optional<std::string>& outputFailure) {
    // Time passes in steps of at most 250 ms, so after an output fails, at most one step more
    // runs. For 600 ms, the steps are 250, 250 and 100.
    constexpr std::int64_t kStep = 250;
    const std::int64_t start = session.platform.now();
    for (std::int64_t done = 0; done < ms;) {
        if (outputFailure) throw OutputStopped{};
        const std::int64_t step = std::min(kStep, ms - done);
        session.platform.advance(step);
        done += step;
        if (showProgress) err << "\r" << (start + done) << " / " << (start + ms) << " ms" << std::flush;
    }
    // "\033[K" clears what remains of the progress line once the carriage return has gone back to
    // its start.
    if (showProgress && ms > 0) err << "\r\033[K" << std::flush;
}

// A script error still ends with its GIF and state written and exit code 1. An output failure
// replaces both with its message. UsageError from prepare reaches commandLineMain and gives exit
// code 2.
int runCommand(const Options& o, std::ostream& out, std::ostream& err, bool errIsTerminal) {
    Prepared p = prepare(o);
    SceneSession session(std::move(p.background), o.seed);
    session.platform.onMessage([&err](const RecordedMessage& m) {
        err << "[" << m.style << "] " << m.title << ": " << oneLine(m.text) << "\n";
    });

    int frames = 0;
    std::unique_ptr<AnimatedGifWriter> gif;
    if (o.gifPath) gif = std::make_unique<AnimatedGifWriter>(*o.gifPath, o.outputLimitBytes);
    std::optional<std::string> outputFailure;
    // Runs on every redraw. After the first output failure it does nothing, so no further file is
    // written. The count rises before the write, so file numbers follow redraws starting at
    // frame-00001.
    session.host.onRedraw([&](const Rect&) {
        if (outputFailure) return;
        ++frames;
        try {
            const Image image = session.host.surface().image();
            if (o.framesFolder) {
                char name[32];
                std::snprintf(name, sizeof name, "frame-%05d.png", frames);
                writeWholeFile((fs::path(*o.framesFolder) / name).string(), encodePng(image), o.outputLimitBytes);
            }
            if (gif) gif->addFrame(image, session.platform.now());
        } catch (const std::exception& e) {
            // Kept, not thrown, because the exception would otherwise leave through the host's
            // redraw. letTimePass sees it at its next step.
            outputFailure = e.what();
        }
    });

    ScriptRunner runner(
        session.control, session.host, session.platform,
        [&](std::int32_t ms) { letTimePass(session, ms, err, false, outputFailure); }, p.assets);
    int exitCode = 0;
    try {
        if (auto error = runner.run(p.script)) {
            err << p.scriptName << ":" << error->line << ": " << error->message << "\n";
            exitCode = 1;
        } else {
            letTimePass(session, o.durationMs.value_or(3000), err, errIsTerminal, outputFailure);
        }
    } catch (const OutputStopped&) {
        // told below, with nothing written
    }

    try {
        if (outputFailure) throw Failure(*outputFailure);
        // A GIF with no frames is refused, not written empty. The GIF is given the current virtual
        // time as the end of its last frame.
        if (gif) {
            if (frames == 0) throw Failure("--gif " + *o.gifPath + ": no frame was presented, nothing to write");
            gif->finish(session.platform.now());
        }
        if (o.statePath) {
            const std::string json = session.stateJson();
            if (*o.statePath == "-") out << json;
            else writeWholeFile(*o.statePath, json, o.outputLimitBytes);
        }
    } catch (const std::exception& e) {
        err << "sparkwell: " << e.what() << "\n";
        return 1;
    }
    // The log comes from the Designer's context, so it is printed only when a Designer window
    // exists.
    if (o.printLog && session.windows.hasDesigner()) out << session.context.eventLog() << "\n";
    return exitCode;
}

// Time passes without any output watching it, hence no failure to pass on. After the script and
// the duration, the Designer is opened. It must exist and be visible before its routine is read
// from the current state.
int routineCommand(const Options& o, std::ostream& out, std::ostream& err) {
    if (o.opening) {
        // The warning window's routine needs no scene, only the platform's date-time text.
        HeadlessPlatform platform;
        out << openingRoutine(platform);
        return 0;
    }
    Prepared p = prepare(o);
    SceneSession session(std::move(p.background), o.seed);
    session.platform.onMessage([&err](const RecordedMessage& m) {
        err << "[" << m.style << "] " << m.title << ": " << oneLine(m.text) << "\n";
    });
    ScriptRunner runner(session.control, session.host, session.platform, p.assets);
    if (auto error = runner.run(p.script)) {
        err << p.scriptName << ":" << error->line << ": " << error->message << "\n";
        return 1;
    }
    letTimePass(session, o.durationMs.value_or(0), err, false, std::nullopt);
    session.control.OpenDesignModule();
    if (!session.windows.hasDesigner() || !session.windows.designer().window().visible()) {
        err << "sparkwell: " << p.scriptName
            << ": the script does not initialise the engine on the background, so the Designer cannot open "
               "(sparkwell routine --opening prints the routine that does)\n";
        return 1;
    }
    const std::string routine =
        designerRoutine(session.platform, session.windows.designer(), session.context.state());
    // An empty routine means the Designer refused, and its reason has already gone to err through
    // onMessage.
    if (routine.empty()) {
        err << "sparkwell: the Designer did not create the routine (see the message above)\n";
        return 1;
    }
    out << routine;
    return 0;
}

}  // namespace

// Only UsageError is caught here, as exit code 2. The commands handle their own output failures
// and return 1.
int commandLineMain(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                    bool errIsTerminal) {
    try {
        const Options o = parseOptions(arguments);
        if (o.help) {
            out << kHelp;
            return 0;
        }
        if (o.command == "routine") return routineCommand(o, out, err);
        return runCommand(o, out, err, errIsTerminal);
    } catch (const UsageError& e) {
        err << "sparkwell: " << e.message << "\n";
        return 2;
    }
}

}  // namespace sparkwell
