/*
 * Loads the background into the surface, attaches a device context to it and opens a window whose
 * redraw callback counts, records and forwards each request.
 */
#include "host/host_surface.h"

namespace sparkwell {

HostSurface::HostSurface(Platform& platform, Image background) : platform_(platform) {
    surface_.loadPicture(std::move(background));
    dc_ = platform_.graphics().attach(surface_);
    window_ = platform_.graphics().createWindow([this](const Rect& rect, std::uint32_t) {
        ++redraws_;
        lastRect_ = rect;
        if (listener_) listener_(rect);
    });
}

// Undone in reverse order of construction.
HostSurface::~HostSurface() {
    platform_.graphics().destroyWindow(window_);
    platform_.graphics().detach(dc_);
}

}  // namespace sparkwell
