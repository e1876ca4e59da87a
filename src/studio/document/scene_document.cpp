/*
 * Keeps the scene being edited as lines without their CR LF, rebuilt into one text on demand, and
 * reports each change through onStarted (the whole text) or onLineAdded (one line appended). Edits
 * made at a moment go in through insertAtMoment, while addEdit appends at the end. saved_ holds
 * the text as last saved, or as the scene started from its file, and modified() compares against
 * it. saveAs writes the text, with a background remark first when there is one, and sets
 * savedPath_; openedFrom leaves savedPath_ empty for built-in scenes so that Save asks.
 */
#include "studio/document/scene_document.h"

#include "export/output_file.h"
#include "host/scene_background.h"
#include "studio/document/timed_lines.h"
#include "script/script_parser.h"

#include <algorithm>
#include <filesystem>

namespace sparkwell {
namespace fs = std::filesystem;

namespace {

std::string fileName(const std::string& path) { return fs::path(path).filename().string(); }

// The built-in scenes (the demo, the presets) are not the author's to overwrite: Save asks for
// a file instead.
bool isBuiltInScene(const std::string& path) {
    // An empty path is no file of the author's, so it counts as built-in and Save asks for a file.
    if (path.empty()) return true;
    std::error_code ec;
    if (fs::equivalent(path, defaultSceneScriptPath(), ec)) return true;
    const fs::path assets = fs::weakly_canonical(builtInAssetsFolder(), ec);
    const fs::path file = fs::weakly_canonical(path, ec);
    if (ec || assets.empty()) return false;
    // Tests, element by element, whether the assets folder leads the file's path; an assets path
    // ending in a separator has an empty last element, which still matches: /a/b/ against
    // /a/b/x.scene stops at that empty element.
    const auto [inAssets, inFile] = std::mismatch(assets.begin(), assets.end(), file.begin(), file.end());
    return inAssets == assets.end() || (inAssets->empty() && std::next(inAssets) == assets.end());
}

}  // namespace

void SceneDocument::openedFrom(const std::string& path) { savedPath_ = isBuiltInScene(path) ? std::string() : path; }

void SceneDocument::startScene(std::string opening, bool fromFile) {
    setText(opening);
    if (fromFile) {
        history_.clear();
        // Taken from text() rather than from opening, so an opening whose last line lacks CR LF
        // still compares equal in modified().
        saved_ = text();
    }
}

void SceneDocument::setText(const std::string& text) {
    lines_.clear();
    std::size_t from = 0;
    // Splits on CR LF only, and a text ending in CR LF gives no empty last line: "a\r\nb\r\n" and
    // "a\r\nb" both give the lines a and b.
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", from)) {
        lines_.push_back(text.substr(from, at - from));
        from = at + 2;
    }
    if (from < text.size()) lines_.push_back(text.substr(from));
    if (onStarted) onStarted(this->text());
}

void SceneDocument::insertEdits(std::int64_t atMs, const std::vector<PropertyEdit>& edits) {
    std::vector<std::string> added;
    for (const PropertyEdit& e : edits) added.push_back(scriptLine(e));
    lines_ = insertAtMoment(std::move(lines_), atMs, added);
    if (onStarted) onStarted(text());
}

void SceneDocument::insertCall(std::int64_t atMs, const std::string& method) {
    lines_ = insertAtMoment(std::move(lines_), atMs, {callLine(method)});
    if (onStarted) onStarted(text());
}

void SceneDocument::addEdit(const PropertyEdit& edit) {
    lines_.push_back(scriptLine(edit));
    if (onLineAdded) onLineAdded(lines_.back());
}

std::string SceneDocument::text() const {
    std::string all;
    for (const std::string& line : lines_) all += line + "\r\n";
    return all;
}

std::string SceneDocument::saveAs(const std::string& chosen) {
    const std::string path = withSceneExtension(chosen);
    std::string written = text();
    // The scene remembers its picture, unless it is the built-in one every scene starts on.
    std::string remark;
    if (backgroundPath_ != defaultBackgroundPath() && backgroundWidth_ > 0 && backgroundHeight_ > 0)
        if (auto line = sceneBackgroundRemark(backgroundPath_, backgroundWidth_, backgroundHeight_, path))
            remark = *line + "\r\n";
    // The remark goes only into the file, and saved_ keeps the text without it; savedPath_ and
    // saved_ change only after the write returns.
    writeWholeFile(path, remark + written);
    savedPath_ = path;
    saved_ = std::move(written);
    return path;
}

LoadedScript SceneDocument::scriptOfText(const std::string& text) const {
    ParseResult parsed = parseScript(text);
    if (!parsed.ok()) throw SceneFileError(parsed.error->message);
    const fs::path folder = fs::path(scriptPath_).parent_path();
    return LoadedScript{scriptPath_, std::move(parsed.script), folder.empty() ? "." : folder.string(), text, std::nullopt};
}

std::string SceneDocument::title() const {
    const bool plain = backgroundPath_.empty() && backgroundWidth_ > 0;
    const std::string picture = plain ? std::string("a plain picture") : fileName(backgroundPath_);
    return "Sparkwell Studio \u2014 " + fileName(scriptPath_) + "[*] on " + picture;
}

std::string SceneDocument::suggestedExportPath() const {
    return savedPath_.empty() ? std::string("effect.gif") : fs::path(savedPath_).replace_extension(".gif").string();
}

}  // namespace sparkwell
