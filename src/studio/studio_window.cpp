#include "studio/studio_window.h"

#include "base/failure.h"
#include "designer/frm_debug.h"
#include "designer/routine_generator.h"
#include "host/output_file.h"
#include "host/script_parser.h"
#include "host/script_runner.h"
#include "control/general_functions.h"
#include "platform/imageio/image_files.h"
#include "platform/qt/qt_widgets.h"
#include "studio/host_view.h"
#include "studio/side_by_side.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace sparkwell {
namespace fs = std::filesystem;

namespace {

constexpr const char* kSceneFilter = "Scene scripts (*.scene *.txt);;All files (*)";
constexpr const char* kPictureFilter = "Pictures (*.png *.bmp *.dib *.gif *.jpg *.jpeg *.ico *.cur);;All files (*)";

QString fileName(const std::string& path) { return QString::fromStdString(fs::path(path).filename().string()); }

}  // namespace

StudioWindow::StudioWindow(const StudioOptions& options) : platform_(std::make_unique<FilePictureLoader>()) {
    const std::string backgroundPath = options.background.empty() ? defaultBackgroundPath() : options.background;
    Image background;
    LoadedScript script;
    try {
        background = loadBackgroundPicture(backgroundPath);
        script = loadSceneScript(options.script.empty() ? defaultSceneScriptPath() : options.script);
    } catch (const SceneFileError& e) {
        throw StudioError(e.what());
    }
    screenshotPath_ = options.screenshot;
    screenshotAfterMs_ = options.screenshotAfterMs;

    view_ = new HostView;
    view_->onClick([this](QPoint pos) { placeEmitter(pos); });
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setBackgroundRole(QPalette::Dark);
    scroll->setWidget(view_);
    setCentralWidget(scroll);
    statusLabel_ = new QLabel;
    statusBar()->addPermanentWidget(statusLabel_);
    buildMenus();

    platform_.onSettled([this] {
        if ((pending_ || closeWhenSettled_) && !settlePosted_) {
            settlePosted_ = true;
            QTimer::singleShot(0, this, [this] {
                settlePosted_ = false;
                settle();
            });
        }
    });

    // The background shows at once; the script runs on a fresh scene as soon as the event loop
    // does, unless another scene was asked for by then.
    startScene(SceneRequest{backgroundPath, background, {}});
    scriptPath_ = script.path;
    pending_ = SceneRequest{backgroundPath, std::move(background), std::move(script)};
    QTimer::singleShot(0, this, [this] { settle(); });
}

StudioWindow::~StudioWindow() {
    platform_.onSettled(nullptr);
    tearDown();
    scene_.reset();
}

QString StudioWindow::statusText() const {
    return QString("Cycle %1 \u00b7 %2 frames presented").arg(lastRenderedCycle_).arg(framesPresented_);
}

void StudioWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    file->addAction("Open &background picture...", this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, "Open background picture",
                                                          QString::fromStdString(backgroundPath_), kPictureFilter);
        if (!path.isEmpty()) openBackground(path.toStdString());
    });
    file->addAction("&Open scene script...", this, [this] {
        const QString path =
            QFileDialog::getOpenFileName(this, "Open scene script", QString::fromStdString(scriptPath_), kSceneFilter);
        if (!path.isEmpty()) openSceneScript(path.toStdString());
    });
    file->addAction("&Run scene script again", QKeySequence(Qt::Key_F5), this, [this] { runSceneScriptAgain(); });
    file->addAction("&Save routine as scene script...", this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, "Save routine as scene script", QString(), kSceneFilter);
        if (!path.isEmpty()) saveRoutineAs(path.toStdString());
    });
    file->addSeparator();
    file->addAction("&Quit", QKeySequence::Quit, this, [this] { close(); });

    QMenu* engine = menuBar()->addMenu("&Engine");
    engine->addAction("&Start", this, [this] { command([](ParticleControl& c) { c.StartParticles(); }); });
    engine->addAction("S&top", this, [this] { command([](ParticleControl& c) { c.StopParticles(); }); });
    engine->addAction("&Pause", this, [this] { command([](ParticleControl& c) { c.PauseParticles(); }); });
    engine->addAction("&Resume", this, [this] { command([](ParticleControl& c) { c.ResumeParticles(); }); });
    engine->addAction("&Clear", this, [this] { command([](ParticleControl& c) { c.ClearParticles(); }); });
    engine->addAction("&Hide", this, [this] { command([](ParticleControl& c) { c.HideParticles(); }); });
    engine->addAction("Sho&w", this, [this] { command([](ParticleControl& c) { c.ShowParticles(); }); });

    QMenu* designer = menuBar()->addMenu("&Designer");
    designer->addAction("&Open Designer", this, [this] { openDesigner(); });
}

