#include "windows/tool_window_set.h"

#include "control/engine_context.h"
#include "windows/designer/frm_debug.h"
#include "windows/designer/frm_warning.h"
#include "windows/pictures/frm_file_selector.h"

#include <algorithm>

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

std::size_t ToolWindowSet::Snapshot::bytes() const {
    std::size_t total = sizeof(*this);
    for (const auto* values : {&designer, &fileSelector, &warning})
        if (*values) total += (*values)->bytes();
    return total;
}

ToolWindowSet::Snapshot ToolWindowSet::snapshot() const {
    Snapshot s;
    if (designer_) s.designer = captureWindow(designer_->window());
    if (fileSelector_) s.fileSelector = captureWindow(fileSelector_->window());
    if (warning_) s.warning = captureWindow(warning_->window());
    s.lastLife = lastLife_;
    return s;
}

namespace {

// Brings one window to the snapshot's: ended when it was not loaded then, made when it was,
// its widgets set back. A window whose widgets differ from the captured ones is made anew.
template <class Form>
void restoreOne(std::unique_ptr<Form>& form, const std::optional<WindowValues>& values, ToolWindowSet& set) {
    if (!values) {
        form.reset();
        return;
    }
    if (!form) form = std::make_unique<Form>(set);
    if (!restoreWindow(form->window(), *values)) {
        form = std::make_unique<Form>(set);
        restoreWindow(form->window(), *values);
    }
}

}  // namespace

void ToolWindowSet::restore(const Snapshot& s) {
    restoreOne(designer_, s.designer, *this);
    restoreOne(fileSelector_, s.fileSelector, *this);
    restoreOne(warning_, s.warning, *this);
    // Lives are never reused: a window made here keeps its new one.
    lastLife_ = std::max(lastLife_, s.lastLife);
}

}  // namespace sparkwell
