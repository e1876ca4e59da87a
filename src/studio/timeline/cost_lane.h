#pragma once
#include "host/scene_player.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace sparkwell {

// Under the timeline bar, on its scale: for each cycle presented, the live particles (a filled
// area) and the cycle's time (a line), each against its largest value in the run. A click
// seeks to the costliest cycle near it, so a spike is one click away.
class CostLane : public QWidget {
public:
    explicit CostLane(QWidget* parent = nullptr);

    // cycles stays the caller's, in time order, until the next call.
    void setCycles(const std::vector<CycleCost>* cycles, std::int64_t lengthMs);

    std::function<void(std::int64_t ms)> onSeek;

    QSize sizeHint() const override { return {400, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    const std::vector<CycleCost>* cycles_ = nullptr;
    std::int64_t lengthMs_ = 1;
};

}  // namespace sparkwell
