/*
 * Sets the HostView's zoom, either fitted to the area or at a fixed scale. fit_ picks the mode:
 * refit recomputes the fitted scale on every picture resize and area resize, but does nothing in
 * fixed mode, and setZoom leaves fit mode. Every scale applied is clamped to kLeast..kMost.
 */
#include "studio/scene_scroll.h"

#include "studio/host_view.h"
#include "studio/window_fit.h"

#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace sparkwell {

SceneScroll::SceneScroll(HostView* view, QWidget* parent) : QScrollArea(parent), view_(view) {
    setFrameShape(QFrame::NoFrame);
    setBackgroundRole(QPalette::Dark);
    setAlignment(Qt::AlignCenter);
    setWidget(view_);
    view_->onPictureResized([this] { refit(); });
}

double SceneScroll::zoom() const { return view_->zoom(); }

void SceneScroll::fitToWindow() {
    fit_ = true;
    refit();
    if (onZoomChanged) onZoomChanged();
}

void SceneScroll::setZoom(double zoom) {
    fit_ = false;
    apply(std::clamp(zoom, kLeast, kMost));
    if (onZoomChanged) onZoomChanged();
}

void SceneScroll::zoomBy(int steps) {
    if (steps == 0) return;
    // Two steps from 1.0 give 1.5625; negative steps shrink.
    setZoom(zoom() * std::pow(1.25, steps));
}

void SceneScroll::apply(double zoom) { view_->setZoom(zoom); }

void SceneScroll::refit() {
    if (!fit_) return;
    // The size without scroll bars: a fitted picture needs none.
    apply(std::clamp(fitScale(view_->picture().size(), maximumViewportSize()), kLeast, kMost));
}

void SceneScroll::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    refit();
}

void SceneScroll::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QScrollArea::wheelEvent(event);
        return;
    }
    // One notch of a wheel is 120; a touchpad's small deltas add up to a step.
    wheelRest_ += event->angleDelta().y();
    // Division truncates toward zero, so the remainder keeps its sign; a delta of 250 gives 2
    // steps and carries 10 to the next event.
    const int steps = wheelRest_ / 120;
    wheelRest_ -= steps * 120;
    zoomBy(steps);
    event->accept();
}

}  // namespace sparkwell
