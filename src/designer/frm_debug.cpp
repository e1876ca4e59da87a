#include "designer/frm_debug.h"

#include "control/engine_context.h"
#include "platform/platform.h"

namespace sparkwell {

frmDebug::frmDebug(EngineContext& context)
    : context_(context), window_(context.platform().createWindow("frmDebug")) {
    window_->setTitle(" Sparkwell 1.0 Designer Module");
    fraRuntime = &window_->addFrame("fraRuntime", "Runtime Monitor ");
    txtRunTime = &window_->addTextBox("txtRunTime", false, fraRuntime);
    txtStatic = &window_->addTextBox("txtStatic", true, fraRuntime);
    txtRunTime->setText("Idle...");
}

frmDebug::~frmDebug() = default;

void frmDebug::UpdateDesignModule() {
    // The settings fields join the window with the Designer's own work; the log line already
    // tells the author that the engine took new settings.
    logOnTop(context_, ": New settings received");
}

void logOnTop(EngineContext& context, const std::string& lineText) {
    TextBox& log = *context.designer().txtStatic;
    log.insertAtStart(context.platform().dateTimeText() + lineText + "\r\n");
}

void logAtBottom(EngineContext& context, const std::string& lineText) {
    TextBox& log = *context.designer().txtStatic;
    log.appendAtEnd("\r\n" + context.platform().dateTimeText() + lineText);
}

void setStatusLine(EngineContext& context, const std::string& text) { context.designer().txtRunTime->setText(text); }

}  // namespace sparkwell
