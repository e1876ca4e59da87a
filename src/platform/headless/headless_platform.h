#pragma once
#include "platform/platform.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sparkwell {

struct RecordedMessage {
    std::int64_t timeMs = 0;
    int style = 0;
    std::string title;
    std::string text;
};

// The deterministic backend: a virtual clock that moves only when told to, timers that tick
// in deadline order as it moves (equal deadlines in the order the timers were created), a pump
// that runs what is due now and what the caller queued for the next yield, message boxes that
// are recorded and answered with OK at once, an in-memory clipboard, and a date-time text made
// from a fixed start and the virtual clock (or fixed outright by a test).
class HeadlessPlatform : public Platform {
public:
    // The picture loader is injected so that the core need not link the decoder; pass
    // nullptr to get a loader that refuses every file.
    explicit HeadlessPlatform(std::unique_ptr<PictureLoader> loader = nullptr);
    ~HeadlessPlatform() override;

    std::unique_ptr<Timer> createTimer(int intervalMs, bool enabled, std::function<void()> onTick) override;
    void doEvents() override;
    bool yieldMayRunSomething() const override;
    void messageBox(int style, const std::string& title, const std::string& text) override;
    void clearClipboard() override;
    void setClipboardText(const std::string& text) override;
    std::string clipboardText() const override;
    std::string dateTimeText() const override;
    char decimalSeparator() const override { return decimalSeparator_; }
    PictureLoader& pictureLoader() override;
    std::unique_ptr<Window> createWindow(const std::string& name) override;
    std::optional<std::string> openFileDialog(const OpenFileRequest& request) override;

    // --- the test's and the command line's side ---
    std::int64_t now() const { return nowMs_; }
    // Lets ms of virtual time pass: every timer tick due up to now + ms runs, in time order,
    // with the clock standing at each tick's deadline; queued actions run first.
    void advance(std::int64_t ms);
    // Runs action at the next yield (doEvents) or, if none comes, at the next advance.
    void queueForNextYield(std::function<void()> action);
    // Makes every yield count as one that may run something, so the engine takes its slow,
    // step-by-step path throughout (for tests that compare it with the fast one).
    void setYieldsAlwaysMayRun(bool may) { yieldsAlwaysMayRun_ = may; }
    // Number of doEvents calls so far.
    std::uint64_t yields() const { return yields_; }

    const std::vector<RecordedMessage>& messages() const { return messages_; }
    void clearMessages() { messages_.clear(); }
    // Called for every message box as it is shown (the command line prints them).
    void onMessage(std::function<void(const RecordedMessage&)> listener) { messageListener_ = std::move(listener); }

    // The open-file dialog answers with the queued answers in order (a path, or nothing for
    // a cancel); with none queued it is cancelled. Every request is recorded.
    void answerOpenFile(std::optional<std::string> answer) { fileAnswers_.push_back(std::move(answer)); }
    const std::vector<OpenFileRequest>& openFileRequests() const { return fileRequests_; }
    // Called for every open-file dialog as it is shown, before it is answered: the dialog is
    // modal but lets the host's events run meanwhile.
    void onOpenFile(std::function<void(const OpenFileRequest&)> listener) { fileListener_ = std::move(listener); }

    // Fix the date-time text; without it the text is the start (2000-01-01 00:00:00) plus the
    // virtual clock, as "YYYY-MM-DD HH:MM:SS".
    void setDateTimeText(std::string text) { fixedDateTime_ = std::move(text); }
    // The separator a locale would show; an engine context made afterwards reads with it.
    void setDecimalSeparator(char c) { decimalSeparator_ = c; }

    // Where a run stands, as far as the platform knows: the clock, each timer's schedule, what
    // is queued and what was recorded. Restoring it puts a run back at that moment.
    struct Snapshot {
        struct TimerState {
            std::uint64_t id = 0;
            int interval = 0;
            bool enabled = false;
            bool running = false;
            std::int64_t deadline = 0;
            std::uint64_t starts = 0;
        };
        std::int64_t nowMs = 0;
        std::uint64_t yields = 0;
        std::vector<TimerState> timers;
        std::deque<std::function<void()>> queued;
        std::vector<RecordedMessage> messages;
        std::string clipboard;
        std::size_t fileRequests = 0;
        std::deque<std::optional<std::string>> fileAnswers;

        std::size_t bytes() const;
    };
    Snapshot snapshot() const;
    // False, changing nothing, when the timers are not the ones the snapshot was taken of (one
    // was made or destroyed since). File requests made since are forgotten; earlier ones stay.
    bool restore(const Snapshot& snapshot);

    // A desktop run on virtual time: the clock and the timers stay ours, while windows, message
    // boxes, the open-file dialog and the clipboard are desktop's. Every box is still recorded.
    // Pass nullptr to go back to the in-memory ones.
    void useDesktop(Platform* desktop) { desktop_ = desktop; }
    // While set, boxes are recorded and not shown on the desktop: a stretch replayed to reach a
    // moment again shows no report that was already shown.
    void setDesktopBoxesQuiet(bool quiet) { desktopBoxesQuiet_ = quiet; }

    struct TimerSlot;  // defined in the .cpp

private:
    void runDueTimers();
    void runQueuedActions();
    // Whether an enabled, idle timer is due at the current virtual time.
    bool timerDueNow() const;
    // Every change of a timer's schedule or state: forgets that the timers were found quiet.
    void timersChanged() { ++timerEpoch_; }

    std::unique_ptr<PictureLoader> loader_;
    std::int64_t nowMs_ = 0;
    std::uint64_t yields_ = 0;
    bool yieldsAlwaysMayRun_ = false;
    std::vector<TimerSlot*> timers_;  // in creation order; slots owned by their Timer objects
    std::uint64_t nextTimerId_ = 1;
    Platform* desktop_ = nullptr;
    bool desktopBoxesQuiet_ = false;
    std::uint64_t timerEpoch_ = 1;
    mutable std::uint64_t quietEpoch_ = 0;  // the epoch and time at which no timer was due
    mutable std::int64_t quietAtMs_ = 0;
    std::deque<std::function<void()>> queued_;
    std::vector<RecordedMessage> messages_;
    std::function<void(const RecordedMessage&)> messageListener_;
    std::string clipboard_;
    std::deque<std::optional<std::string>> fileAnswers_;
    std::vector<OpenFileRequest> fileRequests_;
    std::function<void(const OpenFileRequest&)> fileListener_;
    std::optional<std::string> fixedDateTime_;
    char decimalSeparator_ = '.';
    friend class HeadlessTimer;
};

}  // namespace sparkwell
