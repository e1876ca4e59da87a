/*
 * Draws a render's progress on one terminal line and lets a signal erase it. begin() records the
 * stretch of virtual time, the frame count so far and the wall start. update() redraws no sooner
 * than kShowAfterSeconds after begin() and then at most every kRedrawEverySeconds, estimating what
 * is left from the pace. clear() and end() erase the line. setShown mirrors the shown flag into an
 * atomic, so the handler installed by clearOnInterrupt writes the erase sequence only while a bar
 * stands.
 */
#include "cli/progress_bar.h"

#include "export/output_file.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace sparkwell {

namespace {

constexpr int kBarWidth = 24;

// About how long: "<1 s", "~12 s", "~3 min 05 s".
std::string secondsText(double seconds) {
    // Negative input counts as zero; for example 185.4 rounds to 185, which gives "~3 min 05 s".
    const long long whole = std::llround(std::max(seconds, 0.0));
    if (whole < 1) return "<1 s";
    if (whole < 60) return "~" + std::to_string(whole) + " s";
    char text[32];
    std::snprintf(text, sizeof text, "~%lld min %02lld s", whole / 60, whole % 60);
    return text;
}

// What the signal handler needs to clear the line: the descriptor, and whether a bar stands on
// it now. Atomics, read without a lock.
std::atomic<int> gInterruptFd{-1};
std::atomic<bool> gBarShown{false};

void clearLineOnInterrupt() {
    const int fd = gInterruptFd.load();
    if (fd < 0 || !gBarShown.load()) return;
    // Carriage return, then erase to the end of the line, written with ::write because streams
    // cannot be used from a signal handler.
    static constexpr char kClear[] = "\r\033[K";
    [[maybe_unused]] const ssize_t wrote = ::write(fd, kClear, sizeof kClear - 1);
}

}  // namespace

void ProgressBar::clearOnInterrupt(int fd) {
    gInterruptFd = fd;
    setInterruptNotice(clearLineOnInterrupt);
}

void ProgressBar::setShown(bool shown) {
    shown_ = shown;
    // The atomic copy is what the interrupt handler reads.
    gBarShown = shown;
}

double ProgressBar::steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

ProgressBar::ProgressBar(std::ostream& out, bool enabled, Clock clock)
    : out_(out), enabled_(enabled), clock_(std::move(clock)) {}

ProgressBar::~ProgressBar() { end(); }

void ProgressBar::begin(std::int64_t startMs, std::int64_t endMs) {
    if (!enabled_) return;
    active_ = true;
    startMs_ = startMs;
    endMs_ = endMs;
    // Frames counted before begin() are left out of the pace.
    framesAtBegin_ = frames_;
    beganAt_ = clock_();
}

std::string ProgressBar::lineFor(std::int64_t nowMs, std::int64_t endMs, std::int64_t frames, std::int64_t framesInAll,
                                 double secondsLeft) {
    // An endMs of zero or less shows as done; 1140 of 3000 gives share 0.38, 9 of 24 marks and
    // 38%.
    const double share = endMs > 0 ? std::clamp(static_cast<double>(nowMs) / static_cast<double>(endMs), 0.0, 1.0) : 1.0;
    const int filled = static_cast<int>(share * kBarWidth);
    std::string line = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                       std::string(static_cast<std::size_t>(kBarWidth - filled), '.') + "]";
    char percent[8];
    std::snprintf(percent, sizeof percent, "%4d%%", static_cast<int>(share * 100));
    line += percent;
    line += "  frame " + std::to_string(frames) + " of " +
            (framesInAll >= 0 ? "~" + std::to_string(framesInAll) : std::string("?"));
    line += "  " + std::to_string(nowMs) + "/" + std::to_string(endMs) + " ms";
    line += "  " + (secondsLeft >= 0 ? secondsText(secondsLeft) : std::string("?")) + " left";
    return line;
}

void ProgressBar::update(std::int64_t nowMs) {
    if (!active_) return;
    const double wall = clock_();
    if (wall - beganAt_ < kShowAfterSeconds) return;
    // Inside the redraw interval nothing is drawn, unless the end is reached, so the final state
    // always shows.
    if (shown_ && wall - drawnAt_ < kRedrawEverySeconds && nowMs < endMs_) return;
    // The pace so far (virtual time and frames per wall second) tells what is left.
    const std::int64_t virtualDone = nowMs - startMs_;
    const std::int64_t virtualLeft = std::max<std::int64_t>(endMs_ - nowMs, 0);
    std::int64_t framesInAll = -1;
    double secondsLeft = -1;
    if (virtualDone > 0) {
        const double ratio = static_cast<double>(virtualLeft) / static_cast<double>(virtualDone);
        // With 46 frames over 1140 ms and 1860 ms left, the ratio is about 1.63, so about 75 more
        // frames, 121 in all.
        framesInAll = frames_ + std::llround(static_cast<double>(frames_ - framesAtBegin_) * ratio);
        secondsLeft = (wall - beganAt_) * ratio;
    }
    // Marked shown before the first byte goes out: a signal in between still clears the line.
    setShown(true);
    out_ << "\r" << lineFor(nowMs, endMs_, frames_, framesInAll, secondsLeft) << "\033[K" << std::flush;
    drawnAt_ = wall;
}

void ProgressBar::end() {
    clear();
    active_ = false;
}

void ProgressBar::clear() {
    // Nothing is written when no bar was shown.
    if (shown_) out_ << "\r\033[K" << std::flush;
    setShown(false);
}

}  // namespace sparkwell
