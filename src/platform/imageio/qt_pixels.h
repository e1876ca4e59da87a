#pragma once
#include "platform/image.h"

class QImage;

namespace sparkwell {

// The pixels of a decoded or drawn picture in one of Qt's 32-bit formats (RGB32 or a
// premultiplied ARGB32), as our pixels: the top byte cleared.
Image imageFromQt32(const QImage& picture);

}  // namespace sparkwell
