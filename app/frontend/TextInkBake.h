// The dark ink around text, baked once per text texture on the CPU so that a
// frame draws each piece of text as one quad instead of a stack of offset
// copies. Pure functions over coverage bytes, so they test without a GL context.
#pragma once

#include <cstdint>
#include <vector>

#include "app/frontend/TextCache.h"

namespace sp {

// Where the dark ink goes around glyphs of coverage A, in pixels.
struct InkStyle {
    int shadow = 0;          // drop-shadow offset downward, >= 0
    float shadowAlpha = 0;   // 0..1
    int edge = 0;            // 0 or 1: a thin edge from the four neighbours
    float edgeAlpha = 0;     // 0..1
    float outline = 0;       // outline radius, >= 0; the drop shadow then falls from the outline
    float outlineAlpha = 0;  // 0..1
};

// The ink each kind of text gets at a pixel size.
InkStyle InkFor(TextInk ink, int pixelSize);

// `coverage` is width x height bytes, rows top-down. `out` gets (width + 2 margin) x
// (height + 2 margin) pairs: the coverage in the first byte, the dark ink (composited as
// layers over each other) in the second. `margin` is how far the ink reaches beyond the text.
void BakeTextInk(const std::vector<uint8_t>& coverage, int width, int height, const InkStyle& style,
                 std::vector<uint8_t>& out, int& margin);

}  // namespace sp
