/*
 * The studio's main window loads the starting script and background, then shows the host view with
 * a timeline, a script pane docked below and status labels, and builds the menus whose actions
 * reach into the scene. A change of scene is kept in pending_. settle() runs from a zero-delay
 * timer, posted at start and again when the platform reports that the last busy call has returned
 * while a request is pending or closing is wanted. Gestures on the overlay and Apply presses in
 * the component's windows become document edits, and the scene is then played again. Reports go
 * through the StudioPlatform, so an error that repeats at every tick is shown once and then
 * counted in the status bar.
 */
#include "studio/studio_window.h"

#include "base/failure.h"
#include "base/names.h"
#include "windows/designer/frm_debug.h"
#include "windows/designer/routine_generator.h"
#include "platform/imageio/image_files.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_widgets.h"
#include "studio/effect_overlay.h"
#include "studio/elided_label.h"
#include "studio/export/export_dialog.h"
#include "studio/host_view.h"
#include "studio/preset_gallery.h"
#include "studio/scene_scroll.h"
#include "studio/script_pane.h"
#include "studio/side_by_side.h"
#include "studio/timeline/scene_timeline.h"
#include "studio/tool_windows/routine_file.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <iostream>

namespace sparkwell {

namespace {

constexpr int kScriptPaneHeight = 140;
constexpr const char* kSceneFilter = "Scene scripts (*.scene *.txt);;All files (*)";
constexpr const char* kPictureFilter = "Pictures (*.png *.bmp *.dib *.gif *.jpg *.jpeg *.ico *.cur);;All files (*)";

}  // namespace

StudioWindow::StudioWindow(const StudioOptions& options)
    : platform_(std::make_unique<FilePictureLoader>()),
      // A press of Apply in the component's windows is a step, its lines added to the text.
      windowEdits_([this] { return liveScene(); },
                   [this](EditStep step) {
                       editAtMoment(std::move(step));
                       // Once the window's press has returned: playing the scene again may
                       // change its windows.
                       QTimer::singleShot(0, this, [this] { playDocument(); });
                   }) {
    // Within the try below, a SceneFileError from loading the script or the picture becomes a
    // StudioError, the one-line kind the studio's caller expects.
    std::string backgroundPath = backgroundPathOrDemo(options.background);
    Image background;
    LoadedScript script;
    try {
        script = loadSceneScript(options.script);
        // Without --background, a scene that remembers its picture opens on it.
        if (options.background.empty() && script.background) {
            const SceneBackground& remembered = *script.background;
            // A remembered background without a picture file keeps an empty path; exportScene then
            // writes the picture's size as a remark instead of a file name.
            backgroundPath = remembered.picturePath.empty() ? std::string() : sceneBackgroundPath(remembered, script.path);
            background = loadSceneBackground(remembered, script.path, nullptr);
        } else {
            background = loadBackgroundPicture(backgroundPath);
        }
    } catch (const SceneFileError& e) {
        throw StudioError(e.what());
    }
    screenshotPath_ = options.screenshot;
    screenshotAfterMs_ = options.screenshotAfterMs;

    view_ = new HostView;
    // The overlay's gestures are the author's edits; the placement it shows is the component's.
    view_->onPlacementEdit([this](const QString& label, const std::vector<PropertyEdit>& edits) {
        applyEdit(label, edits);
        QStringList said;
        for (const PropertyEdit& e : edits) said << QString::fromStdString(e.name + " " + e.value);
        message_->show(label + ": " + said.join(", "), 4000);
    });
    view_->setPlacementSource([this]() -> std::optional<PlacementState> {
        // No placement is given after closing, without a live scene, or before the script has set
        // a positive width and height, so the overlay draws none then.
        if (closed_ || !scene_ || scene_->terminated) return std::nullopt;
        const EngineState& s = scene_->control().state();
        if (s.Height <= 0 || s.Width.toDouble() <= 0) return std::nullopt;  // not initialised yet
        return PlacementState{PlacementSettings::of(s), engineRectOf(scene_->control().HostRect)};
    });
    // The status is cleared only while it still shows the hint given last time, so a newer message
    // is not wiped; the new hint is remembered for the next change.
    view_->onEngineRectChanged([this](QRect engine) {
        const QString hint = fitHint(engine.size(), QSize(background_.width, background_.height));
        if (!hint.isEmpty()) message_->show(hint);
        else if (message_->current() == shownFitHint_) message_->clear();
        shownFitHint_ = hint;
    });
    scroll_ = new SceneScroll(view_);
    setCentralWidget(withTimeline(scroll_));
    // The view's callbacks above use message_ when they run, so it must exist before they first
    // fire.
    message_ = new StatusMessage;
    message_->setObjectName(QStringLiteral("statusMessage"));
    statusBar()->addWidget(message_, 1);
    // Hidden until onRepeatsCounted gives a positive count.
    repeatLabel_ = new ElidedLabel;
    repeatLabel_->setObjectName(QStringLiteral("repeatStatus"));
    repeatLabel_->hide();
    statusBar()->addPermanentWidget(repeatLabel_);
    engineLabel_ = new QLabel;
    engineLabel_->setObjectName(QStringLiteral("engineStatus"));
    statusBar()->addPermanentWidget(engineLabel_);
    statusLabel_ = new QLabel;
    statusBar()->addPermanentWidget(statusLabel_);
    // Below the scene: its lines are long, and the scene keeps its width.
    scriptPane_ = new ScriptPane(this);
    addDockWidget(Qt::BottomDockWidgetArea, scriptPane_);
    // Sets the pane's starting height to kScriptPaneHeight, 140 pixels.
    resizeDocks({scriptPane_}, {kScriptPaneHeight}, Qt::Vertical);
    // The pane mirrors the document's text.
    document_.onStarted = [this](const std::string& text) { scriptPane_->showScene(text); };
    document_.onLineAdded = [this](const std::string& line) { scriptPane_->addLine(line); };
    buildMenus();
    document_.openedFrom(script.path);

    platform_.setStudioWindow(this);
    platform_.onRepeating([this](const std::string& title, const std::string& text) { askToStopRepeats(title, text); });
    // A count of 0 ends a run of repeats: repeatText() is then empty and the label hides.
    platform_.onRepeatsCounted([this](const std::string& title, int count) {
        repeatTitle_ = QString::fromStdString(title);
        repeatCount_ = count;
        repeatLabel_->setFullText(repeatText());
        repeatLabel_->setVisible(count > 0);
    });
    // The component's windows come and go with its scenes; each is watched as it shows.
    qApp->installEventFilter(this);
    // Refreshes the status labels four times a second (every 250 ms).
    statusTimer_ = new QTimer(this);
    statusTimer_->setInterval(250);
    connect(statusTimer_, &QTimer::timeout, this, [this] { refreshStatus(); });
    statusTimer_->start();

    platform_.onSettled([this] {
        // settlePosted_ keeps at most one settle posted at a time, and the zero delay lets the
        // whole stack that just returned unwind before settle runs.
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
    document_.setScriptPath(script.path);
    pending_ = SceneRequest{backgroundPath, std::move(background), std::move(script)};
    QTimer::singleShot(0, this, [this] { settle(); });
}

// The platform's listeners are cleared before tearDown, so calls that return during teardown
// cannot post a settle or touch labels of a window being destroyed.
StudioWindow::~StudioWindow() {
    qApp->removeEventFilter(this);
    platform_.onSettled(nullptr);
    platform_.onRepeating(nullptr);
    platform_.onRepeatsCounted(nullptr);
    tearDown();
    scene_.reset();
}

QString StudioWindow::statusText() const {
    // With no scene the time reads 0 ms.
    const ScenePlayer* shown = scene_ ? scene_->player.get() : nullptr;
    return QString("%1 ms \u00b7 Cycle %2 \u00b7 %3 frames presented")
        .arg(shown ? shown->now() : 0)
        .arg(lastRenderedCycle_)
        .arg(framesPresented_);
}

QString StudioWindow::engineStateText() const {
    if (!scene_ || scene_->terminated) return QStringLiteral("Stopped");
    ParticleControl& c = scene_->control();
    // Pre-rendering is checked first. After that the init timer and visibility decide: ticking and
    // visible is Running, ticking and hidden is Hidden, halted and visible is Paused, halted and
    // hidden is Stopped.
    if (c.tmrPreRender().enabled()) return QStringLiteral("Pre-rendering");
    // StopParticles both halts the timer and hides; PauseParticles only halts it.
    const bool ticking = c.tmrInit().enabled();
    if (ticking) return c.ParticlesVisible ? QStringLiteral("Running") : QStringLiteral("Hidden");
    return c.ParticlesVisible ? QStringLiteral("Paused") : QStringLiteral("Stopped");
}

QString StudioWindow::repeatText() const {
    // A count of 3 for "Error" gives “Error” repeated 3 more times; 0 or less gives empty text.
    if (repeatCount_ <= 0) return {};
    return QString("\u201c%1\u201d repeated %2 more times").arg(repeatTitle_).arg(repeatCount_);
}

void StudioWindow::refreshStatus() {
    if (closed_ || !scene_) return;
    // The count is the upper index plus one, so an index of 4 shows 5 particles; a torn-down scene
    // shows 0.
    const int particles = scene_->terminated ? 0 : scene_->control().state().ParticleUpperIndex + 1;
    engineLabel_->setText(QString("%1 \u00b7 %2 particles").arg(engineStateText()).arg(particles));
    statusLabel_->setText(statusText());
    // Marks the title as modified for unsaved document edits and also for Designer changes not yet
    // applied.
    setWindowModified(hasUnsavedEdits());
}

void StudioWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    file->addAction("&New", QKeySequence::New, this, [this] {
        if (mayDropEdits()) newScene();
    })->setObjectName(QStringLiteral("newScene"));
    file->addAction("Open &background picture...", this, [this] {
        // Asked before the file dialog, so an author who wants to keep unsaved edits never sees
        // it.
        if (!mayDropEdits()) return;
        const QString path = QFileDialog::getOpenFileName(this, "Open background picture",
                                                          QString::fromStdString(document_.backgroundPath()),
                                                          kPictureFilter);
        if (!path.isEmpty()) openBackground(path.toStdString());
    })->setObjectName(QStringLiteral("openBackground"));
    file->addAction("&Open scene script...", QKeySequence::Open, this, [this] {
        if (!mayDropEdits()) return;
        const QString path =
QFileDialog::getOpenFileName(this, "Open scene script", QString::fromStdString(document_.scriptPath()),
                                                          kSceneFilter);
        rememberFolder(path);
        if (!path.isEmpty()) openSceneScript(path.toStdString());
    })->setObjectName(QStringLiteral("openSceneScript"));
    file->addAction("New from &preset...", this, [this] {
        if (mayDropEdits()) openPresetGallery();
    })->setObjectName(QStringLiteral("newFromPreset"));
    recentMenu_ = file->addMenu("Open &recent");
    recentMenu_->setObjectName(QStringLiteral("openRecent"));
    // Filled each time the menu is about to open, so it always lists the current files.
    connect(recentMenu_, &QMenu::aboutToShow, this, [this] { fillRecentMenu(); });
    file->addAction("R&un scene script again", QKeySequence(Qt::Key_F5), this, [this] {
        if (!mayDropEdits()) return;
        // Not a file the author chose again: the list keeps what it had.
        ++recentQuiet_;
        runSceneScriptAgain();
        --recentQuiet_;
    })->setObjectName(QStringLiteral("runAgain"));
    file->addSeparator();
    file->addAction("&Save scene", QKeySequence::Save, this, [this] { saveScene(); })
        ->setObjectName(QStringLiteral("saveScene"));
    file->addAction("Save scene &as...", QKeySequence::SaveAs, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, "Save scene as", dialogStart(document_.savedPath()), kSceneFilter);
        rememberFolder(path);
        if (!path.isEmpty()) saveSceneAs(path.toStdString());
    })->setObjectName(QStringLiteral("saveSceneAs"));
    file->addAction("Save routine as scene script...", this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, "Save routine as scene script", dialogFolder(), kSceneFilter);
        rememberFolder(path);
        if (!path.isEmpty()) saveRoutineAs(path.toStdString());
    });
    file->addAction("&Export...", this, [this] {
        // An empty answer from the settings dialog means it was cancelled, and nothing is
        // exported.
        if (const auto settings = askExportSettings(this, document_.suggestedExportPath())) exportScene(*settings);
    })->setObjectName(QStringLiteral("export"));
    file->addSeparator();
    // Goes through close(), the same path as the window's close button.
    QAction* quit = file->addAction("&Quit", QKeySequence::Quit, this, [this] { close(); });
    quit->setObjectName(QStringLiteral("quit"));
    // Also from a report's box, which has the focus while it waits.
    quit->setShortcutContext(Qt::ApplicationShortcut);

    QMenu* edit = menuBar()->addMenu("&Edit");
    undoAction_ = edit->addAction("&Undo", QKeySequence::Undo, this, [this] { undo(); });
    undoAction_->setObjectName(QStringLiteral("undo"));
    redoAction_ = edit->addAction("&Redo", this, [this] { redo(); });
    redoAction_->setObjectName(QStringLiteral("redo"));
    // Two shortcuts, Ctrl+Shift+Z and Ctrl+Y, both redo.
    redoAction_->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // Called once both actions exist, so their state matches the starting history.
    updateEditActions();

    QMenu* view = menuBar()->addMenu("&View");
    QAction* pane = scriptPane_->toggleViewAction();
    pane->setText("&Script pane");
    view->addAction(pane);
    QAction* overlay = view->addAction("Show effect &overlay", this, [this](bool on) { view_->setOverlayVisible(on); });
    overlay->setObjectName(QStringLiteral("showEffectOverlay"));
    overlay->setCheckable(true);
    // Starts checked or unchecked as the view already is.
    overlay->setChecked(view_->overlayVisible());
    buildZoomMenu(view);

    QMenu* sceneMenu = menuBar()->addMenu("S&cene");
    sceneMenu->addAction("&Fit effect to picture", this, [this] { fitEffectToPicture(); })
        ->setObjectName(QStringLiteral("fitEffectToPicture"));
    addSpriteMaker(sceneMenu);

    QMenu* engine = menuBar()->addMenu("E&ngine");
    // Each engine command is passed to commandAtMoment with an undo label and the engine routine
    // to call.
    engine->addAction("&Start", this, [this] { commandAtMoment("Start engine", "StartParticles"); })
        ->setShortcut(QKeySequence(Qt::Key_F6));
    engine->addAction("S&top", this, [this] { commandAtMoment("Stop engine", "StopParticles"); })
        ->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6));
    engine->addAction("&Pause", this, [this] { commandAtMoment("Pause engine", "PauseParticles"); })
        ->setShortcut(QKeySequence(Qt::Key_F7));
    engine->addAction("&Resume", this, [this] { commandAtMoment("Resume engine", "ResumeParticles"); })
        ->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F7));
    engine->addAction("&Clear", this, [this] { commandAtMoment("Clear engine", "ClearParticles"); })
        ->setShortcut(QKeySequence(Qt::Key_F8));
    engine->addAction("&Hide", this, [this] { commandAtMoment("Hide engine", "HideParticles"); })
        ->setShortcut(QKeySequence(Qt::Key_F9));
    engine->addAction("Sho&w", this, [this] { commandAtMoment("Show engine", "ShowParticles"); })
        ->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F9));

    QMenu* designer = menuBar()->addMenu("&Designer");
    designer->addAction("&Open Designer", this, [this] { openDesigner(); });
    buildTimelineMenus();
}

