#pragma once
#include "platform/widgets.h"

#include <memory>
#include <string>

namespace sparkwell {

class EngineContext;

// The Designer Module window: every engine setting as a field, the engine's remote control,
// the status line and the event log, and the routine generator. One per engine context; it is
// created and loaded hidden on first touch and shown only by OpenDesignModule.
class frmDebug {
public:
    explicit frmDebug(EngineContext& context);
    ~frmDebug();
    frmDebug(const frmDebug&) = delete;
    frmDebug& operator=(const frmDebug&) = delete;

    Window& window() { return *window_; }

    // --- routines other parts call ---
    // Fills every field from the engine state, adjusts the controls, logs ": New settings received".
    void UpdateDesignModule();
    // Enables, disables and relabels fields by the movement option and some field texts.
    void AdjustControls();
    // Logs ": Option " + o + ": " + the option's description.
    void LogMovementOption();
    // True when all 27 text fields hold numbers; otherwise shows the first one's message.
    bool ValidateSettings();

    // --- button handlers ---
    void cmdApply_Click();
    void cmdMakeSLRoutine_Click();
    void cmdStopEngine_Click();
    void cmdStartEngine_Click();
    void cmdPauseEngine_Click();
    void cmdResumeEngine_Click();
    void cmdClearScreen_Click();
    void cmdClearDebug_Click();
    void cmdSelectFile_Click();
    void cmdExit_Click();

    // --- the controls ---
    Frame* fraRuntime = nullptr;
    Frame* fraParameters = nullptr;
    Frame* fraControls = nullptr;
    TextBox* txtRunTime = nullptr;
    TextBox* txtStatic = nullptr;

    TextBox* txtW = nullptr;
    TextBox* txtH = nullptr;
    TextBox* txtX = nullptr;
    TextBox* txtY = nullptr;
    TextBox* txtEmitX = nullptr;
    TextBox* txtEmitY = nullptr;
    TextBox* txtRndEmitXLow = nullptr;
    TextBox* txtRndEmitXUp = nullptr;
    TextBox* txtRndEmitYLow = nullptr;
    TextBox* txtRndEmitYUp = nullptr;
    TextBox* txtPAmount = nullptr;
    TextBox* txtPSpeed = nullptr;
    TextBox* txtGOffset = nullptr;
    DropDownList* cmbLinGrav = nullptr;
    TextBox* txtXSpread = nullptr;
    TextBox* txtYSpread = nullptr;
    DropDownList* cmbOpt1 = nullptr;
    TextBox* txtWind = nullptr;
    TextBox* txtSwirl = nullptr;
    TextBox* txtLifeAss = nullptr;
    TextBox* txtLifeRnd = nullptr;
    TextBox* txtDOffsetBuf = nullptr;
    TextBox* txtTwinkle = nullptr;
    TextBox* txtPart1 = nullptr;
    TextBox* txtPart2 = nullptr;
    TextBox* txtPart3 = nullptr;
    TextBox* txtRefreshRate = nullptr;
    TextBox* txtRenderCycle = nullptr;
    DropDownList* cmbAfterRenderCycle = nullptr;
    TextBox* txtPreRenderCycle = nullptr;
    DropDownList* cmbRenderMethode = nullptr;

    Label* lblEmitX = nullptr;
    Label* lblEmitY = nullptr;
    Label* lblRndEmitXLow = nullptr;
    Label* lblRndEmitXUp = nullptr;
    Label* lblRndEmitYLow = nullptr;
    Label* lblRndEmitYUp = nullptr;
    Label* lblGOffset = nullptr;
    Label* lblLinGrav = nullptr;
    Label* lblXSpread = nullptr;
    Label* lblYSpread = nullptr;
    Label* lblTwinkle = nullptr;
    Label* lblPart1 = nullptr;
    Label* lblPart2 = nullptr;
    Label* lblPart3 = nullptr;
    Label* lblAfterRenderCycle = nullptr;
    Label* lblPreRenderCycle = nullptr;

    Button* cmdExit = nullptr;
    Button* cmdClearDebug = nullptr;
    Button* cmdStopEngine = nullptr;
    Button* cmdStartEngine = nullptr;
    Button* cmdPauseEngine = nullptr;
    Button* cmdResumeEngine = nullptr;
    Button* cmdClearScreen = nullptr;
    Button* cmdMakeSLRoutine = nullptr;
    Button* cmdApply = nullptr;
    Button* cmdSelectFile = nullptr;

private:
    EngineContext& context_;
    std::unique_ptr<Window> window_;
};

// The event log and the status line, written by the engine and the windows alike.
// A log line is the local date-time text, then lineText (which begins with ": "), then CR LF;
// it goes on top of the log. Each creates the Designer window hidden if needed.
void logOnTop(EngineContext& context, const std::string& lineText);
// UpdateFrame's line goes at the bottom: old text, CR LF, date-time text, lineText.
void logAtBottom(EngineContext& context, const std::string& lineText);
void setStatusLine(EngineContext& context, const std::string& text);

}  // namespace sparkwell
