/*
 * Paints the whole TimelineModel on every repaint, mapping moments to pixels with a TimelineScale
 * built from the model's length and the current width, and turns left presses and drags into
 * moments for onSeek. setModel replaces the model whole and schedules a repaint. Layers are
 * painted in order: background, run, cached ranges, loop, marks and the playhead last, so each one
 * lies over the ones before it.
 */
#include "studio/timeline/timeline_bar.h"

#include <QMouseEvent>
#include <QPainter>

namespace sparkwell {

namespace {
constexpr int kMarkSlackPx = 4;
}  // namespace

TimelineBar::TimelineBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("timelineBar"));
    setMinimumHeight(22);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void TimelineBar::setModel(TimelineModel model) {
    model_ = std::move(model);
    update();
}

void TimelineBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const TimelineScale s = scale();
    const int h = height();
    p.fillRect(rect(), QColor(0x2b, 0x2d, 0x30));
    // The run so far, and within it what a seek reaches at once.
    p.fillRect(QRect(0, h / 2 - 3, s.xOf(model_.reachedMs) + 1, 6), QColor(0x55, 0x58, 0x5c));
    // Cached ranges sit on the run's strip in a lighter shade. The +1 width keeps a range whose
    // ends land on one pixel visible as a single column.
    for (const auto& [from, to] : model_.cachedRanges) {
        const int x0 = s.xOf(from);
        p.fillRect(QRect(x0, h / 2 - 3, s.xOf(to) - x0 + 1, 6), QColor(0x8a, 0x9b, 0xb0));
    }
    // The loop band has alpha 60, so the run and the cached ranges show through it. Its two edges
    // are drawn solid.
    if (model_.loop) {
        const int x0 = s.xOf(model_.loop->startMs);
        const QRect loop(x0, 0, s.xOf(model_.loop->endMs()) - x0 + 1, h);
        p.fillRect(loop, QColor(0x4c, 0xaf, 0x50, 60));
        p.setPen(QColor(0x4c, 0xaf, 0x50));
        p.drawLine(loop.topLeft(), loop.bottomLeft());
        p.drawLine(loop.topRight(), loop.bottomRight());
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xa7, 0x26));
    for (std::int64_t mark : model_.marks) {
        const int x = s.xOf(mark);
        // A downward triangle 8 px wide and 7 px tall hangs from the top edge, its tip over the
        // mark's pixel.
        const QPoint tri[3] = {{x - 4, 0}, {x + 4, 0}, {x, 7}};
        p.drawPolygon(tri, 3);
    }
    // The playhead is drawn last, so it stays visible over the loop edges and the marks.
    const int x = s.xOf(model_.nowMs);
    p.setPen(QPen(QColor(0xe5, 0x39, 0x35), 2));
    p.drawLine(x, 0, x, h);
}

void TimelineBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const int x = event->position().toPoint().x();
    // A mark within 4 px wins over the exact pixel. Pressing a mark does not start a drag, so
    // moving afterwards does not scrub away from it.
    if (const std::optional<std::int64_t> mark = markNear(model_.marks, scale(), x, kMarkSlackPx)) {
        seekTo(*mark);
        return;
    }
    dragging_ = true;
    seekTo(scale().msAt(x));
}

void TimelineBar::mouseMoveEvent(QMouseEvent* event) {
    // Seeks only while a drag started here and the left button is still held.
    if (dragging_ && (event->buttons() & Qt::LeftButton)) seekTo(scale().msAt(event->position().toPoint().x()));
}

void TimelineBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) dragging_ = false;
}

// With no onSeek set, presses and drags change nothing.
void TimelineBar::seekTo(std::int64_t ms) {
    if (onSeek) onSeek(ms);
}

}  // namespace sparkwell
