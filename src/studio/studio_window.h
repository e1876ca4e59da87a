#pragma once
#include "host/scene_files.h"
#include "studio/document/recent_files.h"
#include "studio/document/scene_document.h"
#include "studio/export/export_job.h"
#include "studio/studio_options.h"
#include "studio/studio_platform.h"
#include "studio/studio_scene.h"
#include "studio/tool_windows/tool_window_edits.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QTimer;

namespace sparkwell {

class ElidedLabel;
class HostView;
class SceneScroll;
class SceneTimeline;
class StatusMessage;
struct SpriteRecipe;
class ScriptPane;

// The studio: one host scene on the desktop. The background picture is shown at 1:1 with the
// particles animating on it; the scene plays on virtual time, which the timeline under it runs
// with real time or takes to any moment. The menus drive the component as a host's script
// would, and a click on the scene moves the emitter there.
class StudioWindow : public QMainWindow {
public:
    // Reads the background and the script (StudioError when either is unusable), shows the
    // background and plays the script from the start once the event loop runs.
    explicit StudioWindow(const StudioOptions& options);
    ~StudioWindow() override;

    StudioPlatform& platform() { return platform_; }
    EngineContext& context() { return scene_->context(); }
    ToolWindowSet& windows() { return scene_->windows(); }
    HostSurface& host() { return scene_->host(); }
    ParticleControl& control() { return scene_->control(); }
    HostView& view() { return *view_; }
    SceneScroll& sceneScroll() { return *scroll_; }
    // The status bar's passing message, whole (the bar may show it elided).
    QString statusMessage() const;
    SceneTimeline& timeline() { return *timeline_; }
    // The live scene's player; null when there is none.
    ScenePlayer* player();
    // Brings the scene to ms of its virtual time and shows it there; nothing while an engine
    // routine or a report is on the stack.
    void seekTo(std::int64_t ms);
    const std::string& scriptPath() const { return document_.scriptPath(); }

    // What the status bar counts at the scene's moment: frames presented and the last
    // CyclesRendered argument, as a run straight to that moment has them.
    int framesPresented() const { return framesPresented_; }
    int lastRenderedCycle() const { return lastRenderedCycle_; }
    QString statusText() const;
    // What the status bar says of a report the timers repeat; empty when there is none.
    QString repeatText() const;

    // The menu commands without their file dialogs. Each new scene starts from a fresh
    // component on the background; a scene change asked for while an engine routine is
    // running waits until it has returned. Failures are shown, and the current scene stays.
    bool openBackground(const std::string& path);
    bool openSceneScript(const std::string& path);
    bool runSceneScriptAgain();
    // Writes the routine that the Designer's "Create SL Routine" makes (opening the Designer if
    // it is not shown) to path (".scene" added to a name without an extension), with copies of
    // the pictures it names beside it.
    bool saveRoutineAs(const std::string& path);
    // Opens the Designer and, the first time, puts it beside the studio.
    void openDesigner();
    // Scene > Fit effect to picture: the engine rectangle takes the background's size and
    // what places new particles scales with it, as one edit.
    void fitEffectToPicture();
    // Scene > Make sprite from picture without its dialog: the sprite and its mask written as
    // BMPs beside the saved scene (else in the folder the file dialogs start in), and loaded
    // into slot (1 to 4) when one is given, as one step. failure says why not; the files may
    // be written even so.
    struct MadeSprite {
        std::string sprite;
        std::string mask;
        std::string failure;
    };
    MadeSprite makeSpriteFromPicture(const std::string& picture, const SpriteRecipe& recipe, std::optional<int> slot);
    // File > New from preset: the gallery, and the preset chosen opened as the scene.
    void openPresetGallery();
    // File > Export: the scene as the Script pane shows it, on the background, rendered headless
    // from its start on a worker thread into a GIF, WebP, MP4, WebM or sprite sheet, with a
    // progress dialog that can cancel. Failures are shown; true when the file was written.
    bool exportScene(const ExportSettings& settings);
    // An author's edit at the scene's moment: the properties, in order, as lines of the scene
    // at that moment (after a Wait up to it when it is not the start) that the scene plays from
    // there on, as one step that undo takes back.
    void applyEdit(const QString& label, const std::vector<PropertyEdit>& edits);

    // Undo and redo of the author's steps: the scene's lines as they were before or after the
    // step, played from the step's moment, or the background picture opened before. False when
    // there is none.
    bool undo();
    bool redo();
    const EditHistory& history() const { return document_.history(); }

    // The scene the studio shows: its text, steps, saved state and files.
    const SceneDocument& document() const { return document_; }
    // The scene as a scene script (what the Script pane shows and Save writes).
    std::string sceneText() const { return document_.text(); }
    ScriptPane& scriptPane() { return *scriptPane_; }
    // Save writes the scene to the file it was opened from or last saved as (asking for one
    // when there is none); ".scene" is added to a name without an extension.
    bool saveScene();
    bool saveSceneAs(const std::string& path);
    const std::string& savedPath() const { return document_.savedPath(); }
    // The built-in scene on the built-in background.
    bool newScene();
    RecentFiles& recentFiles() { return recent_; }
    // Where the save dialogs start: the folder of the file last chosen in a dialog or saved
    // to, else the user's documents folder.
    QString saveDialogFolder() const { return dialogFolder(); }