template <typename Command>
void StudioWindow::command(Command command) {
    // Does nothing once the window is closed; the Busy scope marks the command as the studio's own
    // call, and the status refreshes only after it has returned.
    if (closed_) return;
    {
        StudioPlatform::Busy busy(platform_);
        command(scene_->control());
    }
    refreshStatus();
}

bool StudioWindow::exportScene(const ExportSettings& settings) {
    if (closed_) return false;
    bool cancelled = false;
    // A plain picture has no file to name: the scene's own remark gives its size.
    const std::string text = document_.backgroundPath().empty()
                                 ? "' Background: " + std::to_string(background_.width) + " x " +
                                       std::to_string(background_.height) + "\r\n" + sceneText()
                                 : sceneText();
    const auto error = exportWithProgress(this, text, document_.backgroundPath(), settings, &cancelled);
    // A failure is reported and gives false; a cancel writes nothing and also gives false, but is
    // only noted in the status bar.
    if (error) {
        report("Not exported", *error);
        return false;
    }
    message_->show(cancelled ? QString("Export cancelled: nothing written")
                                       : "Exported to " + QString::fromStdString(settings.path),
                             6000);
    return !cancelled;
}

void StudioWindow::report(const std::string& title, const std::string& text) {
    // Shown for 10 s in the status bar and also as a box through the platform, so the message
    // listener sees it and the platform's repeat rules apply.
    message_->show(QString::fromStdString(text), 10000);
    platform_.messageBox(kStyleExclamation, title, text);
}

