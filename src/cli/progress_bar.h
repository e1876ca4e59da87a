#pragma once
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

namespace sparkwell {

// The progress of a render on one line of a terminal, redrawn in place:
//     [#########...............]  38%  frame 46 of ~120  1140/3000 ms  ~2 s left
// The share done is of the run's virtual time; the frames in all and the wall time left are
// estimated from the pace since begin(). Nothing is written when disabled (standard error is
// not a terminal, or --quiet), nor while a render is quick: the bar first shows once
// kShowAfterSeconds of wall time have passed.
class ProgressBar {
public:
    // Wall-clock seconds from any fixed start; a test passes its own.
    using Clock = std::function<double()>;
    static constexpr double kShowAfterSeconds = 0.5;
    static constexpr double kRedrawEverySeconds = 0.1;

    ProgressBar(std::ostream& out, bool enabled, Clock clock = steadySeconds);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // The stretch of virtual time the bar measures ends at endMs; it is at startMs now.
    void begin(std::int64_t startMs, std::int64_t endMs);
    // One frame was presented (counted from the start of the run, also before begin()).
    void countFrame() { ++frames_; }
    // The virtual clock stands at nowMs: redraws the bar when it is due.
    void update(std::int64_t nowMs);
    // Takes the bar off the line, if it was shown.
    void end();
    // Takes the bar off the line for a message to go there; it comes back at the next update.
    void clear();

    // From now on SIGINT, SIGTERM and SIGHUP take a bar that stands on the terminal line off it
    // before the process ends: fd is the descriptor the bars' stream writes to.
    static void clearOnInterrupt(int fd);

    // The line for the given state, without the carriage return (for tests and the redraw).
    static std::string lineFor(std::int64_t nowMs, std::int64_t endMs, std::int64_t frames,
                               std::int64_t framesInAll, double secondsLeft);

    static double steadySeconds();

private:
    void setShown(bool shown);

    std::ostream& out_;
    bool enabled_;
    Clock clock_;
    bool active_ = false;
    bool shown_ = false;
    double beganAt_ = 0;
    double drawnAt_ = 0;
    std::int64_t startMs_ = 0;
    std::int64_t endMs_ = 0;
    std::int64_t frames_ = 0;
    std::int64_t framesAtBegin_ = 0;
};

}  // namespace sparkwell
