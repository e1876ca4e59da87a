#pragma once
// Small Windows and enhanced metafiles written byte by byte, for the tests and the fuzz seeds.
#include "platform/image.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace sparkwell::test {

using MetafileBytes = std::vector<std::uint8_t>;

inline void putLittleEndian(MetafileBytes& bytes, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
}

// A colour as the files store it: red in the low byte.
inline std::uint32_t colourRef(Pixel colour) {
    return ((colour >> 16) & 0xFF) | (colour & 0xFF00) | ((colour & 0xFF) << 16);
}

// Records of a Windows metafile; file() puts the header (and the placeable header) before them
// and the end record after.
class WmfWriter {
public:
    WmfWriter& record(std::uint16_t function, const std::vector<int>& words) {
        putLittleEndian(records_, static_cast<std::uint32_t>(3 + words.size()), 4);
        putLittleEndian(records_, function, 2);
        for (int word : words) putLittleEndian(records_, static_cast<std::uint32_t>(word), 2);
        largest_ = std::max<std::size_t>(largest_, 3 + words.size());
        return *this;
    }
    WmfWriter& record(std::uint16_t function, std::initializer_list<int> words) {
        return record(function, std::vector<int>(words));
    }
    WmfWriter& mapMode(int mode) { return record(0x0103, {mode}); }
    WmfWriter& windowOrigin(int x, int y) { return record(0x020B, {y, x}); }
    WmfWriter& windowExtent(int width, int height) { return record(0x020C, {height, width}); }
    // Objects take the lowest free index, which select() names.
    WmfWriter& nullPen() { return object(0x02FA, {5, 0, 0, 0, 0}); }
    WmfWriter& solidBrush(Pixel colour) {
        const std::uint32_t ref = colourRef(colour);
        return object(0x02FC, {0, static_cast<int>(ref & 0xFFFF), static_cast<int>(ref >> 16), 0});
    }
    // A record that creates an object, which takes the next index.
    WmfWriter& object(std::uint16_t function, std::initializer_list<int> words) {
        ++objects_;
        return record(function, words);
    }
    WmfWriter& select(int index) { return record(0x012D, {index}); }
    WmfWriter& rectangle(int left, int top, int right, int bottom) {
        return record(0x041B, {bottom, right, top, left});
    }
    WmfWriter& ellipse(int left, int top, int right, int bottom) { return record(0x0418, {bottom, right, top, left}); }

    // The whole file; with a placeable header when unitsPerInch is not 0.
    MetafileBytes file(int unitsPerInch = 0, int left = 0, int top = 0, int right = 0, int bottom = 0) const {
        MetafileBytes bytes;
        if (unitsPerInch != 0) {
            MetafileBytes placeable;
            putLittleEndian(placeable, 0x9AC6CDD7u, 4);
            putLittleEndian(placeable, 0, 2);
            for (int value : {left, top, right, bottom}) putLittleEndian(placeable, static_cast<std::uint32_t>(value), 2);
            putLittleEndian(placeable, static_cast<std::uint32_t>(unitsPerInch), 2);
            putLittleEndian(placeable, 0, 4);
            std::uint32_t checksum = 0;
            for (std::size_t i = 0; i < 20; i += 2) checksum ^= placeable[i] | (placeable[i + 1] << 8);
            putLittleEndian(placeable, checksum, 2);
            bytes = placeable;
        }
        const std::size_t words = 9 + records_.size() / 2 + 3;
        putLittleEndian(bytes, 1, 2);  // on disk
        putLittleEndian(bytes, 9, 2);
        putLittleEndian(bytes, 0x0300, 2);
        putLittleEndian(bytes, static_cast<std::uint32_t>(words), 4);
        putLittleEndian(bytes, static_cast<std::uint32_t>(objects_), 2);
        putLittleEndian(bytes, static_cast<std::uint32_t>(largest_), 4);
        putLittleEndian(bytes, 0, 2);
        bytes.insert(bytes.end(), records_.begin(), records_.end());
        putLittleEndian(bytes, 3, 4);  // the end record
        putLittleEndian(bytes, 0, 2);
        return bytes;
    }

private:
    MetafileBytes records_;
    int objects_ = 0;
    std::size_t largest_ = 3;
};

