/*
 * Turns strings into textures: SDL_ttf draws the text, BakeTextInk makes a two-channel image from
 * its alpha, and Upload packs that into a shared atlas. Get ties these together and caches the
 * result; Measure goes through it too. Init must succeed first, as it finds the font paths, and GL
 * calls need a current context. EndFrame belongs after the frame's draws: it deletes replaced
 * textures and drops old entries. An entry's generation names the atlas that holds it, with 0 for
 * an image that has a texture of its own.
 */
#include "app/frontend/TextCache.h"

#include "app/frontend/TextInkBake.h"

#include <algorithm>
#include <functional>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

namespace sp {

namespace {

// fonts-dejavu-core's faces, where Debian puts them.
constexpr const char* kRegularFaces[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
constexpr const char* kBoldFaces[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};

bool Readable(const char* path) {
    SDL_RWops* file = SDL_RWFromFile(path, "rb");
    if (!file) return false;
    SDL_RWclose(file);
    return true;
}

}  // namespace

TextCache::~TextCache() {
    for (auto& [key, entry] : entries_) Free(entry);
    if (!retired_.empty()) glDeleteTextures(static_cast<GLsizei>(retired_.size()), retired_.data());
    if (atlas_) glDeleteTextures(1, &atlas_);
    // Fonts must be closed while SDL_ttf is still running, hence before TTF_Quit.
    for (auto& [key, font] : fonts_) TTF_CloseFont(font);
    // SDL_ttf counts its starts: each cache stops only its own, so another's fonts stay open.
    if (ttfStarted_) TTF_Quit();
}

bool TextCache::Init(std::string& error) {
    // A repeated Init, say after a missing font, must not start SDL_ttf twice, since the
    // destructor stops it once.
    if (!ttfStarted_) {
        if (TTF_Init() != 0) {
            error = std::string("cannot start SDL_ttf: ") + TTF_GetError();
            return false;
        }
        ttfStarted_ = true;
    }
    for (const char* p : kRegularFaces)
        if (Readable(p)) regularPath_ = p;
    for (const char* p : kBoldFaces)
        if (Readable(p)) boldPath_ = p;
    // Either face can stand in for the other, so Init fails only when both are missing.
    if (regularPath_.empty()) regularPath_ = boldPath_;
    if (boldPath_.empty()) boldPath_ = regularPath_;
    if (regularPath_.empty()) {
        error = "no DejaVu Sans font found (install fonts-dejavu-core)";
        return false;
    }
    return true;
}

TTF_Font* TextCache::Font(int pixelSize, bool bold) {
    // The low bit holds the weight: size 24 gives 48 for regular and 49 for bold.
    int key = pixelSize << 1 | (bold ? 1 : 0);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* font = TTF_OpenFont((bold ? boldPath_ : regularPath_).c_str(), pixelSize);
    if (font) TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    // A failed open is stored as null too, so later calls return null without trying the file
    // again.
    fonts_.emplace(key, font);
    return font;
}

// Different texts can share a key, so Get also compares the stored text, size, weight and ink
// before it trusts a match.
uint64_t TextCache::Key(std::string_view text, int pixelSize, bool bold, TextInk ink) {
    uint64_t h = std::hash<std::string_view>{}(text);
    return h ^ (static_cast<uint64_t>(pixelSize) * 0x9E3779B97F4A7C15ull) ^ (bold ? 0x5bd1e995ull : 0) ^
           (ink == TextInk::Outline ? 0xc2b2ae3d27d4eb4full : 0);
}

void TextCache::Free(Entry& entry) {
    // An atlas's room is handed back only when the whole atlas is replaced.
    if (entry.generation == 0 && entry.texture.texture) glDeleteTextures(1, &entry.texture.texture);
    entry.texture = {};
}

namespace {

GLuint MakeTexture(int w, int h, const void* texels) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // A texel is two bytes and rows are packed tightly: a width of 3 makes 6 bytes, which the
    // default alignment of 4 would read as 8. The default is put back afterwards.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RG8, w, h, 0, GL_RG, GL_UNSIGNED_BYTE, texels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

}  // namespace

void TextCache::NewAtlas() {
    // The old atlas may still be queued for this frame's draws: it goes at the frame's end.
    if (atlas_) retired_.push_back(atlas_);
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    // The inner max keeps the upper bound from falling below 64, which std::clamp requires.
    atlasSide_ = std::clamp(atlasSize, 64, std::max(limit, 64));
    atlas_ = MakeTexture(atlasSide_, atlasSide_, nullptr);
    // One texel of nothing around each image: what a bilinear read just past its edge finds, as
    // it found on a texture of its own.
    packer_.Reset(atlasSide_, atlasSide_, 1);
    ++generation_;
}

// Expects the image in baked_, with w and h including the ink's margin. Fills in the texture and
// its coordinates, and returns the entry's generation: 0 for an image too big for the atlas, which
// gets its own texture.
uint64_t TextCache::Upload(int w, int h, TextTexture& t) {
    if (!atlas_) NewAtlas();
    if (!packer_.CouldFit(w, h)) {
        t.texture = MakeTexture(w, h, baked_.data());
        t.u0 = t.v0 = 0;
        t.u1 = t.v1 = 1;
        return 0;
    }
    int x = 0, y = 0;
    if (!packer_.Place(w, h, x, y)) {
        // The image passed CouldFit, so an empty sheet of the same size has room for it.
        NewAtlas();
        packer_.Place(w, h, x, y);
    }
    // The image with its ring of nothing, in one upload.
    const int pw = w + 2, ph = h + 2;
    // The atlas is created without contents, so the zero ring has to be uploaded with the image.
    // For w = 3 a padded row is 5 texels, and the first image row starts at texel 1 * 5 + 1 = 6,
    // byte 12.
    padded_.assign(static_cast<size_t>(pw) * static_cast<size_t>(ph) * 2, 0);
    for (int row = 0; row < h; ++row)
        std::copy_n(baked_.data() + static_cast<size_t>(row) * static_cast<size_t>(w) * 2,
                    static_cast<size_t>(w) * 2,
                    padded_.data() + (static_cast<size_t>(row + 1) * static_cast<size_t>(pw) + 1) * 2);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    // Place returns the inside corner, at least 1 with a padding of 1, so x - 1 and y - 1 stay in
    // the atlas.
    glTexSubImage2D(GL_TEXTURE_2D, 0, x - 1, y - 1, pw, ph, GL_RG, GL_UNSIGNED_BYTE, padded_.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const float side = static_cast<float>(atlasSide_);
    t.texture = atlas_;
    t.u0 = static_cast<float>(x) / side;
    t.v0 = static_cast<float>(y) / side;
    t.u1 = static_cast<float>(x + w) / side;
    t.v1 = static_cast<float>(y + h) / side;
    return generation_;
}

void TextCache::Measure(std::string_view text, int pixelSize, bool bold, TextInk ink, int& width,
                        int& height) {
    pixelSize = std::clamp(pixelSize, 6, 160);
    width = height = 0;
    // Measuring renders and caches the text, so drawing it next is a hit. The size leaves out the
    // ink's margin, and stays 0 for empty text or a failed render.
    if (const TextTexture* t = Get(text, pixelSize, bold, ink)) {
        width = t->width;
        height = t->height;
    }
}

int TextCache::LineHeight(int pixelSize, bool bold) {
    TTF_Font* font = Font(std::clamp(pixelSize, 6, 160), bold);
    return font ? TTF_FontLineSkip(font) : pixelSize;
}

// Returns null for empty text or a failed render. Don't hold the pointer past EndFrame, which may
// erase the entry.
const TextTexture* TextCache::Get(std::string_view text, int pixelSize, bool bold, TextInk ink) {
    if (text.empty()) return nullptr;
    pixelSize = std::clamp(pixelSize, 6, 160);
    uint64_t key = Key(text, pixelSize, bold, ink);
    auto it = entries_.find(key);
    // Entries of an atlas replaced during this frame still count, because that texture lives until
    // EndFrame. If the frame began at generation 3 and the atlas filled up, entries of 3 and 4
    // both match; after EndFrame only those of 4 do.
    if (it != entries_.end() && it->second.text == text && it->second.pixelSize == pixelSize &&
        it->second.bold == bold && it->second.ink == ink &&
        (it->second.generation == 0 || it->second.generation >= frameGeneration_)) {
        it->second.lastUsed = frame_;
        return it->second.texture.texture ? &it->second.texture : nullptr;
    }
    // A miss, an image in an atlas since replaced, or a hash collision (which simply replaces the
    // older entry): render it.
    TTF_Font* font = Font(pixelSize, bold);
    if (!font) return nullptr;
    // SDL_ttf needs a terminated string, which a string_view doesn't promise.
    std::string owned(text);
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, owned.c_str(), SDL_Color{255, 255, 255, 255});
    if (!rendered) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) return nullptr;
    TextTexture t;
    t.width = rgba->w;
    t.height = rgba->h;
    coverage_.resize(static_cast<size_t>(t.width) * static_cast<size_t>(t.height));
    for (int y = 0; y < t.height; ++y) {
        // Rows are stepped by pitch, as a surface may pad them beyond width * 4 bytes.
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch;
        for (int x = 0; x < t.width; ++x)
            coverage_[static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)] =
                row[x * 4 + 3];
    }
    SDL_FreeSurface(rgba);
    int outer = 0;
    BakeTextInk(coverage_, t.width, t.height, InkFor(ink, pixelSize), baked_, outer);
    t.margin = outer;
    // The margin lies on both sides: a 40-wide text with an outer of 3 takes 46 texels, while
    // t.width stays 40.
    const uint64_t generation = Upload(t.width + 2 * outer, t.height + 2 * outer, t);

