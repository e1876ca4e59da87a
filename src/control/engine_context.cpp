#include "control/engine_context.h"

#include "designer/frm_debug.h"
#include "designer/frm_warning.h"
#include "pictures/frm_file_selector.h"

namespace sparkwell {

EngineContext::EngineContext(Platform& platform, std::uint64_t seed)
    : platform_(platform), state_(std::make_unique<EngineState>()), random_(seed) {}

EngineContext::~EngineContext() = default;

frmDebug& EngineContext::designer() {
    if (!designer_) designer_ = std::make_unique<frmDebug>(*this);
    return *designer_;
}

void EngineContext::unloadDesigner() { designer_.reset(); }

frmFileSelector& EngineContext::fileSelector() {
    if (!fileSelector_) fileSelector_ = std::make_unique<frmFileSelector>(*this);
    return *fileSelector_;
}

void EngineContext::unloadFileSelector() {
    if (!fileSelector_) return;
    // The unload step: the window is still there while its closing is logged. Destroying the
    // context ends the windows without their unload steps, so it logs nothing.
    logOnTop(*this, ": File selector module closed");
    fileSelector_.reset();
}

frmWarning& EngineContext::warning() {
    if (!warning_) warning_ = std::make_unique<frmWarning>(*this);
    return *warning_;
}

void EngineContext::unloadWarning() { warning_.reset(); }

}  // namespace sparkwell
