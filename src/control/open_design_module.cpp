#include "control/guarded.h"
#include "control/particle_control.h"
#include "platform/platform.h"

namespace sparkwell {

// The Designer needs a host surface to work on; without one the author is shown how to get
// one first.
void ParticleControl::OpenDesignModule() {
    runGuarded(context_.platform(), "A13", [this] {
        if (state().HostDC != 0 && HostWindow != 0) {
            context_.clearEventLog();
            context_.refreshDesigner();
            context_.refreshFileInfo();
            context_.showDesigner();
            context_.logOnTop(": Design module loaded");
        } else {
            context_.showWarning();
        }
    });
}

}  // namespace sparkwell
