#pragma once
#include "base/random.h"
#include "base/value.h"
#include "control/tool_windows.h"
#include "engine/engine_state.h"
#include "platform/log_text.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace sparkwell {

class Platform;

// What every component on one thread shares: the engine state, the random generator, the
// platform, the event log and the status line, and the tool windows when a host attached
// them. A host makes one per thread; a test makes a fresh one, so nothing leaks from one test
// into the next. Numbers are read and written with the platform's decimal separator while the
// context lives.
class EngineContext {
public:
    explicit EngineContext(Platform& platform, std::uint64_t seed = 1);
    ~EngineContext();
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    Platform& platform() { return platform_; }
    EngineState& state() { return *state_; }
    Random& random() { return random_; }

    // --- the tool windows, when attached (they attach and detach themselves) ---
    void attachWindows(ToolWindows* windows) { windows_ = windows; }
    ToolWindows* windows() { return windows_; }
    // Each of these creates the window it needs, hidden, on first use.
    void refreshDesigner();
    void refreshFileInfo();
    void showDesigner();
    void showWarning();
    std::array<std::string, 4> designerGeometryTexts();
    void unloadWindows();

    // --- the event log and the status line: the texts the Designer mirrors ---
    // A log line is the local date-time text, then lineText (which begins with ": "), then
    // CR LF; it goes on top. Writing either text creates the Designer hidden if needed, since
    // both live in that window.
    void logOnTop(const std::string& lineText);
    // UpdateFrame's line goes at the bottom: old text, CR LF, date-time text, lineText.
    void logAtBottom(const std::string& lineText);
    void clearEventLog();
    void setStatusLine(const std::string& text);
    const std::string& eventLog() const { return log_.text(); }
    const std::string& statusLine() const { return status_; }
    // The Designer's own start and end: a loaded Designer starts with an empty log and
    // statusText; an unloaded one takes both texts with it. Windows are not told.
    void resetTexts(const std::string& statusText);

    // The shared state at one moment of a run: settings and particles, the generator, the log
    // and the status line. Restoring tells no window; the caller refreshes them.
    // The state is 400 KB of particles: held on the heap, never on a stack that may be small.
    struct Snapshot {
        std::shared_ptr<const EngineState> state;
        Random random;
        std::string log;
        std::string status;
    };
    Snapshot snapshot() const { return {std::make_shared<const EngineState>(*state_), random_, log_.text(), status_}; }
    void restore(const Snapshot& snapshot) {
        *state_ = *snapshot.state;
        random_ = snapshot.random;
        log_.set(snapshot.log);
        status_ = snapshot.status;
    }

private:
    Platform& platform_;
    DecimalSeparatorScope separator_;
    std::unique_ptr<EngineState> state_;  // 400 KB of particles: on the heap
    Random random_;
    ToolWindows* windows_ = nullptr;
    LogText log_;
    std::string status_;
};

}  // namespace sparkwell
