#pragma once
#include "control/tool_windows.h"
#include "platform/window_values.h"
#include "windows/window_life.h"

#include <cstddef>
#include <memory>
#include <optional>

namespace sparkwell {

class EngineContext;
class frmDebug;
class frmFileSelector;
class frmWarning;

// The component's three tool windows on one engine context: each created, hidden, on its first
// use. While it lives it is the context's windows; a host makes it after the context and
// before the components, so it outlives their teardown.
class ToolWindowSet final : public ToolWindows {
public:
    explicit ToolWindowSet(EngineContext& context);
    ~ToolWindowSet() override;
    ToolWindowSet(const ToolWindowSet&) = delete;
    ToolWindowSet& operator=(const ToolWindowSet&) = delete;

    EngineContext& context() { return context_; }

    // The Designer Module window, created and loaded hidden if it does not exist yet.
    frmDebug& designer();
    bool hasDesigner() const { return designer_ != nullptr; }
    // True while the window made with life is loaded. A modal box lets other events run, and
    // the host may unload the window meanwhile, and even make a new one in its place: its
    // handlers ask this with the life they took before the box, never the window itself.
    bool isLoaded(WindowLife life) const;
    // The life of a window being made; each window takes one as it is constructed.
    WindowLife newWindowLife() { return ++lastLife_; }
    void unloadDesigner();

    // The File Selector Module window, likewise. Unloading runs its unload step first.
    frmFileSelector& fileSelector();
    bool hasFileSelector() const { return fileSelector_ != nullptr; }
    void unloadFileSelector();

    // The not-initialised warning window, likewise.
    frmWarning& warning();
    bool hasWarning() const { return warning_ != nullptr; }
    void unloadWarning();

    // --- ToolWindows ---
    void designerNeeded() override { designer(); }
    bool designerLoaded() const override { return hasDesigner(); }
    void refreshDesigner() override;
    void refreshFileInfo() override;
    void showDesigner() override;
    void showWarning() override;
    std::array<std::string, 4> designerGeometryTexts() override;
    void eventLogLineOnTop(const std::string& line) override;
    void eventLogLineAtBottom(const std::string& line) override;
    void eventLogReplaced() override;
    void statusLineChanged() override;
    void unloadAll() override;

    // Which windows are loaded at one moment of a run, and what each shows.
    struct Snapshot {
        std::optional<WindowValues> designer;
        std::optional<WindowValues> fileSelector;
        std::optional<WindowValues> warning;
        WindowLife lastLife = 0;

        std::size_t bytes() const;
    };
    Snapshot snapshot() const;
    // Makes and ends windows so that the loaded ones are those of the snapshot, without their
    // load and unload steps (nothing is logged), and sets their widgets back. A handler that
    // the restored widgets raise may change the models: the caller restores those afterwards
    // and calls this again, which then changes only what those handlers touched.
    void restore(const Snapshot& snapshot);

private:
    EngineContext& context_;
    std::unique_ptr<frmDebug> designer_;
    std::unique_ptr<frmFileSelector> fileSelector_;
    std::unique_ptr<frmWarning> warning_;
    WindowLife lastLife_ = 0;
};

}  // namespace sparkwell
