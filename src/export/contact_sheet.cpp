/*
 * Lays out and paints a contact sheet: equal boxes in rows, each holding a picture centred across
 * its box above that cell's label lines, on a dark ground. layOutContactSheet fixes every size
 * once. startContactSheet then paints the ground and all labels, and placeOnContactSheet copies
 * each picture into its box after checking it against the layout. composeContactSheet runs these
 * three steps in order for a ready list of cells, while the separate calls let pictures be placed
 * as they arrive.
 */
#include "export/contact_sheet.h"

#include "base/failure.h"
#include "export/bitmap_font.h"

#include <algorithm>

namespace sparkwell {

namespace {

constexpr Pixel kGround = rgb(28, 28, 32);
constexpr Pixel kText = rgb(235, 235, 235);

}  // namespace

Rect ContactSheetLayout::pictureRect(int index, int pictureWidth, int pictureHeight) const {
    // Column is index % columns and row is index / columns; half the spare box width centres the
    // picture. For boxWidth 100, a picture 80 wide, 3 columns and index 5, this gives column 2,
    // row 1, left = 4 + 2 * 104 + 10 = 222.
    const int left = kMargin + (index % columns) * (boxWidth + kGap) + (boxWidth - pictureWidth) / 2;
    const int top = kMargin + (index / columns) * (boxHeight + kGap);
    return Rect{left, top, left + pictureWidth, top + pictureHeight};
}

Rect ContactSheetLayout::labelRect(int index, int pictureHeight) const {
    // The label area spans the whole box width, starts kLabelGap below the picture and ends at the
    // box's bottom edge.
    const int left = kMargin + (index % columns) * (boxWidth + kGap);
    const int top = kMargin + (index / columns) * (boxHeight + kGap) + pictureHeight + kLabelGap;
    return Rect{left, top, left + boxWidth, kMargin + (index / columns) * (boxHeight + kGap) + boxHeight};
}

ContactSheetLayout layOutContactSheet(int count, int columns, int pictureWidth, int pictureHeight, int labelLines,
                                      int labelWidth) {
    ContactSheetLayout l;
    // Keeps at least one column and no more columns than cells; a count of 0 gives one column and
    // zero rows.
    l.columns = std::clamp(columns, 1, std::max(count, 1));
    // Rounded-up division: 7 cells in 3 columns take 3 rows.
    l.rows = (count + l.columns - 1) / l.columns;
    l.boxWidth = std::max(pictureWidth, labelWidth);
    // Every label line takes kLineHeight, but the last drops its 2 pixels of leading, so two lines
    // add 3 + 18 - 2 = 19 pixels under the picture.
    l.boxHeight = pictureHeight + (labelLines > 0 ? ContactSheetLayout::kLabelGap +
                                                        labelLines * ContactSheetLayout::kLineHeight - 2
                                                  : 0);
    // In 64 bits: a sweep of many large pictures is refused, not wrapped around.
    const long long width = 2LL * ContactSheetLayout::kMargin + 1LL * l.columns * l.boxWidth +
                            (l.columns - 1LL) * ContactSheetLayout::kGap;
    // The max keeps zero rows from subtracting a gap, so an empty sheet is only its margins, 8 x
    // 8.
    const long long height = 2LL * ContactSheetLayout::kMargin + 1LL * l.rows * l.boxHeight +
                             std::max(l.rows - 1LL, 0LL) * ContactSheetLayout::kGap;
    if (width > kMaxContactSheetSide || height > kMaxContactSheetSide) {
        throw Failure("the contact sheet would be " + std::to_string(width) + " x " + std::to_string(height) +
                      " pixels; the largest written is " + std::to_string(kMaxContactSheetSide) + " on a side");
    }
    // Both sides are known here to fit in an int.
    l.width = static_cast<int>(width);
    l.height = static_cast<int>(height);
    l.picture.width = pictureWidth;
    l.picture.height = pictureHeight;
    return l;
}

Image startContactSheet(const ContactSheetLayout& l, const std::vector<std::vector<std::string>>& labels) {
    Image sheet{l.width, l.height,
                std::vector<Pixel>(static_cast<std::size_t>(l.width) * static_cast<std::size_t>(l.height), kGround)};
    // Labels beyond the layout's cells are ignored, and a cell with fewer lines leaves the rest of
    // its label area as ground.
    for (std::size_t k = 0; k < labels.size() && k < static_cast<std::size_t>(l.columns) * static_cast<std::size_t>(l.rows); ++k) {
        const Rect label = l.labelRect(static_cast<int>(k), l.picture.height);
        for (std::size_t line = 0; line < labels[k].size(); ++line)
            drawText(sheet, label.left, label.top + static_cast<int>(line) * ContactSheetLayout::kLineHeight,
                     labels[k][line], kText);
    }
    return sheet;
}

void placeOnContactSheet(Image& sheet, const ContactSheetLayout& l, int index, const Image& picture) {
    if (picture.width != l.picture.width || picture.height != l.picture.height)
        throw Failure("the pictures of a contact sheet must share one size");
    // The sheet must also match the layout, because the copy below steps through sheet rows by
    // l.width.
    if (index < 0 || index >= l.columns * l.rows || sheet.width != l.width || sheet.height != l.height)
        throw Failure("no cell " + std::to_string(index) + " on this contact sheet");
    const Rect at = l.pictureRect(index, picture.width, picture.height);
    // Picture row y lands on sheet row at.top + y from column at.left. A picture of the layout's
    // size is never wider than its box, so the checks above keep each write inside the sheet.
    for (int y = 0; y < picture.height; ++y)
        std::copy_n(picture.pixels.begin() + static_cast<std::ptrdiff_t>(y) * picture.width, picture.width,
                    sheet.pixels.begin() + static_cast<std::ptrdiff_t>(at.top + y) * l.width + at.left);
}

Image composeContactSheet(const std::vector<SheetCell>& cells, int columns) {
    // The first cell sets the picture size, and a later cell of another size makes
    // placeOnContactSheet throw. With no cells the result is a bare 8 x 8 ground.
    const int pictureWidth = cells.empty() ? 0 : cells.front().picture.width;
    const int pictureHeight = cells.empty() ? 0 : cells.front().picture.height;
    int lines = 0;
    int labelWidth = 0;
    std::vector<std::vector<std::string>> labels;
    for (const SheetCell& cell : cells) {
        // The box is sized for the most lines and the widest line of any cell, measured at scale 1
        // as startContactSheet draws them.
        lines = std::max(lines, static_cast<int>(cell.label.size()));
        for (const std::string& line : cell.label) labelWidth = std::max(labelWidth, textWidth(line));
        labels.push_back(cell.label);
    }
    const ContactSheetLayout l =
        layOutContactSheet(static_cast<int>(cells.size()), columns, pictureWidth, pictureHeight, lines, labelWidth);
    Image sheet = startContactSheet(l, labels);
    for (std::size_t k = 0; k < cells.size(); ++k) placeOnContactSheet(sheet, l, static_cast<int>(k), cells[k].picture);
    return sheet;
}

}  // namespace sparkwell
