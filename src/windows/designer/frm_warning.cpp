/*
 * Builds the warning window: a fixed-size client area holding a label with multi-paragraph
 * instructions, a button that puts the opening routine on the clipboard, and a close button.
 * Closing, by the button or the close box, asks the ToolWindowSet to unload the window, which
 * destroys this object. Handlers therefore copy what they need into locals before that call. The
 * copy handler keeps the window's life token and checks it after its modal box, so it closes only
 * a window that is still loaded.
 */
#include "windows/designer/frm_warning.h"

#include "control/engine_context.h"
#include "control/guarded.h"
#include "windows/designer/routine_generator.h"
#include "windows/tool_window_set.h"
#include "platform/platform.h"

namespace sparkwell {
namespace {

// A blank line between paragraphs is two CR LF pairs.
constexpr const char* kParagraphBreak = "\r\n\r\n";

// Five paragraphs joined by kParagraphBreak, with no break after the last.
std::string warningText() {
    return std::string("You cannot launch Sparkwell Designer Module without initializing Sparkwell from within "
                       "Storyloom first.") +
           kParagraphBreak +
           "In order to fix this problem please click the 'Copy VBS routine to clipboard' button and paste it in "
           "Storyloom." +
           kParagraphBreak +
           "You can either copy this routine to the Advanced HotSpot Properties or to the global VBS Procedures." +
           kParagraphBreak +
           "Next you call the routine from within Storyloom and launch the Sparkwell Designer Module." +
           kParagraphBreak + "Please, also check out the included demo project... Good luck.";
}

}  // namespace

frmWarning::frmWarning(ToolWindowSet& windows)
    : windows_(windows), life_(windows.newWindowLife()), window_(windows.context().platform().createWindow("frmWarning")) {
    // The controls below leave an 8-pixel margin: the label spans 8 + 457 = 465 of 473, and the
    // buttons end at 232 + 33 = 265 of 273.
    window_->setClientSize(473, 273);
    txtWarning = &window_->addLabel("txtWarning", "", nullptr, Place{8, 8, 457, 217});
    cmdCreateRoutine = &window_->addButton("cmdCreateRoutine", "Copy VBS routine to clipboard", nullptr,
                                           Place{8, 232, 225, 33});
    // Two 225-wide buttons side by side: the first ends at 233, this one spans 240 to 465.
    cmdExit = &window_->addButton("cmdExit", "Close", nullptr, Place{240, 232, 225, 33});
    cmdCreateRoutine->onClick([this] { cmdCreateRoutine_Click(); });
    cmdExit->onClick([this] { cmdExit_Click(); });
    // The close box closes it as "Close" does; the next showing builds it afresh.
    window_->onCloseRequest([this] { cmdExit_Click(); });

    // Title and text are set under the guard tagged D2 rather than bare in the constructor.
    runGuarded(windows_.context().platform(), "D2", [this] {
        window_->setTitle("WARNING: Sparkwell 1.0 not initialized...");
        txtWarning->setCaption(warningText());
    });
}

frmWarning::~frmWarning() = default;

void frmWarning::cmdExit_Click() {
    // The lambda captures this local, not this, because unloadWarning destroys the object whose
    // members it would read.
    ToolWindowSet& windows = windows_;
    // Unloading destroys this object: nothing of it is touched afterwards.
    runGuarded(windows.context().platform(), "D1", [&windows] { windows.unloadWarning(); });
}

void frmWarning::cmdCreateRoutine_Click() {
    ToolWindowSet& windows = windows_;
    // Copied before the message box so it can be compared after the box returns.
    const WindowLife life = life_;
    Platform& platform = windows.context().platform();
    runGuarded(platform, "D3", [&] {
        // Built before the clipboard is cleared, so a failure while building leaves the clipboard
        // as it was.
        const std::string routine = openingRoutine(platform);
        platform.clearClipboard();
        platform.setClipboardText(routine);
        platform.messageBox(kStyleInformation, "Routine copied to clipboard...",
                            "The initial routine to open the Designer Module is now available on your clipboard. "
                            "Just paste the routine in Storyloom and call it from a hotspot or from the VBS "
                            "procedures.");
        // The box is modal but lets the host's events run: one may have unloaded this window.
        if (!windows.isLoaded(life)) return;
        cmdExit_Click();  // the last step: this object is gone after it
    });
}

}  // namespace sparkwell
