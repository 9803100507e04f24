// Text rendered by SDL2_ttf and packed into one shared GL texture (an atlas), cached
// per (string, pixel size, bold, ink), so that a frame's text and shapes draw as one
// batch. A texel holds the glyphs' coverage in red and the dark ink around them in
// green, so one quad draws text in any tint over its own outline. Entries unused for
// a while are dropped, so the cache cannot grow without bound; a full atlas is
// replaced by an empty one, and the strings still in use are baked again into it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <epoxy/gl.h>

#include "app/frontend/ShelfPacker.h"

typedef struct _TTF_Font TTF_Font;

namespace sp {

// The dark ink baked around the glyphs.
enum class TextInk {
    Shadow,   // a drop shadow and a thin edge: text on panels and buttons
    Outline,  // a thick outline with a drop shadow: labels over the world, which reads on any floor
};

struct TextTexture {
    GLuint texture = 0;         // the atlas, or a texture of its own for text larger than the atlas
    int width = 0, height = 0;  // pixels of the text itself, for layout
    int margin = 0;             // pixels of ink the image has beyond the text on each side
    // The image (text and margin) in the texture: the top-left and bottom-right corners, 0..1,
    // rows top-down.
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

class TextCache {
public:
    TextCache() = default;
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Opens the regular and bold faces; false with a message when neither can be read.
    bool Init(std::string& error);
    // The image of `text`; null for empty text or a font failure. Pixel sizes are clamped to 6..160.
    // What it gives stays drawable until EndFrame, even when the atlas is replaced meanwhile.
    const TextTexture* Get(std::string_view text, int pixelSize, bool bold, TextInk ink = TextInk::Shadow);
    // Size in pixels (the texture Get would give is made and kept).
    void Measure(std::string_view text, int pixelSize, bool bold, TextInk ink, int& width, int& height);
    int LineHeight(int pixelSize, bool bold);
    // Call once per drawn frame: ages entries and frees stale ones.
    void EndFrame();

    int maxEntries = 768;        // strings kept at most, > 0
    int staleAfterFrames = 300;  // frames without use before an entry is freed, > 0
    int atlasSize = 1024;        // texels on each side of the atlas, 64..the GL limit; read when one is made

    size_t size() const { return entries_.size(); }
    GLuint atlas() const { return atlas_; }
    int atlasesMade() const { return static_cast<int>(generation_); }

private:
    struct Entry {
        std::string text;
        int pixelSize = 0;
        bool bold = false;
        TextInk ink = TextInk::Shadow;
        TextTexture texture;
        uint64_t lastUsed = 0;    // frame number
        uint64_t generation = 0;  // the atlas it lies in; 0 for a texture of its own
    };
    TTF_Font* Font(int pixelSize, bool bold);
    static uint64_t Key(std::string_view text, int pixelSize, bool bold, TextInk ink);
    void Free(Entry& entry);
    // Puts the baked image (w x h texel pairs) in the atlas, or in a texture of its own when it is
    // larger than the atlas; fills `t`'s texture and corners and gives the atlas generation.
    uint64_t Upload(int w, int h, TextTexture& t);
    void NewAtlas();

    std::unordered_map<uint64_t, Entry> entries_;
    std::vector<GLuint> retired_;  // textures replaced this frame, deleted at its end
    GLuint atlas_ = 0;
    int atlasSide_ = 0;  // texels, of the atlas in use
    ShelfPacker packer_;
    uint64_t generation_ = 0;                   // atlases made so far; the newest is the one in use
    uint64_t frameGeneration_ = 1;              // the atlas in use when this frame began; older ones are gone
    std::unordered_map<int, TTF_Font*> fonts_;  // (size << 1 | bold)
    std::string regularPath_, boldPath_;
    std::vector<uint8_t> coverage_, baked_, padded_;  // scratch for baking, kept between misses
    uint64_t frame_ = 0;
    bool ttfStarted_ = false;
};

}  // namespace sp
