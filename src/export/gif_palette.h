#pragma once
#include "platform/image.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace sparkwell {

// How often each colour is to be drawn: what a palette is chosen for. Colours are counted
// exactly while there are at most kMaxExactColours of them; past that (photographs, fades) they
// are counted in cells of 8 x 8 x 8 values with the mean colour of each cell, so that neither
// the memory nor the time of choosing a palette grows with the number of colours.
class ColourHistogram {
public:
    static constexpr std::size_t kMaxExactColours = std::size_t{1} << 16;

    void add(Pixel colour, std::uint64_t count = 1) {
        colour &= 0xFFFFFFu;
        Sums& sums = cells_[colour & cellMask_];
        if (!exact()) {
            sums.add(colour, count);
        } else {
            sums.count += count;
            if (cells_.size() > kMaxExactColours) coarsen();
        }
    }
    bool empty() const { return cells_.empty(); }
    bool exact() const { return cellMask_ == 0xFFFFFFu; }

    struct Counted {
        double red, green, blue;  // the colour, or the mean colour of a cell
        double count;
    };
    // Every colour (or cell) with its count, in colour order, so that what is built from it
    // does not depend on the order of the hash table.
    std::vector<Counted> sorted() const;

private:
    struct Sums {
        std::uint64_t count = 0;
        std::uint64_t red = 0, green = 0, blue = 0;  // once coarse: summed over the count
        void add(Pixel colour, std::uint64_t times) {
            count += times;
            red += times * static_cast<std::uint64_t>(redOf(colour));
            green += times * static_cast<std::uint64_t>(greenOf(colour));
            blue += times * static_cast<std::uint64_t>(blueOf(colour));
        }
    };
    void coarsen();

    std::unordered_map<Pixel, Sums> cells_;
    Pixel cellMask_ = 0xFFFFFFu;
};

// At most maxColours colours for the histogram: every colour itself when there are no more
// than that, otherwise boxes of a median cut (the box with the largest weighted error split
// where the error of its two halves is least), then refined by weighted k-means. Colours that
// are drawn often end up exact or nearly so, which is where most of the error would be.
// The result is sorted and the same for the same histogram.
std::vector<Pixel> choosePalette(const ColourHistogram& histogram, int maxColours);

// Maps colours onto a palette with an ordered (8 x 8 Bayer) dither. A colour that lies between
// two palette colours is drawn as a fixed pattern of both, the share of the second given by
// the threshold of the pixel's position: the same colour at the same place always takes the
// same index, so a still picture does not shimmer from frame to frame. A colour is dithered
// only where the mix is closer to it than its nearest palette colour alone by enough to pay for
// the pattern's noise (noiseWeight: 0 dithers wherever a mix is closer, 1 never dithers, since
// a pattern's squared error is never below that of the nearest colour). The default dithers a
// colour that lies between two palette colours from 3/8 to 5/8 of the way: what would show as
// the edge of a band, while colours near a palette colour stay clean, which keeps both the
// error and the file small.
class PaletteMapper {
public:
    // colourBits: the bits of a colour the choice looks at. Dropping the lowest bit of each
    // channel (0xFEFEFE) leaves an eighth of the colours to choose for, for pictures of so many
    // colours that the palette is only an approximation of them anyway.
    explicit PaletteMapper(std::vector<Pixel> palette, double noiseWeight = kDefaultNoiseWeight,
                           Pixel colourBits = 0xFFFFFFu);

    static constexpr double kDefaultNoiseWeight = 0.6;
    static constexpr std::size_t kMaxRemembered = std::size_t{1} << 18;

    // How a colour is drawn: nearest alone, or a pattern with level of 64 positions taking
    // second.
    struct Choice {
        std::uint8_t nearest = 0;
        std::uint8_t second = 0;
        std::uint8_t level = 0;
    };
    const Choice& choiceFor(Pixel colour) {
        colour &= colourBits_;
        if (const auto found = choices_.find(colour); found != choices_.end()) return found->second;
        if (choices_.size() >= kMaxRemembered) choices_.clear();  // a choice is only remembered
        return choices_.emplace(colour, choose(colour)).first->second;
    }
    // The index a choice draws at (x, y).
    static std::uint8_t indexAt(const Choice& choice, int x, int y) {
        return kBayer8[y & 7][x & 7] < choice.level ? choice.second : choice.nearest;
    }
    std::uint8_t index(Pixel colour, int x, int y) { return indexAt(choiceFor(colour), x, y); }
    const std::vector<Pixel>& palette() const { return palette_; }

    // The thresholds 0..63 of the 8 x 8 ordered dither.
    static const std::uint8_t kBayer8[8][8];

private:
    Choice choose(Pixel colour) const;

    std::vector<Pixel> palette_;
    double noiseWeight_;
    Pixel colourBits_;
    // The palette's indices in the order of their red, to search only near a colour's red.
    std::vector<std::uint8_t> byRed_;
    std::vector<int> reds_;
    std::unordered_map<Pixel, Choice> choices_;
};

// Squared distance of two colours in RGB: what the error of a picture is measured in.
inline int colourDistance(Pixel a, Pixel b) {
    const int r = redOf(a) - redOf(b);
    const int g = greenOf(a) - greenOf(b);
    const int bl = blueOf(a) - blueOf(b);
    return r * r + g * g + bl * bl;
}

}  // namespace sparkwell
