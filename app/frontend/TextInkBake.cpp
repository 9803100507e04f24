#include "app/frontend/TextInkBake.h"

#include <algorithm>
#include <cmath>

namespace sp {

namespace {

// `layer` (w x h) grown by `r` whole pixels in every direction, as an octagon: a square of 0.7 r
// grown by a diamond of the rest, in a few passes of running maxima.
std::vector<uint8_t> Grown(const std::vector<uint8_t>& layer, int w, int h, int r) {
    std::vector<uint8_t> grown = layer;
    if (r <= 0) return grown;
    const int square = static_cast<int>(std::lround(static_cast<float>(r) * 0.7071f));
    std::vector<uint8_t> pass(grown.size());
    auto index = [w](int x, int y) {
        return static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
    };
    auto runningMax = [&](int stepX, int stepY) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t v = 0;
                for (int k = -square; k <= square; ++k) {
                    const int sx = x + k * stepX, sy = y + k * stepY;
                    if (sx >= 0 && sy >= 0 && sx < w && sy < h) v = std::max(v, grown[index(sx, sy)]);
                }
                pass[index(x, y)] = v;
            }
        grown.swap(pass);
    };
    runningMax(1, 0);
    runningMax(0, 1);
    for (int step = square; step < r; ++step) {
        // One pixel of diamond: each texel takes its four neighbours' maximum.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t v = grown[index(x, y)];
                if (x > 0) v = std::max(v, grown[index(x - 1, y)]);
                if (x + 1 < w) v = std::max(v, grown[index(x + 1, y)]);
                if (y > 0) v = std::max(v, grown[index(x, y - 1)]);
                if (y + 1 < h) v = std::max(v, grown[index(x, y + 1)]);
                pass[index(x, y)] = v;
            }
        grown.swap(pass);
    }
    return grown;
}

}  // namespace

InkStyle InkFor(TextInk ink, int pixelSize) {
    InkStyle s;
    const float px = static_cast<float>(pixelSize);
    if (ink == TextInk::Outline) {
        s.outline = std::max(1.5f, px * 0.06f);
        s.outlineAlpha = 0.85f;
        s.shadow = std::max(1, static_cast<int>(std::lround(px * 0.07f)));
        s.shadowAlpha = 0.45f * 0.85f;
    } else {
        // Light text on grass and sky: a soft drop shadow, and a thin edge once the text is big
        // enough for one to show.
        s.shadow = std::max(1, static_cast<int>(std::lround(px * 0.07f)));
        s.shadowAlpha = 0.45f;
        s.edge = pixelSize >= 14 ? 1 : 0;
        s.edgeAlpha = 0.3f;
    }
    return s;
}

void BakeTextInk(const std::vector<uint8_t>& coverage, int width, int height, const InkStyle& style,
                 std::vector<uint8_t>& out, int& margin) {
    const float radius = std::max(style.outline, 0.0f);
    const int reach = static_cast<int>(std::ceil(radius));
    margin = reach + std::max(style.shadow, 0) + 1;
    const int w = width + 2 * margin, h = height + 2 * margin;
    out.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 2, 0);
    if (width <= 0 || height <= 0) return;
    // The coverage placed in the middle of the baked texture.
    std::vector<uint8_t> glyph(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            glyph[static_cast<size_t>(y + margin) * static_cast<size_t>(w) +
                  static_cast<size_t>(x + margin)] =
                coverage[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    // The outline's shape: the glyphs grown by the radius, a fraction of a pixel as a blend of the
    // whole pixels either side (as a copy drawn at a fractional offset would filter).
    std::vector<uint8_t> grown = Grown(glyph, w, h, static_cast<int>(std::floor(radius)));
    if (const float f = radius - std::floor(radius); f > 0.001f) {
        const std::vector<uint8_t> wider = Grown(glyph, w, h, reach);
        for (size_t i = 0; i < grown.size(); ++i)
            grown[i] = static_cast<uint8_t>(
                std::lround(static_cast<float>(grown[i]) + (static_cast<float>(wider[i]) - grown[i]) * f));
    }
    // 0..1 at a texel of `layer`, 0 outside the texture.
    auto at = [&](const std::vector<uint8_t>& layer, int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h) return 0.0f;
        return static_cast<float>(
                   layer[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]) /
               255.0f;
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float clear = 1;  // how much of what is behind shows through the dark layers
            clear *= 1 - style.shadowAlpha * at(grown, x, y - style.shadow);
            if (radius > 0) clear *= 1 - style.outlineAlpha * at(grown, x, y);
            if (style.edge > 0) {
                clear *= 1 - style.edgeAlpha * at(glyph, x - 1, y);
                clear *= 1 - style.edgeAlpha * at(glyph, x + 1, y);
                clear *= 1 - style.edgeAlpha * at(glyph, x, y - 1);
                clear *= 1 - style.edgeAlpha * at(glyph, x, y + 1);
            }
            const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 2;
            out[i] = glyph[i / 2];
            out[i + 1] = static_cast<uint8_t>(std::lround(std::clamp(1 - clear, 0.0f, 1.0f) * 255.0f));
        }
    }
}

}  // namespace sp
