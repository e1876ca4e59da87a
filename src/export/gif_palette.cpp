#include "export/gif_palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <queue>
#include <utility>

namespace sparkwell {

void ColourHistogram::coarsen() {
    std::unordered_map<Pixel, Sums> cells;
    cellMask_ = 0xF8F8F8u;
    for (const auto& [colour, exactSums] : cells_) {
        cells[colour & cellMask_].add(colour, exactSums.count);
    }
    cells_ = std::move(cells);
}

std::vector<ColourHistogram::Counted> ColourHistogram::sorted() const {
    std::vector<std::pair<Pixel, Sums>> cells(cells_.begin(), cells_.end());
    std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Counted> all;
    all.reserve(cells.size());
    for (const auto& [key, sums] : cells) {
        const auto count = static_cast<double>(sums.count);
        if (exact())
            all.push_back({static_cast<double>(redOf(key)), static_cast<double>(greenOf(key)),
                           static_cast<double>(blueOf(key)), count});
        else
            all.push_back({static_cast<double>(sums.red) / count, static_cast<double>(sums.green) / count,
                           static_cast<double>(sums.blue) / count, count});
    }
    return all;
}

namespace {

struct Weighted {
    std::array<double, 3> c;  // red, green, blue
    double w;
    Pixel colour;
};

// Sums that give a set's weighted squared error around its mean in constant time.
struct Moments {
    double w = 0;
    std::array<double, 3> s{};
    double ss = 0;

    void add(const Weighted& item) {
        w += item.w;
        for (int k = 0; k < 3; ++k) {
            s[static_cast<std::size_t>(k)] += item.w * item.c[static_cast<std::size_t>(k)];
            ss += item.w * item.c[static_cast<std::size_t>(k)] * item.c[static_cast<std::size_t>(k)];
        }
    }
    double error() const {
        if (w <= 0) return 0;
        return std::max(0.0, ss - (s[0] * s[0] + s[1] * s[1] + s[2] * s[2]) / w);
    }
};

struct Box {
    std::size_t begin;
    std::size_t end;
    double error;
};

// The split of items[begin, end) with the least error of the two halves, over the three
// channels: the items are left ordered along the chosen channel, returns the first of the
// second half (begin when no split lowers the error, as for a single colour).
std::size_t splitBox(std::vector<Weighted>& items, std::size_t begin, std::size_t end) {
    double bestError = std::numeric_limits<double>::infinity();
    int bestChannel = -1;
    std::size_t bestAt = begin;
    for (int channel = 0; channel < 3; ++channel) {
        const auto k = static_cast<std::size_t>(channel);
        std::sort(items.begin() + static_cast<std::ptrdiff_t>(begin), items.begin() + static_cast<std::ptrdiff_t>(end),
                  [k](const Weighted& a, const Weighted& b) { return a.c[k] != b.c[k] ? a.c[k] < b.c[k] : a.colour < b.colour; });
        // Errors of every suffix, then of every prefix as it grows.
        Moments right;
        std::vector<Moments> suffixMoments(end - begin + 1);
        for (std::size_t i = end; i-- > begin;) {
            right.add(items[i]);
            suffixMoments[i - begin] = right;
        }
        Moments left;
        for (std::size_t i = begin; i + 1 < end; ++i) {
            left.add(items[i]);
            if (items[i].c[k] == items[i + 1].c[k]) continue;  // split only between distinct values
            const double error = left.error() + suffixMoments[i + 1 - begin].error();
            if (error < bestError) {
                bestError = error;
                bestChannel = channel;
                bestAt = i + 1;
            }
        }
    }
    if (bestChannel < 0) return begin;
    const auto k = static_cast<std::size_t>(bestChannel);
    std::sort(items.begin() + static_cast<std::ptrdiff_t>(begin), items.begin() + static_cast<std::ptrdiff_t>(end),
              [k](const Weighted& a, const Weighted& b) { return a.c[k] != b.c[k] ? a.c[k] < b.c[k] : a.colour < b.colour; });
    return bestAt;
}

double boxError(const std::vector<Weighted>& items, std::size_t begin, std::size_t end) {
    Moments m;
    for (std::size_t i = begin; i < end; ++i) m.add(items[i]);
    return m.error();
}

double distance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    const double r = a[0] - b[0], g = a[1] - b[1], bl = a[2] - b[2];
    return r * r + g * g + bl * bl;
}

std::array<int, 3> split(Pixel p) {
    return {redOf(p), greenOf(p), blueOf(p)};
}

Pixel rounded(const std::array<double, 3>& c) {
    auto channel = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0))); };
    return rgb(channel(c[0]), channel(c[1]), channel(c[2]));
}

}  // namespace

