#include "control/guarded.h"
#include "control/particle_control.h"
#include "designer/frm_debug.h"
#include "designer/frm_warning.h"
#include "pictures/frm_file_selector.h"
#include "platform/platform.h"

namespace sparkwell {

// The Designer needs a host surface to work on; without one the author is shown how to get
// one first.
void ParticleControl::OpenDesignModule() {
    runGuarded(context_.platform(), "A13", [this] {
        if (state().HostDC != 0 && HostWindow != 0) {
            context_.designer().txtStatic->setText("");
            context_.designer().UpdateDesignModule();
            context_.fileSelector().UpdateFileInfo();
            Window& designer = context_.designer().window();
            designer.show();
            designer.activate();
            logOnTop(context_, ": Design module loaded");
        } else {
            context_.warning().window().show();
        }
    });
}

}  // namespace sparkwell
