#pragma once
#include "platform/graphics.h"
#include "platform/surface.h"

#include <QImage>
#include <QWidget>

#include <functional>

namespace sparkwell {

// The host's background surface on screen at 1:1. It keeps its own copy of the pixels and
// takes over only the rectangle a redraw request names, so each frame repaints the engine
// rectangle and nothing else.
class HostView : public QWidget {
public:
    explicit HostView(QWidget* parent = nullptr);

    // A new scene: the whole surface, at its size.
    void showSurface(const Surface& surface);
    // A redraw request: copy rect of surface (clipped to it) and repaint that part.
    void redraw(const Surface& surface, const Rect& rect);

    // What the view shows now, one pixel per host pixel.
    const QImage& picture() const { return picture_; }

    // Called for a left-button press, with the position on the host surface.
    void onClick(std::function<void(QPoint)> listener) { clicked_ = std::move(listener); }

    QSize sizeHint() const override { return picture_.size(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void copyPixels(const Surface& surface, const QRect& area);

    QImage picture_;
    std::function<void(QPoint)> clicked_;
};

}  // namespace sparkwell
