#pragma once
#include "windows/window_life.h"
#include "platform/widgets.h"

#include <memory>
#include <string>

namespace sparkwell {

class ToolWindowSet;

// The window OpenDesignModule shows while the engine has no host surface: how to initialise
// it first, and a ready-made opening routine for the clipboard.
class frmWarning {
public:
    explicit frmWarning(ToolWindowSet& windows);
    ~frmWarning();
    frmWarning(const frmWarning&) = delete;
    frmWarning& operator=(const frmWarning&) = delete;

    Window& window() { return *window_; }
    WindowLife life() const { return life_; }
    void cmdCreateRoutine_Click();
    void cmdExit_Click();

    Label* txtWarning = nullptr;
    Button* cmdCreateRoutine = nullptr;
    Button* cmdExit = nullptr;

private:
    ToolWindowSet& windows_;
    const WindowLife life_;
    std::unique_ptr<Window> window_;
};

}  // namespace sparkwell