    // Edits since the scene was opened or saved, or fields of the Designer not applied.
    bool hasUnsavedEdits() const;
    // Before something drops them: asks Save, Discard or Cancel. True when it may go on.
    bool mayDropEdits();

    // The engine's state as the status bar names it: Running, Paused, Stopped, Hidden or
    // Pre-rendering.
    QString engineStateText() const;

    // Called once the studio has closed and torn its component down; exitCode is the
    // process's (nonzero when a screenshot could not be written).
    std::function<void(int exitCode)> onClosed;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct SceneRequest {
        std::string backgroundPath;
        Image background;
        LoadedScript script;
        // A scene read from the files keeps no edits; an undone or redone background keeps
        // the author's steps and the saved state as they were.
        bool keepEdits = false;
    };

    void buildMenus();
    void requestScene(SceneRequest request);
    void settle();
    void startScene(SceneRequest request);
    // fromFile: the scene is as its file has it (a scene read from the files), so its text
    // counts as saved before any edit.
    void runScript(const LoadedScript& script, bool fromFile);
    void tearDown();
    // The window sized to show the whole picture at 1:1 with everything around it, as far as
    // the screen allows, and kept on the screen.
    void fitToScene();
    void buildZoomMenu(QMenu* view);
    void addSpriteMaker(QMenu* sceneMenu);
    std::string spriteFolder() const;
    // A tool window of the component shown for the first time goes beside the studio, whole
    // on the screen.
    void placeToolWindow(QWidget* window);
    void report(const std::string& title, const std::string& text);
    template <typename Command> void command(Command command);
    QWidget* designerWindow() const;
    void takeScreenshot();
    void recordStep(EditStep step);
    // The step's settings put into the scene's text at the scene's moment.
    void editAtMoment(EditStep step);
    // An engine command from the menu, given at the moment the scene stands at: a line of the
    // scene like any edit, so that going back and forth keeps it and the saved scene has it.
    void commandAtMoment(const std::string& label, const std::string& method);
    // The scene plays its text as it stands now, from the moment it changed.
    void playDocument();
    QWidget* withTimeline(QWidget* sceneArea);
    void buildTimelineMenus();
    // After the scene moved in time: the frame, the counts, a script failure, the timeline.
    void showScene(bool designerWasShown);
    void refreshMarks();
    void updateEditActions();
    void refreshStatus();
    // The scene whose component takes calls; null when there is none.
    StudioScene* liveScene();
    void askToStopRepeats(const std::string& title, const std::string& text);
    void fillRecentMenu();
    // Adds path to Recent unless a preset or a run again is opening it.
    void rememberRecent(const std::string& path);
    void showSavedTitle();
    // Where a file dialog starts: the folder last used, else the user's documents; with the
    // file's name when there is one.
    QString dialogFolder() const;
    QString dialogStart(const std::string& file) const;
    void rememberFolder(const QString& chosenFile);

    StudioPlatform platform_;
    std::unique_ptr<StudioScene> scene_;
    HostView* view_ = nullptr;
    QLabel* statusLabel_ = nullptr;

    SceneDocument document_;
    Image background_;

    std::optional<SceneRequest> pending_;
    bool settlePosted_ = false;
    bool closeWhenSettled_ = false;
    bool closed_ = false;
    SceneTimeline* timeline_ = nullptr;
    bool scriptStale_ = false;  // the text changed and the scene does not play it yet
    std::string reportedError_;  // the script's failure last reported in this scene

    int framesPresented_ = 0;
    int lastRenderedCycle_ = 0;

    std::string screenshotPath_;
    int screenshotAfterMs_ = 0;
    bool screenshotArmed_ = false;
    int exitCode_ = 0;

    ScriptPane* scriptPane_ = nullptr;
    RecentFiles recent_{QStringLiteral("Sparkwell"), QStringLiteral("Sparkwell Studio")};
    ToolWindowEdits windowEdits_;
    QAction* undoAction_ = nullptr;
    QAction* redoAction_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QLabel* engineLabel_ = nullptr;
    ElidedLabel* repeatLabel_ = nullptr;
    StatusMessage* message_ = nullptr;
    SceneScroll* scroll_ = nullptr;
    QTimer* statusTimer_ = nullptr;
    QString repeatTitle_;
    int repeatCount_ = 0;
    bool closeConfirmed_ = false;
    bool askingToDrop_ = false;
    int recentQuiet_ = 0;
    QString shownFitHint_;  // the status bar's note on the rectangle and the picture, while it holds
};

}  // namespace sparkwell
