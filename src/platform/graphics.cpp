#include "platform/graphics.h"

namespace sparkwell {

namespace {

// The table slot of a handle, or -1 when the handle was never issued from this table.
long long slotOf(std::int32_t handle, std::int32_t first, std::size_t count) {
    const long long offset = static_cast<long long>(handle) - first;
    if (offset < 0 || offset % 4 != 0) return -1;
    const long long slot = offset / 4;
    return slot < static_cast<long long>(count) ? slot : -1;
}

}  // namespace

DcHandle Graphics::attach(Surface& surface) {
    surfaces_.push_back(&surface);
    return kFirstDc + static_cast<DcHandle>(surfaces_.size() - 1) * 4;
}

void Graphics::detach(DcHandle dc) {
    const long long slot = slotOf(dc, kFirstDc, surfaces_.size());
    if (slot >= 0) surfaces_[slot] = nullptr;
}

Surface* Graphics::surface(DcHandle dc) const {
    const long long slot = slotOf(dc, kFirstDc, surfaces_.size());
    return slot >= 0 ? surfaces_[slot] : nullptr;
}

WindowHandle Graphics::createWindow(RedrawHandler onRedraw) {
    // An empty handler marks a destroyed window, so a live one always has something to call.
    if (!onRedraw) onRedraw = [](const Rect&, std::uint32_t) {};
    windows_.push_back(std::move(onRedraw));
    return kFirstWindow + static_cast<WindowHandle>(windows_.size() - 1) * 4;
}

void Graphics::destroyWindow(WindowHandle window) {
    const long long slot = slotOf(window, kFirstWindow, windows_.size());
    if (slot >= 0) windows_[slot] = nullptr;
}

void Graphics::bitBlt(DcHandle dst, int x, int y, int w, int h, DcHandle src, int sx, int sy, std::uint32_t rop) const {
    Surface* to = surface(dst);
    const Surface* from = surface(src);
    if (to == nullptr || from == nullptr) return;
    sparkwell::bitBlt(*to, x, y, w, h, *from, sx, sy, rop);
}

bool Graphics::redrawWindow(WindowHandle window, const Rect& rect, std::uint32_t flags) const {
    const long long slot = slotOf(window, kFirstWindow, windows_.size());
    if (slot < 0 || !windows_[slot]) return false;
    // Called through a copy: the handler may create or destroy windows, which would move or
    // empty the one in the table while it runs.
    const RedrawHandler handler = windows_[slot];
    handler(rect, flags);
    return true;
}

bool Graphics::deleteDC(DcHandle dc) {
    const bool attached = surface(dc) != nullptr;
    detach(dc);
    return attached;
}

bool Graphics::releaseDC(WindowHandle /*window*/, DcHandle dc) { return deleteDC(dc); }

}  // namespace sparkwell
