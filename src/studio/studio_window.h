#pragma once
#include "control/engine_context.h"
#include "control/particle_control.h"
#include "designer/tool_window_set.h"
#include "host/host_surface.h"
#include "host/scene_files.h"
#include "studio/studio_options.h"
#include "studio/studio_platform.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QEventLoop;
class QLabel;

namespace sparkwell {

class HostView;

// One property assignment an author's edit makes, as a line of scene script would.
struct PropertyEdit {
    std::string name;
    std::string value;
};

// The studio: one host scene on the desktop. The background picture is shown at 1:1 with the
// particles animating on it in real time; the menus drive the component as a host's script
// would, and a click on the scene moves the emitter there.
class StudioWindow : public QMainWindow {
public:
    // Reads the background and the script (StudioError when either is unusable), shows the
    // background and runs the script once the event loop runs.
    explicit StudioWindow(const StudioOptions& options);
    ~StudioWindow() override;

    StudioPlatform& platform() { return platform_; }
    EngineContext& context() { return scene_->context; }
    ToolWindowSet& windows() { return scene_->windows; }
    HostSurface& host() { return scene_->host; }
    ParticleControl& control() { return scene_->control; }
    HostView& view() { return *view_; }
    const std::string& scriptPath() const { return scriptPath_; }

    // What the status bar counts: frames presented and the last CyclesRendered argument.
    int framesPresented() const { return framesPresented_; }
    int lastRenderedCycle() const { return lastRenderedCycle_; }
    QString statusText() const;

    // The menu commands without their file dialogs. Each new scene starts from a fresh
    // component on the background; a scene change asked for while an engine routine is
    // running waits until it has returned. Failures are shown, and the current scene stays.
    bool openBackground(const std::string& path);
    bool openSceneScript(const std::string& path);
    bool runSceneScriptAgain();
    // Writes the routine that the Designer's "Create SL Routine" makes (opening the Designer if
    // it is not shown) to path, with copies of the pictures it names beside it.
    bool saveRoutineAs(const std::string& path);
    // Opens the Designer and, the first time, puts it beside the studio.
    void openDesigner();
    // The emitter to pos on the host surface, through the component's properties.
    void placeEmitter(QPoint pos);
    // An author's edit: the properties set through the component, in order, as one step.
    void applyEdit(const QString& label, const std::vector<PropertyEdit>& edits);

    // Called once the studio has closed and torn its component down; exitCode is the
    // process's (nonzero when a screenshot could not be written).
    std::function<void(int exitCode)> onClosed;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Scene {
        Scene(Platform& platform, Image background)
            : context(platform), windows(context), host(platform, std::move(background)), control(context) {}
        EngineContext context;
        ToolWindowSet windows;
        HostSurface host;
        ParticleControl control;
        bool terminated = false;
    };
    struct SceneRequest {
        std::string backgroundPath;
        Image background;
        LoadedScript script;
    };

    void buildMenus();
    void requestScene(SceneRequest request);
    void settle();
    void startScene(SceneRequest request);
    void runScript(const LoadedScript& script);
    void letRealTimePass(std::int32_t ms);
    void abandonScript();
    void tearDown();
    void fitToScene();
    void report(const std::string& title, const std::string& text);
    template <typename Command> void command(Command command);
    QWidget* designerWindow() const;
    void takeScreenshot();

    StudioPlatform platform_;
    std::unique_ptr<Scene> scene_;
    HostView* view_ = nullptr;
    QLabel* statusLabel_ = nullptr;

    std::string backgroundPath_;
    Image background_;
    std::string scriptPath_;

    std::optional<SceneRequest> pending_;
    bool settlePosted_ = false;
    bool closeWhenSettled_ = false;
    bool closed_ = false;
    bool scriptRunning_ = false;
    bool abandonScript_ = false;
    QEventLoop* waitLoop_ = nullptr;
    bool designerPlaced_ = false;

    int framesPresented_ = 0;
    int lastRenderedCycle_ = 0;

    std::string screenshotPath_;
    int screenshotAfterMs_ = 0;
    bool screenshotArmed_ = false;
    int exitCode_ = 0;
};

}  // namespace sparkwell
