#include "cli/run_command.h"

#include "base/failure.h"
#include "windows/designer/frm_debug.h"
#include "windows/designer/routine_generator.h"
#include "export/frame_sinks.h"
#include "export/frame_timing.h"
#include "export/output_file.h"
#include "export/web_page.h"
#include "cli/moments_command.h"
#include "cli/prepared_run.h"
#include "cli/progress_bar.h"
#include "host/frame_hash.h"
#include "host/scene_files.h"
#include "host/scene_session.h"
#include "script/script_parser.h"
#include "script/script_runner.h"
#include "platform/imageio/image_files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>

namespace sparkwell {
namespace fs = std::filesystem;

namespace {

// An output failed: the run stops where it is, at a Wait of the script or in the duration.
struct OutputStopped {};

// The caller cancelled the run: it stops where it is and writes nothing.
struct RunCancelled {};

// How far along the whole command a pass of the scene is, for the caller's monitor: --loop runs
// the scene twice, and each pass is half of the work.
struct PassShare {
    int index = 0;
    int count = 1;
};

// Lets ms of virtual time pass in steps, showing how far it got on the progress bar when
// there is one and telling the monitor; stops at the first step after an output failed or the
// monitor's caller cancelled.
void letTimePass(SceneSession& session, std::int64_t ms, ProgressBar* progress,
                 const std::optional<std::string>& outputFailure, const RunMonitor* monitor, PassShare share = {}) {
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
        if (progress && monitor && monitor->progress) monitor->progress(share.index * ms + done, share.count * ms);
    }
    if (progress) progress->end();
}

std::vector<std::string> webPagePaths(const RunOptions& o) {
    std::vector<std::string> paths;
    for (const std::string& path : o.outPaths)
        if (outFormatOf(path) == OutFormat::Html) paths.push_back(path);
    return paths;
}

// The sparkwell run line that renders what the page shows, but for --seed and --duration: the
// page adds them for the frame it shows.
std::string runLineOf(const RunOptions& o) {
    const auto quoted = [](const std::string& text) {
        if (!text.empty() && text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-./=+,:") == std::string::npos)
            return text;
        std::string out = "'";
        for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return out + "'";
    };
    std::string line = "sparkwell run";
    if (!o.script.empty()) line += " " + quoted(o.script);
    if (o.background) line += " --background " + quoted(*o.background);
    if (o.size) line += " --size " + std::to_string(o.size->first) + "x" + std::to_string(o.size->second);
    if (o.assets) line += " --assets " + quoted(*o.assets);
    return line;
}

void writeWebPages(const RunOptions& o, const PreparedRun& p, std::int64_t scriptEndMs, std::int64_t endMs,
                   const PictureRecorder* pictures, const std::string& engine) {
    WebPageScene scene;
    scene.title = std::filesystem::path(p.scriptName).stem().string();
    scene.scriptName = p.scriptName;
    scene.scriptText = p.scriptText;
    scene.assetsFolder = p.assets;
    scene.background = p.background;
    scene.seed = o.seed;
    scene.scriptEndMs = scriptEndMs;
    scene.endMs = endMs;
    if (pictures) scene.pictures = pictures->pictures();
    scene.runLine = runLineOf(o);
    const std::string html = webPageHtml(scene, engine);
    for (const std::string& path : webPagePaths(o)) writeWholeFile(path, html, o.outputLimitBytes);
}

bool hasOutputs(const RunOptions& o) {
    return o.framesFolder || o.gifPath || !o.outPaths.empty() || o.sheetPath;
}

// What a run's options ask of time after the script, and whether the run's end is known to
// come too late or too soon before that time is let pass.
std::int64_t timeAfterScript(const RunOptions& o) { return o.durationMs.value_or(3000) + o.loopMs.value_or(0); }

std::optional<std::string> endOfRunProblem(const RunOptions& o, std::int64_t scriptEndMs) {
    const std::int64_t end = scriptEndMs + timeAfterScript(o);
    if (end > kMaxVirtualTimeMs) {
        return "the script lets " + std::to_string(scriptEndMs) + " ms pass and --duration " +
               std::to_string(o.durationMs.value_or(3000)) +
               (o.loopMs ? " with --loop " + std::to_string(*o.loopMs) : std::string()) +
               " adds " + std::to_string(timeAfterScript(o)) + " ms: a run lasts at most " +
               std::to_string(kMaxVirtualTimeMs) + " ms of virtual time in all";
    }
    if (o.fromMs && end < *o.fromMs && hasOutputs(o)) {
        return "--from " + std::to_string(*o.fromMs) + ": the run ended at " + std::to_string(end) +
               " ms, before the recording began";
    }
    return std::nullopt;
}

// One pass of the scene: the script, then the time after it, every redraw handed to sinks.
// Message boxes and the script's failure go to err when it is given; a pass that only gathers
// is silent.
struct Pass {
    std::int64_t scriptEndMs = 0;
    // Before the session, whose making sets it: a member declared after would be set back.
    PictureRecorder* pictures = nullptr;  // what the run loaded, for a web page
    SceneSession session;
    std::vector<std::unique_ptr<FrameSink>> sinks;
    std::optional<std::string> outputFailure;
    Image frame;  // the host surface as the sinks see it

    Pass(const PreparedRun& p, std::uint64_t seed, bool recordPictures = false)
        : session(p.background, seed, recorded(recordPictures)) {}

private:
    std::unique_ptr<PictureLoader> recorded(bool recordPictures) {
        if (!recordPictures) return defaultPictureLoader();
        auto recorder = std::make_unique<PictureRecorder>(defaultPictureLoader());
        pictures = recorder.get();
        return recorder;
    }
};

enum class PassEnd { Complete, ScriptFailed, Stopped };

PassEnd play(Pass& pass, const RunOptions& o, const PreparedRun& p, std::ostream* err, ProgressBar& progress,
             const RunMonitor* monitor, PassShare share) {
    SceneSession& session = pass.session;
    if (err) {
        session.platform.onMessage([err, &progress](const RecordedMessage& m) {
            progress.clear();
            *err << "[" << m.style << "] " << m.title << ": " << messageText(m.text) << "\n";
        });
    }
    session.host.onRedraw([&pass, &progress, &session](const Rect&) {
        progress.countFrame();
        if (pass.outputFailure || pass.sinks.empty()) return;
        try {
            // One buffer for every frame: a copy into memory already touched, not a new picture.
            const Surface& surface = session.host.surface();
            Image& frame = pass.frame;
            frame.width = surface.width();
            frame.height = surface.height();
            frame.pixels.assign(surface.pixels().begin(), surface.pixels().end());
            for (auto& sink : pass.sinks) sink->addFrame(frame, session.platform.now());
        } catch (const std::exception& e) {
            pass.outputFailure = e.what();
        }
    });
    ScriptRunner runner(
        session.control, session.host, session.platform,
        [&](std::int32_t ms) { letTimePass(session, ms, nullptr, pass.outputFailure, monitor); }, p.assets);
    try {
        if (auto error = runner.run(p.script)) {
            progress.clear();
            if (err) *err << p.scriptName << ":" << error->line << ": " << error->message << "\n";
            return PassEnd::ScriptFailed;
        }
        pass.scriptEndMs = session.platform.now();
        // Known once the script is done: said now rather than after the time has passed.
        if (auto problem = endOfRunProblem(o, session.platform.now())) {
            pass.outputFailure = *problem;
            return PassEnd::Stopped;
        }
        // --loop renders its overlap past the end; the outputs end where the duration does.
        letTimePass(session, timeAfterScript(o), &progress, pass.outputFailure, monitor, share);
    } catch (const OutputStopped&) {
        return PassEnd::Stopped;
    }
    return PassEnd::Complete;
}

// --loop's first pass: the scene runs silently, its frames past the end kept for the seam.
// Nothing is gathered when the script fails, which the second pass then tells.
std::shared_ptr<const LoopTail> gatherTail(const RunOptions& o, const PreparedRun& p, std::ostream& err,
                                           bool errIsTerminal, const RunMonitor* monitor) {
    auto tail = std::make_shared<LoopTail>(*o.loopMs);
    ProgressBar progress(err, errIsTerminal && !o.quiet);
    Pass pass(p, o.seed);
    pass.sinks.push_back(gatherLoopTail(o, pass.session.host.surface().image(), tail));
    const PassEnd end = play(pass, o, p, nullptr, progress, monitor, PassShare{0, 2});
    if (end == PassEnd::ScriptFailed) return nullptr;
    if (pass.outputFailure) throw Failure(*pass.outputFailure);
    pass.sinks.front()->finish(pass.session.platform.now());
    return tail;
}

}  // namespace

int runCommand(const RunOptions& o, std::ostream& out, std::ostream& err, bool errIsTerminal,
               const RunMonitor* monitor) {
    const PreparedRun p = prepareRun(o);
    if (!p.backgroundNote.empty()) err << "sparkwell: " << p.backgroundNote << "\n";
    if (!o.atMs.empty()) return momentsCommand(o, p, out, err);
    // The page carries the engine built for it; without that build there is no page to write.
    std::string engine;
    if (!webPagePaths(o).empty()) {
        const auto enginePath = pageEnginePath();
        if (!enginePath) throw UsageError{"--out " + webPagePaths(o).front() + ": " + kPageEngineMissing};
        std::ifstream file(*enginePath, std::ios::binary);
        engine.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        if (!file || engine.empty()) throw UsageError{"--out " + webPagePaths(o).front() + ": cannot read " + *enginePath};
    }
    std::shared_ptr<const LoopTail> tail;
    std::vector<std::unique_ptr<FrameSink>> outputs;
    try {
        // A target that cannot be written is told before any work, whenever its writer opens it.
        for (const auto& [option, path] : outputsOf(o))
            if (option != "--frames") checkCanWrite(path);
        outputs = makeFrameSinks(o);
        // The seam needs the frames past the end before the first frame can be written, so a
        // first pass gathers them; the outputs then stream, and memory grows with --loop only.
        if (o.loopMs && hasOutputs(o)) tail = gatherTail(o, p, err, errIsTerminal, monitor);
    } catch (const RunCancelled&) {
        err << "sparkwell: cancelled, nothing written\n";
        return 1;
    } catch (const std::exception& e) {
        err << "sparkwell: " << e.what() << "\n";
        return 1;
    }

    // What the session's redraw hook reaches outlives the session.
    ProgressBar progress(err, errIsTerminal && !o.quiet);
    Pass pass(p, o.seed, !engine.empty());
    const bool gathered = tail != nullptr;
    if (!o.loopMs || gathered)
        pass.sinks = applyFrameTiming(std::move(outputs), o, pass.session.host.surface().image(), std::move(tail));
    PassEnd end = PassEnd::Complete;
    try {
        end = play(pass, o, p, &err, progress, monitor, gathered ? PassShare{1, 2} : PassShare{});
    } catch (const RunCancelled&) {
        progress.end();
        err << "sparkwell: cancelled, nothing written\n";
        return 1;  // the outputs go unfinished, and an unfinished output leaves nothing
    }
    // A run stopped by an output leaves its bar standing; the message goes on a line of its own.
    progress.end();
    SceneSession& session = pass.session;
    try {
        if (pass.outputFailure) throw Failure(*pass.outputFailure);
        for (auto& sink : pass.sinks) sink->finish(session.platform.now());
        if (!engine.empty()) writeWebPages(o, p, pass.scriptEndMs, session.platform.now(), pass.pictures, engine);
        if (o.frameHash) out << frameSha256(session.host.surface().image()) << "\n";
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
    return end == PassEnd::ScriptFailed ? 1 : 0;
}

int routineCommand(const RunOptions& o, std::ostream& out, std::ostream& err) {
    if (o.opening) {
        // The warning window's routine needs no scene, only the platform's date-time text.
        HeadlessPlatform platform;
        out << openingRoutine(platform);
        return 0;
    }
    PreparedRun p = prepareRun(o);
    SceneSession session(std::move(p.background), o.seed);
    session.platform.onMessage([&err](const RecordedMessage& m) {
        err << "[" << m.style << "] " << m.title << ": " << messageText(m.text) << "\n";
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
