#include "studio/host_view.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace sparkwell {

HostView::HostView(QWidget* parent) : QWidget(parent) {
    // Every pixel is painted from the picture: no background fill between frames, no flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(Qt::CrossCursor);
}

void HostView::showSurface(const Surface& surface) {
    picture_ = QImage(surface.width(), surface.height(), QImage::Format_RGB32);
    copyPixels(surface, picture_.rect());
    setFixedSize(picture_.size());
    update();
}

void HostView::redraw(const Surface& surface, const Rect& rect) {
    if (surface.width() != picture_.width() || surface.height() != picture_.height()) {
        showSurface(surface);
        return;
    }
    const QRect area = QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1)) & picture_.rect();
    if (area.isEmpty()) return;
    copyPixels(surface, area);
    update(area);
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
    const QRect area = event->rect() & picture_.rect();
    painter.drawImage(area.topLeft(), picture_, area);
}

void HostView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && clicked_) {
        clicked_(event->position().toPoint());
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

}  // namespace sparkwell
