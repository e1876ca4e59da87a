#include "studio/host_view.h"

#include "base/failure.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace sparkwell {
namespace {

// The overlay follows settings changed elsewhere (the Designer, a script) this often.
constexpr int kPollMs = 200;

QString labelFor(PlacementKind kind, PlacementHandle handle) {
    switch (handle) {
        case PlacementHandle::TopLeft:
        case PlacementHandle::TopRight:
        case PlacementHandle::BottomLeft:
        case PlacementHandle::BottomRight:
            return "Resize emitter area";
        default:
            break;
    }
    switch (kind) {
        case PlacementKind::Area: return "Move emitter area";
        case PlacementKind::Ring: return "Move ring";
        case PlacementKind::SnowBand: return "Move snow band";
        default: return "Move emitter";
    }
}

}  // namespace

HostView::HostView(QWidget* parent) : QWidget(parent) {
    // Every pixel is painted from the picture: no background fill between frames, no flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(Qt::CrossCursor);
    setMouseTracking(true);  // the cursor tells what a press would take hold of
    poll_.setInterval(kPollMs);
    QObject::connect(&poll_, &QTimer::timeout, this, [this] { refreshPlacement(); });
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        focusWindow_ = QGuiApplication::focusWindow();
        QObject::connect(app, &QGuiApplication::focusWindowChanged, this, [this](QWindow* w) { followFocus(w); });
    }
    if (parent) attachOverlay();
}

HostView::~HostView() { delete overlay_.data(); }

void HostView::showSurface(const Surface& surface) {
    const QSize before = picture_.size();
    picture_ = QImage(surface.width(), surface.height(), QImage::Format_RGB32);
    copyPixels(surface, picture_.rect());
    setFixedSize(shownSize());
    update();
    // A new picture: the rectangle is news again, even at the same place and size.
    engineShown_.reset();
    if (picture_.size() != before && pictureResized_) pictureResized_();
}

QSize HostView::shownSize() const {
    return QSize(std::max(1, int(std::lround(picture_.width() * zoom_))), std::max(1, int(std::lround(picture_.height() * zoom_))));
}

void HostView::setZoom(double zoom) {
    if (!(zoom > 0) || zoom == zoom_) return;
    zoom_ = zoom;
    setFixedSize(shownSize());
    if (overlay_) overlay_->setZoom(zoom_);
    update();
}

QPoint HostView::toHost(QPointF viewPos) const {
    return QPoint(int(std::floor(viewPos.x() / zoom_)), int(std::floor(viewPos.y() / zoom_)));
}

void HostView::redraw(const Surface& surface, const Rect& rect) {
    if (surface.width() != picture_.width() || surface.height() != picture_.height()) {
        showSurface(surface);
        return;
    }
    const QRect area = QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1)) & picture_.rect();
    if (area.isEmpty()) return;
    copyPixels(surface, area);
    if (zoom_ == 1.0) {
        update(area);
        return;
    }
    const QRectF shown(area.x() * zoom_, area.y() * zoom_, area.width() * zoom_, area.height() * zoom_);
    update(shown.toAlignedRect().adjusted(-1, -1, 1, 1));
}

void HostView::copyPixels(const Surface& surface, const QRect& area) {
    // Our pixels leave the top byte 0; the toolkit's RGB32 wants it set.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const Pixel* from = surface.row(y) + area.left();
        auto* to = reinterpret_cast<QRgb*>(picture_.scanLine(y)) + area.left();
        for (int x = 0; x < area.width(); ++x) to[x] = from[x] | 0xFF000000u;
    }
}

void HostView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (zoom_ == 1.0) {
        const QRect area = event->rect() & picture_.rect();
        painter.drawImage(area.topLeft(), picture_, area);
        return;
    }
    // The host pixels under the exposed part, drawn at the zoom; smooth when shrinking, plain
    // squares when enlarging so that each particle's pixels stay readable.
    const QRect exposed = event->rect();
    const QRect source = QRect(toHost(exposed.topLeft()), toHost(exposed.bottomRight())).adjusted(-1, -1, 1, 1) & picture_.rect();
    if (source.isEmpty()) return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom_ < 1.0);
    const QRectF target(source.x() * zoom_, source.y() * zoom_, source.width() * zoom_, source.height() * zoom_);
    painter.drawImage(target, picture_, QRectF(source));
}

// --- the overlay layer ---

bool HostView::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange) attachOverlay();
    return QWidget::event(event);
}

void HostView::attachOverlay() {
    // A sibling above the view, not a child: a grab of the view is the host's pixels alone.
    QWidget* parent = parentWidget();
    if (!parent) return;
    if (!overlay_) overlay_ = new EffectOverlay(parent);
    else if (overlay_->parentWidget() != parent) overlay_->setParent(parent);
    overlay_->setGeometry(geometry());
    overlay_->setZoom(zoom_);
    overlay_->raise();
    overlay_->setVisible(overlayVisible_);
    refreshPlacement();
}

