#include "app/frontend/ShelfPacker.h"

namespace sp {

void ShelfPacker::Reset(int width, int height, int padding) {
    width_ = width;
    height_ = height;
    padding_ = padding;
    top_ = 0;
    shelves_.clear();
}

bool ShelfPacker::CouldFit(int w, int h) const {
    return w > 0 && h > 0 && w + 2 * padding_ <= width_ && h + 2 * padding_ <= height_;
}

bool ShelfPacker::Place(int w, int h, int& x, int& y) {
    if (!CouldFit(w, h)) return false;
    const int pw = w + 2 * padding_, ph = h + 2 * padding_;
    // The lowest shelf it fits, unless that shelf would waste more than half its height while a
    // new one can still open.
    Shelf* best = nullptr;
    for (Shelf& shelf : shelves_)
        if (ph <= shelf.height && shelf.used + pw <= width_ && (!best || shelf.height < best->height))
            best = &shelf;
    const bool canOpen = top_ + ph <= height_;
    if (!best || (canOpen && best->height > 2 * ph)) {
        if (!canOpen) return false;
        shelves_.push_back({top_, ph, 0});
        top_ += ph;
        best = &shelves_.back();
    }
    x = best->used + padding_;
    y = best->y + padding_;
    best->used += pw;
    return true;
}

}  // namespace sp
