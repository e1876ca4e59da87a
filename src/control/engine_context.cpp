/*
 * Carries out EngineContext: the constructor fixes the platform's decimal separator for the
 * context's life and seeds the generator. Each window call is passed to the attached ToolWindows
 * and does nothing when none is attached. The log and status writers first make the Designer
 * exist, then change the stored text, then tell the window.
 */
#include "control/engine_context.h"

#include "platform/platform.h"

namespace sparkwell {

EngineContext::EngineContext(Platform& platform, std::uint64_t seed)
    : platform_(platform),
      separator_(platform.decimalSeparator()),
      state_(std::make_unique<EngineState>()),
      random_(seed) {}

EngineContext::~EngineContext() = default;

void EngineContext::refreshDesigner() {
    if (windows_) windows_->refreshDesigner();
}

void EngineContext::refreshFileInfo() {
    if (windows_) windows_->refreshFileInfo();
}

void EngineContext::showDesigner() {
    if (windows_) windows_->showDesigner();
}

void EngineContext::showWarning() {
    if (windows_) windows_->showWarning();
}

std::array<std::string, 4> EngineContext::designerGeometryTexts() {
    if (windows_) return windows_->designerGeometryTexts();
    // With no windows attached, all four geometry texts are empty.
    return {};
}

void EngineContext::unloadWindows() {
    if (windows_) windows_->unloadAll();
}

void EngineContext::logOnTop(const std::string& lineText) {
    if (windows_) windows_->designerNeeded();
    // The CR LF goes after the line and the line goes first, so the newest line leads and each
    // line ends with a break.
    const std::string line = platform_.dateTimeText() + lineText + "\r\n";
    log_.insertAtStart(line);
    if (windows_) windows_->eventLogLineOnTop(line);
}

void EngineContext::logAtBottom(const std::string& lineText) {
    if (windows_) windows_->designerNeeded();
    // Here the CR LF comes before, joining the old text's last line to this one, so the log ends
    // without a break.
    const std::string line = "\r\n" + platform_.dateTimeText() + lineText;
    log_.appendAtEnd(line);
    if (windows_) windows_->eventLogLineAtBottom(line);
}

void EngineContext::clearEventLog() {
    if (windows_) windows_->designerNeeded();
    log_.set("");
    if (windows_) windows_->eventLogReplaced();
}

void EngineContext::setStatusLine(const std::string& text) {
    if (windows_) windows_->designerNeeded();
    status_ = text;
    if (windows_) windows_->statusLineChanged();
}

void EngineContext::resetTexts(const std::string& statusText) {
    log_.set("");
    status_ = statusText;
}

}  // namespace sparkwell
