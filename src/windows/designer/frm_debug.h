#pragma once
#include "windows/window_life.h"
#include "platform/widgets.h"

#include <memory>
#include <string>

namespace sparkwell {

class EngineContext;
class ToolWindowSet;

// The Designer Module window: every engine setting as a field, the engine's remote control,
// the status line and the event log, and the routine generator. One per engine context; it is
// created and loaded hidden on first touch and shown only by OpenDesignModule. The log and the
// status line are the context's texts; the window mirrors them while it is shown.
class frmDebug {
public:
    explicit frmDebug(ToolWindowSet& windows);
    ~frmDebug();
    frmDebug(const frmDebug&) = delete;
    frmDebug& operator=(const frmDebug&) = delete;

    Window& window() { return *window_; }
    WindowLife life() const { return life_; }
    // Shows and activates the window with the log and status line as they stand.
    void show();

    // --- the mirror of the context's log and status line ---
    void mirrorLogLineOnTop(const std::string& line);
    void mirrorLogLineAtBottom(const std::string& line);
    void mirrorLogReplaced();
    void mirrorStatusLine();
    void mirrorTexts();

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
    // False while the window is hidden: a hidden window's boxes are left alone and brought
    // up to date whole when it shows.
    bool mirrorNeeded();

    ToolWindowSet& windows_;
    const WindowLife life_;
    EngineContext& context_;
    std::unique_ptr<Window> window_;
    bool mirrored_ = false;
};

}  // namespace sparkwell
