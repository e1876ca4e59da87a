#include "platform/headless/headless_platform.h"

#include "base/failure.h"
#include "platform/headless/headless_widgets.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace sparkwell {

// One timer's state as the platform schedules it. The Timer object owns it; a tick in progress
// holds it too, so that a handler may destroy its own timer without pulling the slot (and the
// handler itself) from under the running call.
struct HeadlessPlatform::TimerSlot : std::enable_shared_from_this<TimerSlot> {
    HeadlessPlatform* platform = nullptr;  // null once unregistered or the platform is gone
    std::uint64_t id = 0;                  // never reused on one platform
    std::function<void()> onTick;
    int interval = 0;
    bool enabled = false;
    bool running = false;
    std::int64_t deadline = 0;
    std::uint64_t starts = 0;  // countdown restarts, to tell whether a handler re-armed its timer

    bool dueBy(std::int64_t limit) const { return enabled && !running && interval > 0 && deadline <= limit; }

    void setRunning(bool isRunning) {
        running = isRunning;
        if (platform != nullptr) platform->timersChanged();
    }

    void restart() {
        if (platform != nullptr) {
            deadline = platform->nowMs_ + interval;
            platform->timersChanged();
        }
        ++starts;
    }
};

class HeadlessTimer : public Timer {
public:
    using Slot = HeadlessPlatform::TimerSlot;

    HeadlessTimer(HeadlessPlatform& platform, int intervalMs, bool enabled, std::function<void()> onTick)
        : slot_(std::make_shared<Slot>()) {
        slot_->platform = &platform;
        slot_->id = platform.nextTimerId_++;
        slot_->onTick = std::move(onTick);
        slot_->interval = intervalMs;
        slot_->enabled = enabled;
        slot_->restart();
        platform.timers_.push_back(slot_.get());
    }

    ~HeadlessTimer() override {
        if (slot_->platform != nullptr) {
            std::erase(slot_->platform->timers_, slot_.get());
            slot_->platform->timersChanged();
        }
        slot_->platform = nullptr;
        slot_->enabled = false;
    }

    HeadlessTimer(const HeadlessTimer&) = delete;
    HeadlessTimer& operator=(const HeadlessTimer&) = delete;

    void setInterval(int ms) override {
        slot_->interval = ms;
        slot_->restart();
    }
    int interval() const override { return slot_->interval; }
    void setEnabled(bool enabled) override {
        if (enabled == slot_->enabled) return;
        slot_->enabled = enabled;
        if (enabled) slot_->restart();
        else if (slot_->platform != nullptr) slot_->platform->timersChanged();
    }
    bool enabled() const override { return slot_->enabled; }

private:
    std::shared_ptr<Slot> slot_;
};

namespace {

class RefusingPictureLoader : public PictureLoader {
public:
    using PictureLoader::load;
    Image load(const std::string& path, const PictureLimits&) override {
        throw Failure("No picture loader: cannot read " + path);
    }
};

// The enabled, idle timer with the earliest deadline at or before limit; equal deadlines go
// to the one created first, which is the one earlier in the list.
HeadlessPlatform::TimerSlot* earliestDue(const std::vector<HeadlessPlatform::TimerSlot*>& timers, std::int64_t limit) {
    HeadlessPlatform::TimerSlot* best = nullptr;
    for (auto* slot : timers)
        if (slot->dueBy(limit) && (best == nullptr || slot->deadline < best->deadline)) best = slot;
    return best;
}

// Runs one tick. Unless the handler stopped or re-armed the timer, the next countdown starts
// when the tick ends, as a toolkit timer's does.
void fire(HeadlessPlatform::TimerSlot& slot) {
    const auto keep = slot.shared_from_this();
    const std::uint64_t starts = slot.starts;
    struct Running {
        HeadlessPlatform::TimerSlot& slot;
        explicit Running(HeadlessPlatform::TimerSlot& s) : slot(s) { set(true); }
        ~Running() { set(false); }
        void set(bool running) { slot.setRunning(running); }
    } running(slot);
    slot.onTick();
    if (slot.platform != nullptr && slot.enabled && slot.starts == starts) slot.restart();
}

}  // namespace

HeadlessPlatform::HeadlessPlatform(std::unique_ptr<PictureLoader> loader)
    : loader_(loader ? std::move(loader) : std::make_unique<RefusingPictureLoader>()) {}

HeadlessPlatform::~HeadlessPlatform() {
    // Timers may outlive us; they must no longer reach back.
    for (auto* slot : timers_) slot->platform = nullptr;
}

std::unique_ptr<Timer> HeadlessPlatform::createTimer(int intervalMs, bool enabled, std::function<void()> onTick) {
    return std::make_unique<HeadlessTimer>(*this, intervalMs, enabled, std::move(onTick));
}

void HeadlessPlatform::doEvents() {
    ++yields_;
    if (!queued_.empty()) runQueuedActions();
    if (timerDueNow()) runDueTimers();
}

bool HeadlessPlatform::yieldMayRunSomething() const {
    return yieldsAlwaysMayRun_ || !queued_.empty() || timerDueNow();
}

