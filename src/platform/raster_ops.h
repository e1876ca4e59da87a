#pragma once
#include "platform/surface.h"

#include <cstdint>

namespace sparkwell {

// The block-transfer raster operations the engine uses, by their codes.
enum class RasterOp : std::uint32_t {
    SrcCopy = 0xCC0020,    // source
    SrcAnd = 0x8800C6,     // source AND destination
    SrcPaint = 0xEE0086,   // source OR destination
    SrcInvert = 0x660046,  // source XOR destination
    SrcErase = 0x440328,   // source AND NOT destination
};

bool isKnownRasterOp(std::uint32_t code);

// Block transfer of w x h pixels from src at (sx, sy) onto dst at (x, y), clipped at the edges
// of both surfaces. An unknown code or a non-positive size transfers nothing. dst and src may
// be the same surface.
void bitBlt(Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy, std::uint32_t rop);

// A sprite through its mask at (x, y): the whole mask with AND, then the whole sprite with
// spriteRop, exactly as the two transfers one after the other. Where mask and sprite are of one
// size the two go in one pass over each row.
void bitBltMasked(Surface& dst, int x, int y, const Surface& mask, const Surface& sprite, std::uint32_t spriteRop);

}  // namespace sparkwell
