#include "cli/prepared_run.h"

#include "host/scene_files.h"

#include <algorithm>
#include <filesystem>

namespace sparkwell {
namespace fs = std::filesystem;

// Line breaks written as \n, so that every message box is one line.
std::string messageText(const std::string& text) {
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

// The outputs of a run as their option and path, --frames first.
std::vector<std::pair<std::string, std::string>> outputsOf(const RunOptions& o) {
    std::vector<std::pair<std::string, std::string>> outputs;
    const auto add = [&outputs](const char* option, const std::optional<std::string>& path) {
        if (path && *path != "-") outputs.emplace_back(option, *path);
    };
    add("--frames", o.framesFolder);
    add("--gif", o.gifPath);
    for (const std::string& path : o.outPaths) add("--out", path);
    add("--sheet", o.sheetPath);
    if (o.sheetPath) add("--sheet", sheetTablePath(*o.sheetPath));
    add("--state", o.statePath);
    return outputs;
}

namespace {

// Two outputs of one run may not name the same place: one would destroy the other, or the
// frames folder would stand where the file must go. Checked before anything is created.
fs::path placeOf(const std::string& path) {
    std::error_code ec;
    fs::path where = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? fs::path(path) : where;
}

void checkDistinctOutputs(const RunOptions& o) {
    const auto outputs = outputsOf(o);
    std::vector<fs::path> places;
    for (const auto& output : outputs) places.push_back(placeOf(output.second));
    for (std::size_t i = 0; i < outputs.size(); ++i)
        for (std::size_t j = i + 1; j < outputs.size(); ++j)
            if (places[i] == places[j])
                throw UsageError{outputs[i].first + " " + outputs[i].second + " and " + outputs[j].first + " " +
                                 outputs[j].second + " name the same place"};
}

// The frames folder holds this run's frames alone: another output named like a frame would be
// replaced by one, and frames of an earlier, longer run would stand beside the new ones as if
// they were theirs. Those are refused unless --overwrite asks for them to go.
void prepareFramesFolder(const RunOptions& o) {
    const std::string& folder = *o.framesFolder;
    const fs::path place = placeOf(folder);
    for (const auto& [option, path] : outputsOf(o)) {
        if (option == "--frames") continue;
        if (namesFrameFile(fs::path(path).filename().string()) && placeOf(path).parent_path() == place)
            throw UsageError{option + " " + path + ": the --frames folder " + folder + " writes its frames under that name"};
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) throw UsageError{"--frames " + folder + ": cannot create the folder"};
    std::vector<fs::path> earlier;
    for (fs::directory_iterator entry(folder, ec), end; !ec && entry != end; entry.increment(ec))
        if (namesFrameFile(entry->path().filename().string())) earlier.push_back(entry->path());
    if (ec) throw UsageError{"--frames " + folder + ": cannot read the folder: " + ec.message()};
    if (earlier.empty()) return;
    if (!o.overwriteFrames) {
        std::sort(earlier.begin(), earlier.end());
        throw UsageError{"--frames " + folder + ": the folder holds " + std::to_string(earlier.size()) +
                         " frames of an earlier run (" + earlier.front().filename().string() +
                         (earlier.size() > 1 ? " to " + earlier.back().filename().string() : std::string()) +
                         "); --overwrite replaces them"};
    }
    for (const fs::path& frame : earlier)
        if (fs::remove(frame, ec), ec)
            throw UsageError{"--frames " + folder + ": cannot remove " + frame.filename().string() + ": " + ec.message()};
}

}  // namespace

PreparedRun prepareRun(const RunOptions& o) {
    PreparedRun p;
    LoadedScript loaded;
    try {
        loaded = loadSceneScript(o.script);
    } catch (const SceneFileError& e) {
        throw UsageError{e.what()};
    }
    p.background = runBackground(o, loaded, &p.backgroundNote);
    p.scriptName = loaded.path;
    p.script = std::move(loaded.script);
    p.scriptText = std::move(loaded.text);
    p.assets = loaded.assetsFolder;
    p.assets = assetsOption(o.assets, p.assets);
    for (const auto& [option, path] : outputsOf(o))
        if (option != "--frames") checkWritableTarget(path, option.c_str());
    checkDistinctOutputs(o);
    if (o.framesFolder) prepareFramesFolder(o);
    return p;
}

}  // namespace sparkwell
