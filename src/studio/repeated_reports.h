#pragma once
#include <string>

namespace sparkwell {

// Tells a failure that the engine's timers report at every tick from one an author meets once.
// A render tick that fails (a setting that overflows, say) reports the same box at each cycle;
// shown one after the other, those boxes leave the author no way out. The studio shows the first,
// asks once whether to stop the engine at the second, and only counts the rest.
class RepeatedReports {
public:
    enum class Verdict { Show, Ask, Count };

    // A report; fromTick says whether a timer tick reported it. Reports outside ticks (an
    // author's action, a script line) are always shown and end any run of repeats.
    Verdict see(const std::string& title, const std::string& text, bool fromTick);
    // The run of repeats is over: the next report is shown again.
    void reset();

    bool repeating() const { return seen_ >= 2; }
    // Repeats of the current run after the one that asked.
    int counted() const { return seen_ > 2 ? seen_ - 2 : 0; }
    const std::string& title() const { return title_; }

private:
    std::string title_;
    std::string text_;
    int seen_ = 0;
};

}  // namespace sparkwell
