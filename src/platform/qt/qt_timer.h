#pragma once
#include "platform/timer.h"

#include <functional>
#include <memory>

namespace sparkwell {

// A Timer on a single-shot QTimer that is started again when each tick ends, so the next
// countdown begins after the handler, as the engine's timers expect. A handler may yield to
// the pump, stop, re-arm or destroy its own timer; a tick that comes due while its handler
// still runs is dropped rather than delivered inside it.
class QtTimer : public Timer {
public:
    QtTimer(int intervalMs, bool enabled, std::function<void()> onTick);
    ~QtTimer() override;
    QtTimer(const QtTimer&) = delete;
    QtTimer& operator=(const QtTimer&) = delete;

    void setInterval(int ms) override;
    int interval() const override;
    void setEnabled(bool enabled) override;
    bool enabled() const override;

    struct State;  // shared with the tick in progress, so a handler may destroy its timer

private:
    std::shared_ptr<State> state_;
};

}  // namespace sparkwell