template <typename Command>
void StudioWindow::command(Command command) {
    if (closed_) return;
    StudioPlatform::Busy busy(platform_);
    command(scene_->control);
}

bool StudioWindow::openBackground(const std::string& path) {
    try {
        requestScene(SceneRequest{path, loadBackgroundPicture(path), loadSceneScript(scriptPath_)});
        return true;
    } catch (const SceneFileError& e) {
        report("Background not opened", e.what());
        return false;
    }
}

bool StudioWindow::openSceneScript(const std::string& path) {
    try {
        requestScene(SceneRequest{backgroundPath_, background_, loadSceneScript(path)});
        return true;
    } catch (const SceneFileError& e) {
        report("Scene script not opened", e.what());
        return false;
    }
}

bool StudioWindow::runSceneScriptAgain() {
    // Read again: the author may have edited the script meanwhile.
    return openSceneScript(scriptPath_);
}

void StudioWindow::requestScene(SceneRequest request) {
    if (closed_) return;
    pending_ = std::move(request);
    abandonScript();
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
    backgroundPath_ = request.backgroundPath;
    background_ = std::move(request.background);
    scene_ = std::make_unique<Scene>(platform_, background_);
    framesPresented_ = 0;
    lastRenderedCycle_ = 0;
    designerPlaced_ = false;
    HostSurface& host = scene_->host;
    host.onRedraw([this, &host](const Rect& rect) { view_->redraw(host.surface(), rect); });
    scene_->control.CyclesRendered = [this](std::int16_t rrc) {
        ++framesPresented_;
        lastRenderedCycle_ = rrc;
        statusLabel_->setText(statusText());
    };
    const QSize shownBefore = view_->picture().size();
    view_->showSurface(host.surface());
    statusLabel_->setText(statusText());
    if (view_->picture().size() != shownBefore) fitToScene();  // a size the author chose stays otherwise
    if (request.script.path.empty()) return;
    runScript(request.script);
    if (closed_ || closeWhenSettled_) return;
    if (!screenshotPath_.empty() && !screenshotArmed_) {
        screenshotArmed_ = true;
        openDesigner();
        QTimer::singleShot(screenshotAfterMs_, this, [this] { takeScreenshot(); });
    }
}

void StudioWindow::runScript(const LoadedScript& script) {
    scriptPath_ = script.path;
    setWindowTitle(QString("Sparkwell Studio \u2014 %1 on %2").arg(fileName(script.path), fileName(backgroundPath_)));
    ScriptRunner runner(scene_->control, scene_->host, platform_, [this](std::int32_t ms) { letRealTimePass(ms); },
                        script.assetsFolder);
    abandonScript_ = false;
    scriptRunning_ = true;
    std::optional<RuntimeError> error;
    {
        StudioPlatform::Busy busy(platform_);
        error = runner.run(script.script);
    }
    scriptRunning_ = false;
    if (error && !abandonScript_)
        report("Scene script stopped", script.path + ":" + std::to_string(error->line) + ": " + error->message);
}

void StudioWindow::letRealTimePass(std::int32_t ms) {
    if (!abandonScript_) {
        QEventLoop loop;
        waitLoop_ = &loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
        waitLoop_ = nullptr;
    }
    if (abandonScript_) throw Failure("the script was left for another scene");
}

void StudioWindow::abandonScript() {
    if (!scriptRunning_) return;
    abandonScript_ = true;
    if (waitLoop_) waitLoop_->quit();
}

void StudioWindow::tearDown() {
    if (!scene_ || scene_->terminated) return;
    scene_->terminated = true;
    StudioPlatform::Busy busy(platform_);
    scene_->control.UserControl_Terminate();
}

void StudioWindow::closeEvent(QCloseEvent* event) {
    if (closed_) {
        event->accept();
        return;
    }
    if (platform_.busy()) {
        // A routine of the component is still running under this event: close once it returns.
        event->ignore();
        closeWhenSettled_ = true;
        pending_.reset();
        abandonScript();
        return;
    }
    pending_.reset();
    tearDown();
    closed_ = true;
    event->accept();
    if (onClosed) onClosed(exitCode_);
}