void HostView::moveEvent(QMoveEvent* event) {
    if (overlay_) overlay_->setGeometry(geometry());
    QWidget::moveEvent(event);
}

void HostView::resizeEvent(QResizeEvent* event) {
    if (overlay_) overlay_->setGeometry(geometry());
    QWidget::resizeEvent(event);
}

void HostView::setOverlayVisible(bool visible) {
    overlayVisible_ = visible;
    if (overlay_) overlay_->setVisible(visible);
    refreshPlacement();
}

void HostView::setPlacementSource(std::function<std::optional<PlacementState>()> source) {
    source_ = std::move(source);
    if (source_) poll_.start();
    else poll_.stop();
    refreshPlacement();
}

void HostView::refreshPlacement() {
    std::optional<PlacementState> state;
    if (source_) {
        try {
            state = source_();
        } catch (const Failure&) {
            state.reset();  // a setting that is no number: nothing to show until it is one
        }
    }
    const std::optional<QRect> engine = state ? std::optional<QRect>(state->engine) : std::nullopt;
    if (engine != engineShown_) {
        engineShown_ = engine;
        if (engineChanged_ && engine) engineChanged_(*engine);
    }
    if (!overlay_) return;
    if (!overlayVisible_ || !state) {
        overlay_->setGeometryToShow(std::nullopt);
        return;
    }
    // While a gesture is under way the overlay shows where it would put things.
    overlay_->setGeometryToShow(drag_ ? placementOf(drag_->now, drag_->engine) : placementOf(state->settings, state->engine));
}

// --- presses ---

void HostView::followFocus(QWindow* focused) {
    // The studio gains focus when one of its windows takes it while none of them had it.
    if (focusWindow_ == nullptr && focused != nullptr) focusGained_.start();
    focusWindow_ = focused;
}

bool HostView::pressMayEdit() const {
    // A press while no window of the studio has focus is what brings it to the front; so is
    // a press just after it came there (systems differ in which of the two arrives first).
    if (QGuiApplication::focusWindow() == nullptr) return false;
    return !focusGained_.isValid() || focusGained_.elapsed() >= focusClickMs_;
}

void HostView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !source_) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    std::optional<PlacementState> state;
    try {
        state = source_();
    } catch (const Failure&) {
    }
    if (!state) return;
    const QPoint pos = toHost(event->position());
    const PlacementGeometry geometry = placementOf(state->settings, state->engine);
    PlacementHandle handle = overlayVisible_ ? handleAt(zoomed(geometry, zoom_), event->position().toPoint()) : PlacementHandle::None;
    Drag drag{state->settings, state->settings, state->settings, handle, pos, state->engine, {}};
    if (handle == PlacementHandle::None) {
        // A plain press moves the whole placement here, and a drag from it carries it along.
        if (!pressMayEdit() || geometry.kind == PlacementKind::WholeRectangle) return;
        drag.start = drag.now = placedAt(state->settings, geometry, pos);
        drag.handle = geometry.kind == PlacementKind::Area ? PlacementHandle::Area : PlacementHandle::Emitter;
    }
    drag.label = labelFor(geometry.kind, handle == PlacementHandle::None ? drag.handle : handle);
    drag_ = drag;
    refreshPlacement();
}

void HostView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = toHost(event->position());
    if (!drag_) {
        updateCursor(event->position().toPoint());
        QWidget::mouseMoveEvent(event);
        return;
    }
    drag_->now = dragged(drag_->start, drag_->handle, pos - drag_->from);
    refreshPlacement();
    event->accept();
}

void HostView::mouseReleaseEvent(QMouseEvent* event) {
    if (!drag_ || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    drag_->now = dragged(drag_->start, drag_->handle, toHost(event->position()) - drag_->from);
    const Drag done = *drag_;
    drag_.reset();
    const PropertyChanges changes = changesBetween(done.before, done.now);
    if (!changes.empty() && edited_) edited_(done.label, changes);
    refreshPlacement();
    event->accept();
}

void HostView::updateCursor(QPoint viewPos) {
    std::optional<PlacementState> state;
    try {
        if (source_ && overlayVisible_) state = source_();
    } catch (const Failure&) {
    }
    Qt::CursorShape shape = Qt::CrossCursor;
    if (state) {
        switch (handleAt(zoomed(placementOf(state->settings, state->engine), zoom_), viewPos)) {
            case PlacementHandle::Emitter:
            case PlacementHandle::Area: shape = Qt::SizeAllCursor; break;
            case PlacementHandle::TopLeft:
            case PlacementHandle::BottomRight: shape = Qt::SizeFDiagCursor; break;
            case PlacementHandle::TopRight:
            case PlacementHandle::BottomLeft: shape = Qt::SizeBDiagCursor; break;
            case PlacementHandle::None: break;
        }
    }
    if (cursor().shape() != shape) setCursor(shape);
}

}  // namespace sparkwell
