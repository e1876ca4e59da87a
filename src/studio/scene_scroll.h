#pragma once
#include <QScrollArea>

#include <functional>

namespace sparkwell {

class HostView;

// The scroll area around the scene view, which sets the view's zoom: fitted to the area (the
// whole picture in view, centred, whatever the window's size) or a fixed scale with scroll
// bars where the picture is larger than the area. Ctrl+wheel steps the scale.
class SceneScroll : public QScrollArea {
public:
    static constexpr double kLeast = 0.1;
    static constexpr double kMost = 8.0;

    explicit SceneScroll(HostView* view, QWidget* parent = nullptr);

    void fitToWindow();
    // A fixed scale, kept between kLeast and kMost.
    void setZoom(double zoom);
    // Ctrl+wheel and the zoom keys: each step scales by a quarter, from the scale shown.
    void zoomBy(int steps);
    bool fitsWindow() const { return fit_; }
    double zoom() const;

    // Called after the scale or the mode changed.
    std::function<void()> onZoomChanged;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void apply(double zoom);
    void refit();

    HostView* view_;
    bool fit_ = true;
    int wheelRest_ = 0;
};

}  // namespace sparkwell
