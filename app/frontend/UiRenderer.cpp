/*
 * Draws the labels and bars that hang over the world, then the screen canvases, as quads whose
 * shapes are cut out in the fragment shader. Shape and Textured append vertices in painting order,
 * and Flush closes a batch when a different text texture arrives, so no draw call is issued until
 * Submit uploads the whole frame. DrawRuns fetches its text images from the text cache, which must
 * keep them alive until Submit, so the cache's EndFrame runs after it. Positions are pixels with y
 * upward from the bottom left. Init must succeed before Draw is called.
 */
#include "app/frontend/UiRenderer.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/WorldBar.h"
#include "engine/ui/WorldLabel.h"

namespace sp {

namespace {

// aParams packs the corner radius, the mode, the softness or ring width, and the radial fraction.
// The flat outputs lose nothing, because Shape and Textured give all six vertices of a quad the
// same values. Pixel (0, 0) maps to (-1, -1), so larger y is higher on the screen.
const char* const kVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec2 aHalfSize;
layout(location = 3) in vec2 aUv;
layout(location = 4) in vec4 aColour;
layout(location = 5) in vec4 aParams;
uniform vec2 uScreen;
// A software rasteriser pays for every interpolated value at every pixel: a quad's own values are
// flat, and text (which reads the texture) and shapes (which measure from their centre) share the
// one value they interpolate.
out vec2 vAt;  // text: the texture coordinate; shapes: pixels from the centre
flat out vec2 vHalfSize;
flat out vec4 vColour;
flat out vec4 vParams;
flat out vec2 vFillEdge;  // a radial fill's end direction, clockwise from twelve o'clock
void main() {
    vFillEdge = vec2(sin(6.2831853 * aParams.w), cos(6.2831853 * aParams.w));
    vAt = int(aParams.y + 0.5) == 1 ? aUv : aLocal;
    vHalfSize = aHalfSize;
    vColour = aColour;
    vParams = aParams;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// A shape is a signed distance d to a rounded box, negative inside, faded across d = 0. A ring
// folds that distance: at width 4, d = 0 and d = -4 both become 0 and d = -2 stays -2, so the band
// lies inside the box's edge. The radius is capped at the shorter half side, so a huge one gives a
// circle or a capsule. Text divides its colour by the combined alpha because the blend multiplies
// by that alpha again.
const char* const kFragment = R"(
in vec2 vAt;
flat in vec2 vHalfSize;
flat in vec4 vColour;
flat in vec4 vParams;
flat in vec2 vFillEdge;
out vec4 fragColour;
uniform sampler2D uTexture;
float RoundedBox(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + vec2(r);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
    int mode = int(vParams.y + 0.5);
    float alpha;
    if (mode == 1) {
        // Text: the glyphs (red) in the tint over their baked dark ink (green).
        vec2 ink = texture(uTexture, vAt).rg;
        float glyph = vColour.a * ink.r;
        float dark = vColour.a * ink.g * (1.0 - glyph);
        float a = glyph + dark;
        fragColour = vec4((vColour.rgb * glyph + vec3(0.05, 0.06, 0.1) * dark) / max(a, 1e-4), a);
        return;
    } else {
        float r = min(vParams.x, min(vHalfSize.x, vHalfSize.y));
        float d = RoundedBox(vAt, vHalfSize, r);
        if (mode == 2) d = abs(d + vParams.z * 0.5) - vParams.z * 0.5;
        float soft = mode == 0 ? max(vParams.z, 0.7) : 0.7;
        alpha = 1.0 - smoothstep(-soft, soft, d);
    }
    if (vParams.w < 0.999) {
        // Radial fill, clockwise from twelve o'clock: the right half, then whatever lies before the
        // end direction (the sign of the cross product). No atan, which a software rasteriser would
        // pay on every pixel of every shape.
        float before = vFillEdge.x * vAt.y - vFillEdge.y * vAt.x;
        bool inside = vParams.w <= 0.5 ? vAt.x >= 0.0 && before >= 0.0 : vAt.x >= 0.0 || before >= 0.0;
        if (!inside) alpha = 0.0;
    }
    fragColour = vec4(vColour.rgb, vColour.w * alpha);
}
)";

constexpr float kCapHeightOfEm = 0.72f;  // DejaVu Sans cap height per pixel of font size

// The tint's alpha scales the given alpha, so an icon built of many tinted shapes fades as its
// image does.
glm::vec4 Tinted(glm::vec3 rgb, glm::vec4 tint, float alpha) {
    return {rgb * glm::vec3(tint), tint.w * alpha};
}

}  // namespace

// The GL context must still be current here. GL ignores the name 0 in these calls.
UiRenderer::~UiRenderer() {
    glDeleteBuffers(1, &buffer_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteTextures(1, &white_);
}

// Builds the program and the fonts first, so a failure returns before any of the buffers or the
// white texture are made, with the reason in `error`.
bool UiRenderer::Init(std::string& error) {
    if (!program_.Build("ui", kVertex, kFragment, error) || !text_.Init(error)) return false;
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &buffer_);
    glBindVertexArray(vao_);
    // The buffer has to be bound before the attributes are described: each glVertexAttribPointer
    // call records the buffer bound at that moment in the vertex array.
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    auto attribute = [](GLuint slot, GLint size, size_t offset) {
        glEnableVertexAttribArray(slot);
        glVertexAttribPointer(slot, size, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offset));
    };
    // The slots and component counts must match the layout locations in kVertex; a change to
    // Vertex needs both sides changed.
    attribute(0, 2, offsetof(Vertex, position));
    attribute(1, 2, offsetof(Vertex, local));
    attribute(2, 2, offsetof(Vertex, halfSize));
    attribute(3, 2, offsetof(Vertex, uv));
    attribute(4, 4, offsetof(Vertex, colour));
    attribute(5, 4, offsetof(Vertex, params));
    glBindVertexArray(0);
    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter expects mipmaps, and this texture has a single level, so it
    // would be incomplete without a filter set here.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
}

