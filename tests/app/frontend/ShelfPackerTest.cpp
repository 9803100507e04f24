// The text atlas's packer: every rectangle lands inside the sheet with its border, no two
// rectangles (borders included) share a cell, a full sheet says so, and Reset gives it all back.
#include "app/frontend/ShelfPacker.h"

#include <gtest/gtest.h>

#include <vector>

namespace sp {
namespace {

struct Placed {
    int x, y, w, h;
};

// Every cell of the sheet claimed at most once, each rectangle with `padding` cells around it.
void ExpectApartAndInside(const std::vector<Placed>& placed, int width, int height, int padding) {
    std::vector<int> owner(static_cast<size_t>(width) * static_cast<size_t>(height), -1);
    for (size_t i = 0; i < placed.size(); ++i) {
        const Placed& p = placed[i];
        ASSERT_GE(p.x - padding, 0) << i;
        ASSERT_GE(p.y - padding, 0) << i;
        ASSERT_LE(p.x + p.w + padding, width) << i;
        ASSERT_LE(p.y + p.h + padding, height) << i;
        for (int y = p.y - padding; y < p.y + p.h + padding; ++y)
            for (int x = p.x - padding; x < p.x + p.w + padding; ++x) {
                int& cell =
                    owner[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
                ASSERT_EQ(cell, -1) << "rectangles " << cell << " and " << i << " meet at " << x << "," << y;
                cell = static_cast<int>(i);
            }
    }
}

TEST(ShelfPackerTest, RectanglesFitApartWithTheirBordersUntilTheSheetIsFull) {
    struct Case {
        const char* what;
        int width, height, padding;
        std::vector<std::pair<int, int>> sizes;  // placed in turn, over and over until one does not fit
    };
    const Case cases[] = {
        {"strings of one height", 128, 64, 1, {{30, 12}}},
        {"mixed heights and widths", 256, 128, 1, {{40, 18}, {7, 7}, {90, 30}, {12, 40}, {3, 3}, {60, 12}}},
        {"no border", 64, 64, 0, {{16, 16}, {5, 9}}},
        {"a wide border", 100, 100, 3, {{20, 10}, {11, 25}}},
        {"exactly the sheet", 32, 32, 1, {{30, 30}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShelfPacker packer;
        packer.Reset(c.width, c.height, c.padding);
        std::vector<Placed> placed;
        int area = 0;
        for (size_t i = 0;; ++i) {
            auto [w, h] = c.sizes[i % c.sizes.size()];
            int x = -1, y = -1;
            if (!packer.Place(w, h, x, y)) break;
            placed.push_back({x, y, w, h});
            area += (w + 2 * c.padding) * (h + 2 * c.padding);
            ASSERT_LT(i, 100000u) << "the sheet never filled";
        }
        ASSERT_FALSE(placed.empty());
        ExpectApartAndInside(placed, c.width, c.height, c.padding);
        // Rows leave gaps, but a sheet declared full holds a fair share of what it could.
        EXPECT_GT(area * 2, c.width * c.height);
        // Reset gives the whole sheet back: the first rectangle goes to the top-left again.
        packer.Reset(c.width, c.height, c.padding);
        int x = -1, y = -1;
        ASSERT_TRUE(packer.Place(c.sizes[0].first, c.sizes[0].second, x, y));
        EXPECT_EQ(x, c.padding);
        EXPECT_EQ(y, c.padding);
    }
}

TEST(ShelfPackerTest, WhatCannotFitAnEmptySheetIsRefusedAndTakesNoRoom) {
    ShelfPacker packer;
    packer.Reset(64, 32, 1);
    struct Case {
        int w, h;
        bool fits;
    };
    const Case cases[] = {{62, 30, true},  {63, 30, false}, {62, 31, false}, {200, 4, false},
                          {4, 200, false}, {0, 5, false},   {5, -1, false}};
    for (const Case& c : cases) EXPECT_EQ(packer.CouldFit(c.w, c.h), c.fits) << c.w << "x" << c.h;
    int x = 0, y = 0;
    EXPECT_FALSE(packer.Place(63, 4, x, y));
    EXPECT_FALSE(packer.Place(0, 4, x, y));
    // The refusals took nothing: the sheet still holds a rectangle as large as it can.
    EXPECT_TRUE(packer.Place(62, 30, x, y));
    EXPECT_FALSE(packer.Place(1, 1, x, y)) << "and then it is full";
}

TEST(ShelfPackerTest, ShortRectanglesDoNotWasteATallRow) {
    ShelfPacker packer;
    packer.Reset(256, 256, 0);
    int x = 0, y = 0;
    ASSERT_TRUE(packer.Place(20, 60, x, y));  // opens a tall row
    ASSERT_TRUE(packer.Place(20, 10, x, y));
    EXPECT_EQ(y, 60) << "a rectangle a sixth of the row's height opens a row of its own";
    ASSERT_TRUE(packer.Place(20, 9, x, y));
    EXPECT_EQ(x, 20) << "and the next short one joins that row";
    EXPECT_EQ(y, 60);
    ASSERT_TRUE(packer.Place(20, 40, x, y));
    EXPECT_EQ(y, 0) << "one nearly as tall joins the tall row";
    EXPECT_EQ(x, 20);
}

}  // namespace
}  // namespace sp
