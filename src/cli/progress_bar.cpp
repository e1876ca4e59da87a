#include "cli/progress_bar.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace sparkwell {

namespace {

constexpr int kBarWidth = 24;

// About how long: "<1 s", "~12 s", "~3 min 05 s".
std::string secondsText(double seconds) {
    const long long whole = std::llround(std::max(seconds, 0.0));
    if (whole < 1) return "<1 s";
    if (whole < 60) return "~" + std::to_string(whole) + " s";
    char text[32];
    std::snprintf(text, sizeof text, "~%lld min %02lld s", whole / 60, whole % 60);
    return text;
}

}  // namespace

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
    framesAtBegin_ = frames_;
    beganAt_ = clock_();
}

std::string ProgressBar::lineFor(std::int64_t nowMs, std::int64_t endMs, std::int64_t frames, std::int64_t framesInAll,
                                 double secondsLeft) {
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
    if (shown_ && wall - drawnAt_ < kRedrawEverySeconds && nowMs < endMs_) return;
    // The pace so far (virtual time and frames per wall second) tells what is left.
    const std::int64_t virtualDone = nowMs - startMs_;
    const std::int64_t virtualLeft = std::max<std::int64_t>(endMs_ - nowMs, 0);
    std::int64_t framesInAll = -1;
    double secondsLeft = -1;
    if (virtualDone > 0) {
        const double ratio = static_cast<double>(virtualLeft) / static_cast<double>(virtualDone);
        framesInAll = frames_ + std::llround(static_cast<double>(frames_ - framesAtBegin_) * ratio);
        secondsLeft = (wall - beganAt_) * ratio;
    }
    out_ << "\r" << lineFor(nowMs, endMs_, frames_, framesInAll, secondsLeft) << "\033[K" << std::flush;
    shown_ = true;
    drawnAt_ = wall;
}

void ProgressBar::end() {
    if (shown_) out_ << "\r\033[K" << std::flush;
    shown_ = false;
    active_ = false;
}

}  // namespace sparkwell
