/*
 * Draws a lane of per-cycle costs and lets a click seek to one. Cycles are gathered into one-pixel
 * columns on the timeline's scale, each column keeping its largest live-particle count and its
 * largest cycle time; the counts become a translucent filled area and the times an orange line,
 * each scaled to its own largest value in the run. setCycles hands over the caller's vector and
 * repaints; a left click asks costliestCycle for the heaviest cycle a few pixels either side and
 * passes its time to onSeek.
 */
#include "studio/timeline/cost_lane.h"

#include "studio/timeline/timeline_model.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace sparkwell {

namespace {
// Half the width, in pixels, of the strip a click searches for a spike.
constexpr int kSpikeSlackPx = 4;
}  // namespace

CostLane::CostLane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("costLane"));
    setMinimumHeight(32);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTip(QStringLiteral("Live particles (area) and each cycle's time (line); click a spike to go there"));
}

void CostLane::setCycles(const std::vector<CycleCost>* cycles, std::int64_t lengthMs) {
    cycles_ = cycles;
    // A length of at least 1 keeps the scale from dividing by zero.
    lengthMs_ = std::max<std::int64_t>(lengthMs, 1);
    update();
}

void CostLane::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x23, 0x25, 0x27));
    if (cycles_ == nullptr || cycles_->empty() || width() < 2) return;
    const TimelineScale s{lengthMs_, width()};
    // The largest of each column, so a short spike still shows.
    std::vector<std::int32_t> live(static_cast<std::size_t>(width()), -1);
    std::vector<std::int32_t> micros(static_cast<std::size_t>(width()), -1);
    // Starting at 1 keeps the scaling below from dividing by zero when every value is 0.
    std::int32_t mostLive = 1;
    std::int32_t mostMicros = 1;
    for (const CycleCost& c : *cycles_) {
        const auto x = static_cast<std::size_t>(s.xOf(c.timeMs));
        live[x] = std::max(live[x], c.liveParticles);
        micros[x] = std::max(micros[x], c.micros);
        mostLive = std::max(mostLive, c.liveParticles);
        mostMicros = std::max(mostMicros, c.micros);
    }
    // Example: a 32-pixel lane gives h = 30; a column with 50 live of a largest 100 draws a bar 15
    // pixels high.
    const int h = height() - 2;
    QPolygon line;
    for (int x = 0; x < width(); ++x) {
        const auto k = static_cast<std::size_t>(x);
        if (live[k] >= 0) {
            // Multiplying in 64 bits keeps a large count times the height from overflowing.
            const int bar = static_cast<int>(static_cast<std::int64_t>(live[k]) * h / mostLive);
            p.fillRect(QRect(x, height() - 1 - bar, 1, bar), QColor(0x42, 0x85, 0xf4, 150));
        }
        // Empty columns add no point, so the line joins straight across gaps.
        if (micros[k] >= 0) line << QPoint(x, height() - 1 - static_cast<int>(static_cast<std::int64_t>(micros[k]) * h / mostMicros));
    }
    p.setPen(QColor(0xff, 0x98, 0x00));
    p.drawPolyline(line);
}

void CostLane::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || cycles_ == nullptr) return QWidget::mousePressEvent(event);
    const TimelineScale s{lengthMs_, width()};
    const int x = event->position().toPoint().x();
    if (const std::optional<std::int64_t> spike = costliestCycle(*cycles_, s.msAt(x - kSpikeSlackPx), s.msAt(x + kSpikeSlackPx)))
        if (onSeek) onSeek(*spike);
}

}  // namespace sparkwell