bool StudioWindow::hasUnsavedEdits() const { return document_.modified() || windowEdits_.designerHasUnappliedChanges(); }

bool StudioWindow::saveScene() {
    if (closed_) return false;
    // With no saved path yet it asks for one; cancelling the dialog gives false without saving.
    if (document_.savedPath().empty()) {
        const QString path = QFileDialog::getSaveFileName(this, "Save scene as", dialogFolder(), kSceneFilter);
        rememberFolder(path);
        if (path.isEmpty()) return false;
        return saveSceneAs(path.toStdString());
    }
    return saveSceneAs(document_.savedPath());
}

bool StudioWindow::saveSceneAs(const std::string& chosen) {
    if (closed_) return false;
    std::string path;
    try {
        // saveAs gives back the path it wrote, and that path, not the chosen one, is remembered
        // and shown; on failure recent files and the title stay as they were.
        path = document_.saveAs(chosen);
    } catch (const Failure& f) {
        report("Scene not saved", f.what());
        return false;
    }
    rememberRecent(path);
    rememberFolder(QString::fromStdString(path));
    showSavedTitle();
    message_->show(QString("Scene saved as %1").arg(QString::fromStdString(path)), 6000);
    return true;
}

void StudioWindow::fillRecentMenu() {
    recentMenu_->clear();
    const QStringList files = recent_.files();
    for (const QString& path : files) {
        // Each entry reads "name — folder" and keeps its own copy of the path.
        recentMenu_->addAction(QFileInfo(path).fileName() + "  \u2014  " + QFileInfo(path).absolutePath(), this,
                               [this, path] {
                                   if (mayDropEdits()) openSceneScript(path.toStdString());
                               });
    }
    recentMenu_->setEnabled(true);
    // The menu itself stays enabled, so an empty list still opens to show a disabled "(none)".
    if (files.isEmpty()) recentMenu_->addAction("(none)")->setEnabled(false);
}

