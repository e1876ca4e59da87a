#pragma once
#include "platform/raster_ops.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace sparkwell {

using DcHandle = std::int32_t;
using WindowHandle = std::int32_t;

struct Rect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Rect&) const = default;
};

inline constexpr std::uint32_t kRedrawFlags = 0x1A1;  // invalidate, no erase, children, update now

// Device contexts and windows as 32-bit handles. A surface or window is reachable only while
// its handle is in the table; a transfer to or from any other handle does nothing, as a
// transfer the system refuses does. Handles are never reused, so a deleted one stays dead.
class Graphics {
public:
    using RedrawHandler = std::function<void(const Rect& rect, std::uint32_t flags)>;

    DcHandle attach(Surface& surface);
    void detach(DcHandle dc);  // DeleteDC and ReleaseDC both end up here
    Surface* surface(DcHandle dc) const;

    WindowHandle createWindow(RedrawHandler onRedraw);
    void destroyWindow(WindowHandle window);

    void bitBlt(DcHandle dst, int x, int y, int w, int h, DcHandle src, int sx, int sy, std::uint32_t rop) const;
    // Asks the window to repaint rect at once; false for an unknown window.
    bool redrawWindow(WindowHandle window, const Rect& rect, std::uint32_t flags) const;
    bool deleteDC(DcHandle dc);
    bool releaseDC(WindowHandle window, DcHandle dc);

    // The handle tables at one moment of a run. Restored, the handles given out since are
    // gone and the next ones are those the run gave then; the surfaces and windows named must
    // still exist.
    struct Tables {
        std::vector<Surface*> surfaces;
        std::vector<RedrawHandler> windows;
    };
    Tables tables() const { return {surfaces_, windows_}; }
    void restoreTables(const Tables& tables) {
        surfaces_ = tables.surfaces;
        windows_ = tables.windows;
    }

private:
    static constexpr std::int32_t kFirstDc = 0x1000;
    static constexpr std::int32_t kFirstWindow = 0x2000;
    std::vector<Surface*> surfaces_;       // index = (handle - kFirstDc) / 4
    std::vector<RedrawHandler> windows_;   // index = (handle - kFirstWindow) / 4
};

}  // namespace sparkwell