std::vector<Pixel> choosePalette(const ColourHistogram& histogram, int maxColours) {
    const auto counted = histogram.sorted();
    std::vector<Pixel> palette;
    if (maxColours <= 0) return palette;
    const auto limit = static_cast<std::size_t>(maxColours);
    std::vector<Weighted> items;
    items.reserve(counted.size());
    for (const auto& c : counted) {
        const std::array<double, 3> colour{c.red, c.green, c.blue};
        items.push_back({colour, c.count, rounded(colour)});
    }
    if (items.size() <= limit) {
        for (const Weighted& item : items) palette.push_back(item.colour);
        std::sort(palette.begin(), palette.end());
        palette.erase(std::unique(palette.begin(), palette.end()), palette.end());
        return palette;
    }

    // Median cut: always split the box whose colours are furthest from their mean, weighted.
    auto smallerError = [](const Box& a, const Box& b) { return a.error != b.error ? a.error < b.error : a.begin > b.begin; };
    std::priority_queue<Box, std::vector<Box>, decltype(smallerError)> boxes(smallerError);
    std::vector<Box> done;
    boxes.push({0, items.size(), boxError(items, 0, items.size())});
    while (!boxes.empty() && boxes.size() + done.size() < limit) {
        const Box box = boxes.top();
        boxes.pop();
        const std::size_t at = box.end - box.begin > 1 ? splitBox(items, box.begin, box.end) : box.begin;
        if (at == box.begin) {
            done.push_back(box);
            continue;
        }
        boxes.push({box.begin, at, boxError(items, box.begin, at)});
        boxes.push({at, box.end, boxError(items, at, box.end)});
    }
    while (!boxes.empty()) {
        done.push_back(boxes.top());
        boxes.pop();
    }
    std::vector<std::array<double, 3>> centres;
    for (const Box& box : done) {
        Moments m;
        for (std::size_t i = box.begin; i < box.end; ++i) m.add(items[i]);
        centres.push_back({m.s[0] / m.w, m.s[1] / m.w, m.s[2] / m.w});
    }
    std::sort(centres.begin(), centres.end());

    // Weighted k-means from there: each colour to its nearest centre, each centre to the mean
    // of its colours, until nothing moves (or a few rounds have passed).
    std::vector<std::size_t> owner(items.size(), centres.size());
    // Each round visits every colour for every centre: fewer rounds for very many colours.
    const int rounds = items.size() > 16384 ? 4 : 12;
    for (int round = 0; round < rounds; ++round) {
        bool moved = false;
        for (std::size_t i = 0; i < items.size(); ++i) {
            std::size_t best = 0;
            double bestDistance = std::numeric_limits<double>::infinity();
            for (std::size_t j = 0; j < centres.size(); ++j) {
                const double d = distance(items[i].c, centres[j]);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = j;
                }
            }
            if (owner[i] != best) {
                owner[i] = best;
                moved = true;
            }
        }
        if (!moved) break;
        std::vector<Moments> sums(centres.size());
        for (std::size_t i = 0; i < items.size(); ++i) sums[owner[i]].add(items[i]);
        for (std::size_t j = 0; j < centres.size(); ++j)
            if (sums[j].w > 0) centres[j] = {sums[j].s[0] / sums[j].w, sums[j].s[1] / sums[j].w, sums[j].s[2] / sums[j].w};
    }
    for (const auto& centre : centres) palette.push_back(rounded(centre));
    std::sort(palette.begin(), palette.end());
    palette.erase(std::unique(palette.begin(), palette.end()), palette.end());
    return palette;
}

const std::uint8_t PaletteMapper::kBayer8[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},   {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},   {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},   {63, 31, 55, 23, 61, 29, 53, 21},
};

