#include "control/engine_context.h"
#include "control/guarded.h"
#include "windows/designer/frm_debug.h"
#include "windows/designer/routine_generator.h"
#include "windows/tool_window_set.h"
#include "platform/platform.h"

namespace sparkwell {

// "Create SL Routine": the routine of what the Designer shows now goes onto the clipboard.
// The log line is the only confirmation; invalid fields leave the clipboard as it was.
void frmDebug::cmdMakeSLRoutine_Click() {
    EngineContext& context = context_;
    ToolWindowSet& windows = windows_;
    const WindowLife life = life_;
    Platform& platform = context.platform();
    runGuarded(platform, "E5", [&] {
        if (!ValidateSettings()) {
            // The failed check's box may have seen the window unloaded: then its log is gone
            // and nothing is written to bring it back.
            if (windows.isLoaded(life)) context.logOnTop(": Storyloom VBS routine NOT created: invalid settings");
            return;
        }
        const std::string routine = initializationRoutine(platform, *this, context.state());
        platform.clearClipboard();
        platform.setClipboardText(routine);
        context.logOnTop(": Storyloom VBS routine created");
    });
}

std::string designerRoutine(Platform& platform, frmDebug& designer, const EngineState& state) {
    std::string routine;
    if (!designer.ValidateSettings()) return routine;
    runGuarded(platform, "E5", [&] { routine = initializationRoutine(platform, designer, state); });
    return routine;
}

}  // namespace sparkwell
