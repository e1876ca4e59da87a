// StudioWindow: how its scenes come and go. Each scene is a fresh component on the background;
// a scene asked for while a routine of the engine is on the stack, and closing the studio then,
// wait until that routine has returned.
#include "studio/studio_window.h"

#include "base/failure.h"
#include "script/script_runner.h"
#include "studio/host_view.h"
#include "studio/timeline/scene_timeline.h"
#include "studio/timeline/snapshot_budget.h"

#include <QCloseEvent>
#include <QLabel>
#include <QTimer>

namespace sparkwell {

bool StudioWindow::openBackground(const std::string& path) {
    try {
        // A step of its own: undo brings back the picture and the scene as it stood on it.
        EditStep step{"Open background", {}, {}, EditStep::SceneChange{document_.backgroundPath(), sceneText(), path, {}}, std::nullopt};
        requestScene(SceneRequest{path, loadBackgroundPicture(path), loadSceneScript(document_.scriptPath())});
        document_.history().push(std::move(step));
        updateEditActions();
        return true;
    } catch (const SceneFileError& e) {
        report("Background not opened", e.what());
        return false;
    }
}

bool StudioWindow::openSceneScript(const std::string& path) {
    try {
        LoadedScript script = loadSceneScript(path);
        // A scene that remembers its picture opens on it; one from before keeps the picture shown.
        if (script.background) {
            const std::string picture =
                script.background->picturePath.empty() ? std::string() : sceneBackgroundPath(*script.background, script.path);
            Image background = loadSceneBackground(*script.background, script.path, nullptr);
            requestScene(SceneRequest{picture, std::move(background), std::move(script)});
        } else {
            requestScene(SceneRequest{document_.backgroundPath(), background_, std::move(script)});
        }
        document_.openedFrom(path);
        rememberRecent(path);
        return true;
    } catch (const SceneFileError& e) {
        report("Scene script not opened", e.what());
        return false;
    }
}

bool StudioWindow::newScene() {
    try {
        requestScene(SceneRequest{defaultBackgroundPath(), loadBackgroundPicture(defaultBackgroundPath()),
                                  loadSceneScript(defaultSceneScriptPath())});
        document_.forgetSavedPath();
        return true;
    } catch (const SceneFileError& e) {
        report("New scene not started", e.what());
        return false;
    }
}

bool StudioWindow::runSceneScriptAgain() {
    // Read again: the author may have edited the script meanwhile.
    return openSceneScript(document_.scriptPath());
}

void StudioWindow::requestScene(SceneRequest request) {
    if (closed_) return;
    pending_ = std::move(request);
    settle();
}

void StudioWindow::settle() {
    // Something of the engine is still on the stack; the next settle comes when it returns.
    if (platform_.busy()) return;
    if (closeWhenSettled_) {
        closeWhenSettled_ = false;
        close();
        return;
    }
    if (pending_) {
        SceneRequest request = std::move(*pending_);
        pending_.reset();
        startScene(std::move(request));
    }
}

void StudioWindow::startScene(SceneRequest request) {
    // A new scene is a new component on an untouched background, as when the host loads a
    // scene: running a script again on the old one would save the particles as background.
    tearDown();
    scene_.reset();
    platform_.resetRepeats();
    windowEdits_.forgetPress();
    document_.setBackgroundPath(request.backgroundPath);
    background_ = std::move(request.background);
    document_.setBackgroundSize(background_.width, background_.height);
    framesPresented_ = 0;
    lastRenderedCycle_ = 0;
    scriptStale_ = false;
    reportedError_.clear();
    const QSize shownBefore = view_->picture().size();
    // An undone background compares with what was saved before.
    runScript(request.script, !request.keepEdits);
    view_->showSurface(scene_->host().surface());
    if (view_->picture().size() != shownBefore) fitToScene();  // a size the author chose stays otherwise
    showScene(false);
    if (closed_ || closeWhenSettled_ || request.script.path.empty()) return;
    timeline_->play();
    if (!screenshotPath_.empty() && !screenshotArmed_) {
        screenshotArmed_ = true;
        openDesigner();
        QTimer::singleShot(screenshotAfterMs_, this, [this] { takeScreenshot(); });
    }
}

void StudioWindow::runScript(const LoadedScript& script, bool fromFile) {
    if (!script.path.empty()) {
        document_.setScriptPath(script.path);
        // [*] marks unsaved edits (refreshStatus keeps it up to date).
        setWindowTitle(QString::fromStdString(document_.title()));
        // The scene's text: its statements as they run, from any folder.
        SceneSession scratch(background_, 1);
        ScriptRunner runner(scratch.control, scratch.host, scratch.platform, script.assetsFolder);
        document_.startScene(scriptAsRun(script.script, runner), fromFile);
        // A scene read from its file has no steps left to undo.
        if (fromFile) updateEditActions();
        refreshMarks();
    }
    // The seed of a run from the command line, so the frames are the ones it renders.
    ScenePlayer::Scene scene{background_, script.script, script.assetsFolder.empty() ? "." : script.assetsFolder, 1};
    platform_.runSceneTime([&] {
        scene_ = std::make_unique<StudioScene>(platform_, std::move(scene), snapshotBudgetBytes());
        return false;
    });
}

void StudioWindow::tearDown() {
    if (!scene_ || scene_->terminated) return;
    scene_->terminated = true;
    StudioPlatform::Busy busy(platform_);
    scene_->control().UserControl_Terminate();
}

void StudioWindow::closeEvent(QCloseEvent* event) {
    if (closed_) {
        event->accept();
        return;
    }
    if (!closeConfirmed_) {
        if (!mayDropEdits()) {
            event->ignore();
            return;
        }
        closeConfirmed_ = true;
    }
    if (platform_.busy()) {
        // A routine of the component is still running under this event: close once it returns.
        // A report it waits on is closed, and the reports after it are not shown.
        event->ignore();
        closeWhenSettled_ = true;
        pending_.reset();
        timeline_->pause();
        platform_.dismissReports();
        return;
    }
    pending_.reset();
    timeline_->pause();
    tearDown();
    closed_ = true;
    event->accept();
    if (onClosed) onClosed(exitCode_);
}

}  // namespace sparkwell
