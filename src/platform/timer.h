#pragma once
#include <functional>

namespace sparkwell {

// A toolkit timer: its tick runs on the user-interface thread every Interval milliseconds
// while it is enabled. Setting the interval or enabling it starts a new countdown. A tick is
// never delivered again while the timer's own handler still runs; an interval of 0 or below
// never ticks.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void setInterval(int ms) = 0;
    virtual int interval() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool enabled() const = 0;
};

}  // namespace sparkwell
