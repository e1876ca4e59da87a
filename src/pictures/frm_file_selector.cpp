#include "pictures/frm_file_selector.h"

#include "control/engine_context.h"
#include "platform/platform.h"

namespace sparkwell {

frmFileSelector::frmFileSelector(EngineContext& context)
    : context_(context), window_(context.platform().createWindow("frmFileSelector")) {
    window_->setTitle(" Sparkwell 1.0 File Selector Module");
    UpdateFileInfo();
}

frmFileSelector::~frmFileSelector() = default;

void frmFileSelector::UpdateFileInfo() {
    // The eight file rows and their previews arrive with the File Selector's own work.
    (void)context_;
}

}  // namespace sparkwell
