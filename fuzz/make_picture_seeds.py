#!/usr/bin/env python3
"""Writes the seeds of fuzz_pictures: one small valid file of each format the loader reads.

    python3 fuzz/make_picture_seeds.py [FOLDER]    (default: fuzz/corpus/pictures beside this script)

The bytes are those of the test fixtures: the GIF, JPEG, ICO and CUR of image_files_test.cpp,
and the metafiles of tests/support/metafile_writers.h.
"""
import os
import struct
import sys
import zlib


def u16(v):
    return struct.pack('<H', v & 0xFFFF)


def u32(v):
    return struct.pack('<I', v & 0xFFFFFFFF)


# Colours that catch swapped channels: red, green, blue / black, white, 0x123456.
SAMPLE = [[(255, 0, 0), (0, 255, 0), (0, 0, 255)], [(0, 0, 0), (255, 255, 255), (0x12, 0x34, 0x56)]]


def bmp():
    rows = b''
    for row in reversed(SAMPLE):
        line = b''.join(bytes((b, g, r)) for r, g, b in row)
        rows += line + b'\0' * (-len(line) % 4)
    header = b'BM' + u32(54 + len(rows)) + u32(0) + u32(54)
    info = u32(40) + u32(3) + u32(2) + u16(1) + u16(24) + u32(0) + u32(len(rows)) + u32(2835) * 2 + u32(0) * 2
    return header + info + rows


def png():
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b''.join(b'\0' + b''.join(bytes(p) for p in row) for row in SAMPLE)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 3, 2, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))


def gif():
    b = b'GIF89a' + u16(2) + u16(2) + bytes((0x91, 0, 0))
    b += bytes((0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF))
    for codes in (bytes((0x44, 0x34, 0x05)), bytes((0x9C, 0x02, 0x05))):
        b += b',' + u16(0) + u16(0) + u16(2) + u16(2) + b'\0' + bytes((2, len(codes))) + codes + b'\0'
    return b + b';'


def jpeg():
    b = b'\xFF\xD8' + b'\xFF\xDB\x00\x43\x00' + b'\x01' * 64
    b += bytes((0xFF, 0xC0, 0x00, 0x0B, 8, 0x00, 0x08, 0x00, 0x10, 1, 1, 0x11, 0))
    b += b'\xFF\xC4\x00\x26'
    for table_class in (0x00, 0x10):
        b += bytes((table_class, 1)) + b'\0' * 15 + b'\0'
    b += bytes((0xFF, 0xDA, 0x00, 0x08, 1, 1, 0x00, 0, 63, 0)) + b'\x0F' + b'\xFF\xD9'
    return b


def icon(kind, bits, palette, colour, mask):
    b = u16(0) + u16(kind) + u16(1) + bytes((2, 2, 0, 0))
    b += u16(1) + (u16(bits) if kind == 1 else u16(1))
    b += u32(40 + len(palette) + len(colour) + len(mask)) + u32(22)
    b += u32(40) + u32(2) + u32(4) + u16(1) + u16(bits) + u32(0) * 4 + u32(len(palette) // 4) + u32(0)
    return b + palette + colour + mask


def ico():
    colour = bytes((0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x80, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0xFF))
    return icon(1, 32, b'', colour, b'\0' * 8)


def cur():
    palette = bytes((0x00, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0x00, 0, 0xFF, 0x00, 0xFF, 0))
    return icon(2, 8, palette, bytes((2, 3, 0, 0, 0, 1, 0, 0)), bytes((0, 0, 0, 0, 0x40, 0, 0, 0)))


def colour_ref(r, g, b):
    return r | g << 8 | b << 16


def wmf_record(function, *words):
    return u32(3 + len(words)) + u16(function) + b''.join(u16(w) for w in words)


def wmf(placeable=None, window=True):
    """The shapes of shapesWmf(): a red square and a blue ellipse in a 60 x 40 window."""
    records = []
    if window:
        records += [wmf_record(0x0103, 8), wmf_record(0x020B, 0, 0), wmf_record(0x020C, 40, 60)]
    red, blue = colour_ref(255, 0, 0), colour_ref(0, 0, 255)
    records += [wmf_record(0x02FA, 5, 0, 0, 0, 0), wmf_record(0x012D, 0),
                wmf_record(0x02FC, 0, red & 0xFFFF, red >> 16, 0), wmf_record(0x012D, 1),
                wmf_record(0x041B, 30, 30, 10, 10),
                wmf_record(0x02FC, 0, blue & 0xFFFF, blue >> 16, 0), wmf_record(0x012D, 2),
                wmf_record(0x0418, 40, 60, 0, 40)]
    body = b''.join(records) + wmf_record(0)
    largest = max(len(r) for r in records) // 2
    out = u16(1) + u16(9) + u16(0x0300) + u32(9 + len(body) // 2) + u16(3) + u32(largest) + u16(0) + body
    if placeable:
        left, top, right, bottom, inch = placeable
        head = u32(0x9AC6CDD7) + u16(0) + b''.join(u16(v) for v in (left, top, right, bottom)) + u16(inch) + u32(0)
        checksum = 0
        for i in range(0, 20, 2):
            checksum ^= struct.unpack_from('<H', head, i)[0]
        out = head + u16(checksum) + out
    return out


def emf_record(kind, *values):
    return u32(kind) + u32(8 + 4 * len(values)) + b''.join(u32(v) for v in values)


def emf():
    """triangleEmf(): a green triangle in an 80 x 60 frame."""
    records = [emf_record(37, 0x80000008), emf_record(39, 1, 0, colour_ref(0, 160, 0), 0), emf_record(37, 1),
               emf_record(3, 0, 0, 0, 0, 3, 10, 50, 70, 50, 40, 10)]
    body = b''.join(records)
    header = (u32(1) + u32(88) + u32(0) * 4 + b''.join(u32(v) for v in (0, 0, 2117, 1588)) + u32(0x464D4520) +
              u32(0x10000) + u32(88 + len(body) + 20) + u32(len(records) + 2) + u16(4) + u16(0) + u32(0) * 3 +
              b''.join(u32(v) for v in (960, 960, 254, 254)))
    return header + body + emf_record(14, 0, 16, 20)


SEEDS = {
    'sample.bmp': bmp, 'sample.png': png, 'frames.gif': gif, 'grey.jpg': jpeg, 'icon.ico': ico,
    'pointer.cur': cur, 'shapes.wmf': lambda: wmf(), 'placeable.wmf': lambda: wmf((0, 0, 60, 40, 96)),
    'drawn.wmf': lambda: wmf(window=False), 'triangle.emf': emf,
}


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), 'corpus', 'pictures')
    os.makedirs(folder, exist_ok=True)
    for name, make in SEEDS.items():
        with open(os.path.join(folder, name), 'wb') as out:
            out.write(make())


if __name__ == '__main__':
    main()
