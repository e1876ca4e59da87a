#pragma once
#include "platform/graphics.h"
#include "platform/surface.h"
#include "studio/effect_overlay.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QWindow;

namespace sparkwell {

// The placement settings of the running component and where its engine rectangle is.
struct PlacementState {
    PlacementSettings settings;
    QRect engine;
};

// The host's background surface on screen at 1:1. It keeps its own copy of the pixels and
// takes over only the rectangle a redraw request names, so each frame repaints the engine
// rectangle and nothing else.
//
// Over it lies the effect overlay, a separate layer so that the view itself keeps showing the
// host's pixels and nothing else: the engine rectangle and what places new particles. A press
// on the emitter, the ring, the snow band or the random area (or one of its corners) drags
// it; a press anywhere else moves it there, unless that press is the one that brought the
// studio to the front. Nothing changes under the component while the pointer moves: the
// finished gesture is handed on as one edit.
class HostView : public QWidget {
public:
    explicit HostView(QWidget* parent = nullptr);
    ~HostView() override;

    // A new scene: the whole surface, at its size.
    void showSurface(const Surface& surface);
    // A redraw request: copy rect of surface (clipped to it) and repaint that part.
    void redraw(const Surface& surface, const Rect& rect);

    // What the view shows now, one pixel per host pixel.
    const QImage& picture() const { return picture_; }

    // The view shows the picture at this scale (1 is one screen pixel per host pixel); the
    // overlay follows it and presses are taken back to host pixels.
    void setZoom(double zoom);
    double zoom() const { return zoom_; }
    // The host pixel under a point of the view.
    QPoint toHost(QPointF viewPos) const;
    // Called when a new surface changes the picture's size.
    void onPictureResized(std::function<void()> listener) { pictureResized_ = std::move(listener); }

    QSize sizeHint() const override { return shownSize(); }

    // Where the component places new particles now; nothing while there is no engine rectangle.
    void setPlacementSource(std::function<std::optional<PlacementState>()> source);
    // Called with a finished gesture's property changes and a label for it.
    void onPlacementEdit(std::function<void(const QString& label, const PropertyChanges& changes)> listener) {
        edited_ = std::move(listener);
    }
    // Called when the engine rectangle shown has moved or changed its size.
    void onEngineRectChanged(std::function<void(QRect)> listener) { engineChanged_ = std::move(listener); }
    // Reads the placement again and shows it.
    void refreshPlacement();

    void setOverlayVisible(bool visible);
    bool overlayVisible() const { return overlayVisible_; }
    // The layer drawing the overlay; null until the view has a parent to lay it over.
    EffectOverlay* overlay() const { return overlay_; }

    // A press this soon after the studio gained focus is taken as the press that gave it focus.
    void setFocusClickInterval(int ms) { focusClickMs_ = ms; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Drag {
        PlacementSettings before;  // as the component has them
        PlacementSettings start;   // where the drag starts from (after a plain click's move)
        PlacementSettings now;
        PlacementHandle handle = PlacementHandle::None;
        QPoint from;
        QRect engine;
        QString label;
    };

    void copyPixels(const Surface& surface, const QRect& area);
    QSize shownSize() const;
    void attachOverlay();
    void followFocus(QWindow* focused);
    bool pressMayEdit() const;
    void updateCursor(QPoint viewPos);

    QImage picture_;
    double zoom_ = 1.0;
    std::function<void()> pictureResized_;
    QPointer<EffectOverlay> overlay_;
    bool overlayVisible_ = true;
    std::function<std::optional<PlacementState>()> source_;
    std::function<void(const QString&, const PropertyChanges&)> edited_;
    std::function<void(QRect)> engineChanged_;
    std::optional<QRect> engineShown_;
    std::optional<Drag> drag_;
    QTimer poll_;

    QWindow* focusWindow_ = nullptr;
    QElapsedTimer focusGained_;
    int focusClickMs_ = 250;
};

}  // namespace sparkwell