    // A colliding entry's own texture may still be queued for this frame's draws: it goes at the
    // frame's end.
    if (it != entries_.end()) {
        if (it->second.generation == 0 && it->second.texture.texture)
            retired_.push_back(it->second.texture.texture);
        it->second.texture = {};
    }
    Entry& e = entries_[key];
    e.text = std::move(owned);
    e.pixelSize = pixelSize;
    e.bold = bold;
    e.ink = ink;
    e.texture = t;
    e.lastUsed = frame_;
    e.generation = generation;
    return &e.texture;
}

void TextCache::EndFrame() {
    ++frame_;
    // From here on, entries of older atlases miss in Get and are rendered again; their textures
    // are deleted just below.
    frameGeneration_ = std::max<uint64_t>(generation_, 1);
    if (!retired_.empty()) {
        glDeleteTextures(static_cast<GLsizei>(retired_.size()), retired_.data());
        retired_.clear();
    }
    // The sweep runs on every 60th frame, or at once when the cache is over its cap.
    if (frame_ % 60 != 0 && static_cast<int>(entries_.size()) <= maxEntries) return;
    // Stale entries go first; over the cap, the least recently used follow.
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (frame_ - it->second.lastUsed > static_cast<uint64_t>(staleAfterFrames)) {
            Free(it->second);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    if (static_cast<int>(entries_.size()) <= maxEntries) return;
    std::vector<std::pair<uint64_t, uint64_t>> ages;
    for (const auto& [key, e] : entries_) ages.push_back({e.lastUsed, key});
    std::sort(ages.begin(), ages.end());
    // Cuts down to half the cap, so that the next few new strings don't set off another sort. With
    // a cap of 100 and 110 entries, 60 go and 50 stay.
    size_t excess = entries_.size() - static_cast<size_t>(maxEntries) / 2;
    for (size_t i = 0; i < excess; ++i) {
        auto it = entries_.find(ages[i].second);
        Free(it->second);
        entries_.erase(it);
    }
}

}  // namespace sp
