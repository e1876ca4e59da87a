#include "control/engine_context.h"
#include "control/guarded.h"
#include "designer/frm_debug.h"
#include "designer/routine_generator.h"
#include "platform/platform.h"

namespace sparkwell {

// "Create SL Routine": the routine of what the Designer shows now goes onto the clipboard.
// The log line is the only confirmation; invalid fields leave the clipboard as it was.
void frmDebug::cmdMakeSLRoutine_Click() {
    EngineContext& context = context_;
    Platform& platform = context.platform();
    runGuarded(platform, "E5", [&] {
        if (!ValidateSettings()) {
            logOnTop(context, ": Storyloom VBS routine NOT created: invalid settings");
            return;
        }
        const std::string routine = initializationRoutine(platform, *this, context.state());
        platform.clearClipboard();
        platform.setClipboardText(routine);
        logOnTop(context, ": Storyloom VBS routine created");
    });
}

}  // namespace sparkwell
