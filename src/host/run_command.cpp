#include "host/run_command.h"

#include "base/failure.h"
#include "designer/frm_debug.h"
#include "designer/routine_generator.h"
#include "host/frame_sinks.h"
#include "host/frame_timing.h"
#include "host/output_file.h"
#include "host/progress_bar.h"
#include "host/scene_files.h"
#include "host/scene_session.h"
#include "host/script_parser.h"
#include "host/script_runner.h"
#include "platform/imageio/image_files.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>

namespace sparkwell {
namespace fs = std::filesystem;

namespace {

// Line breaks written as \n, so that every message box is one line.
std::string oneLine(const std::string& text) {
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

// Two outputs of one run may not name the same place: one would destroy the other, or the
// frames folder would stand where the file must go. Checked before anything is created.
void checkDistinctOutputs(const RunOptions& o) {
    std::vector<std::pair<std::string, fs::path>> outputs;
    const auto add = [&outputs](const char* option, const std::optional<std::string>& path) {
        if (!path || *path == "-") return;
        std::error_code ec;
        fs::path where = fs::weakly_canonical(fs::absolute(*path, ec), ec);
        outputs.emplace_back(std::string(option) + " " + *path, ec ? fs::path(*path) : where);
    };
    add("--frames", o.framesFolder);
    add("--gif", o.gifPath);
    for (const std::string& path : o.outPaths) add("--out", path);
    add("--sheet", o.sheetPath);
    if (o.sheetPath) add("--sheet", sheetTablePath(*o.sheetPath));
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

Prepared prepare(const RunOptions& o) {
    Prepared p;
    try {
        LoadedScript loaded = loadSceneScript(o.script);
        p.scriptName = loaded.path;
        p.script = std::move(loaded.script);
        p.assets = loaded.assetsFolder;
    } catch (const SceneFileError& e) {
        throw UsageError{e.what()};
    }
    p.background = backgroundOption(o.size, o.background);
    p.assets = assetsOption(o.assets, p.assets);
    if (o.gifPath) checkWritableTarget(*o.gifPath, "--gif");
    for (const std::string& path : o.outPaths) checkWritableTarget(path, "--out");
    if (o.sheetPath) {
        checkWritableTarget(*o.sheetPath, "--sheet");
        checkWritableTarget(sheetTablePath(*o.sheetPath), "--sheet");
    }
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

// The caller cancelled the run: it stops where it is and writes nothing.
struct RunCancelled {};

// Lets ms of virtual time pass in steps, showing how far it got on the progress bar when
// there is one and telling the monitor; stops at the first step after an output failed or the
// monitor's caller cancelled.
void letTimePass(SceneSession& session, std::int64_t ms, ProgressBar* progress,
                 const std::optional<std::string>& outputFailure, const RunMonitor* monitor) {
    constexpr std::int64_t kStep = 250;
    const std::int64_t start = session.platform.now();
    if (progress) progress->begin(start, start + ms);
    for (std::int64_t done = 0; done < ms;) {
        if (outputFailure) throw OutputStopped{};
        if (monitor && monitor->cancelled && monitor->cancelled->load()) throw RunCancelled{};
        const std::int64_t step = std::min(kStep, ms - done);
        session.platform.advance(step);
        done += step;
        if (progress) progress->update(start + done);
        if (progress && monitor && monitor->progress) monitor->progress(done, ms);
    }
    if (progress) progress->end();
}

}  // namespace

int runCommand(const RunOptions& o, std::ostream& out, std::ostream& err, bool errIsTerminal,
               const RunMonitor* monitor) {
    Prepared p = prepare(o);
    // What the session's redraw hook reaches outlives the session.
    ProgressBar progress(err, errIsTerminal && !o.quiet);
    std::vector<std::unique_ptr<FrameSink>> sinks;
    std::optional<std::string> outputFailure;
    SceneSession session(std::move(p.background), o.seed);
    session.platform.onMessage([&err](const RecordedMessage& m) {
        err << "[" << m.style << "] " << m.title << ": " << oneLine(m.text) << "\n";
    });

    sinks = applyFrameTiming(makeFrameSinks(o), o, session.host.surface().image());
    session.host.onRedraw([&](const Rect&) {
        progress.countFrame();
        if (outputFailure || sinks.empty()) return;
        try {
            const Image image = session.host.surface().image();
            for (auto& sink : sinks) sink->addFrame(image, session.platform.now());
        } catch (const std::exception& e) {
            outputFailure = e.what();
        }
    });

    ScriptRunner runner(
        session.control, session.host, session.platform,
        [&](std::int32_t ms) { letTimePass(session, ms, nullptr, outputFailure, monitor); }, p.assets);
    int exitCode = 0;
    try {
        if (auto error = runner.run(p.script)) {
            err << p.scriptName << ":" << error->line << ": " << error->message << "\n";
            exitCode = 1;
        } else {
            // --loop renders its overlap past the end; the outputs end where the duration does.
            letTimePass(session, o.durationMs.value_or(3000) + o.loopMs.value_or(0), &progress, outputFailure,
                        monitor);
        }
    } catch (const OutputStopped&) {
        // told below, with nothing written
    } catch (const RunCancelled&) {
        err << "sparkwell: cancelled, nothing written\n";
        return 1;  // the outputs go unfinished, and an unfinished output leaves nothing
    }

    try {
        if (outputFailure) throw Failure(*outputFailure);
        for (auto& sink : sinks) sink->finish(session.platform.now());
        if (o.statePath) {
            const std::string json = session.stateJson();
            if (*o.statePath == "-") out << json;
            else writeWholeFile(*o.statePath, json, o.outputLimitBytes);
        }
    } catch (const std::exception& e) {
        err << "sparkwell: " << e.what() << "\n";
        return 1;
    }
    if (o.printLog && session.windows.hasDesigner()) out << session.context.eventLog() << "\n";
    return exitCode;
}

int routineCommand(const RunOptions& o, std::ostream& out, std::ostream& err) {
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
    letTimePass(session, o.durationMs.value_or(0), nullptr, std::nullopt, nullptr);
    session.control.OpenDesignModule();
    if (!session.windows.hasDesigner() || !session.windows.designer().window().visible()) {
        err << "sparkwell: " << p.scriptName
            << ": the script does not initialise the engine on the background, so the Designer cannot open "
               "(sparkwell routine --opening prints the routine that does)\n";
        return 1;
    }
    const std::string routine =
        designerRoutine(session.platform, session.windows.designer(), session.context.state());
    if (routine.empty()) {
        err << "sparkwell: the Designer did not create the routine (see the message above)\n";
        return 1;
    }
    out << routine;
    return 0;
}

}  // namespace sparkwell