// Queues one shape as two triangles. `softnessOrWidth` is the edge blur of a fill and the band
// width of a ring, and `radialFill` is the fraction kept clockwise from the top, with 1 for the
// whole shape.
void UiRenderer::Shape(glm::vec2 centre, glm::vec2 size, float radius, glm::vec4 colour, Mode mode,
                       float softnessOrWidth, float radialFill) {
    if (colour.w <= 0.002f || size.x <= 0 || size.y <= 0) return;
    glm::vec2 half = size * 0.5f;
    // The quad is larger than the shape so the faded edge is not cut off: 1.5 pixels cover the
    // usual fade of 0.7, and a soft fill adds its blur. A ring's width grows inward and needs no
    // extra room. `half` stays the true half size, since the shader measures from it.
    float margin = (mode == kFill ? softnessOrWidth : 0) + 1.5f;
    glm::vec2 outer = half + glm::vec2(margin);
    glm::vec4 params(radius, static_cast<float>(mode), softnessOrWidth, radialFill);
    auto v = [&](float sx, float sy) {
        glm::vec2 local(sx * outer.x, sy * outer.y);
        return Vertex{centre + local, local, half, {0, 0}, colour, params};
    };
    vertices_.insert(vertices_.end(), {v(-1, -1), v(1, -1), v(1, 1), v(-1, -1), v(1, 1), v(-1, 1)});
}

// Queues one text image as a quad. Batches are contiguous ranges of vertices, so a texture change
// has to close the open range before this quad is added; otherwise the earlier text would sample
// the new texture.
void UiRenderer::Textured(glm::vec2 min, glm::vec2 size, const TextTexture& image, glm::vec4 colour) {
    if (colour.w <= 0.002f) return;
    // Shapes never read the texture, so they join whatever run is open, and a run of shapes alone
    // takes the first texture its text brings.
    if (image.texture != boundTexture_) {
        // With no texture yet, the queued vertices are all shapes, so they can stay in the run
        // that this text now starts.
        if (boundTexture_) Flush();
        boundTexture_ = image.texture;
    }
    // The last value is a radial fraction of 1. The local position stays zero because the text
    // mode passes the texture coordinate to the fragment shader instead.
    glm::vec4 params(0, static_cast<float>(kTexture), 0, 1);
    glm::vec2 half = size * 0.5f;
    auto v = [&](float x, float y) {
        // Image rows run top-down: the quad's top edge samples v0.
        glm::vec2 uv(image.u0 + (image.u1 - image.u0) * x, image.v1 + (image.v0 - image.v1) * y);
        return Vertex{min + glm::vec2(x * size.x, y * size.y), {0, 0}, half, uv, colour, params};
    };
    vertices_.insert(vertices_.end(), {v(0, 0), v(1, 0), v(1, 1), v(0, 0), v(1, 1), v(0, 1)});
}

