/*
 * Maps the particle engine's placement settings to pixel geometry on the host, lets a press and
 * drag on that geometry change the settings, and paints it over the view. PlacementSettings::of
 * copies the relevant values out of the engine state, and placementOf turns them into a
 * PlacementGeometry in host pixels. handleAt finds what a press holds, dragged or placedAt give
 * the new settings, and changesBetween or fitChanges turn the difference into property edits.
 * EffectOverlay keeps the geometry to show and a zoom, paints through zoomed and paintPlacement,
 * and takes no mouse input.
 */
#include "studio/effect_overlay.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace sparkwell {
namespace {

constexpr int kGrip = 6;  // how near a corner or the emitter a press takes hold of it

// Rounds half away from zero and clamps to -32768..32767: 40000.2 gives 32767, and -3.5 gives -4.
int toSetting(double v) { return static_cast<int>(std::clamp(std::lround(v), -32768L, 32767L)); }

// An axis draws at random when its two bounds are not both 0; the engine's own test.
bool randomAxis(double low, int up) { return !(up == 0 && low == 0); }

// Moves the random bounds of one axis; a pair that would become 0 and 0 switches the axis
// off in the engine, so the upper bound steps aside.
void setBounds(double& low, int& up, int newLow, int newUp) {
    // Bounds given in either order are sorted: 5 and -3 become -3 and 5, while 0 and 0 become 0
    // and 1.
    if (newLow > newUp) std::swap(newLow, newUp);
    if (newLow == 0 && newUp == 0) newUp = 1;
    low = newLow;
    up = newUp;
}

std::string number(double v) {
    // Whole values under a billion write without a point, so 120.0 becomes 120; others come with
    // six decimals, so 2.5 becomes 2.500000.
    if (v == std::floor(v) && std::abs(v) < 1e9) return std::to_string(static_cast<long long>(v));
    return std::to_string(v);
}

// A coordinate of the old rectangle in the new one: inside scales, beyond an edge keeps its
// distance from that edge.
int scaleCoordinate(double v, double oldSize, double newSize) {
    // A rectangle that had no size has nothing to scale by, so the coordinate stays.
    if (oldSize <= 0) return toSetting(v);
    if (v < 0) return toSetting(v);
    // From 320 to 640 wide, 100 becomes 200, 350 (30 past the edge) becomes 670, and -20 stays
    // -20.
    if (v > oldSize) return toSetting(newSize + (v - oldSize));
    return toSetting(v * newSize / oldSize);
}

}  // namespace

PlacementSettings PlacementSettings::of(const EngineState& s) {
    PlacementSettings p;
    p.movement = s.MovementOption;
    p.width = s.Width.toDouble();
    p.height = s.Height;
    p.emitterX = s.EmitterXPos;
    p.emitterY = s.EmitterYPos;
    p.xLow = s.RandomEmitXLow.toDouble();
    p.xUp = s.RandomEmitXUp;
    p.yLow = s.RandomEmitYLow.toDouble();
    p.yUp = s.RandomEmitYUp;
    p.spreadX = s.SpreadX.toDouble();
    p.spreadY = s.SpreadY;
    p.wind = s.WindPower.toDouble();
    return p;
}