void StudioWindow::askToStopRepeats(const std::string& title, const std::string& text) {
    StudioPlatform::Question q;
    q.icon = QMessageBox::Warning;
    q.title = "The effect keeps failing";
    q.text = QString("The effect reports the same error at every cycle:\n\n%1\n%2\n\n"
                     "Stop the engine, or keep it running and count the repeats in the status bar?")
                 .arg(QString::fromStdString(title), forDisplay(text));
    q.buttons = QMessageBox::Yes | QMessageBox::No;
    q.defaultButton = QMessageBox::Yes;
    // Answered at once, as in tests and scripted runs, it keeps the engine running; Yes and No are
    // relabelled as the two choices.
    q.answerAtOnce = QMessageBox::No;
    q.labels = {{QMessageBox::Yes, "Stop engine"}, {QMessageBox::No, "Keep running"}};
    if (platform_.ask(q) != QMessageBox::Yes) return;
    // After the tick that asked has returned, as the Engine menu's Stop would.
    QTimer::singleShot(0, this, [this] { commandAtMoment("Stop engine", "StopParticles"); });
}

StudioScene* StudioWindow::liveScene() { return scene_ && !scene_->terminated ? scene_.get() : nullptr; }

void StudioWindow::fitEffectToPicture() {
    if (closed_ || !scene_ || scene_->terminated) return;
    std::optional<PlacementSettings> settings;
    try {
        // If reading the settings throws a Failure, it is treated like an engine not yet
        // initialised.
        settings = PlacementSettings::of(scene_->control().state());
    } catch (const Failure&) {
    }
    if (!settings || settings->width <= 0 || settings->height <= 0) {
        report("Effect not fitted", "The scene script has not initialised the engine on the picture yet.");
        return;
    }
    // fitChanges gives the edits that make the current placement fill the picture's width and
    // height; they apply as one undo step.
    applyEdit("Fit effect to picture", fitChanges(*settings, QSize(background_.width, background_.height)));
    view_->refreshPlacement();
    message_->show(QString("The effect fills the %1 x %2 picture").arg(background_.width).arg(background_.height), 6000);
}

