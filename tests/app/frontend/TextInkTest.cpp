// Text is drawn as one quad whose texture carries its own dark ink: the ink must fall where each
// kind of text had it (a drop shadow below, an edge, a thick outline), stay inside the margin the
// quad is grown by, and leave the glyphs themselves untouched.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/frontend/TextInkBake.h"

namespace sp {
namespace {

struct Baked {
    std::vector<uint8_t> texels;
    int margin = 0, width = 0;
    int Glyph(int x, int y) const { return texels[(static_cast<size_t>(y) * width + x) * 2]; }
    int Ink(int x, int y) const { return texels[(static_cast<size_t>(y) * width + x) * 2 + 1]; }
};

// One fully covered pixel, baked.
Baked BakeDot(const InkStyle& style) {
    Baked b;
    BakeTextInk({255}, 1, 1, style, b.texels, b.margin);
    b.width = 1 + 2 * b.margin;
    return b;
}

TEST(TextInkTest, InkFallsWhereItsStyleSaysAndTheMarginHoldsAllOfIt) {
    struct Case {
        const char* what;
        InkStyle style;
        std::vector<std::pair<int, int>> inked;  // offsets from the dot that must carry ink
        std::vector<std::pair<int, int>> clear;  // offsets that must not
    };
    const Case cases[] = {
        {"a drop shadow only",
         {.shadow = 2, .shadowAlpha = 0.45f},
         {{0, 2}},
         {{0, -1}, {1, 0}, {-1, 0}, {0, 1}}},
        {"a shadow and a thin edge",
         {.shadow = 2, .shadowAlpha = 0.45f, .edge = 1, .edgeAlpha = 0.3f},
         {{0, 2}, {1, 0}, {-1, 0}, {0, -1}, {0, 1}},
         {{1, 1}, {2, 0}, {0, -2}}},
        {"a thick outline casting its shadow",
         {.shadow = 2, .shadowAlpha = 0.38f, .outline = 3, .outlineAlpha = 0.85f},
         {{3, 0}, {-3, 0}, {0, 3}, {0, -3}, {2, 2}, {-2, -2}, {1, 0}, {1, 1}, {0, 5}},
         {{4, 0}, {-4, 0}, {0, -4}, {-3, -3}, {0, 6}}},
    };
    for (const Case& c : cases) {
        const Baked b = BakeDot(c.style);
        ASSERT_EQ(b.texels.size(), static_cast<size_t>(b.width * b.width * 2)) << c.what;
        const int m = b.margin;
        for (auto [dx, dy] : c.inked)
            EXPECT_GT(b.Ink(m + dx, m + dy), 0) << c.what << " at " << dx << "," << dy;
        for (auto [dx, dy] : c.clear)
            EXPECT_EQ(b.Ink(m + dx, m + dy), 0) << c.what << " at " << dx << "," << dy;
        // The glyph sits in the middle, alone, and the texture's rim is bare: the quad is big enough.
        for (int y = 0; y < b.width; ++y)
            for (int x = 0; x < b.width; ++x) {
                EXPECT_EQ(b.Glyph(x, y), x == m && y == m ? 255 : 0) << c.what;
                if (x == 0 || y == 0 || x == b.width - 1 || y == b.width - 1) {
                    EXPECT_EQ(b.Ink(x, y), 0) << c.what;
                }
            }
    }
}

TEST(TextInkTest, LayersOfInkCompositeOverEachOther) {
    // Under the dot itself the outline and the edge layers stack as the separate quads did.
    const Baked edged = BakeDot({.shadow = 1, .shadowAlpha = 0.45f, .edge = 1, .edgeAlpha = 0.3f});
    EXPECT_NEAR(edged.Ink(edged.margin, edged.margin + 1), (1 - (1 - 0.45f) * (1 - 0.3f)) * 255, 1);
    EXPECT_NEAR(edged.Ink(edged.margin + 1, edged.margin), 0.3f * 255, 1);
    const Baked outlined = BakeDot({.shadow = 2, .shadowAlpha = 0.4f, .outline = 2, .outlineAlpha = 0.8f});
    const int m = outlined.margin;
    EXPECT_NEAR(outlined.Ink(m, m + 2), (1 - (1 - 0.4f) * (1 - 0.8f)) * 255, 1) << "outline and its shadow";
    EXPECT_NEAR(outlined.Ink(m, m + 4), 0.4f * 255, 1) << "the shadow alone, past the outline";
    // A fractional radius: the pixel half a pixel past the outline's whole reach is half as dark
    // (looking up, where no shadow falls).
    const Baked half = BakeDot({.shadow = 2, .shadowAlpha = 0.4f, .outline = 1.5f, .outlineAlpha = 0.8f});
    EXPECT_NEAR(half.Ink(half.margin, half.margin - 2), 0.8f * 0.5f * 255, 2);
    EXPECT_NEAR(half.Ink(half.margin, half.margin - 1), 0.8f * 255, 1);
}

TEST(TextInkTest, EachKindOfTextGetsItsInk) {
    struct Case {
        TextInk ink;
        int pixels;
        int shadow, edge;
        float outline;
    };
    const Case cases[] = {
        {TextInk::Shadow, 10, 1, 0, 0},  // too small for an edge to show
        {TextInk::Shadow, 14, 1, 1, 0},      {TextInk::Shadow, 60, 4, 1, 0},
        {TextInk::Outline, 14, 1, 0, 1.5f},  // never thinner than a pixel and a half
        {TextInk::Outline, 72, 5, 0, 4.32f},
    };
    for (const Case& c : cases) {
        const InkStyle s = InkFor(c.ink, c.pixels);
        EXPECT_EQ(s.shadow, c.shadow) << c.pixels;
        EXPECT_EQ(s.edge, c.edge) << c.pixels;
        EXPECT_FLOAT_EQ(s.outline, c.outline) << c.pixels;
    }
    EXPECT_EQ(BakeDot(InkFor(TextInk::Outline, 72)).margin, 5 + 5 + 1) << "the outline's reach rounded up";
}

}  // namespace
}  // namespace sp