// Rect's right and bottom lie one past the last pixel, while QRect's are inclusive: left 0 and
// right 640 give a QRect from 0 to 639, 640 wide.
QRect engineRectOf(const Rect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

PlacementGeometry placementOf(const PlacementSettings& s, const QRect& engine) {
    PlacementGeometry g;
    g.engine = engine;
    const QPoint origin = engine.topLeft();
    // The emitter and the random bounds are relative to the engine rectangle's top left.
    g.emitter = origin + QPoint(s.emitterX, s.emitterY);
    switch (s.movement) {
        case 5: {
            g.kind = PlacementKind::SnowBand;
            // The band reaches sideways by the rounded wind times the height: width 640, height
            // 480 and wind 1 give left -479 and right 641, while wind 0.4 rounds to 0 and gives 1
            // to 641.
            const double w = std::round(s.wind) * s.height;
            const double left = s.wind >= 0 ? 1 - w : s.width + w + 1;
            const double right = s.wind >= 0 ? s.width + 1 : s.width - w + 1;
            g.bandY = g.emitter.y();
            // A band starting above the rectangle is shown on its top edge instead, and
            // paintPlacement then labels it as starting above.
            g.bandShownY = std::max(g.bandY, engine.top());
            g.bandLeft = origin.x() + toSetting(left);
            g.bandRight = origin.x() + toSetting(right);
            break;
        }
        case 10:
            g.kind = PlacementKind::Ring;
            // The ring's centre sits off the emitter by the wind on both axes, and its radii are
            // the spreads' sizes.
            g.ringCentre = QPointF(g.emitter) + QPointF(s.wind, s.wind);
            g.ringRadiusX = std::abs(s.spreadX);
            g.ringRadiusY = std::abs(s.spreadY);
            break;
        case 15:
            g.kind = PlacementKind::WholeRectangle;
            break;
        default: {
            g.randomX = randomAxis(s.xLow, s.xUp);
            g.randomY = randomAxis(s.yLow, s.yUp);
            // With neither axis random, new particles start at the emitter itself.
            if (!g.randomX && !g.randomY) {
                g.kind = PlacementKind::Emitter;
                break;
            }
            g.kind = PlacementKind::Area;
            // A non-random axis collapses to the emitter's coordinate, so the area can be a line
            // through it.
            const int x0 = g.randomX ? toSetting(std::min<double>(s.xLow, s.xUp)) : s.emitterX;
            const int x1 = g.randomX ? toSetting(std::max<double>(s.xLow, s.xUp)) : s.emitterX;
            const int y0 = g.randomY ? toSetting(std::min<double>(s.yLow, s.yUp)) : s.emitterY;
            const int y1 = g.randomY ? toSetting(std::max<double>(s.yLow, s.yUp)) : s.emitterY;
            g.area = QRect(origin + QPoint(x0, y0), origin + QPoint(x1, y1));
            break;
        }
    }
    return g;
}

std::array<QPoint, 4> gripCentres(const QRect& a) {
    // Corners sit on the pixels' outer edges. Where the area is too small for its grips to
    // leave some of its inside free, they stand off it, so that its inside can still be taken
    // to move it.
    const int dx = a.width() < 3 * kGrip ? kGrip : 0, dy = a.height() < 3 * kGrip ? kGrip : 0;
    // An area 10 wide, under three grips' 18, gets its grips 6 pixels out on each side.
    const int left = a.left() - dx, right = a.right() + 1 + dx, top = a.top() - dy, bottom = a.bottom() + 1 + dy;
    return {QPoint(left, top), QPoint(right, top), QPoint(left, bottom), QPoint(right, bottom)};
}

PlacementHandle handleAt(const PlacementGeometry& g, QPoint p) {
    // A press takes hold within kGrip on both axes, a 13 by 13 square around the point.
    auto near = [&](QPoint corner) { return std::abs(p.x() - corner.x()) <= kGrip && std::abs(p.y() - corner.y()) <= kGrip; };
    switch (g.kind) {
        case PlacementKind::Emitter:
            return near(g.emitter) ? PlacementHandle::Emitter : PlacementHandle::None;
        case PlacementKind::Ring: {
            if (near(g.ringCentre.toPoint())) return PlacementHandle::Emitter;
            // On the ellipse's line, within a few pixels.
            const double rx = std::max(g.ringRadiusX, 1.0), ry = std::max(g.ringRadiusY, 1.0);
            // Radii of at least 1 keep the division finite. The normalised distance from the line
            // is scaled back by the smaller radius: with radius 50, a press 52 away gives 0.04
            // times 50, which is 2 pixels and within 3.
            const double dx = (p.x() - g.ringCentre.x()) / rx, dy = (p.y() - g.ringCentre.y()) / ry;
            const double off = std::abs(std::hypot(dx, dy) - 1.0) * std::min(rx, ry);
            return off <= kGrip / 2.0 ? PlacementHandle::Emitter : PlacementHandle::None;
        }
        case PlacementKind::SnowBand:
            // Within 4 pixels of the shown line, and up to kGrip beyond its ends.
            return std::abs(p.y() - g.bandShownY) <= kGrip / 2 + 1 && p.x() >= g.bandLeft - kGrip && p.x() <= g.bandRight + kGrip
                       ? PlacementHandle::Emitter
                       : PlacementHandle::None;
        case PlacementKind::Area: {
            const QRect a = g.area;
            const std::array<QPoint, 4> grips = gripCentres(a);
            const bool small = a.width() < 3 * kGrip || a.height() < 3 * kGrip;
            // For a small area, its inside wins over the grips around it.
            if (small && a.contains(p)) return PlacementHandle::Area;
            // Corners are tried in this order, so where grips overlap, the first match holds.
            if (near(grips[0])) return PlacementHandle::TopLeft;
            if (near(grips[3])) return PlacementHandle::BottomRight;
            if (near(grips[1])) return PlacementHandle::TopRight;
            if (near(grips[2])) return PlacementHandle::BottomLeft;
            // Otherwise, the area plus 3 pixels around it takes hold of the whole area.
            return a.adjusted(-kGrip / 2, -kGrip / 2, kGrip / 2, kGrip / 2).contains(p) ? PlacementHandle::Area
                                                                                      : PlacementHandle::None;
        }
        case PlacementKind::WholeRectangle:
            return PlacementHandle::None;
    }
    return PlacementHandle::None;
}

PlacementSettings placedAt(const PlacementSettings& s, const PlacementGeometry& g, QPoint hostPos) {
    PlacementSettings out = s;
    // hostPos comes in host pixels and is made relative to the engine rectangle, as the settings
    // are.
    const QPoint at = hostPos - g.engine.topLeft();
    switch (g.kind) {
        case PlacementKind::WholeRectangle:
            break;
        case PlacementKind::Ring:
            // The ring's centre lies off the emitter by the wind.
            out.emitterX = toSetting(at.x() - s.wind);
            out.emitterY = toSetting(at.y() - s.wind);
            break;
        case PlacementKind::Emitter:
        case PlacementKind::SnowBand:
            out.emitterX = at.x();
            out.emitterY = at.y();
            break;
        case PlacementKind::Area: {
            // The area moves so that its centre lands on the point, by the same path a drag of its
            // inside takes.
            const QPoint centre = g.area.center() - g.engine.topLeft();
            return dragged(s, PlacementHandle::Area, at - centre);
        }
    }
    return out;
}

// Works from start and d alone, so calling it again with the same start and a larger d gives the
// settings for the longer drag.
PlacementSettings dragged(const PlacementSettings& start, PlacementHandle handle, QPoint d) {
    PlacementSettings s = start;
    const bool rx = randomAxis(s.xLow, s.xUp);
    const bool ry = randomAxis(s.yLow, s.yUp);
    // The current bounds, in order and as whole settings; the area and corner cases move these.
    const int x0 = toSetting(std::min<double>(s.xLow, s.xUp)), x1 = toSetting(std::max<double>(s.xLow, s.xUp));
    const int y0 = toSetting(std::min<double>(s.yLow, s.yUp)), y1 = toSetting(std::max<double>(s.yLow, s.yUp));
    switch (handle) {
        case PlacementHandle::None:
            break;
        case PlacementHandle::Emitter:
            s.emitterX = toSetting(s.emitterX + d.x());
            s.emitterY = toSetting(s.emitterY + d.y());
            break;
        case PlacementHandle::Area:
            // On a random axis the bounds shift together; on an axis without them the emitter
            // moves, matching where placementOf drew the area.
            if (rx) setBounds(s.xLow, s.xUp, toSetting(x0 + d.x()), toSetting(x1 + d.x()));
            else s.emitterX = toSetting(s.emitterX + d.x());
            if (ry) setBounds(s.yLow, s.yUp, toSetting(y0 + d.y()), toSetting(y1 + d.y()));
            else s.emitterY = toSetting(s.emitterY + d.y());
            break;
        case PlacementHandle::TopLeft:
        case PlacementHandle::TopRight:
        case PlacementHandle::BottomLeft:
        case PlacementHandle::BottomRight: {
            // A corner moves its two edges; an axis without random bounds has none to move.
            const bool left = handle == PlacementHandle::TopLeft || handle == PlacementHandle::BottomLeft;
            const bool top = handle == PlacementHandle::TopLeft || handle == PlacementHandle::TopRight;
            if (rx) {
                // An edge stops at the opposite one: with x0 10 and x1 50, dragging the left edge
                // 60 to the right gives 50 and 50, not 70 and 50.
                if (left) setBounds(s.xLow, s.xUp, toSetting(std::min(x0 + d.x(), x1)), x1);
                else setBounds(s.xLow, s.xUp, x0, toSetting(std::max(x1 + d.x(), x0)));
            }
            if (ry) {
                if (top) setBounds(s.yLow, s.yUp, toSetting(std::min(y0 + d.y(), y1)), y1);
                else setBounds(s.yLow, s.yUp, y0, toSetting(std::max(y1 + d.y(), y0)));
            }
            break;
        }
    }
    return s;
}

// Only the placement values that differ are listed, in this fixed order, each written by number;
// width, height, movement and wind are never among them.
PropertyChanges changesBetween(const PlacementSettings& from, const PlacementSettings& to) {
    PropertyChanges changes;
    auto add = [&](const char* name, double before, double after) {
        if (before != after) changes.push_back({name, number(after)});
    };
    add("EmitterXPos", from.emitterX, to.emitterX);
    add("EmitterYPos", from.emitterY, to.emitterY);
    add("SpreadX", from.spreadX, to.spreadX);
    add("SpreadY", from.spreadY, to.spreadY);
    add("RandomEmitXLow", from.xLow, to.xLow);
    add("RandomEmitXUp", from.xUp, to.xUp);
    add("RandomEmitYLow", from.yLow, to.yLow);
    add("RandomEmitYUp", from.yUp, to.yUp);
    return changes;
}

PropertyChanges fitChanges(const PlacementSettings& s, QSize picture) {
    const double w = picture.width(), h = picture.height();
    PlacementSettings fitted = s;
    fitted.width = w;
    fitted.height = h;
    // From 320 by 240 onto 640 by 480, the rectangle becomes 640, 480, 0, 0, and an emitter at
    // 160, 120 moves to 320, 240.
    fitted.emitterX = scaleCoordinate(s.emitterX, s.width, w);
    fitted.emitterY = scaleCoordinate(s.emitterY, s.height, h);
    // Bounds scale only on random axes, so a pair of 0 and 0 stays off.
    if (randomAxis(s.xLow, s.xUp)) {
        fitted.xLow = scaleCoordinate(s.xLow, s.width, w);
        fitted.xUp = scaleCoordinate(s.xUp, s.width, w);
    }
    if (randomAxis(s.yLow, s.yUp)) {
        fitted.yLow = scaleCoordinate(s.yLow, s.height, h);
        fitted.yUp = scaleCoordinate(s.yUp, s.height, h);
    }
    // Spreads scale only for movement 10, where placementOf takes them as the ring's radii, and
    // only when the old size is known.
    if (s.movement == 10 && s.width > 0 && s.height > 0) {
        fitted.spreadX = toSetting(s.spreadX * w / s.width);
        fitted.spreadY = toSetting(s.spreadY * h / s.height);
    }
    // The rectangle first: its four properties alone would store the numbers and leave the
    // engine's surfaces at the old size.
    PropertyChanges changes = {{kResizeAndReposition, number(w) + ", " + number(h) + ", 0, 0"}};
    for (PropertyEdit& c : changesBetween(s, fitted)) changes.push_back(std::move(c));
    return changes;
}

QString fitHint(QSize engine, QSize picture) {
    // There is nothing to suggest when the sizes already match or either one is empty.
    if (engine == picture || engine.isEmpty() || picture.isEmpty()) return {};
    return QString("The effect's rectangle is %1 x %2 on a %3 x %4 picture: Scene > Fit effect to picture makes it fill the picture.")
        .arg(engine.width())
        .arg(engine.height())
        .arg(picture.width())
        .arg(picture.height());
}

// --- drawing ---

namespace {

const QColor kAccent(255, 208, 64);
const QColor kShade(0, 0, 0, 170);

void outlined(QPainter& painter, const std::function<void()>& draw, const QColor& colour, Qt::PenStyle style = Qt::SolidLine) {
    // A dark line under a light one: readable on the night sky and on the snow alike.
    painter.setPen(QPen(kShade, 3));
    draw();
    painter.setPen(QPen(colour, 1, style));
    draw();
}

// Text at 11 pixels in the accent colour, with a dark copy one pixel down and to the right behind
// it.
void label(QPainter& painter, QPoint at, const QString& text) {
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(kShade);
    painter.drawText(at + QPoint(1, 1), text);
    painter.setPen(kAccent);
    painter.drawText(at, text);
}

// A 7 by 7 box around the centre, dark for its outer pixel and accent inside.
void grip(QPainter& painter, QPoint centre) {
    const QRect box(centre - QPoint(3, 3), QSize(7, 7));
    painter.fillRect(box, kShade);
    painter.fillRect(box.adjusted(1, 1, -1, -1), kAccent);
}

}  // namespace

void paintPlacement(QPainter& painter, const PlacementGeometry& g) {
    // save and restore keep the pen, brush and font set here from reaching the caller's painter.
    painter.save();
    painter.setBrush(Qt::NoBrush);
    const QRect engine = g.engine;
    outlined(painter, [&] { painter.drawRect(engine); }, QColor(255, 255, 255), Qt::DashLine);

    switch (g.kind) {
        case PlacementKind::Emitter: {
            const QPoint e = g.emitter;
            outlined(painter, [&] {
                painter.drawLine(e - QPoint(9, 0), e + QPoint(9, 0));
                painter.drawLine(e - QPoint(0, 9), e + QPoint(0, 9));
                painter.drawEllipse(QPointF(e), 4.5, 4.5);
            }, kAccent);
            label(painter, e + QPoint(8, -8), "emitter");
            break;
        }
        case PlacementKind::Area: {
            const QRect a = g.area;
            // The fill and the outline reach one pixel past the area's inclusive right and bottom,
            // to the outer edges where gripCentres puts the corners.
            const QRect cells(a.topLeft(), QSize(a.width() + 1, a.height() + 1));
            painter.fillRect(cells, QColor(kAccent.red(), kAccent.green(), kAccent.blue(), 48));
            outlined(painter, [&] { painter.drawRect(a.adjusted(0, 0, 1, 1)); }, kAccent);
            for (QPoint c : gripCentres(a)) grip(painter, c);
            label(painter, QPoint(a.left(), a.top() - 6), "new particles");
            break;
        }
        case PlacementKind::Ring: {
            const QPointF c = g.ringCentre;
            outlined(painter, [&] {
                painter.drawEllipse(c, g.ringRadiusX, g.ringRadiusY);
                painter.drawLine(c - QPointF(6, 0), c + QPointF(6, 0));
                painter.drawLine(c - QPointF(0, 6), c + QPointF(0, 6));
            }, kAccent, Qt::DashLine);
            label(painter, (c + QPointF(8, -8)).toPoint(), "ring");
            break;
        }
        case PlacementKind::SnowBand: {
            // The band is cut to 2 pixels beyond the rectangle, with a tick every 40 pixels
            // starting 20 in.
            const int left = std::max(g.bandLeft, engine.left() - 2), right = std::min(g.bandRight, engine.right() + 2);
            const int y = g.bandShownY;
            outlined(painter, [&] {
                painter.drawLine(QPoint(left, y), QPoint(right, y));
                for (int x = left + 20; x < right; x += 40) painter.drawLine(QPoint(x, y), QPoint(x, y + 6));
            }, kAccent, Qt::DashLine);
            label(painter, QPoint(std::max(left, engine.left()) + 6, y + 18),
                  g.bandY < y ? "snow starts above here" : "snow starts here");
            break;
        }
        case PlacementKind::WholeRectangle:
            painter.fillRect(engine, QColor(kAccent.red(), kAccent.green(), kAccent.blue(), 24));
            label(painter, engine.topLeft() + QPoint(6, 16), "new particles anywhere");
            break;
    }
    painter.restore();
}

EffectOverlay::EffectOverlay(QWidget* parent) : QWidget(parent) {
    // Presses pass through to the widget below, and no background is painted, so only the marks
    // cover the view.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void EffectOverlay::setGeometryToShow(std::optional<PlacementGeometry> geometry) {
    // Equal geometry causes no repaint.
    if (geometry == shown_) return;
    shown_ = std::move(geometry);
    update();
}

void EffectOverlay::setZoom(double zoom) {
    // A zoom that is not above zero, NaN included, is ignored, as is the same zoom again.
    if (!(zoom > 0) || zoom == zoom_) return;
    zoom_ = zoom;
    update();
}

void EffectOverlay::paintEvent(QPaintEvent*) {
    // With nothing to show, the overlay paints nothing and the view shows through.
    if (!shown_) return;
    QPainter painter(this);
    // Without antialiasing, the one-pixel lines land on whole pixels.
    painter.setRenderHint(QPainter::Antialiasing, false);
    paintPlacement(painter, zoom_ == 1.0 ? *shown_ : zoomed(*shown_, zoom_));
}

PlacementGeometry zoomed(const PlacementGeometry& g, double zoom) {
    // Pixel values are rounded after scaling, while the ring's values stay fractional.
    auto at = [zoom](int v) { return int(std::lround(v * zoom)); };
    auto point = [&](QPoint p) { return QPoint(at(p.x()), at(p.y())); };
    // A rectangle of whole host pixels covers their cells; its last pixel ends one cell on.
    auto cells = [&](QRect r) { return QRect(point(r.topLeft()), point(r.bottomRight() + QPoint(1, 1)) - QPoint(1, 1)); };
    PlacementGeometry z = g;
    // Rectangles scale through their outer edge: pixels 10 to 19 at zoom 2 cover 20 to 39.
    z.engine = cells(g.engine);
    z.emitter = point(g.emitter);
    z.area = cells(g.area);
    z.ringCentre = g.ringCentre * zoom;
    z.ringRadiusX = g.ringRadiusX * zoom;
    z.ringRadiusY = g.ringRadiusY * zoom;
    z.bandY = at(g.bandY);
    z.bandShownY = at(g.bandShownY);
    z.bandLeft = at(g.bandLeft);
    z.bandRight = at(g.bandRight);
    return z;
}

}  // namespace sparkwell
