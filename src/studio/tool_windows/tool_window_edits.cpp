/*
 * Turns each press of Apply in the Designer or the File Selector into an undoable step. The
 * constructor hooks the watch so that beforeApply snapshots the scene's properties and afterApply
 * runs applied. applied reads the properties again, compares the two reads and passes the changes
 * to step_. watchWindows is what attaches the watch to windows as they appear.
 */
#include "studio/tool_windows/tool_window_edits.h"

#include "windows/designer/frm_debug.h"
#include "windows/pictures/frm_file_selector.h"
#include "platform/qt/qt_widgets.h"
#include "studio/tool_windows/designer_tooltips.h"
#include "studio/studio_scene.h"

#include <QPushButton>

#include <array>

namespace sparkwell {

ToolWindowEdits::ToolWindowEdits(std::function<StudioScene*()> liveScene, std::function<void(EditStep)> step)
    : liveScene_(std::move(liveScene)), step_(std::move(step)) {
    // The snapshot is taken only when a scene is live; with none, beforeApply_ stays empty and the
    // following applied does nothing.
    watch_.beforeApply = [this] {
        if (StudioScene* scene = liveScene_()) beforeApply_ = readProperties(scene->control());
    };
    watch_.afterApply = [this](bool designer) { applied(designer); };
}

void ToolWindowEdits::watchWindows() {
    StudioScene* scene = liveScene_();
    if (scene == nullptr) return;
    ToolWindowSet& windows = scene->windows();
    if (windows.hasDesigner()) {
        frmDebug& designer = windows.designer();
        QWidget* window = qtWidgetOf(designer.window());
        auto* apply = qobject_cast<QPushButton*>(qtWidgetOf(*designer.cmdApply));
        // Tooltips are set only when watchDesigner reports a new watch, so a window watched again
        // keeps the tooltips it has.
        if (window != nullptr && apply != nullptr && watch_.watchDesigner(*window, *apply)) setDesignerTooltips(*window);
    }
    if (windows.hasFileSelector()) {
        frmFileSelector& selector = windows.fileSelector();
        QWidget* window = qtWidgetOf(selector.window());
        auto* apply = qobject_cast<QPushButton*>(qtWidgetOf(*selector.cmdApply));
        if (window != nullptr && apply != nullptr) watch_.watchFileSelector(*window, *apply);
    }
}

void ToolWindowEdits::applied(bool designer) {
    StudioScene* scene = liveScene_();
    if (scene == nullptr || !beforeApply_) return;
    // The snapshot is used up here, so an afterApply with no fresh beforeApply makes no step.
    const std::vector<PropertyEdit> before = std::move(*beforeApply_);
    beforeApply_.reset();
    std::vector<PropertyEdit> after = readProperties(scene->control());
    EngineState& s = scene->control().state();
    // Apply sets code 6 when the rectangle fields differ from the state, which still holds the old
    // rectangle; the step therefore records the four field texts, joined as "a, b, c, d".
    if (designer && s.CommandCode == 6 && scene->windows().hasDesigner()) {
        // The rectangle moves on the relay's next tick, to what the fields say.
        const std::array<std::string, 4> g = scene->context().designerGeometryTexts();
        for (PropertyEdit& p : after)
            if (p.name == kResizeAndReposition) p.value = g[0] + ", " + g[1] + ", " + g[2] + ", " + g[3];
    }
    if (designer) {
        const std::string& log = scene->context().eventLog();
        // Only the newest log line counts. It ends with ": New settings applied" only when
        // cmdApply_Click got through; a failed check logs a line ending otherwise.
        const std::string firstLine = log.substr(0, log.find("\r\n"));
        const std::string applied = ": New settings applied";
        if (firstLine.size() >= applied.size() && firstLine.ends_with(applied)) watch_.designerApplied();
    }
    const std::vector<PropertyEdit> changed = changedProperties(before, after);
    // A press that changed nothing adds no step.
    if (changed.empty()) return;
    step_(EditStep{designer ? "Designer settings" : "Picture files", propertiesNamed(before, changed), changed,
                   std::nullopt, std::nullopt});
}

}  // namespace sparkwell
