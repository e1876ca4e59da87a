#pragma once
#include "engine/engine_state.h"
#include "platform/graphics.h"
#include "studio/document/scene_text.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace sparkwell {

// The settings that decide where a new particle appears, read from the engine state. The
// engine keeps them relative to the engine rectangle; so do we.
struct PlacementSettings {
    int movement = 0;
    double width = 0;
    double height = 0;
    int emitterX = 0;
    int emitterY = 0;
    double xLow = 0;
    int xUp = 0;
    double yLow = 0;
    int yUp = 0;
    double spreadX = 0;
    double spreadY = 0;
    double wind = 0;

    // Throws Failure when a number setting holds text that is no number.
    static PlacementSettings of(const EngineState& s);
    bool operator==(const PlacementSettings&) const = default;
};

// What places new particles, by movement option: the snow rule (5) spreads them along a band
// at the emitter's height, the ring rule (10) on an ellipse around the emitter, the screen
// rule (15) anywhere in the rectangle; every other option at the emitter, or between the
// random bounds on an axis whose two bounds are not both 0.
enum class PlacementKind { Emitter, Area, Ring, SnowBand, WholeRectangle };

// The placement in host coordinates, ready to draw and to hit.
struct PlacementGeometry {
    QRect engine;  // the engine rectangle on the host surface
    PlacementKind kind = PlacementKind::Emitter;
    QPoint emitter;
    // Area: the pixels a new particle's corner may land on. An axis without random bounds
    // takes the emitter's coordinate, so the area is one pixel thick there.
    bool randomX = false;
    bool randomY = false;
    QRect area;
    // Ring: the centre and radii of the ellipse.
    QPointF ringCentre;
    double ringRadiusX = 0;
    double ringRadiusY = 0;
    // Snow band: the row reborn flakes start on, and how far left and right they may start.
    int bandY = 0;
    int bandLeft = 0;
    int bandRight = 0;
    // Snow usually starts just above the picture; the band is shown and held at the engine
    // rectangle's top edge then.
    int bandShownY = 0;

    bool operator==(const PlacementGeometry&) const = default;
};

PlacementGeometry placementOf(const PlacementSettings& settings, const QRect& engine);
QRect engineRectOf(const Rect& hostRect);

// The part of the placement a press takes hold of.
enum class PlacementHandle { None, Emitter, Area, TopLeft, TopRight, BottomLeft, BottomRight };

// pos is in the geometry's own pixels: a geometry zoomed() for the view takes view pixels, so
// that the grips are as easy to take at any zoom.
PlacementHandle handleAt(const PlacementGeometry& geometry, QPoint pos);
// The area's corner grips: top left, top right, bottom left, bottom right.
std::array<QPoint, 4> gripCentres(const QRect& area);

// The settings after a plain click at hostPos: the emitter (or the ring's centre) goes there,
// a random area is centred there keeping its size. Unchanged for the screen rule.
PlacementSettings placedAt(const PlacementSettings& settings, const PlacementGeometry& geometry, QPoint hostPos);
// The settings after dragging handle by delta host pixels from where the drag started.
PlacementSettings dragged(const PlacementSettings& start, PlacementHandle handle, QPoint delta);

using PropertyChanges = std::vector<PropertyEdit>;

// The property assignments that turn from into to, in the order the component lists them.
PropertyChanges changesBetween(const PlacementSettings& from, const PlacementSettings& to);

// Fitting the effect to a picture: the engine rectangle takes the picture's size at (0, 0)
// (through the component's resize, the first change) and the placement scales with it. A coordinate inside the old rectangle scales; one beyond
// an edge keeps its distance from that edge, so an emitter just above the top (where snow
// starts) stays just above it. The ring's radii scale for the ring rule.
PropertyChanges fitChanges(const PlacementSettings& settings, QSize picture);
// The status bar's note when the engine rectangle and the picture differ; empty when they match.
QString fitHint(QSize engine, QSize picture);

// A transparent layer over the scene view that draws the engine rectangle and the placement.
// It takes no mouse input: the view under it handles presses and tells it what to show.
class EffectOverlay : public QWidget {
public:
    explicit EffectOverlay(QWidget* parent = nullptr);

    // geometry is in host pixels; the overlay draws it at the view's zoom.
    void setGeometryToShow(std::optional<PlacementGeometry> geometry);
    const std::optional<PlacementGeometry>& shown() const { return shown_; }
    void setZoom(double zoom);
    double zoom() const { return zoom_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<PlacementGeometry> shown_;
    double zoom_ = 1.0;
};

// geometry with every place and size in view pixels at zoom; marks and labels keep their size.
PlacementGeometry zoomed(const PlacementGeometry& geometry, double zoom);

// Draws geometry with painter: everything the overlay shows.
void paintPlacement(QPainter& painter, const PlacementGeometry& geometry);

}  // namespace sparkwell
