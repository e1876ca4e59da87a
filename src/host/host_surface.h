#pragma once
#include "platform/graphics.h"
#include "platform/platform.h"
#include "platform/surface.h"
#include "script/background_object.h"

#include <functional>
#include <string>

namespace sparkwell {

// The host's background picture as the engine sees it: a surface with a device-context handle
// and a window handle whose redraw requests are counted and passed on.
class HostSurface final : public BackgroundObject {
public:
    HostSurface(Platform& platform, Image background);
    ~HostSurface() override;
    HostSurface(const HostSurface&) = delete;
    HostSurface& operator=(const HostSurface&) = delete;

    Surface& surface() { return surface_; }
    DcHandle hDC() const override { return dc_; }
    WindowHandle hWnd() const override { return window_; }

    int redrawCount() const { return redraws_; }
    const Rect& lastRedrawRect() const { return lastRect_; }
    // Puts the redraw count back where a run stood at an earlier moment.
    void restoreRedraws(int count, const Rect& last) {
        redraws_ = count;
        lastRect_ = last;
    }
    // Called after each redraw request, with the rectangle asked for.
    void onRedraw(std::function<void(const Rect&)> listener) { listener_ = std::move(listener); }

private:
    Platform& platform_;
    Surface surface_;
    DcHandle dc_ = 0;
    WindowHandle window_ = 0;
    int redraws_ = 0;
    Rect lastRect_;
    std::function<void(const Rect&)> listener_;
};

}  // namespace sparkwell
