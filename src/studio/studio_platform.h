#pragma once
#include "platform/qt/qt_platform.h"

#include <functional>

namespace sparkwell {

// The desktop backend as the studio uses it: it also knows whether an engine routine is on the
// stack. A render tick yields to the event loop twice per particle, and a message box or file
// dialog runs a loop of its own, so a menu action can arrive in the middle of a routine; the
// studio must not destroy the component under it then, and waits until everything has returned.
class StudioPlatform : public QtPlatform {
public:
    using QtPlatform::QtPlatform;

    std::unique_ptr<Timer> createTimer(int intervalMs, bool enabled, std::function<void()> onTick) override;
    void doEvents() override;
    void messageBox(int style, const std::string& title, const std::string& text) override;
    std::optional<std::string> openFileDialog(const OpenFileRequest& request) override;

    // True while a timer tick, a yield, a modal box or a call the studio marked is running.
    bool busy() const { return depth_ > 0; }
    // Called each time the last of them returns.
    void onSettled(std::function<void()> listener) { settled_ = std::move(listener); }

    // Marks a call of the studio's own into the component (a menu command, a script run).
    class Busy {
    public:
        explicit Busy(StudioPlatform& platform) : platform_(platform) { ++platform_.depth_; }
        ~Busy() { platform_.leave(); }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        StudioPlatform& platform_;
    };

private:
    void leave();

    int depth_ = 0;
    std::function<void()> settled_;
};

}  // namespace sparkwell
