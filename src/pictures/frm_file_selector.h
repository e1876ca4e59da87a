#pragma once
#include "platform/widgets.h"

#include <memory>

namespace sparkwell {

class EngineContext;

// The File Selector Module window; its rows and previews come with the window work.
class frmFileSelector {
public:
    explicit frmFileSelector(EngineContext& context);
    ~frmFileSelector();

    Window& window() { return *window_; }
    // Reloads the view of the eight file settings.
    void UpdateFileInfo();

private:
    EngineContext& context_;
    std::unique_ptr<Window> window_;
};

}  // namespace sparkwell