// Only records a batch; Submit draws it. The batch starts where the last one ended, and nothing is
// recorded when no vertices were added since. A run of shapes alone gets the white texture, so the
// sampler has a valid one bound.
void UiRenderer::Flush() {
    size_t first = batches_.empty() ? 0 : static_cast<size_t>(batches_.back().first + batches_.back().count);
    if (vertices_.size() > first)
        batches_.push_back({boundTexture_ ? boundTexture_ : white_, static_cast<GLint>(first),
                            static_cast<GLsizei>(vertices_.size() - first)});
}

// Draws the frame's batches in the order they were queued, which is what makes later shapes cover
// earlier ones, then empties both lists for the next frame.
void UiRenderer::Submit() {
    Flush();
    if (!vertices_.empty()) {
        // One upload for the frame: rewriting a buffer that queued draws still read stalls the pipeline.
        glBindBuffer(GL_ARRAY_BUFFER, buffer_);
        // Capacity counts vertices, not bytes, and grows by half beyond the need so that a slowly
        // growing interface does not reallocate every frame: 5000 vertices reserve 7500, while 100
        // reserve the minimum of 4096.
        if (vertices_.size() > capacity_) {
            capacity_ = std::max<size_t>(vertices_.size() * 3 / 2, 4096);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * sizeof(Vertex)), nullptr,
                         GL_DYNAMIC_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                        vertices_.data());
    }
    for (const Batch& batch : batches_) {
        glBindTexture(GL_TEXTURE_2D, batch.texture);
        glDrawArrays(GL_TRIANGLES, batch.first, batch.count);
        ++drawCalls_;
    }
    vertices_.clear();
    batches_.clear();
}

