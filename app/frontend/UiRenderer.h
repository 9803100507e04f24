// Draws the screen-space layer over the 3D scene: world labels and bars
// projected through the main camera, then every live canvas by sort order, its
// elements in tree order. Shapes are signed-distance rounded rects (panels,
// buttons, fill bars, procedural icons); text comes from the TextCache.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <epoxy/gl.h>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "app/frontend/GlProgram.h"
#include "app/frontend/TextCache.h"
#include "engine/ui/UiText.h"

namespace sp {

class Engine;
class SceneObject;
class UiImage;
struct ScreenRect;

class UiRenderer {
public:
    UiRenderer() = default;
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    bool Init(std::string& error);
    void Draw(Engine& engine, glm::ivec2 viewport);
    int drawCalls() const { return drawCalls_; }

private:
    struct Vertex {
        glm::vec2 position;  // pixels, (0, 0) bottom-left
        glm::vec2 local;     // pixels from the shape's centre
        glm::vec2 halfSize;  // pixels
        glm::vec2 uv;
        glm::vec4 colour;
        glm::vec4 params;  // corner radius, mode, softness or ring width, radial fill
    };
    enum Mode { kFill = 0, kTexture = 1, kRing = 2 };

    // A rounded rect (or circle when radius >= half the short side) centred at `centre`.
    void Shape(glm::vec2 centre, glm::vec2 size, float radius, glm::vec4 colour, Mode mode = kFill,
               float softnessOrWidth = 0, float radialFill = 1);
    // `image` stretched over the rect.
    void Textured(glm::vec2 min, glm::vec2 size, const TextTexture& image, glm::vec4 colour);
    // Closes the run of vertices drawn with the bound texture (text shares one atlas, so a frame
    // is one run unless the atlas was replaced during it or a string too large for it drew).
    void Flush();
    // Uploads the frame's vertices once and draws every run.
    void Submit();

    void DrawWorldOverlays(Engine& engine, glm::vec2 screen);
    void DrawCanvases(Engine& engine, glm::vec2 screen);
    void DrawImage(const UiImage& image, const ScreenRect& rect, float alpha, float scale, float press);
    void DrawIcon(std::string_view sprite, glm::vec2 centre, glm::vec2 size, glm::vec4 tint);
    // "flag-v-RRGGBB-RRGGBB-RRGGBB" (stripes side by side) or "flag-h-..." (stacked, top first).
    void DrawFlag(std::string_view sprite, glm::vec2 centre, glm::vec2 size, float alpha);
    // Runs laid out in lines ('\n' breaks), aligned in the rect, shrunk to fit when too wide, each
    // piece one quad with its ink; returns the widest line's width in pixels.
    float DrawRuns(const std::vector<TextRun>& runs, glm::vec2 rectMin, glm::vec2 rectSize, float pixelSize,
                   TextAlignment alignment, float alpha, bool shrinkToFit, TextInk ink = TextInk::Shadow);

    GlProgram program_;
    GLuint vao_ = 0, buffer_ = 0, white_ = 0;
    size_t capacity_ = 0;  // vertices
    std::vector<Vertex> vertices_;
    GLuint boundTexture_ = 0;
    struct Batch {
        GLuint texture;
        GLint first;  // vertex
        GLsizei count;
    };
    std::vector<Batch> batches_;
    glm::vec2 screen_{1, 1};
    TextCache text_;
    int drawCalls_ = 0;

    struct Piece {
        std::string_view text;
        glm::vec4 colour;
        bool bold;
        int line;
    };
    std::vector<Piece> pieces_;
    std::vector<float> lineWidths_;
    std::vector<std::pair<float, size_t>> overlayOrder_;
    std::vector<size_t> canvasOrder_;
    // World labels' parsed markup, by label, refreshed when the text changes.
    struct LabelRuns {
        std::string source;
        glm::vec4 colour{-1};
        std::vector<TextRun> runs;
        uint64_t seen = 0;  // frame number
    };
    std::unordered_map<const void*, LabelRuns> labelRuns_;
    uint64_t frame_ = 0;
};

}  // namespace sp