void StudioWindow::openPresetGallery() {
    if (closed_) return;
    PresetGallery gallery(builtInPresetsFolder(), background_, this);
    if (gallery.exec() != QDialog::Accepted) return;
    const std::optional<std::string> path = gallery.chosenPath();
    // A new scene made from the preset: Save asks for a file rather than overwrite the preset,
    // and Recent keeps to the author's own files.
    ++recentQuiet_;
    const bool opened = path && openSceneScript(*path);
    --recentQuiet_;
    if (opened) document_.forgetSavedPath();
}

QWidget* StudioWindow::designerWindow() const {
    if (!scene_ || !scene_->windows().hasDesigner()) return nullptr;
    QWidget* designer = qtWidgetOf(scene_->windows().designer().window());
    // Null without a Designer or while it is hidden; takeScreenshot then saves the studio alone.
    return designer != nullptr && designer->isVisible() ? designer : nullptr;
}

bool StudioWindow::saveRoutineAs(const std::string& chosen) {
    if (closed_) return false;
    const std::string path = withSceneExtension(chosen);
    // Held for the whole save, so the scene stays in place while the Designer opens and the files
    // are written.
    StudioPlatform::Busy busy(platform_);
    ToolWindowSet& windows = scene_->windows();
    // Tries to open the Designer once; if it still is not visible, the engine has not been
    // initialised on the background.
    if (!windows.hasDesigner() || !windows.designer().window().visible()) openDesigner();
    if (!windows.hasDesigner() || !windows.designer().window().visible()) {
        report("Routine not saved",
               "The scene script has not initialised the engine on the background, so the Designer cannot open.");
        return false;
    }
    const std::string routine = designerRoutine(platform_, windows.designer(), scene_->context().state());
    // An empty routine means the Designer failed and has already reported why.
    if (routine.empty()) {
        report("Routine not saved", "The Designer did not create the routine; the message before this one says why.");
        return false;
    }
    std::string missing;
    try {
        missing = writeRoutineWithPictures(platform_, path, routine, scene_->control().state());
    } catch (const Failure& f) {
        report("Routine not saved", f.what());
        return false;
    }
    // The routine file is written even when some pictures are missing, so this still gives true;
    // missing is added straight after the colon.
    if (!missing.empty()) {
        report("Pictures not copied", "The routine is saved as " + path +
                                          ", but these pictures could not be put beside it:" + missing);
        return true;
    }
    message_->show(QString("Routine saved as %1").arg(QString::fromStdString(path)), 6000);
    return true;
}

void StudioWindow::takeScreenshot() {
    QWidget* designer = designerWindow();
    // The studio and the Designer are placed side by side with a 16-pixel gap on a dark grey
    // ground.
    const QImage both = sideBySide(grab().toImage(), designer ? designer->grab().toImage() : QImage(), 16,
                                   QColor(0x3c, 0x3f, 0x41));
    // A file that cannot be written sets exit code 1. So does a missing Designer, though its
    // picture is still saved. The window closes in every case.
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
