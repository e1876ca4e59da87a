#pragma once
#include "studio/tool_windows/designer_watch.h"
#include "studio/document/edit_history.h"

#include <functional>
#include <optional>
#include <vector>

namespace sparkwell {

struct StudioScene;
class ToolWindowSet;

// The author's presses of Apply in the component's windows (the Designer, the File Selector),
// each made a step the studio can undo: the settings are read just before a press does its work
// and just after, and the settings it changed are the step. Also tells whether the Designer
// holds typed fields not applied yet.
class ToolWindowEdits {
public:
    // liveScene: the scene whose component takes calls, or null when there is none. step: told
    // of each press that changed settings.
    ToolWindowEdits(std::function<StudioScene*()> liveScene, std::function<void(EditStep)> step);

    // Watches the live scene's windows that are shown and not watched yet; the Designer gets
    // its tooltips as it is first watched.
    void watchWindows();
    bool designerHasUnappliedChanges() const { return watch_.designerHasUnappliedChanges(); }
    // A new scene: a press under way on the old one is no step.
    void forgetPress() { beforeApply_.reset(); }

private:
    void applied(bool designer);

    std::function<StudioScene*()> liveScene_;
    std::function<void(EditStep)> step_;
    DesignerWatch watch_;
    std::optional<std::vector<PropertyEdit>> beforeApply_;
};

}  // namespace sparkwell
