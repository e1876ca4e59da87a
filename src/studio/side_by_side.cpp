#include "studio/side_by_side.h"

#include <QPainter>

#include <algorithm>

namespace sparkwell {

QImage sideBySide(const QImage& left, const QImage& right, int gap, QColor background) {
    if (right.isNull()) return left.convertToFormat(QImage::Format_RGB32);
    if (left.isNull()) return right.convertToFormat(QImage::Format_RGB32);
    // Grabs come at the screen's device pixel ratio; the picture is composed in pixels.
    QImage a = left;
    QImage b = right;
    a.setDevicePixelRatio(1);
    b.setDevicePixelRatio(1);
    QImage both(a.width() + gap + b.width(), std::max(a.height(), b.height()), QImage::Format_RGB32);
    both.fill(background);
    QPainter painter(&both);
    painter.drawImage(0, 0, a);
    painter.drawImage(a.width() + gap, 0, b);
    painter.end();
    return both;
}

}  // namespace sparkwell
