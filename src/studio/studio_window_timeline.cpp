// StudioWindow: the scene on its timeline. The scene plays on virtual time in a player; the
// timeline under the view runs it with real time or takes it to any moment, and every move
// ends with the frame, the counts and the timeline showing where it stands.
#include "studio/studio_window.h"

#include "studio/host_view.h"
#include "studio/shortcut_list.h"
#include "studio/timeline/scene_timeline.h"
#include "studio/timeline/snapshot_budget.h"

#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QVBoxLayout>

namespace sparkwell {

ScenePlayer* StudioWindow::player() { return liveScene() != nullptr ? scene_->player.get() : nullptr; }

QWidget* StudioWindow::withTimeline(QWidget* sceneArea) {
    SceneTimeline::Host host;
    host.player = [this] { return closed_ ? nullptr : player(); };
    host.mayRun = [this] { return !closed_ && !platform_.busy(); };
    host.seek = [this](std::int64_t ms) { seekTo(ms); };
    timeline_ = new SceneTimeline(std::move(host));
    timeline_->watchKeysOf(view_);
    auto* both = new QWidget;
    auto* layout = new QVBoxLayout(both);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(sceneArea, 1);
    layout->addWidget(timeline_);
    return both;
}

void StudioWindow::buildTimelineMenus() {
    QMenu* sceneMenu = nullptr;
    for (QAction* a : menuBar()->actions())
        if (a->text() == "S&cene") sceneMenu = a->menu();
    if (sceneMenu != nullptr) {
        sceneMenu->addSeparator();
        sceneMenu->addAction("Snapshot &memory...", this, [this] {
            const std::optional<int> mb = askSnapshotBudgetMb(this);
            if (!mb) return;
            setSnapshotBudgetMb(*mb);
            if (ScenePlayer* p = player()) {
                std::vector<std::int64_t> focus{p->now()};
                p->snapshots().setBudget(snapshotBudgetBytes(), focus);
                timeline_->refresh();
            }
        })->setObjectName(QStringLiteral("snapshotMemory"));
    }
    QMenu* help = menuBar()->addMenu("&Help");
    help->addAction("&Keyboard shortcuts", this, [this] {
        QMessageBox box(QMessageBox::Information, "Keyboard shortcuts",
                        "The menus:\n\n" + menuShortcutsText(*menuBar()) + "\n\n" + SceneTimeline::shortcutsText() +
                            "\n\nCtrl+wheel over the scene zooms it.",
                        QMessageBox::Ok, this);
        box.exec();
    })->setObjectName(QStringLiteral("keyboardShortcuts"));
}

void StudioWindow::seekTo(std::int64_t ms) {
    if (closed_ || liveScene() == nullptr || platform_.busy()) return;
    playDocument();
    ScenePlayer& p = *scene_->player;
    const bool designerShown = designerWindow() != nullptr;
    const std::size_t cyclesBefore = p.cycles().size();
    platform_.runSceneTime([&] {
        p.seek(ms);
        return p.cycles().size() > cyclesBefore;
    });
    showScene(designerShown);
}

void StudioWindow::showScene(bool designerWasShown) {
    if (!scene_ || closed_) return;
    ScenePlayer& p = *scene_->player;
    const Surface& shown = scene_->host().surface();
    view_->redraw(shown, Rect{0, 0, shown.width(), shown.height()});
    framesPresented_ = 0;
    lastRenderedCycle_ = 0;
    for (const RecordedEvent& e : p.session().events) {
        if (e.name != "CyclesRendered") continue;
        ++framesPresented_;
        lastRenderedCycle_ = e.value;
    }
    // Going back past the moment the Designer opened closes it with the rest of the session;
    // the author still works in it.
    if (designerWasShown && designerWindow() == nullptr && !scene_->terminated && !platform_.busy()) {
        StudioPlatform::Busy busy(platform_);
        scene_->control().OpenDesignModule();
    }
    timeline_->refresh();
    refreshStatus();
    if (const std::optional<RuntimeError>& error = p.scriptError()) {
        const std::string text = document_.scriptPath() + ":" + std::to_string(error->line) + ": " + error->message;
        // Once in a scene: a stretch run again meets it again.
        if (text != reportedError_) {
            reportedError_ = text;
            report("Scene script stopped", text);
        }
    }
}

}  // namespace sparkwell
