#pragma once
#include <QColor>
#include <QImage>

namespace sparkwell {

// left and right next to each other, top-aligned, gap pixels apart, on background; a null
// image takes no room.
QImage sideBySide(const QImage& left, const QImage& right, int gap, QColor background);

}  // namespace sparkwell