PaletteMapper::PaletteMapper(std::vector<Pixel> palette, double noiseWeight, Pixel colourBits)
    : palette_(std::move(palette)), noiseWeight_(noiseWeight), colourBits_(colourBits & 0xFFFFFFu) {
    for (std::size_t i = 0; i < palette_.size() && i < 256; ++i) byRed_.push_back(static_cast<std::uint8_t>(i));
    std::stable_sort(byRed_.begin(), byRed_.end(), [this](std::uint8_t a, std::uint8_t b) {
        return redOf(palette_[a]) < redOf(palette_[b]);
    });
    for (std::uint8_t i : byRed_) reds_.push_back(redOf(palette_[i]));
}

PaletteMapper::Choice PaletteMapper::choose(Pixel colour) const {
    Choice choice;
    if (palette_.empty()) return choice;
    // Outwards from the colour's red in both directions; a palette colour whose red alone is
    // further off than the best so far cannot be nearer.
    const int red = redOf(colour);
    const auto start = static_cast<std::size_t>(std::lower_bound(reds_.begin(), reds_.end(), red) - reds_.begin());
    int nearestDistance = std::numeric_limits<int>::max();
    auto visit = [&](std::size_t at) {
        const int d = colourDistance(colour, palette_[byRed_[at]]);
        if (d < nearestDistance || (d == nearestDistance && byRed_[at] < choice.nearest)) {
            nearestDistance = d;
            choice.nearest = byRed_[at];
        }
    };
    for (std::size_t up = start; up < reds_.size() && (reds_[up] - red) * (reds_[up] - red) <= nearestDistance; ++up) visit(up);
    for (std::size_t down = start; down-- > 0 && (red - reds_[down]) * (red - reds_[down]) <= nearestDistance;) visit(down);
    choice.second = choice.nearest;
    if (nearestDistance == 0) return choice;

    // The pair (nearest, q) and share of q whose mix comes closest to the colour, counting the
    // pattern's own noise with its weight. The share is one of the pattern's 64 levels, so the
    // error counted is the one drawn. A q more than (1 + 2 / noiseWeight) times the nearest
    // distance away cannot pay for its noise, so the search stays within that.
    const double reach = noiseWeight_ > 0 ? (1 + 2 / noiseWeight_) * (1 + 2 / noiseWeight_) * nearestDistance + 1
                                          : std::numeric_limits<double>::infinity();
    // In whole numbers, scaled by the 64 levels: the mix is p + level * d / 64.
    // Plain names rather than structured bindings: the lambda below captures them.
    const auto colourParts = split(colour);
    const auto nearestParts = split(palette_[choice.nearest]);
    const int cr = std::get<0>(colourParts), cg = std::get<1>(colourParts), cb = std::get<2>(colourParts);
    const int pr = std::get<0>(nearestParts), pg = std::get<1>(nearestParts), pb = std::get<2>(nearestParts);
    double bestCost = 4096.0 * nearestDistance;
    auto consider = [&](std::size_t at) {
        const std::uint8_t i = byRed_[at];
        if (i == choice.nearest || colourDistance(colour, palette_[i]) > reach) return;
        const auto [qr, qg, qb] = split(palette_[i]);
        const int dr = qr - pr, dg = qg - pg, db = qb - pb;
        const int span = dr * dr + dg * dg + db * db;
        const int along = (cr - pr) * dr + (cg - pg) * dg + (cb - pb) * db;
        if (along <= 0) return;  // q lies on the far side: no mix is closer than nearest alone
        const int level = std::min((along * 64 + span / 2) / span, 63);
        if (level == 0) return;
        const int er = 64 * (cr - pr) - level * dr, eg = 64 * (cg - pg) - level * dg, eb = 64 * (cb - pb) - level * db;
        const double cost = static_cast<double>(er * er + eg * eg + eb * eb) +
                            noiseWeight_ * static_cast<double>(level * (64 - level)) * static_cast<double>(span);
        if (cost < bestCost || (cost == bestCost && choice.level > 0 && i < choice.second)) {
            bestCost = cost;
            choice.second = i;
            choice.level = static_cast<std::uint8_t>(level);
        }
    };
    for (std::size_t up = start; up < reds_.size() && (reds_[up] - red) * (reds_[up] - red) <= reach; ++up) consider(up);
    for (std::size_t down = start; down-- > 0 && (red - reds_[down]) * (red - reds_[down]) <= reach;) consider(down);
    return choice;
}

}  // namespace sparkwell