// Sets up the GL state, queues both layers and submits them. Blending is off again on return, but
// depth testing and face culling stay off, so whatever draws next must enable them if it needs
// them.
void UiRenderer::Draw(Engine& engine, glm::ivec2 viewport) {
    drawCalls_ = 0;
    ++frame_;
    // At least one pixel each way, since the shader divides by this size and the overlays divide
    // width by height.
    screen_ = glm::max(glm::vec2(viewport), glm::vec2(1));
    glViewport(0, 0, viewport.x, viewport.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so the target gathers coverage: drawing alpha 0.5 onto an empty
    // target leaves 0.5, where the colour factors would leave 0.25.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program_.Use();
    glUniform2f(program_.Uniform("uScreen"), screen_.x, screen_.y);
    glUniform1i(program_.Uniform("uTexture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    // A texture name from the last frame may have been deleted in EndFrame, so no run may carry
    // over.
    boundTexture_ = 0;

    DrawWorldOverlays(engine, screen_);
    DrawCanvases(engine, screen_);
    Submit();

    glBindVertexArray(0);
    glDisable(GL_BLEND);
    // Must follow Submit: the batches hold bare texture names, and this call deletes the replaced
    // and stale textures.
    text_.EndFrame();
    if (frame_ % 300 == 0)
        std::erase_if(labelRuns_, [this](const auto& entry) { return frame_ - entry.second.seen > 300; });
}

// Queues the labels and bars in front of the camera, farthest first. They go before the canvases,
// so the interface covers them.
void UiRenderer::DrawWorldOverlays(Engine& engine, glm::vec2 screen) {
    const UiSystem* ui = engine.GetSystem<UiSystem>();
    Camera* camera = Camera::Main(engine);
    if (!ui || !camera) return;
    const auto& overlays = ui->worldOverlays();
    overlayOrder_.clear();
    for (size_t i = 0; i < overlays.size(); ++i) {
        glm::vec3 p = camera->WorldToScreenPoint(overlays[i]->WorldPosition(), screen);
        // Points at or behind the near plane are dropped, which also keeps the division by depth
        // below away from zero.
        if (p.z > camera->nearClip) overlayOrder_.push_back({p.z, i});
    }
    // Far ones first, so nearer labels cover them.
    std::sort(overlayOrder_.begin(), overlayOrder_.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    // The projection's own focal length: on a portrait screen the view keeps its width, so the
    // field of view it draws with is wider than the camera's setting.
    float focal = camera->ProjectionMatrix(screen.x / screen.y)[1][1];
    for (const auto& [depth, index] : overlayOrder_) {
        const WorldOverlay* overlay = overlays[index];
        glm::vec3 p = camera->WorldToScreenPoint(overlay->WorldPosition(), screen);
        // The 200 pixels of slack keep an overlay whose point has just left the screen while part
        // of it may still show.
        if (p.x < -200 || p.y < -200 || p.x > screen.x + 200 || p.y > screen.y + 200) continue;
        // Pixels covered by one world unit at this depth. With a focal length of 2, a screen 1080
        // high and a depth of 20, it is 2 * 540 / 20 = 54.
        float pixelsPerUnit = focal * screen.y * 0.5f / depth;
        if (const auto* label = dynamic_cast<const WorldLabel*>(overlay)) {
            // Parsed runs are kept per label address and rebuilt when the text or colour differs,
            // so another label at a reused address does not show the old text. `seen` lets Draw
            // drop entries whose label has not been drawn for over 300 frames.
            LabelRuns& cached = labelRuns_[label];
            if (cached.source != label->text || cached.colour != label->colour) {
                cached.source = label->text;
                cached.colour = label->colour;
                ParseRichText(label->text, label->colour, cached.runs);
            }
            cached.seen = frame_;
            // Sized with distance, but kept readable far away and modest close up; a scale on the
            // label's object (a pulse) grows it beyond that.
            float fontPixels = std::clamp(label->size * pixelsPerUnit / kCapHeightOfEm, 14.0f, 72.0f) *
                               std::max(label->gameObject()->transform.LossyScale().y, 0.0f);
            // DrawRuns raises any size to at least 6 pixels, so a label scaled down to nothing
            // must be skipped here or it would stay visible.
            if (fontPixels < 1) continue;
            // An icon stands before the text; the pair is centred on the point.
            const float iconSize = label->icon.empty() ? 0.0f : fontPixels * 1.05f;
            const float gap = iconSize * 0.15f;
            // Moving the text right by half the icon and gap centres the pair. At 40 font pixels
            // the icon is 42 and the gap 6.3, so the text moves 24.15; with text 100 wide, the
            // pair runs from 74.15 left of the point to 74.15 right of it.
            const glm::vec2 at(p.x + (iconSize + gap) * 0.5f, p.y);
            // Outlined in a dark ink, so it reads on any floor.
            const float width = DrawRuns(cached.runs, at, {0, 0}, fontPixels, TextAlignment::MiddleCenter, 1,
                                         false, TextInk::Outline);
            if (iconSize > 0) {
                const glm::vec2 iconAt(at.x - width * 0.5f - gap - iconSize * 0.5f, p.y);
                Shape(iconAt, glm::vec2(iconSize * 1.15f), iconSize * 0.575f, {0.05f, 0.06f, 0.1f, 0.55f});
                DrawIcon(label->icon, iconAt, glm::vec2(iconSize * 0.85f), label->iconColour);
            }
        } else if (const auto* bar = dynamic_cast<const WorldBar*>(overlay)) {
            // The minimum of 24 by 6 pixels keeps a distant bar legible.
            glm::vec2 size = bar->size * pixelsPerUnit;
            size.y = std::max(size.y, 6.0f);
            size.x = std::max(size.x, 24.0f);
            glm::vec2 centre(p.x, p.y);
            float radius = size.y * 0.5f;
            Shape(centre, size + glm::vec2(4), radius + 2,
                  {0.05f, 0.07f, 0.1f, 0.55f * bar->backColour.w + 0.2f});
            Shape(centre, size, radius, bar->backColour);
            if (bar->fill() > 0.001f) {
                glm::vec2 fill(size.x * bar->fill(), size.y);
                // The fill is anchored at the left end: a bar 100 wide at 0.25 gets a piece 25
                // wide, centred 37.5 left of the middle.
                Shape({centre.x - size.x * 0.5f + fill.x * 0.5f, centre.y}, fill, radius, bar->fillColour);
            }
        }
    }
}

// Queues each canvas by ascending sort order, so higher ones cover lower ones. An object's image
// goes before its text, which therefore lies on top.
void UiRenderer::DrawCanvases(Engine& engine, glm::vec2 screen) {
    const UiSystem* ui = engine.GetSystem<UiSystem>();
    if (!ui) return;
    const auto& canvases = ui->canvases();
    canvasOrder_.clear();
    for (size_t i = 0; i < canvases.size(); ++i) canvasOrder_.push_back(i);
    // Ties keep their listed order; std::sort with the index as the tie-break, since a stable sort
    // takes a buffer from the heap every frame.
    std::sort(canvasOrder_.begin(), canvasOrder_.end(), [&](size_t a, size_t b) {
        const int sa = canvases[a]->sortOrder, sb = canvases[b]->sortOrder;
        return sa != sb ? sa < sb : a < b;
    });
    for (size_t index : canvasOrder_) {
        const Canvas* canvas = canvases[index];
        float scale = canvas->ScaleFactor(screen);
        canvas->VisitTree(*canvas->gameObject(), [&](const SceneObject& o) {
            if (!o.activeInHierarchy()) return true;
            const UiImage* image = o.GetComponent<UiImage>();
            const UiText* text = o.GetComponent<UiText>();
            if ((!image || !image->isActiveAndEnabled()) && (!text || !text->isActiveAndEnabled()))
                return true;
            ScreenRect rect = UiRect::RectOf(o, screen, scale);
            // A held button sinks a little, with everything drawn on it.
            float press = 0;
            if (const UiButton* button = o.GetComponentInParent<UiButton>()) {
                ButtonState state = button->VisualState();
                if (state != ButtonState::Normal) {
                    ScreenRect buttonRect = UiRect::RectOf(*button->gameObject(), screen, scale);
                    // 1 marks a held button and -1 any other state but normal; DrawImage darkens
                    // the first and greys the second.
                    press = state == ButtonState::Pressed ? 1.0f : -1.0f;
                    if (state == ButtonState::Pressed) {
                        glm::vec2 c = buttonRect.Center();
                        // Shrinking toward the button's centre, not the object's own, keeps the
                        // label and icon in place on the face: with the centre at 100, an edge at
                        // 60 moves to 62.
                        rect.min = c + (rect.min - c) * 0.95f;
                        rect.max = c + (rect.max - c) * 0.95f;
                    }
                }
            }
            if (image && image->isActiveAndEnabled())
                DrawImage(*image, rect, image->EffectiveAlpha(), scale, press);
            if (text && text->isActiveAndEnabled()) {
                // DrawRuns multiplies by each run's own alpha, so the text colour's alpha is
                // divided out first to avoid counting it twice. An effective 0.4 over a colour
                // alpha of 0.5 passes 0.8, and a run at 0.5 ends at 0.4 again.
                float alpha = text->EffectiveAlpha() / std::max(text->colour.w, 1e-4f);
                DrawRuns(text->Runs(), rect.min, rect.Size(), text->fontSize * scale * UiRect::GrowthOf(o),
                         text->alignment, alpha, true);
            }
            return true;
        });
    }
}

// Turns a sprite name into shapes. Icons and flags return early, so the radius and fill rules
// below do not apply to them. `alpha` replaces the colour's own alpha and is not multiplied with
// it.
void UiRenderer::DrawImage(const UiImage& image, const ScreenRect& rect, float alpha, float scale,
                           float press) {
    glm::vec4 colour = image.colour;
    colour.w = alpha;
    if (press > 0) colour = glm::vec4(glm::vec3(colour) * 0.82f, colour.w);
    if (press < 0) colour = glm::vec4(glm::mix(glm::vec3(colour), glm::vec3(0.55f), 0.6f), colour.w);
    glm::vec2 size = rect.Size(), centre = rect.Center();
    if (size.x <= 0 || size.y <= 0) return;
    const std::string& sprite = image.sprite;
    if (sprite.starts_with("icon-") || sprite == "hand" || sprite == "handPress") {
        DrawIcon(sprite, centre, size, colour);
        return;
    }
    if (sprite.starts_with("flag-")) {
        DrawFlag(sprite, centre, size, alpha);
        return;
    }
    float radius = 4 * scale;
    if (sprite == "panel") radius = std::min(18 * scale, std::min(size.x, size.y) * 0.3f);
    if (sprite == "button") radius = std::min(22 * scale, size.y * 0.35f);
    // Far beyond any real size; the shader caps it at the shorter half side.
    if (sprite == "circle" || sprite == "ring") radius = 1e6f;
    if (!sprite.empty() && sprite != "panel" && sprite != "button" && sprite != "circle" && sprite != "ring")
        radius = std::min(10 * scale, std::min(size.x, size.y) * 0.3f);

    // Fill: bars shrink toward their start edge, rings cut clockwise.
    float radial = 1;
    switch (image.fillMethod) {
        case FillMethod::None:
            break;
        case FillMethod::Horizontal:
            // The size shrinks and the centre is worked out again from the start edge: 200 wide at
            // 0.25 becomes 50 wide, centred 25 from the left. The vertical case does the same from
            // the bottom.
            size.x *= image.fillAmount();
            centre.x = rect.min.x + size.x * 0.5f;
            break;
        case FillMethod::Vertical:
            size.y *= image.fillAmount();
            centre.y = rect.min.y + size.y * 0.5f;
            break;
        case FillMethod::Radial:
            // The shader cuts this one. A fraction of 0.25 gives the end direction (1, 0), which
            // keeps only x >= 0 and y >= 0, the top right quarter.
            radial = image.fillAmount();
            break;
    }
    if (size.x < 0.5f || size.y < 0.5f || radial <= 0) return;
    if (sprite == "panel") {
        Shape(centre - glm::vec2(0, 4 * scale), size, radius, {0, 0, 0, 0.22f * alpha}, kFill, 10 * scale,
              radial);
    } else if (sprite == "button") {
        // A darker lip under the face; a press pushes the face down onto it.
        Shape(centre - glm::vec2(0, 5 * scale), size, radius, {0, 0, 0, 0.18f * alpha}, kFill, 6 * scale,
              radial);
        Shape(centre - glm::vec2(0, 4 * scale), size, radius, glm::vec4(glm::vec3(colour) * 0.68f, colour.w),
              kFill, 0, radial);
        // The lip was queued 4 units lower, so moving the face down 3 leaves 1 unit of it showing.
        if (press > 0) centre.y -= 3 * scale;
    }
    if (sprite == "ring") {
        Shape(centre, size, radius, colour, kRing, std::max(3.0f, size.y * 0.12f), radial);
        return;
    }
    Shape(centre, size, radius, colour, kFill, 0, radial);
    if (sprite == "button")  // a soft highlight on the upper half
        Shape(centre + glm::vec2(0, size.y * 0.22f), size * glm::vec2(0.92f, 0.4f), radius * 0.8f,
              {1, 1, 1, 0.12f * colour.w}, kFill, 2 * scale, radial);
}

// Reads the stripes from the name: the sixth character picks upright stripes when it is `v`, and
// six hex digits per stripe start at index 7, with one character between groups.
// "flag-h-ff0000-ffffff" gives red over white. A later group that does not parse ends the list,
// and the stripes before it are still drawn.
void UiRenderer::DrawFlag(std::string_view sprite, glm::vec2 centre, glm::vec2 size, float alpha) {
    // A name the pattern does not fit draws a grey flag, so a typo shows.
    std::vector<glm::vec4> stripes;
    const bool across = sprite.size() > 6 && sprite[5] == 'v';
    for (size_t at = 7; at + 6 <= sprite.size(); at += 7) {
        unsigned value = 0;
        auto [end, ec] = std::from_chars(sprite.data() + at, sprite.data() + at + 6, value, 16);
        if (ec != std::errc() || end != sprite.data() + at + 6) break;
        stripes.push_back({((value >> 16) & 0xff) / 255.0f, ((value >> 8) & 0xff) / 255.0f,
                           (value & 0xff) / 255.0f, alpha});
    }
    if (stripes.empty()) stripes.push_back({0.6f, 0.6f, 0.6f, alpha});
    Shape(centre, size + glm::vec2(4), 3, {0, 0, 0, 0.35f * alpha});
    const float n = static_cast<float>(stripes.size());
    // Stripes run from the left or from the top. Each is half a pixel larger than its share so
    // that neighbours overlap; their faded edges would otherwise let the dark backing through as a
    // seam.
    for (size_t i = 0; i < stripes.size(); ++i) {
        const float k = static_cast<float>(i);
        if (across)
            Shape({centre.x - size.x / 2 + size.x * (k + 0.5f) / n, centre.y}, {size.x / n + 0.5f, size.y}, 0,
                  stripes[i]);
        else
            Shape({centre.x, centre.y + size.y / 2 - size.y * (k + 0.5f) / n}, {size.x, size.y / n + 0.5f}, 0,
                  stripes[i]);
    }
}

// Each icon is a stack of shapes placed in fractions of the box's shorter side, measured from its
// centre with y upward. Order matters, as later shapes cover earlier ones.
void UiRenderer::DrawIcon(std::string_view sprite, glm::vec2 c, glm::vec2 box, glm::vec4 tint) {
    float s = std::min(box.x, box.y);
    auto at = [&](float x, float y) { return c + glm::vec2(x, y) * s; };
    auto sz = [&](float x, float y) { return glm::vec2(x, y) * s; };
    float a = 1;
    if (sprite == "icon-money") {
        Shape(at(0.04f, -0.04f), sz(0.9f, 0.56f), 0.08f * s, Tinted({0.16f, 0.42f, 0.2f}, tint, a));
        Shape(at(0, 0), sz(0.9f, 0.56f), 0.08f * s, Tinted({0.33f, 0.74f, 0.38f}, tint, a));
        Shape(at(0, 0), sz(0.78f, 0.44f), 0.05f * s, Tinted({0.72f, 0.93f, 0.7f}, tint, a), kRing,
              0.035f * s);
        Shape(at(0, 0), sz(0.26f, 0.26f), 1e6f, Tinted({0.78f, 0.96f, 0.74f}, tint, a));
        Shape(at(0, 0), sz(0.05f, 0.17f), 0.02f * s, Tinted({0.2f, 0.5f, 0.25f}, tint, a));
    } else if (sprite == "icon-trophy") {
        glm::vec3 gold{1.0f, 0.78f, 0.2f}, dark{0.8f, 0.52f, 0.1f};
        for (float side : {-1.0f, 1.0f})
            Shape(at(side * 0.24f, 0.14f), sz(0.26f, 0.26f), 1e6f, Tinted(dark, tint, a), kRing, 0.06f * s);
        Shape(at(0, 0.12f), sz(0.5f, 0.5f), 0.2f * s, Tinted(gold, tint, a));
        Shape(at(0, 0.3f), sz(0.5f, 0.12f), 0.03f * s, Tinted(gold * 1.05f, tint, a));
        Shape(at(0, -0.2f), sz(0.12f, 0.2f), 0.03f * s, Tinted(dark, tint, a));
        Shape(at(0, -0.34f), sz(0.44f, 0.12f), 0.04f * s, Tinted(dark, tint, a));
        Shape(at(-0.09f, 0.16f), sz(0.08f, 0.26f), 0.04f * s, {1, 1, 1, 0.35f * tint.w});
    } else if (sprite == "icon-sound" || sprite == "icon-mute") {
        glm::vec4 white = Tinted({1, 1, 1}, tint, a);
        Shape(at(-0.24f, 0), sz(0.16f, 0.28f), 0.03f * s, white);
        Shape(at(-0.1f, 0), sz(0.16f, 0.56f), 0.06f * s, white);
        if (sprite == "icon-sound") {
            // A fraction of 0.5 keeps the right half of each ring, giving two sound waves beside
            // the speaker; the muted icon is the speaker alone.
            Shape(at(0.0f, 0), sz(0.5f, 0.5f), 1e6f, white, kRing, 0.07f * s, 0.5f);
            Shape(at(0.0f, 0), sz(0.86f, 0.86f), 1e6f, white, kRing, 0.07f * s, 0.5f);
        }
    } else if (sprite == "hand") {
        glm::vec4 line = {0.1f, 0.1f, 0.12f, 0.85f * tint.w}, white = Tinted({1, 1, 1}, tint, a);
        float o = 0.05f;
        // Both dark shapes come before both white ones, so the rim surrounds the finger and palm
        // together and draws no line where they join. It shows 0.025 of the icon's size on each
        // side.
        Shape(at(-0.05f, 0.16f), sz(0.18f + o, 0.5f + o), 0.1f * s, line);
        Shape(at(0.06f, -0.16f), sz(0.52f + o, 0.48f + o), 0.18f * s, line);
        Shape(at(-0.05f, 0.16f), sz(0.18f, 0.5f), 0.09f * s, white);
        Shape(at(0.06f, -0.16f), sz(0.52f, 0.48f), 0.16f * s, white);
    } else if (sprite == "handPress") {
        // The same hand pushed down onto the screen: a shorter finger over a tap ripple.
        glm::vec4 line = {0.1f, 0.1f, 0.12f, 0.85f * tint.w},
                  pressed = Tinted({0.86f, 0.88f, 0.92f}, tint, a);
        float o = 0.05f;
        Shape(at(-0.05f, 0.3f), sz(0.42f, 0.42f), 1e6f, {1, 1, 1, 0.6f * tint.w}, kRing, 0.04f * s);
        Shape(at(-0.05f, 0.1f), sz(0.18f + o, 0.36f + o), 0.1f * s, line);
        Shape(at(0.06f, -0.2f), sz(0.56f + o, 0.46f + o), 0.18f * s, line);
        Shape(at(-0.05f, 0.1f), sz(0.18f, 0.36f), 0.09f * s, pressed);
        Shape(at(0.06f, -0.2f), sz(0.56f, 0.46f), 0.16f * s, pressed);
    } else {
        // Other icons: a coin-like disc, so a missing picture still reads as a badge.
        Shape(at(0, 0), sz(0.9f, 0.9f), 1e6f, Tinted({1.0f, 0.8f, 0.25f}, tint, a));
        Shape(at(0, 0), sz(0.66f, 0.66f), 1e6f, Tinted({0.85f, 0.6f, 0.15f}, tint, a), kRing, 0.06f * s);
    }
}

// Lays out coloured runs in a rectangle and returns the widest line in pixels, without the ink
// margin. A rectangle of zero size with centred alignment centres the text on a point, as the
// world labels do. With nothing to draw it returns 0.
float UiRenderer::DrawRuns(const std::vector<TextRun>& runs, glm::vec2 rectMin, glm::vec2 rectSize,
                           float pixelSize, TextAlignment alignment, float alpha, bool shrinkToFit,
                           TextInk ink) {
    if (runs.empty() || alpha <= 0.002f) return 0;
    // Pieces: the runs cut at line breaks.
    pieces_.clear();
    int lines = 0;
    for (const TextRun& run : runs) {
        std::string_view rest = run.text;
        for (;;) {
            size_t nl = rest.find('\n');
            std::string_view part = rest.substr(0, nl);
            if (!part.empty()) pieces_.push_back({part, run.colour, run.bold, lines});
            if (nl == std::string_view::npos) break;
            ++lines;
            rest = rest.substr(nl + 1);
        }
    }
    ++lines;
    int px = std::max(6, static_cast<int>(std::lround(pixelSize)));
    // Sums the widths of the pieces on each line. The result stays in lineWidths_, which the
    // placement below reads, so the last call must use the final pixel size.
    auto measure = [&](int size) {
        lineWidths_.assign(static_cast<size_t>(lines), 0.0f);
        for (const Piece& p : pieces_) {
            int w = 0, h = 0;
            text_.Measure(p.text, size, p.bold, ink, w, h);
            lineWidths_[static_cast<size_t>(p.line)] += static_cast<float>(w);
        }
        return *std::max_element(lineWidths_.begin(), lineWidths_.end());
    };
    float widest = measure(px);
    float lineHeight = static_cast<float>(text_.LineHeight(px, false));
    if (shrinkToFit && rectSize.x > 0 && rectSize.y > 0) {
        // The tighter of width and height decides, with the block allowed 15% more height than the
        // rectangle. Text 300 wide at 40 pixels in a space of 200 gives 0.667 and a size of 26.
        // The size stops at 6, so very long text can still overflow.
        float fit = std::min(rectSize.x / std::max(widest, 1.0f), rectSize.y * 1.15f / (lineHeight * lines));
        if (fit < 1) {
            px = std::max(6, static_cast<int>(std::floor(px * fit)));
            widest = measure(px);
            lineHeight = static_cast<float>(text_.LineHeight(px, false));
        }
    }
    // The alignment counts in rows of three: 5 is row 1, column 2, which is middle right.
    int column = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
    float blockHeight = lineHeight * lines;
    float top = row == 0   ? rectMin.y + rectSize.y
                : row == 1 ? rectMin.y + rectSize.y * 0.5f + blockHeight * 0.5f
                           : rectMin.y + blockHeight;
    int currentLine = -1;
    float x = 0;
    for (const Piece& p : pieces_) {
        // Pieces come in line order, so a new line number is enough to restart x from that line's
        // own width.
        if (p.line != currentLine) {
            currentLine = p.line;
            float w = lineWidths_[static_cast<size_t>(p.line)];
            x = column == 0   ? rectMin.x
                : column == 1 ? rectMin.x + (rectSize.x - w) * 0.5f
                              : rectMin.x + rectSize.x - w;
        }
        const TextTexture* t = text_.Get(p.text, px, p.bold, ink);
        if (!t) continue;
        glm::vec2 size(static_cast<float>(t->width), static_cast<float>(t->height));
        glm::vec2 min(std::round(x),
                      std::round(top - lineHeight * (p.line + 1) + (lineHeight - size.y) * 0.5f));
        // One quad: the texture carries its dark ink (which keeps light text readable on grass and
        // sky) in its margin.
        const glm::vec2 margin(static_cast<float>(t->margin));
        // The quad grows by the ink margin on each side, but x advances by the text width alone,
        // so neighbouring pieces meet without a gap and their ink overlaps.
        Textured(min - margin, size + margin * 2.0f, *t, {glm::vec3(p.colour), p.colour.w * alpha});
        x += size.x;
    }
    return widest;
}

}  // namespace sp
