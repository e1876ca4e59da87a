#pragma once
#include "platform/graphics.h"
#include "platform/image.h"

#include <string>
#include <vector>

namespace sparkwell {

// One picture of a contact sheet and the lines of text under it.
struct SheetCell {
    Image picture;
    std::vector<std::string> label;
};

// Where everything of a contact sheet goes: equal boxes in rows of `columns`, each box a
// picture (centred) above its label lines, on a dark ground with a margin around.
struct ContactSheetLayout {
    static constexpr int kMargin = 4;
    static constexpr int kGap = 4;         // between boxes
    static constexpr int kLabelGap = 3;    // between a picture and its first label line
    static constexpr int kLineHeight = 9;  // a 7-pixel glyph and 2 pixels of leading

    int columns = 1;
    int rows = 0;
    int boxWidth = 0;
    int boxHeight = 0;
    int width = 0;   // of the whole sheet
    int height = 0;
    struct {
        int width = 0;
        int height = 0;
    } picture;  // of every cell

    // The picture of cell `index` (row by row) on the sheet.
    Rect pictureRect(int index, int pictureWidth, int pictureHeight) const;
    // The area of cell `index`'s label lines, the first at its top-left corner.
    Rect labelRect(int index, int pictureHeight) const;
};

// The layout for count cells of pictures of one size with at most labelLines lines, the
// longest labelWidth pixels wide.
ContactSheetLayout layOutContactSheet(int count, int columns, int pictureWidth, int pictureHeight, int labelLines,
                                      int labelWidth);

// The sheet of cells, all of one picture size, row by row. Throws Failure when it would be
// wider or taller than the largest picture written (kMaxContactSheetSide).
inline constexpr int kMaxContactSheetSide = 16384;
Image composeContactSheet(const std::vector<SheetCell>& cells, int columns);

// A sheet filled a cell at a time, as the cells come: first the ground with every cell's label,
// then each picture into its box. Pictures of distinct cells touch distinct pixels, so cells
// may be placed from several threads at once.
Image startContactSheet(const ContactSheetLayout& layout, const std::vector<std::vector<std::string>>& labels);
// Throws Failure when picture is not of the layout's picture size or index is no cell of it.
void placeOnContactSheet(Image& sheet, const ContactSheetLayout& layout, int index, const Image& picture);

}  // namespace sparkwell
