#include "windows/tool_window_set.h"

#include "control/engine_context.h"
#include "windows/designer/frm_debug.h"
#include "windows/designer/frm_warning.h"
#include "windows/pictures/frm_file_selector.h"

namespace sparkwell {

ToolWindowSet::ToolWindowSet(EngineContext& context) : context_(context) { context_.attachWindows(this); }

ToolWindowSet::~ToolWindowSet() {
    // Destroying the set ends the windows without their unload steps, so nothing is logged.
    context_.attachWindows(nullptr);
    warning_.reset();
    fileSelector_.reset();
    designer_.reset();
}

frmDebug& ToolWindowSet::designer() {
    if (!designer_) designer_ = std::make_unique<frmDebug>(*this);
    return *designer_;
}

bool ToolWindowSet::isLoaded(WindowLife life) const {
    return (designer_ && designer_->life() == life) || (fileSelector_ && fileSelector_->life() == life) ||
           (warning_ && warning_->life() == life);
}

void ToolWindowSet::unloadDesigner() {
    designer_.reset();
    // The log and the status line live in the window and go with it.
    context_.resetTexts("");
}

frmFileSelector& ToolWindowSet::fileSelector() {
    if (!fileSelector_) fileSelector_ = std::make_unique<frmFileSelector>(*this);
    return *fileSelector_;
}

void ToolWindowSet::unloadFileSelector() {
    if (!fileSelector_) return;
    // The unload step: the window is still there while its closing is logged.
    context_.logOnTop(": File selector module closed");
    fileSelector_.reset();
}

frmWarning& ToolWindowSet::warning() {
    if (!warning_) warning_ = std::make_unique<frmWarning>(*this);
    return *warning_;
}

void ToolWindowSet::unloadWarning() { warning_.reset(); }

void ToolWindowSet::refreshDesigner() { designer().UpdateDesignModule(); }

void ToolWindowSet::refreshFileInfo() { fileSelector().UpdateFileInfo(); }

void ToolWindowSet::showDesigner() { designer().show(); }

void ToolWindowSet::showWarning() { warning().window().show(); }

std::array<std::string, 4> ToolWindowSet::designerGeometryTexts() {
    frmDebug& d = designer();
    return {d.txtW->text(), d.txtH->text(), d.txtX->text(), d.txtY->text()};
}

void ToolWindowSet::eventLogLineOnTop(const std::string& line) {
    if (designer_) designer_->mirrorLogLineOnTop(line);
}

void ToolWindowSet::eventLogLineAtBottom(const std::string& line) {
    if (designer_) designer_->mirrorLogLineAtBottom(line);
}

void ToolWindowSet::eventLogReplaced() {
    if (designer_) designer_->mirrorLogReplaced();
}

void ToolWindowSet::statusLineChanged() {
    if (designer_) designer_->mirrorStatusLine();
}

void ToolWindowSet::unloadAll() {
    unloadDesigner();
    unloadWarning();
    unloadFileSelector();
    // The File Selector logs its closing, which brings the Designer back, hidden, to hold the
    // line; teardown leaves no window behind.
    unloadDesigner();
}

}  // namespace sparkwell
