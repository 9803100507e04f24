// Text rendered by SDL2_ttf into GL textures, cached per (string, pixel size, bold,
// ink). A texture holds the glyphs' coverage in red and the dark ink around them
// in green, so one quad draws text in any tint over its own outline. Entries
// unused for a while are freed, so the cache cannot grow without bound.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <epoxy/gl.h>

typedef struct _TTF_Font TTF_Font;

namespace sp {

// The dark ink baked around the glyphs.
enum class TextInk {
    Shadow,   // a drop shadow and a thin edge: text on panels and buttons
    Outline,  // a thick outline with a drop shadow: labels over the world, which reads on any floor
};

struct TextTexture {
    GLuint texture = 0;
    int width = 0, height = 0;  // pixels of the text itself, for layout
    int margin = 0;             // pixels of ink the texture has beyond the text on each side
};

class TextCache {
public:
    TextCache() = default;
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Opens the regular and bold faces; false with a message when neither can be read.
    bool Init(std::string& error);
    // The texture for `text`; null for empty text or a font failure. Pixel sizes are clamped to 6..160.
    const TextTexture* Get(std::string_view text, int pixelSize, bool bold, TextInk ink = TextInk::Shadow);
    // Size in pixels (the texture Get would give is made and kept).
    void Measure(std::string_view text, int pixelSize, bool bold, TextInk ink, int& width, int& height);
    int LineHeight(int pixelSize, bool bold);
    // Call once per drawn frame: ages entries and frees stale ones.
    void EndFrame();

    int maxEntries = 768;        // textures kept at most, > 0
    int staleAfterFrames = 300;  // frames without use before an entry is freed, > 0

    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::string text;
        int pixelSize = 0;
        bool bold = false;
        TextInk ink = TextInk::Shadow;
        TextTexture texture;
        uint64_t lastUsed = 0;  // frame number
    };
    TTF_Font* Font(int pixelSize, bool bold);
    static uint64_t Key(std::string_view text, int pixelSize, bool bold, TextInk ink);
    void Free(Entry& entry);

    std::unordered_map<uint64_t, Entry> entries_;
    std::vector<GLuint> retired_;               // textures replaced this frame, deleted at its end
    std::unordered_map<int, TTF_Font*> fonts_;  // (size << 1 | bold)
    std::string regularPath_, boldPath_;
    std::vector<uint8_t> coverage_, baked_;  // scratch for baking, kept between misses
    uint64_t frame_ = 0;
};

}  // namespace sp
