/*
 * Tests the handle tables in Graphics. Surfaces attached as device contexts get handles counting
 * from 0x1000, and windows get handles counting from 0x2000, each step adding 4, and a handle is
 * never issued again after detach or destroy. Lookups, transfers, deletes and redraws act only on
 * handles currently live; anything else is refused quietly with null or false. A window's redraw
 * handler runs during the redraw call and may destroy its own window or create others while it
 * runs.
 */
#include "platform/graphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sparkwell {
namespace {

// SrcCopy as the raw code that bitBlt takes for its last argument.
constexpr std::uint32_t kCopy = static_cast<std::uint32_t>(RasterOp::SrcCopy);

TEST(Graphics, HandlesCountUpInFoursAndAreNeverReused) {
    Graphics g;
    Surface a(1, 1), b(1, 1), c(1, 1);
    const DcHandle first = g.attach(a);
    const DcHandle second = g.attach(b);
    EXPECT_EQ(first, 0x1000);
    EXPECT_EQ(second, 0x1004);
    // After 0x1000 is detached, the next attach still gets 0x1008 and the freed handle is not
    // handed out again.
    g.detach(first);
    EXPECT_EQ(g.surface(first), nullptr);
    EXPECT_EQ(g.attach(c), 0x1008);
    EXPECT_EQ(g.surface(second), &b);

    const WindowHandle w1 = g.createWindow([](const Rect&, std::uint32_t) {});
    g.destroyWindow(w1);
    EXPECT_EQ(w1, 0x2000);
    EXPECT_EQ(g.createWindow([](const Rect&, std::uint32_t) {}), 0x2004);
}

TEST(Graphics, SurfaceLookupRefusesAnythingNotIssued) {
    Graphics g;
    Surface s(1, 1);
    const DcHandle dc = g.attach(s);
    // Near misses of a live handle: dc+1 and dc+2 are not multiples of four, dc+4 is not yet
    // issued, dc-4 is below the first handle, and 0x2000 is a window handle.
    for (const DcHandle h : {0, -1, dc + 1, dc + 2, dc + 4, dc - 4, 0x2000, INT32_MAX, INT32_MIN})
        EXPECT_EQ(g.surface(h), nullptr) << h;
}

TEST(Graphics, TransferByHandlesReachesOnlyAttachedSurfaces) {
    struct Case {
        const char* name;
        bool detachDst, detachSrc;
        std::int32_t dstBias, srcBias;  // added to the real handle to make it unknown
        bool moves;
    };
    const Case cases[] = {
        {"both attached", false, false, 0, 0, true},
        {"destination detached", true, false, 0, 0, false},
        {"source detached", false, true, 0, 0, false},
        {"destination unknown", false, false, 8, 0, false},
        {"source unknown", false, false, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Graphics g;
        Surface dst(2, 2, 0), src(2, 2, 7);
        const DcHandle d = g.attach(dst);
        const DcHandle s = g.attach(src);
        if (c.detachDst) g.detach(d);
        if (c.detachSrc) g.detach(s);
        // A destination bias of 8 or a source bias of 1 gives a handle that was never issued. A
        // refused transfer leaves dst at its fill of 0 instead of the source's 7.
        g.bitBlt(d + c.dstBias, 0, 0, 2, 2, s + c.srcBias, 0, 0, kCopy);
        for (Pixel p : dst.pixels()) ASSERT_EQ(p, c.moves ? 7u : 0u);
    }
}

TEST(Graphics, DeleteAndReleaseDetachOnce) {
    Graphics g;
    Surface a(1, 1), b(1, 1);
    const DcHandle da = g.attach(a);
    const DcHandle db = g.attach(b);
    EXPECT_TRUE(g.deleteDC(da));
    EXPECT_FALSE(g.deleteDC(da));
    EXPECT_EQ(g.surface(da), nullptr);

    EXPECT_TRUE(g.releaseDC(12345, db));  // any window will do
    // The same DC cannot be released twice; the second call fails.
    EXPECT_FALSE(g.releaseDC(0, db));
    EXPECT_EQ(g.surface(db), nullptr);
    // 0x7000 was never issued, so there is nothing to delete.
    EXPECT_FALSE(g.deleteDC(0x7000));
}

TEST(Graphics, RedrawCallsTheWindowsHandlerUntilItIsDestroyed) {
    Graphics g;
    std::vector<std::pair<Rect, std::uint32_t>> calls;
    const WindowHandle w = g.createWindow([&](const Rect& r, std::uint32_t flags) { calls.emplace_back(r, flags); });
    const Rect rect{1, 2, 30, 40};
    EXPECT_TRUE(g.redrawWindow(w, rect, kRedrawFlags));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, rect);
    EXPECT_EQ(calls[0].second, kRedrawFlags);

    // w + 4 has not been issued, and 0x1000 is in the device-context range, so neither names a
    // window.
    EXPECT_FALSE(g.redrawWindow(w + 4, rect, kRedrawFlags));
    EXPECT_FALSE(g.redrawWindow(0x1000, rect, kRedrawFlags));
    g.destroyWindow(w);
    EXPECT_FALSE(g.redrawWindow(w, rect, kRedrawFlags));
    EXPECT_EQ(calls.size(), 1u);

    // A window made without a handler is still a live window.
    const WindowHandle quiet = g.createWindow(nullptr);
    EXPECT_TRUE(g.redrawWindow(quiet, rect, 0));
}

TEST(Graphics, HandlerMayDestroyItsWindowAndCreateOthersWhileRunning) {
    Graphics g;
    WindowHandle self = 0;
    std::string seen;
    // Long enough to live on the heap, so reading it after its owner is gone would show.
    const std::string label(64, 'w');
    // The handler destroys its own window and creates twenty more while it runs. It then writes
    // its by-value capture, so the handler's storage must stay alive until the call returns.
    self = g.createWindow([&g, &self, &seen, label](const Rect&, std::uint32_t) {
        g.destroyWindow(self);
        for (int i = 0; i < 20; ++i) g.createWindow([](const Rect&, std::uint32_t) {});
        seen = label;  // the handler's captures must still be alive here
    });
    EXPECT_TRUE(g.redrawWindow(self, Rect{}, 0));
    EXPECT_EQ(seen, label);
    // The window destroyed itself during the first redraw, so this one is refused.
    EXPECT_FALSE(g.redrawWindow(self, Rect{}, 0));
}

}  // namespace
}  // namespace sparkwell
