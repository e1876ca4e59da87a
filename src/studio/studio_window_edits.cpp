// StudioWindow: the author's edits. Each becomes lines of the scene's text at the moment the
// scene stands at, and the scene plays that text from there: what the studio shows is what the
// saved scene gives when it runs.
#include "studio/studio_window.h"

#include "base/names.h"
#include "studio/document/timed_lines.h"
#include "studio/timeline/scene_timeline.h"

#include <QAction>
#include <QTimer>

#include <algorithm>

namespace sparkwell {

void StudioWindow::applyEdit(const QString& label, const std::vector<PropertyEdit>& edits) {
    if (closed_ || edits.empty() || liveScene() == nullptr) return;
    // What the step names as before: each setting as it is before the edit (the first value of
    // a setting the edit names twice).
    std::vector<PropertyEdit> before;
    for (const PropertyEdit& e : edits) {
        const bool named = std::any_of(before.begin(), before.end(),
                                       [&](const PropertyEdit& b) { return equalsIgnoringAsciiCase(b.name, e.name); });
        if (named) continue;
        // A name that is no setting (HDCChange, say) has nothing to set back.
        if (std::optional<std::string> now = readProperty(scene_->control(), e.name)) before.push_back({e.name, *now});
    }
    editAtMoment(EditStep{label.toStdString(), std::move(before), edits, std::nullopt, std::nullopt});
    playDocument();
}

void StudioWindow::editAtMoment(EditStep step) {
    if (liveScene() == nullptr) return;
    const std::int64_t at = scene_->player->now();
    const std::string before = sceneText();
    document_.insertEdits(at, step.after);
    step.text = EditStep::TextChange{at, before, sceneText()};
    scriptStale_ = true;
    recordStep(std::move(step));
    refreshMarks();
}

void StudioWindow::commandAtMoment(const std::string& label, const std::string& method) {
    if (closed_ || liveScene() == nullptr) return;
    const std::int64_t at = scene_->player->now();
    const std::string before = sceneText();
    document_.insertCall(at, method);
    EditStep step{label, {}, {}, std::nullopt, EditStep::TextChange{at, before, sceneText()}};
    scriptStale_ = true;
    recordStep(std::move(step));
    refreshMarks();
    playDocument();
}

void StudioWindow::playDocument() {
    if (!scriptStale_ || closed_ || liveScene() == nullptr) return;
    if (platform_.busy()) {
        // Not under a routine of the engine or a report: once they have returned.
        QTimer::singleShot(50, this, [this] { playDocument(); });
        return;
    }
    LoadedScript script;
    try {
        script = document_.scriptOfText(sceneText());
    } catch (const SceneFileError& e) {
        scriptStale_ = false;
        report("Edit not played", std::string("The scene's text does not read: ") + e.what());
        return;
    }
    scriptStale_ = false;
    ScenePlayer& player = *scene_->player;
    const EditStep* last = document_.history().nextUndo();
    if (last != nullptr && last->text) player.setEditFocus(last->text->atMs);
    const bool designerShown = designerWindow() != nullptr;
    platform_.runSceneTime([&] {
        player.replaceScript(std::move(script.script));
        return false;
    });
    showScene(designerShown);
}

void StudioWindow::recordStep(EditStep step) {
    document_.history().push(std::move(step));
    updateEditActions();
}

void StudioWindow::updateEditActions() {
    if (undoAction_ == nullptr) return;
    const EditStep* undoable = document_.history().nextUndo();
    const EditStep* redoable = document_.history().nextRedo();
    undoAction_->setEnabled(undoable != nullptr);
    undoAction_->setText(undoable ? QString("&Undo %1").arg(QString::fromStdString(undoable->label)) : "&Undo");
    redoAction_->setEnabled(redoable != nullptr);
    redoAction_->setText(redoable ? QString("&Redo %1").arg(QString::fromStdString(redoable->label)) : "&Redo");
}

bool StudioWindow::undo() {
    if (closed_ || !document_.history().canUndo()) return false;
    // An edit not played yet is played first: the component's windows may have set it directly.
    playDocument();
    const EditStep step = *document_.history().undo();
    updateEditActions();
    if (step.scene) {
        LoadedScript script;
        try {
            script = document_.scriptOfText(step.scene->sceneBefore);
        } catch (const SceneFileError& e) {
            report("Scene not restored", std::string("The scene's own script does not read again: ") + e.what());
            return false;
        }
        try {
            SceneRequest request{step.scene->backgroundBefore, loadBackgroundPicture(step.scene->backgroundBefore),
                                 std::move(script), true};
            requestScene(std::move(request));
        } catch (const SceneFileError& e) {
            report("Background not restored", e.what());
            return false;
        }
        return true;
    }
    if (!step.text) return false;
    // The step's lines go, and with them its mark; the scene plays on without them.
    document_.setText(step.text->before);
    scriptStale_ = true;
    refreshMarks();
    playDocument();
    return true;
}

bool StudioWindow::redo() {
    if (closed_ || !document_.history().canRedo()) return false;
    playDocument();
    const EditStep step = *document_.history().redo();
    updateEditActions();
    if (step.scene) {
        try {
            requestScene(SceneRequest{step.scene->backgroundAfter, loadBackgroundPicture(step.scene->backgroundAfter),
                                      loadSceneScript(document_.scriptPath()), true});
        } catch (const SceneFileError& e) {
            report("Background not opened", e.what());
            return false;
        }
        return true;
    }
    if (!step.text) return false;
    document_.setText(step.text->after);
    scriptStale_ = true;
    refreshMarks();
    playDocument();
    return true;
}

void StudioWindow::refreshMarks() {
    if (timeline_ != nullptr) timeline_->setMarks(changeMoments(document_.lines()));
}

}  // namespace sparkwell
