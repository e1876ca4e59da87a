#pragma once
#include "platform/widgets.h"

#include <memory>
#include <string>

namespace sparkwell {

class EngineContext;

// The Designer Module window. So far it holds what the engine writes to: the status line
// txtRunTime and the event log txtStatic.
class frmDebug {
public:
    explicit frmDebug(EngineContext& context);
    ~frmDebug();

    Window& window() { return *window_; }
    TextBox& txtRunTime() { return *txtRunTime_; }
    TextBox& txtStatic() { return *txtStatic_; }

    // Reloads the settings view from the engine state.
    void UpdateDesignModule();

private:
    EngineContext& context_;
    std::unique_ptr<Window> window_;
    TextBox* txtRunTime_ = nullptr;
    TextBox* txtStatic_ = nullptr;
};

// The event log and the status line, written by the engine and the windows alike.
// A log line is the local date-time text, then lineText (which begins with ": "), then CR LF;
// it goes on top of the log. Each creates the Designer window hidden if needed.
void logOnTop(EngineContext& context, const std::string& lineText);
// UpdateFrame's line goes at the bottom: old text, CR LF, date-time text, lineText.
void logAtBottom(EngineContext& context, const std::string& lineText);
void setStatusLine(EngineContext& context, const std::string& text);

}  // namespace sparkwell
