#pragma once
#include "platform/graphics.h"

namespace sparkwell {

// What a scene script reaches as BackgroundObject: the handles of the host's picture, which a
// script hands to the component. The host that runs the script provides them.
class BackgroundObject {
public:
    virtual ~BackgroundObject() = default;
    virtual DcHandle hDC() const = 0;
    virtual WindowHandle hWnd() const = 0;
};

}  // namespace sparkwell