void StudioWindow::fitToScene() {
    // The whole scene at 1:1 with the bars around it, as far as the screen allows.
    QSize size(view_->width(), view_->height() + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
    if (const QScreen* s = screen()) size = size.boundedTo(s->availableGeometry().size() * 0.95);
    resize(size);
}

void StudioWindow::report(const std::string& title, const std::string& text) {
    statusBar()->showMessage(QString::fromStdString(text), 10000);
    platform_.messageBox(kStyleExclamation, title, text);
}

void StudioWindow::placeEmitter(QPoint pos) {
    if (closed_) return;
    const Rect& engine = scene_->control.HostRect;
    const int x = pos.x() - engine.left;
    const int y = pos.y() - engine.top;
    applyEdit("Move emitter", {{"EmitterXPos", std::to_string(x)}, {"EmitterYPos", std::to_string(y)}});
    statusBar()->showMessage(QString("Emitter at %1, %2 in the engine rectangle").arg(x).arg(y), 4000);
}

void StudioWindow::applyEdit(const QString&, const std::vector<PropertyEdit>& edits) {
    if (closed_) return;
    command([edits](ParticleControl& c) {
        for (const PropertyEdit& e : edits) c.SetProperty(e.name, Value(e.value));
    });
}

QWidget* StudioWindow::designerWindow() const {
    if (!scene_ || !scene_->windows.hasDesigner()) return nullptr;
    QWidget* designer = qtWidgetOf(scene_->windows.designer().window());
    return designer != nullptr && designer->isVisible() ? designer : nullptr;
}

void StudioWindow::openDesigner() {
    if (closed_) return;
    command([](ParticleControl& c) { c.OpenDesignModule(); });
    if (designerPlaced_) return;
    if (QWidget* designer = designerWindow()) {
        const QRect studio = frameGeometry();
        designer->move(studio.right() + 12, studio.top());
        designerPlaced_ = true;
    }
}

bool StudioWindow::saveRoutineAs(const std::string& path) {
    if (closed_) return false;
    StudioPlatform::Busy busy(platform_);
    ToolWindowSet& windows = scene_->windows;
    if (!windows.hasDesigner() || !windows.designer().window().visible()) openDesigner();
    if (!windows.hasDesigner() || !windows.designer().window().visible()) {
        report("Routine not saved",
               "The scene script has not initialised the engine on the background, so the Designer cannot open.");
        return false;
    }
    const std::string routine = designerRoutine(platform_, windows.designer(), scene_->context.state());
    if (routine.empty()) {
        report("Routine not saved", "The Designer did not create the routine; the message before this one says why.");
        return false;
    }
    try {
        writeWholeFile(path, routine);
    } catch (const Failure& f) {
        report("Routine not saved", f.what());
        return false;
    }
    // The routine names its pictures by file name in the script's own folder; put them there,
    // so that opening the saved script runs it as it stands. Files already there stay.
    const fs::path folder = fs::path(path).parent_path().empty() ? fs::path(".") : fs::path(path).parent_path();
    std::string missing;
    auto copyPicture = [&](const std::string& file) {
        if (file == "0" || file.empty()) return;
        std::error_code ec;
        const fs::path target = folder / FileNameOfPath(platform_, file);
        if (fs::exists(target, ec)) return;
        if (!fs::is_regular_file(file, ec) || !fs::copy_file(file, target, ec)) missing += "\n" + file;
    };
    const EngineState& s = scene_->control.state();
    for (const std::string& file : s.ParticleFile) copyPicture(file);
    for (const std::string& file : s.MaskingFile) copyPicture(file);
    if (!missing.empty()) {
        report("Pictures not copied", "The routine is saved as " + path +
                                          ", but these pictures could not be put beside it:" + missing);
        return true;
    }
    statusBar()->showMessage(QString("Routine saved as %1").arg(QString::fromStdString(path)), 6000);
    return true;
}

void StudioWindow::takeScreenshot() {
    QWidget* designer = designerWindow();
    const QImage both = sideBySide(grab().toImage(), designer ? designer->grab().toImage() : QImage(), 16,
                                   QColor(0x3c, 0x3f, 0x41));
    if (!both.save(QString::fromStdString(screenshotPath_), "PNG")) {
        std::cerr << "sparkwell-studio: cannot write " << screenshotPath_ << "\n";
        exitCode_ = 1;
    } else if (!designer) {
        std::cerr << "sparkwell-studio: the Designer did not open; the picture shows the studio alone\n";
        exitCode_ = 1;
    }
    close();
}

}  // namespace sparkwell
