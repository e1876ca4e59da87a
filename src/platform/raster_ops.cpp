#include "platform/raster_ops.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace sparkwell {

bool isKnownRasterOp(std::uint32_t code) {
    switch (static_cast<RasterOp>(code)) {
        case RasterOp::SrcCopy:
        case RasterOp::SrcAnd:
        case RasterOp::SrcPaint:
        case RasterOp::SrcInvert:
        case RasterOp::SrcErase:
            return true;
    }
    return false;
}

namespace {

// The row loops are built twice, for AVX2 and for any x86-64 (or once elsewhere), and the
// loader picks the variant for the processor it runs on, once, when the program starts.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(SPARKWELL_NO_ROW_CLONES)
#define SPARKWELL_ROW_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define SPARKWELL_ROW_CLONES
#endif

// The operations, each op(source, destination), named once for the plain and the fused loops.
struct CopyOp {
    Pixel operator()(Pixel s, Pixel) const { return s; }
};
struct AndOp {
    Pixel operator()(Pixel s, Pixel d) const { return s & d; }
};
struct PaintOp {
    Pixel operator()(Pixel s, Pixel d) const { return s | d; }
};
struct InvertOp {
    Pixel operator()(Pixel s, Pixel d) const { return s ^ d; }
};
struct EraseOp {
    Pixel operator()(Pixel s, Pixel d) const { return s & ~d; }
};

// One plain loop per operation over one row. The rows never alias here (bitBlt stages a row
// that is its own source first), which is what lets the compiler vectorise them. The row goes in
// blocks of 8 pixels, a fixed count that -O2's cautious vectoriser takes (it will not add a
// remainder loop of its own); the few pixels left over go one by one.
template <class Op>
[[gnu::always_inline]] inline void rowApply(Pixel* __restrict d, const Pixel* __restrict s, int n, Op op) {
    constexpr int kBlock = 8;
    int i = 0;
    for (; i + kBlock <= n; i += kBlock)
        for (int k = 0; k < kBlock; ++k) d[i + k] = op(s[i + k], d[i + k]);
    for (; i < n; ++i) d[i] = op(s[i], d[i]);
}

// A block of rows that do not overlap: the rows of dst and src, each stride pixels apart.
struct Rows {
    Pixel* dst;
    std::size_t dstStride;
    const Pixel* src;
    std::size_t srcStride;
    int width;
    int count;
};

template <class Op>
[[gnu::always_inline]] inline void rowsApply(const Rows& r, Op op) {
    Pixel* d = r.dst;
    const Pixel* s = r.src;
    for (int k = 0; k < r.count; ++k, d += r.dstStride, s += r.srcStride) rowApply(d, s, r.width, op);
}

SPARKWELL_ROW_CLONES void rowsAnd(const Rows& r) { rowsApply(r, AndOp{}); }
SPARKWELL_ROW_CLONES void rowsPaint(const Rows& r) { rowsApply(r, PaintOp{}); }
SPARKWELL_ROW_CLONES void rowsInvert(const Rows& r) { rowsApply(r, InvertOp{}); }
SPARKWELL_ROW_CLONES void rowsErase(const Rows& r) { rowsApply(r, EraseOp{}); }
void rowsCopy(const Rows& r) {
    Pixel* d = r.dst;
    const Pixel* s = r.src;
    for (int k = 0; k < r.count; ++k, d += r.dstStride, s += r.srcStride)
        std::memcpy(d, s, sizeof(Pixel) * static_cast<std::size_t>(r.width));
}

// The visible part of one axis of a transfer: [lo, hi) in source coordinates, with the
// destination at source + offset. Wide arithmetic so that extreme arguments cannot overflow.
struct Span {
    int srcStart = 0;
    int dstStart = 0;
    int length = 0;
};

inline Span clipAxis(int dst, int len, int dstSize, int src, int srcSize) {
    const long long offset = static_cast<long long>(dst) - src;
    const long long lo = std::max(std::max<long long>(src, 0), -offset);
    const long long hi = std::min(std::min<long long>(static_cast<long long>(src) + len, srcSize), dstSize - offset);
    if (hi <= lo) return {};
    return {static_cast<int>(lo), static_cast<int>(lo + offset), static_cast<int>(hi - lo)};
}

// The copy of a row that is its own source; grows to the widest such row and is then reused.
thread_local std::vector<Pixel> stagedRow;

// One instance per operation, so the rows go straight to that operation's loops.
template <void (*rowsFn)(const Rows&)>
void transfer(Surface& dst, const Span& cols, const Span& rows, const Surface& src) {
    const int w = cols.length;
    const auto dstStride = static_cast<std::size_t>(dst.width());
    const auto srcStride = static_cast<std::size_t>(src.width());
    if (&dst != &src) {
        rowsFn(Rows{dst.row(rows.dstStart) + cols.dstStart, dstStride, src.row(rows.srcStart) + cols.srcStart,
                    srcStride, w, rows.length});
        return;
    }
    // The same surface: each row must read its source before any row that overlaps it is
    // written, so the rows go one at a time. Walking away from the direction of travel keeps
    // source rows intact; a row that is its own source is staged first.
    auto oneRow = [&](int r) {
        rowsFn(Rows{dst.row(rows.dstStart + r) + cols.dstStart, dstStride,
                    src.row(rows.srcStart + r) + cols.srcStart, srcStride, w, 1});
    };
    if (rows.dstStart == rows.srcStart) {
        if (stagedRow.size() < static_cast<std::size_t>(w)) stagedRow.resize(w);
        for (int r = 0; r < rows.length; ++r) {
            Pixel* line = dst.row(rows.dstStart + r);
            std::memcpy(stagedRow.data(), line + cols.srcStart, sizeof(Pixel) * w);
            rowsFn(Rows{line + cols.dstStart, dstStride, stagedRow.data(), srcStride, w, 1});
        }
    } else if (rows.dstStart > rows.srcStart) {
        for (int r = rows.length - 1; r >= 0; --r) oneRow(r);
    } else {
        for (int r = 0; r < rows.length; ++r) oneRow(r);
    }
}

// Mask and sprite in one pass over a row: d = op(s, d & m), what the two transfers give.
template <class Op>
[[gnu::always_inline]] inline void rowMasked(Pixel* __restrict d, const Pixel* __restrict m, const Pixel* __restrict s, int n, Op op) {
    constexpr int kBlock = 8;
    int i = 0;
    for (; i + kBlock <= n; i += kBlock)
        for (int k = 0; k < kBlock; ++k) d[i + k] = op(s[i + k], d[i + k] & m[i + k]);
    for (; i < n; ++i) d[i] = op(s[i], d[i] & m[i]);
}

// Mask and sprite rows of one size and stride onto the destination's rows.
struct MaskedRows {
    Pixel* dst;
    std::size_t dstStride;
    const Pixel* mask;
    const Pixel* sprite;
    std::size_t srcStride;
    int width;
    int count;
};

template <class Op>
[[gnu::always_inline]] inline void maskedRowsApply(const MaskedRows& r, Op op) {
    Pixel* d = r.dst;
    const Pixel* m = r.mask;
    const Pixel* s = r.sprite;
    for (int k = 0; k < r.count; ++k, d += r.dstStride, m += r.srcStride, s += r.srcStride)
        rowMasked(d, m, s, r.width, op);
}

SPARKWELL_ROW_CLONES void maskedCopy(const MaskedRows& r) { maskedRowsApply(r, CopyOp{}); }
SPARKWELL_ROW_CLONES void maskedAnd(const MaskedRows& r) { maskedRowsApply(r, AndOp{}); }
SPARKWELL_ROW_CLONES void maskedPaint(const MaskedRows& r) { maskedRowsApply(r, PaintOp{}); }
SPARKWELL_ROW_CLONES void maskedInvert(const MaskedRows& r) { maskedRowsApply(r, InvertOp{}); }
SPARKWELL_ROW_CLONES void maskedErase(const MaskedRows& r) { maskedRowsApply(r, EraseOp{}); }

}  // namespace

