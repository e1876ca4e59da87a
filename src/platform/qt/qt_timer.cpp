#include "platform/qt/qt_timer.h"

#include <QTimer>

#include <cstdint>

namespace sparkwell {

struct QtTimer::State {
    std::function<void()> onTick;
    QTimer* clock = nullptr;  // ours; null once the Timer is gone
    int interval = 0;
    bool enabled = false;
    bool running = false;
    std::uint64_t starts = 0;  // countdown restarts, to tell whether a handler re-armed its timer

    // A fresh countdown; an interval of 0 or below never ticks.
    void restart() {
        ++starts;
        if (clock == nullptr) return;
        if (enabled && interval > 0) clock->start(interval);
        else clock->stop();
    }

    void fire() {
        // The pump inside a handler may bring this timer's next tick; it is not delivered.
        if (running || clock == nullptr || !enabled) return;
        const std::uint64_t startsBefore = starts;
        struct Running {
            bool& flag;
            explicit Running(bool& f) : flag(f) { flag = true; }
            ~Running() { flag = false; }
        } guard(running);
        onTick();
        if (clock == nullptr || !enabled) return;
        // Unless the handler re-armed it (and that countdown is still going), the next
        // countdown starts now that the tick has ended.
        if (starts == startsBefore || !clock->isActive()) restart();
    }
};

QtTimer::QtTimer(int intervalMs, bool enabled, std::function<void()> onTick) : state_(std::make_shared<State>()) {
    state_->onTick = std::move(onTick);
    state_->interval = intervalMs;
    state_->enabled = enabled;
    state_->clock = new QTimer;
    state_->clock->setSingleShot(true);
    state_->clock->setTimerType(Qt::PreciseTimer);
    // The tick holds the state while it runs; the connection itself must not keep it alive.
    QObject::connect(state_->clock, &QTimer::timeout, state_->clock, [weak = std::weak_ptr<State>(state_)] {
        if (const auto state = weak.lock()) state->fire();
    });
    state_->restart();
}

QtTimer::~QtTimer() {
    QTimer* clock = state_->clock;
    state_->clock = nullptr;
    state_->enabled = false;
    clock->stop();
    QObject::disconnect(clock, nullptr, nullptr, nullptr);
    // Destroyed from its own tick, the QTimer is still inside its timeout signal.
    if (state_->running) clock->deleteLater();
    else delete clock;
}

void QtTimer::setInterval(int ms) {
    state_->interval = ms;
    state_->restart();
}

int QtTimer::interval() const { return state_->interval; }

void QtTimer::setEnabled(bool enabled) {
    if (enabled == state_->enabled) return;
    state_->enabled = enabled;
    if (enabled) state_->restart();
    else state_->clock->stop();
}

bool QtTimer::enabled() const { return state_->enabled; }

}  // namespace sparkwell
