#include "studio/window_fit.h"

#include <algorithm>

namespace sparkwell {

namespace {
constexpr int kGap = 12;  // between the studio and a tool window beside it
}

double fitScale(QSize picture, QSize area) {
    if (picture.isEmpty() || area.isEmpty()) return 1.0;
    return std::min(double(area.width()) / picture.width(), double(area.height()) / picture.height());
}

QSize studioSizeFor(QSize picture, QSize chrome, QRect available, QMargins frame) {
    const QSize room(std::max(1, available.width() - frame.left() - frame.right()),
                     std::max(1, available.height() - frame.top() - frame.bottom()));
    return (picture + chrome).boundedTo(room);
}

QPoint keptOnScreen(QRect frame, QRect available) {
    int x = std::min(frame.left(), available.right() + 1 - frame.width());
    int y = std::min(frame.top(), available.bottom() + 1 - frame.height());
    // A frame larger than the screen keeps its title bar and left edge on it.
    x = std::max(x, available.left());
    y = std::max(y, available.top());
    return {x, y};
}

QPoint placeBeside(QRect studio, QSize tool, QRect available) {
    const int top = studio.top();
    const QRect right(QPoint(studio.right() + 1 + kGap, top), tool);
    if (right.right() <= available.right()) return keptOnScreen(right, available);
    const QRect left(QPoint(studio.left() - kGap - tool.width(), top), tool);
    if (left.left() >= available.left()) return keptOnScreen(left, available);
    // No room on either side: against the edge of the screen where it covers less of the
    // studio, so that as much of the scene as can stays in view.
    const QRect flushRight(QPoint(available.right() + 1 - tool.width(), top), tool);
    const QRect flushLeft(QPoint(available.left(), top), tool);
    auto covered = [&](const QRect& r) { return (r & studio).width(); };
    return keptOnScreen(covered(flushRight) <= covered(flushLeft) ? flushRight : flushLeft, available);
}

}  // namespace sparkwell
