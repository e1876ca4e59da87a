#pragma once
#include "control/engine_state.h"
#include "control/random.h"

#include <memory>

namespace sparkwell {

class Platform;
class frmDebug;
class frmFileSelector;
class frmWarning;

// What every component on one thread shares: the engine state, the random generator, the
// platform, and the tool windows (created hidden on first touch). A host makes one per thread;
// a test makes a fresh one, so nothing leaks from one test into the next.
class EngineContext {
public:
    explicit EngineContext(Platform& platform, std::uint64_t seed = 1);
    ~EngineContext();
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    Platform& platform() { return platform_; }
    EngineState& state() { return *state_; }
    Random& random() { return random_; }

    // The Designer Module window, created and loaded hidden if it does not exist yet.
    frmDebug& designer();
    bool hasDesigner() const { return designer_ != nullptr; }
    void unloadDesigner();

    // The File Selector Module window, likewise. Unloading runs its unload step first.
    frmFileSelector& fileSelector();
    bool hasFileSelector() const { return fileSelector_ != nullptr; }
    void unloadFileSelector();

    // The not-initialised warning window, likewise.
    frmWarning& warning();
    bool hasWarning() const { return warning_ != nullptr; }
    void unloadWarning();

private:
    Platform& platform_;
    std::unique_ptr<EngineState> state_;  // 400 KB of particles: on the heap
    Random random_;
    std::unique_ptr<frmDebug> designer_;
    std::unique_ptr<frmFileSelector> fileSelector_;
    std::unique_ptr<frmWarning> warning_;
};

}  // namespace sparkwell