// Red square at (10, 10)-(30, 30) and a blue ellipse in (40, 0)-(60, 40), without outlines, in
// a 60 x 40 window at origin (x, y); the shapes move with the origin.
inline WmfWriter shapesWmf(int x = 0, int y = 0, bool window = true) {
    WmfWriter w;
    if (window) w.mapMode(8).windowOrigin(x, y).windowExtent(60, 40);
    w.nullPen().select(0);
    w.solidBrush(rgb(255, 0, 0)).select(1).rectangle(x + 10, y + 10, x + 30, y + 30);
    w.solidBrush(rgb(0, 0, 255)).select(2).ellipse(x + 40, y, x + 60, y + 40);
    return w;
}

// Records of an enhanced metafile; file() puts the header before them and the end record after.
class EmfWriter {
public:
    EmfWriter& record(std::uint32_t type, std::initializer_list<std::int32_t> values) {
        putLittleEndian(records_, type, 4);
        putLittleEndian(records_, static_cast<std::uint32_t>(8 + 4 * values.size()), 4);
        for (std::int32_t value : values) putLittleEndian(records_, static_cast<std::uint32_t>(value), 4);
        ++count_;
        return *this;
    }
    EmfWriter& selectStock(int index) { return record(37, {static_cast<std::int32_t>(0x80000000u | index)}); }
    EmfWriter& solidBrush(int handle, Pixel colour) {
        return record(39, {handle, 0, static_cast<std::int32_t>(colourRef(colour)), 0});
    }
    EmfWriter& select(int handle) { return record(37, {handle}); }
    EmfWriter& polygon(std::initializer_list<std::pair<int, int>> points) {
        std::vector<std::int32_t> values{0, 0, 0, 0, static_cast<std::int32_t>(points.size())};
        for (const auto& [x, y] : points) {
            values.push_back(x);
            values.push_back(y);
        }
        putLittleEndian(records_, 3, 4);
        putLittleEndian(records_, static_cast<std::uint32_t>(8 + 4 * values.size()), 4);
        for (std::int32_t value : values) putLittleEndian(records_, static_cast<std::uint32_t>(value), 4);
        ++count_;
        return *this;
    }

    // frame in hundredths of a millimetre; the reference device has 96 pixels per inch.
    MetafileBytes file(int frameLeft, int frameTop, int frameRight, int frameBottom) const {
        MetafileBytes bytes;
        const std::size_t total = 88 + records_.size() + 20;
        putLittleEndian(bytes, 1, 4);
        putLittleEndian(bytes, 88, 4);
        for (int value : {0, 0, 0, 0}) putLittleEndian(bytes, static_cast<std::uint32_t>(value), 4);  // bounds
        for (int value : {frameLeft, frameTop, frameRight, frameBottom}) {
            putLittleEndian(bytes, static_cast<std::uint32_t>(value), 4);
        }
        putLittleEndian(bytes, 0x464D4520u, 4);
        putLittleEndian(bytes, 0x10000, 4);
        putLittleEndian(bytes, static_cast<std::uint32_t>(total), 4);
        putLittleEndian(bytes, static_cast<std::uint32_t>(count_ + 2), 4);
        putLittleEndian(bytes, 4, 2);  // handles: the table and three of ours
        putLittleEndian(bytes, 0, 2);
        for (int value : {0, 0, 0}) putLittleEndian(bytes, static_cast<std::uint32_t>(value), 4);
        for (int value : {960, 960, 254, 254}) putLittleEndian(bytes, static_cast<std::uint32_t>(value), 4);
        bytes.insert(bytes.end(), records_.begin(), records_.end());
        for (std::uint32_t value : {14u, 20u, 0u, 16u, 20u}) putLittleEndian(bytes, value, 4);  // the end record
        return bytes;
    }

private:
    MetafileBytes records_;
    int count_ = 0;
};

// An 80 x 60 frame at 96 dots per inch holding a green triangle (10, 50), (70, 50), (40, 10)
// without an outline.
inline MetafileBytes triangleEmf() {
    return EmfWriter()
        .selectStock(8)  // the null pen
        .solidBrush(1, rgb(0, 160, 0))
        .select(1)
        .polygon({{10, 50}, {70, 50}, {40, 10}})
        .file(0, 0, 2117, 1588);
}

inline std::string writeMetafile(const std::string& path, const MetafileBytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

}  // namespace sparkwell::test