bool HeadlessPlatform::timerDueNow() const {
    // The render loop asks at every particle; between changes to the timers or the clock the
    // answer stays what the last scan found.
    if (quietEpoch_ == timerEpoch_ && quietAtMs_ == nowMs_) return false;
    if (earliestDue(timers_, nowMs_) != nullptr) return true;
    quietEpoch_ = timerEpoch_;
    quietAtMs_ = nowMs_;
    return false;
}

void HeadlessPlatform::runQueuedActions() {
    // Only what was queued before this call: an action that queues another leaves it for the
    // next yield, so a self-requeueing action cannot hold the pump forever.
    for (std::size_t n = queued_.size(); n > 0 && !queued_.empty(); --n) {
        auto action = std::move(queued_.front());
        queued_.pop_front();
        if (action) action();
    }
}

void HeadlessPlatform::runDueTimers() {
    // A tick restarts its timer at a later deadline (or stops it), so each due timer runs
    // once; the scan is over the few live timers and allocates nothing.
    while (TimerSlot* slot = earliestDue(timers_, nowMs_)) fire(*slot);
}

void HeadlessPlatform::advance(std::int64_t ms) {
    runQueuedActions();
    const std::int64_t target = nowMs_ + std::max<std::int64_t>(ms, 0);
    while (TimerSlot* slot = earliestDue(timers_, target)) {
        nowMs_ = std::max(nowMs_, slot->deadline);
        fire(*slot);
    }
    nowMs_ = std::max(nowMs_, target);
}

void HeadlessPlatform::queueForNextYield(std::function<void()> action) { queued_.push_back(std::move(action)); }

void HeadlessPlatform::messageBox(int style, const std::string& title, const std::string& text) {
    const RecordedMessage message{nowMs_, style, title, text};
    messages_.push_back(message);
    if (messageListener_) messageListener_(message);
    if (desktop_ != nullptr && !desktopBoxesQuiet_) desktop_->messageBox(style, title, text);
}

void HeadlessPlatform::clearClipboard() {
    if (desktop_ != nullptr) return desktop_->clearClipboard();
    clipboard_.clear();
}
void HeadlessPlatform::setClipboardText(const std::string& text) {
    if (desktop_ != nullptr) return desktop_->setClipboardText(text);
    clipboard_ = text;
}
std::string HeadlessPlatform::clipboardText() const {
    return desktop_ != nullptr ? desktop_->clipboardText() : clipboard_;
}

std::string HeadlessPlatform::dateTimeText() const {
    if (fixedDateTime_) return *fixedDateTime_;
    using namespace std::chrono;
    const sys_seconds start = sys_days{year{2000} / January / 1};
    const sys_seconds at = start + floor<seconds>(milliseconds{nowMs_});
    const sys_days day = floor<days>(at);
    const year_month_day date{day};
    const hh_mm_ss time{at - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}


PictureLoader& HeadlessPlatform::pictureLoader() { return *loader_; }

std::unique_ptr<Window> HeadlessPlatform::createWindow(const std::string& name) {
    if (desktop_ != nullptr) return desktop_->createWindow(name);
    return std::make_unique<HeadlessWindow>(name);
}

std::optional<std::string> HeadlessPlatform::openFileDialog(const OpenFileRequest& request) {
    fileRequests_.push_back(request);
    if (fileListener_) fileListener_(request);
    if (desktop_ != nullptr) return desktop_->openFileDialog(request);
    if (fileAnswers_.empty()) return std::nullopt;
    auto answer = std::move(fileAnswers_.front());
    fileAnswers_.pop_front();
    return answer;
}

std::size_t HeadlessPlatform::Snapshot::bytes() const {
    std::size_t total = sizeof(*this) + timers.size() * sizeof(TimerState) + clipboard.size() +
                        queued.size() * sizeof(std::function<void()>);
    for (const RecordedMessage& m : messages) total += sizeof(m) + m.title.size() + m.text.size();
    return total;
}

HeadlessPlatform::Snapshot HeadlessPlatform::snapshot() const {
    Snapshot s;
    s.nowMs = nowMs_;
    s.yields = yields_;
    for (const TimerSlot* slot : timers_)
        s.timers.push_back({slot->id, slot->interval, slot->enabled, slot->running, slot->deadline, slot->starts});
    s.queued = queued_;
    s.messages = messages_;
    s.clipboard = clipboard_;
    s.fileRequests = fileRequests_.size();
    s.fileAnswers = fileAnswers_;
    return s;
}

bool HeadlessPlatform::restore(const Snapshot& s) {
    if (s.timers.size() != timers_.size()) return false;
    for (std::size_t i = 0; i < timers_.size(); ++i)
        if (timers_[i]->id != s.timers[i].id) return false;
    for (std::size_t i = 0; i < timers_.size(); ++i) {
        TimerSlot& slot = *timers_[i];
        const Snapshot::TimerState& state = s.timers[i];
        slot.interval = state.interval;
        slot.enabled = state.enabled;
        slot.running = state.running;
        slot.deadline = state.deadline;
        slot.starts = state.starts;
    }
    nowMs_ = s.nowMs;
    yields_ = s.yields;
    queued_ = s.queued;
    messages_ = s.messages;
    clipboard_ = s.clipboard;
    if (fileRequests_.size() > s.fileRequests) fileRequests_.resize(s.fileRequests);
    fileAnswers_ = s.fileAnswers;
    timersChanged();
    return true;
}

}  // namespace sparkwell
