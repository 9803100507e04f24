// Places rectangles in a fixed sheet (a texture atlas) in rows, each row as tall as
// the first rectangle that opened it. Space is never handed back one rectangle at a
// time: when the sheet is full its owner starts over with Reset. Every rectangle
// keeps a border of `padding` cells of its own, so a filtered read just past its
// edge never reaches a neighbour.
#pragma once

#include <vector>

namespace sp {

class ShelfPacker {
public:
    // Empties the sheet; `width` and `height` in cells, > 0; `padding` >= 0.
    void Reset(int width, int height, int padding);
    // Whether a w x h rectangle (with its border) could fit in the empty sheet.
    bool CouldFit(int w, int h) const;
    // The top-left cell of a w x h rectangle's inside (its border lies around it); false when
    // the sheet has no room left for it.
    bool Place(int w, int h, int& x, int& y);

    int width() const { return width_; }
    int height() const { return height_; }
    int padding() const { return padding_; }

private:
    struct Shelf {
        int y = 0, height = 0;  // cells, the border included
        int used = 0;           // cells from the left already taken
    };
    std::vector<Shelf> shelves_;
    int width_ = 0, height_ = 0, padding_ = 0;
    int top_ = 0;  // the first row no shelf has taken
};

}  // namespace sp