void bitBltMasked(Surface& dst, int x, int y, const Surface& mask, const Surface& sprite, std::uint32_t spriteRop) {
    const bool oneSize = mask.width() == sprite.width() && mask.height() == sprite.height();
    if (!oneSize || &dst == &mask || &dst == &sprite || !isKnownRasterOp(spriteRop)) {
        bitBlt(dst, x, y, mask.width(), mask.height(), mask, 0, 0, static_cast<std::uint32_t>(RasterOp::SrcAnd));
        bitBlt(dst, x, y, sprite.width(), sprite.height(), sprite, 0, 0, spriteRop);
        return;
    }
    if (mask.width() <= 0 || mask.height() <= 0) return;
    const Span cols = clipAxis(x, mask.width(), dst.width(), 0, mask.width());
    if (cols.length == 0) return;
    const Span rows = clipAxis(y, mask.height(), dst.height(), 0, mask.height());
    if (rows.length == 0) return;
    const MaskedRows r{dst.row(rows.dstStart) + cols.dstStart, static_cast<std::size_t>(dst.width()),
                       mask.row(rows.srcStart) + cols.srcStart, sprite.row(rows.srcStart) + cols.srcStart,
                       static_cast<std::size_t>(mask.width()), cols.length, rows.length};
    switch (static_cast<RasterOp>(spriteRop)) {
        case RasterOp::SrcCopy: maskedCopy(r); break;
        case RasterOp::SrcAnd: maskedAnd(r); break;
        case RasterOp::SrcPaint: maskedPaint(r); break;
        case RasterOp::SrcInvert: maskedInvert(r); break;
        case RasterOp::SrcErase: maskedErase(r); break;
    }
}

void bitBlt(Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy, std::uint32_t rop) {
    if (w <= 0 || h <= 0) return;
    if (!isKnownRasterOp(rop)) return;
    const Span cols = clipAxis(x, w, dst.width(), sx, src.width());
    if (cols.length == 0) return;
    const Span rows = clipAxis(y, h, dst.height(), sy, src.height());
    if (rows.length == 0) return;
    switch (static_cast<RasterOp>(rop)) {
        case RasterOp::SrcCopy: transfer<rowsCopy>(dst, cols, rows, src); break;
        case RasterOp::SrcAnd: transfer<rowsAnd>(dst, cols, rows, src); break;
        case RasterOp::SrcPaint: transfer<rowsPaint>(dst, cols, rows, src); break;
        case RasterOp::SrcInvert: transfer<rowsInvert>(dst, cols, rows, src); break;
        case RasterOp::SrcErase: transfer<rowsErase>(dst, cols, rows, src); break;
    }
}

}  // namespace sparkwell
