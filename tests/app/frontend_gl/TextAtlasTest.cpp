// Text in one shared atlas, in a real (offscreen, software) GL context: each string's image in the
// atlas is exactly the one it would bake alone, whatever filled and replaced the atlas before it;
// text too large for the atlas still draws; and a frame's text and shapes go out as one draw.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <SDL.h>
#include <epoxy/gl.h>

#include "app/frontend/TextCache.h"
#include "app/frontend/UiRenderer.h"
#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"

namespace sp {
namespace {

class TextAtlasTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        window_ = SDL_CreateWindow("atlas", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        context_ = SDL_GL_CreateContext(window_);
        ASSERT_NE(context_, nullptr) << SDL_GetError();
        SDL_GL_MakeCurrent(window_, context_);
    }
    void TearDown() override {
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    struct Texels {
        int width = 0, height = 0;
        std::vector<uint8_t> rg;
        int At(int x, int y, int channel) const {
            return rg[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 2 +
                      static_cast<size_t>(channel)];
        }
    };
    static Texels Read(GLuint texture) {
        Texels t;
        glBindTexture(GL_TEXTURE_2D, texture);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &t.width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &t.height);
        t.rg.resize(static_cast<size_t>(t.width) * static_cast<size_t>(t.height) * 2);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RG, GL_UNSIGNED_BYTE, t.rg.data());
        return t;
    }
    // The image's first texel in its texture.
    static void Corner(const TextTexture& image, const Texels& texels, int& x, int& y) {
        x = static_cast<int>(std::lround(image.u0 * static_cast<float>(texels.width)));
        y = static_cast<int>(std::lround(image.v0 * static_cast<float>(texels.height)));
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

TEST_F(TextAtlasTest, EveryStringReadsAsItsOwnImageThroughFullAtlases) {
    std::string error;
    TextCache small, roomy;  // the first fills (and is replaced) every frame or two
    small.atlasSize = 128;
    ASSERT_TRUE(small.Init(error)) << error;
    ASSERT_TRUE(roomy.Init(error)) << error;
    const std::string wide = "a caption far wider than the small atlas";
    for (int frame = 0; frame < 6; ++frame) {
        SCOPED_TRACE(frame);
        struct Got {
            std::string text;
            TextTexture image, alone;  // from the small atlas, and from the roomy one
        };
        std::vector<Got> got;
        // Counters that change every frame among strings that stay, in two sizes and both inks.
        for (int i = 0; i < 14; ++i) {
            const std::string text = i % 2 ? std::to_string(frame * 100 + i) : "Level " + std::to_string(i);
            const int pixels = i % 3 ? 16 : 24;
            const TextInk ink = i % 4 == 0 ? TextInk::Outline : TextInk::Shadow;
            const TextTexture* image = small.Get(text, pixels, i % 5 == 0, ink);
            const TextTexture* alone = roomy.Get(text, pixels, i % 5 == 0, ink);
            ASSERT_NE(image, nullptr) << text;
            ASSERT_NE(alone, nullptr) << text;
            got.push_back({text, *image, *alone});
        }
        const TextTexture* big = small.Get(wide, 40, true);
        ASSERT_NE(big, nullptr);
        EXPECT_NE(big->texture, small.atlas()) << "too large for the atlas: a texture of its own";
        got.push_back({wide, *big, *roomy.Get(wide, 40, true)});

        // Read at the frame's end, once every upload of the frame is in: nothing overwrote an image
        // handed out earlier, even one in an atlas replaced since.
        for (const Got& g : got) {
            SCOPED_TRACE(g.text);
            ASSERT_EQ(g.image.width, g.alone.width);
            ASSERT_EQ(g.image.height, g.alone.height);
            ASSERT_EQ(g.image.margin, g.alone.margin);
            ASSERT_TRUE(glIsTexture(g.image.texture));
            const Texels texels = Read(g.image.texture), reference = Read(g.alone.texture);
            int x = 0, y = 0, rx = 0, ry = 0;
            Corner(g.image, texels, x, y);
            Corner(g.alone, reference, rx, ry);
            const int w = g.image.width + 2 * g.image.margin, h = g.image.height + 2 * g.image.margin;
            EXPECT_EQ(std::lround((g.image.u1 - g.image.u0) * static_cast<float>(texels.width)), w);
            EXPECT_EQ(std::lround((g.image.v1 - g.image.v0) * static_cast<float>(texels.height)), h);
            ASSERT_TRUE(x >= 0 && y >= 0 && x + w <= texels.width && y + h <= texels.height);
            int differing = 0;
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < w; ++i)
                    for (int c = 0; c < 2; ++c)
                        differing += texels.At(x + i, y + j, c) != reference.At(rx + i, ry + j, c);
            EXPECT_EQ(differing, 0);
            // Around it a ring of nothing, where a filtered read just past the edge lands.
            auto bare = [&](int tx, int ty) {
                if (tx < 0 || ty < 0 || tx >= texels.width || ty >= texels.height) return true;
                return texels.At(tx, ty, 0) == 0 && texels.At(tx, ty, 1) == 0;
            };
            for (int i = -1; i <= w; ++i) EXPECT_TRUE(bare(x + i, y - 1) && bare(x + i, y + h)) << i;
            for (int j = 0; j < h; ++j) EXPECT_TRUE(bare(x - 1, y + j) && bare(x + w, y + j)) << j;
        }
        small.EndFrame();
        roomy.EndFrame();
    }
    EXPECT_GT(small.atlasesMade(), 2) << "the small atlas filled and was replaced";
    EXPECT_EQ(roomy.atlasesMade(), 1);
}

TEST_F(TextAtlasTest, AFramesTextAndShapesGoOutAsOneDraw) {
    Engine engine;
    engine.AddSystem<UiSystem>(engine);
    SceneObject* root = engine.scene().CreateObject("HUD");
    root->AddComponent<Canvas>();
    std::vector<UiText*> counters;
    const char* sprites[] = {"panel",  "button", "icon-money",
                             "circle", "ring",   "flag-v-0055A4-FFFFFF-EF4135"};
    for (int i = 0; i < 6; ++i) {
        // A panel with a label on it, then a counter beside it: shapes and text interleaved.
        SceneObject* panel = engine.scene().CreateObject("panel", &root->transform);
        UiRect* rect = panel->AddComponent<UiRect>();
        rect->anchoredPosition = {-500.0f + 180.0f * static_cast<float>(i), 0};
        rect->sizeDelta = {160, 80};
        panel->AddComponent<UiImage>()->sprite = sprites[i];
        SceneObject* label = engine.scene().CreateObject("label", &panel->transform);
        label->AddComponent<UiRect>()->SetAnchors({0, 0}, {1, 1});
        UiText* text = label->AddComponent<UiText>();
        text->text = "Item " + std::to_string(i);
        text->fontSize = 18.0f + 6.0f * static_cast<float>(i);
        counters.push_back(text);
    }
    UiRenderer ui;
    std::string error;
    ASSERT_TRUE(ui.Init(error)) << error;
    for (int frame = 0; frame < 3; ++frame) {
        for (size_t i = 0; i < counters.size(); ++i)
            counters[i]->text = "<b>" + std::to_string(frame * 10 + static_cast<int>(i)) + "</b> of 60";
        ui.Draw(engine, {1280, 720});
        EXPECT_EQ(ui.drawCalls(), 1) << frame;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

}  // namespace
}  // namespace sp
