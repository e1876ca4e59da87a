#pragma once
#include "host/scene_files.h"
#include "studio/document/edit_history.h"
#include "studio/document/scene_text.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sparkwell {

// The scene an author works on, apart from the window that shows it: the scene as a scene
// script (the statements of the script that started it, as they ran, and a line for each
// setting changed since), the steps undo takes back, whether that text is what its file holds,
// and the files the scene comes from and is saved to. Saving writes exactly this text, so the
// saved file runs again to the same scene.
class SceneDocument {
public:
    // The scene script the running scene came from (or the one about to run): running it again
    // reads this file, and the scene's own text reads again from its folder.
    const std::string& scriptPath() const { return scriptPath_; }
    void setScriptPath(std::string path) { scriptPath_ = std::move(path); }
    // The background picture the scene runs on.
    const std::string& backgroundPath() const { return backgroundPath_; }
    void setBackgroundPath(std::string path) { backgroundPath_ = std::move(path); }
    // The background's size, which the saved scene remembers with its picture.
    void setBackgroundSize(int width, int height) {
        backgroundWidth_ = width;
        backgroundHeight_ = height;
    }
    // Where Save writes; empty when Save has to ask for a file.
    const std::string& savedPath() const { return savedPath_; }

    // The author chose to open the scene script at path: Save writes back to it, unless it is
    // one of the built-in scenes, which are not the author's to overwrite.
    void openedFrom(const std::string& path);
    // A scene of no file of the author's (a new one, one made from a preset): Save asks.
    void forgetSavedPath() { savedPath_.clear(); }

    // A scene starts from its script; opening is its statements as they ran, CR LF after each. fromFile: the scene is as its file has it, so it has no steps to undo and its
    // text counts as saved until the first edit. Otherwise (an undone or redone background) the
    // steps stay, and the text compares with what was saved before.
    void startScene(std::string opening, bool fromFile);
    // A setting the author changed, as a line at the end of the text.
    void addEdit(const PropertyEdit& edit);
    // Settings the author changed at atMs of the scene's timeline, as lines where a run of the
    // text reaches that moment (see insertAtMoment).
    void insertEdits(std::int64_t atMs, const std::vector<PropertyEdit>& edits);
    // A command of the engine (StartParticles, PauseParticles, ...) given at atMs, likewise.
    void insertCall(std::int64_t atMs, const std::string& method);
    // The text as it was at an earlier step (undo, redo).
    void setText(const std::string& text);
    // The text's lines, without their line breaks.
    const std::vector<std::string>& lines() const { return lines_; }

    std::string text() const;
    // The text differs from what was last saved (or from the scene as it started from its file).
    bool modified() const { return text() != saved_; }

    // Told of every change of the text: the whole of it anew, or one line added at its end.
    std::function<void(const std::string& text)> onStarted;
    std::function<void(const std::string& line)> onLineAdded;

    EditHistory& history() { return history_; }
    const EditHistory& history() const { return history_; }

    // Writes the text whole to chosen (".scene" added to a name without an extension), which
    // becomes where Save writes; the text then counts as saved. Returns the path written.
    // Throws Failure when the file cannot be written, and nothing changes then.
    std::string saveAs(const std::string& chosen);

    // text (an earlier state of this scene) read again as a script of the scene's own file, so
    // that the pictures it names by GetPath are found beside that file. Throws SceneFileError
    // with the syntax error's message when it does not read.
    LoadedScript scriptOfText(const std::string& text) const;

    // The window's title: the scene script and the background by file name, with "[*]" where
    // a window marks unsaved edits.
    std::string title() const;
    // What Export suggests: the scene's own name as an animated GIF.
    std::string suggestedExportPath() const;

private:
    std::string scriptPath_;
    std::string backgroundPath_;
    int backgroundWidth_ = 0;
    int backgroundHeight_ = 0;
    std::string savedPath_;
    std::vector<std::string> lines_;
    std::string saved_;
    EditHistory history_;
};

}  // namespace sparkwell
