/*
 * Renders a frame of the scene with OpenGL: Draw finds the main camera, clears the target and runs
 * the passes in a fixed order. CollectMeshes culls the renderers and groups the visible ones into
 * buckets that share mesh, pattern and colours; UploadInstances then packs their matrices into one
 * buffer, so each bucket is one instanced draw. Opaque meshes come first, then shadows multiplied
 * onto them, the sky, transparent meshes, and last ribbons and particles. The bucket, caster and
 * floor lists are members refilled each frame, and the later passes read what CollectMeshes left
 * there. Init must succeed before Draw.
 */
#include "app/frontend/SceneRenderer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <span>
#include <string_view>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "app/frontend/SceneShaders.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderDataSystem.h"

namespace sp {

namespace {

constexpr float kSmallPixels = 24;  // on-screen radius under which a mesh's small version is drawn
// On-screen radius under which the coarsest stand-in serves: a limb or a
// ball this small spans a few pixels a face, and the rasteriser's cost is per triangle.
constexpr float kTinyPixels = 14;
constexpr int kStaleBucketFrames = 600;  // a material unseen this long gives its bucket back

// The six clip planes in world space, read off the rows of the matrix: a point is inside where -w
// <= x, y, z <= w, and r3 + r0 is the left one of these tests. Normals point inwards.
struct Frustum {
    glm::vec4 planes[6];

    explicit Frustum(const glm::mat4& m) {
        auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
        glm::vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
        planes[0] = r3 + r0;
        planes[1] = r3 - r0;
        planes[2] = r3 + r1;
        planes[3] = r3 - r1;
        planes[4] = r3 + r2;
        planes[5] = r3 - r2;
        for (glm::vec4& p : planes) p /= std::max(glm::length(glm::vec3(p)), 1e-12f);
    }
    // Errs towards visible: a sphere near a corner can miss the frustum and still pass, because it
    // is tested against one plane at a time.
    bool Sees(glm::vec3 centre, float radius) const {
        for (const glm::vec4& p : planes)
            if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
        return true;
    }
};

// The level top faces shadows land on, by mesh: its local height and half extent.
bool ReceiverShape(std::string_view mesh, float& top, float& half, bool& round) {
    round = mesh == "cylinder";
    half = 0.5f;
    if (mesh == "plane") {
        top = 0;
    } else if (mesh == "cube" || mesh == "box" || mesh == "cylinder") {
        top = 0.5f;
    } else if (mesh == "pad") {
        top = 0.09f, half = 1.0f;
    } else {
        return false;
    }
    return true;
}

// Whether `model` scales its three axes alike (to 5 %), and by how much.
bool UniformScale(const glm::mat4& model, float& scale) {
    float x = glm::length(glm::vec3(model[0])), y = glm::length(glm::vec3(model[1])),
          z = glm::length(glm::vec3(model[2]));
    // The largest axis is reported, so the blob shadow covers the object's widest side. Axes of 1,
    // 0.97 and 1 pass; 1, 0.9 and 1 do not.
    scale = std::max({x, y, z});
    return std::min({x, y, z}) >= scale * 0.95f;
}

bool IsGroundPattern(PatternId p) {
    return p == PatternId::Grass || p == PatternId::Court || p == PatternId::Sand || p == PatternId::Turf ||
           p == PatternId::Dirt;
}

// With timing on: finishes the GL work so far and adds the time since the last lap to `into`.
class PassTimer {
public:
    explicit PassTimer(bool on) : on_(on) {
        if (on_) last_ = std::chrono::steady_clock::now();
    }
    void Lap(double& into) {
        if (!on_) return;
        // GL calls only queue work, so without the wait the lap would measure the time to issue
        // them. The wait also stalls the frame, which is why it happens only with timing on.
        glFinish();
        auto now = std::chrono::steady_clock::now();
        into += std::chrono::duration<double, std::milli>(now - last_).count();
        last_ = now;
    }

private:
    bool on_;
    std::chrono::steady_clock::time_point last_;
};

// One float attribute of an interleaved vertex, for the bound vertex array and buffer.
template <class Vertex>
void Attribute(GLuint slot, GLint size, size_t offset) {
    glEnableVertexAttribArray(slot);
    glVertexAttribPointer(slot, size, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offset));
}

// Writes a frame's data into the bound buffer, growing it by half again when it no longer fits.
template <class T>
void Fill(GLenum target, const std::vector<T>& data, size_t& capacity, size_t minimum) {
    // Capacity counts elements, not bytes, and never shrinks. With a minimum of 256, 10 matrices
    // allocate 256 and 300 later allocate 450. The new storage starts undefined, but the whole
    // frame's data is written right after.
    if (data.size() > capacity) {
        capacity = std::max(data.size() * 3 / 2, minimum);
        glBufferData(target, static_cast<GLsizeiptr>(capacity * sizeof(T)), nullptr, GL_DYNAMIC_DRAW);
    }
    if (!data.empty())
        glBufferSubData(target, 0, static_cast<GLsizeiptr>(data.size() * sizeof(T)), data.data());
}

// Acts on the program in use, so Use has to come first; the same goes for SetVec3. No transpose:
// glm stores columns first, as GL expects.
void SetMatrix(GLint location, const glm::mat4& m) {
    glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(m));
}
void SetVec3(GLint location, glm::vec3 v) {
    glUniform3f(location, v.x, v.y, v.z);
}

}  // namespace

size_t SceneRenderer::BucketHash::operator()(const BucketKey& k) const {
    size_t h = std::hash<const void*>{}(k.mesh);
    auto mix = [&h](float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        h ^= bits + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    };
    mix(static_cast<float>(k.pattern));
    mix(k.colour.x), mix(k.colour.y), mix(k.colour.z), mix(k.colour.w);
    mix(k.emission.x), mix(k.emission.y), mix(k.emission.z);
    return h;
}

SceneRenderer::~SceneRenderer() {
    glDeleteBuffers(1, &instanceBuffer_);
    glDeleteBuffers(1, &unlitBuffer_);
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteVertexArrays(1, &unlitVao_);
    glDeleteVertexArrays(1, &shadowVao_);
    glDeleteBuffers(1, &shadowVertexBuffer_);
    glDeleteBuffers(1, &shadowIndexBuffer_);
}

bool SceneRenderer::Init(std::string& error) {
    // One program per pattern, with the pattern's number compiled in as PATTERN. DrawMeshes
    // indexes this array with the PatternId value, so kPatternCount has to cover the whole enum.
    for (int i = 0; i < kPatternCount; ++i)
        if (!meshPrograms_[i].Build("mesh", shaders::kMeshVertex, shaders::kMeshFragment, error,
                                    "#define PATTERN " + std::to_string(i) + "\n"))
            return false;
    if (!skyProgram_.Build("sky", shaders::kSkyVertex, shaders::kSkyFragment, error) ||
        !unlitProgram_.Build("unlit", shaders::kUnlitVertex, shaders::kUnlitFragment, error) ||
        !shadowProgram_.Build("shadow", shaders::kShadowVertex, shaders::kShadowFragment, error))
        return false;
    GLint stencilBits = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE,
                                          &stencilBits);
    glGetError();  // a context without a default framebuffer's stencil says so by an error
    stencil_ = stencilBits > 0;
    casters_.reserve(1024);
    glGenVertexArrays(1, &shadowVao_);
    glGenBuffers(1, &shadowVertexBuffer_);
    glGenBuffers(1, &shadowIndexBuffer_);
    // The vertex array remembers the index buffer binding, but not the array buffer one. So
    // BuildShadows has to bind the vertex buffer again before filling it, while the index buffer
    // comes with the vertex array.
    glBindVertexArray(shadowVao_);
    glBindBuffer(GL_ARRAY_BUFFER, shadowVertexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, shadowIndexBuffer_);
    using Decal = ShadowDecals::Vertex;
    Attribute<Decal>(0, 3, offsetof(Decal, position));
    Attribute<Decal>(1, 1, offsetof(Decal, darkness));
    Attribute<Decal>(2, 2, offsetof(Decal, local));
    Attribute<Decal>(3, 3, offsetof(Decal, shape));
    glBindVertexArray(0);

    glGenBuffers(1, &instanceBuffer_);
    glGenVertexArrays(1, &emptyVao_);
    glGenVertexArrays(1, &unlitVao_);
    glGenBuffers(1, &unlitBuffer_);
    glBindVertexArray(unlitVao_);
    glBindBuffer(GL_ARRAY_BUFFER, unlitBuffer_);
    Attribute<UnlitVertex>(0, 3, offsetof(UnlitVertex, position));
    Attribute<UnlitVertex>(1, 2, offsetof(UnlitVertex, uv));
    Attribute<UnlitVertex>(2, 4, offsetof(UnlitVertex, colour));
    glBindVertexArray(0);
    return true;
}

void SceneRenderer::Draw(Engine& engine, glm::ivec2 viewport) {
    stats_ = {};
    PassTimer timer(timePasses);
    Camera* camera = Camera::Main(engine);
    glViewport(0, 0, viewport.x, viewport.y);
    // glClear obeys the depth mask, so writes must be on or the last frame's depth would stay.
    glDepthMask(GL_TRUE);
    glClearColor(0.55f, 0.75f, 0.95f, 1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // After the clear, so that without a camera the window shows plain blue rather than stale
    // pixels. A viewport of no height would also divide by zero in the aspect.
    if (!camera || viewport.x <= 0 || viewport.y <= 0) return;

    // The camera's view, and the sun's direction for the shadows.
    float aspect = static_cast<float>(viewport.x) / static_cast<float>(viewport.y);
    glm::mat4 viewProj = camera->ProjectionMatrix(aspect) * camera->ViewMatrix();
    glm::vec3 sun = glm::normalize(sunDirection);
    // Fog follows the sky's horizon colour.
    glm::vec3 top, bottom;
    if (camera->clearMode == ClearMode::Gradient) {
        top = glm::vec3(camera->gradientTop);
        bottom = glm::vec3(camera->gradientBottom);
    } else {
        top = glm::vec3(camera->clearColour) * 0.85f;
        bottom = glm::mix(glm::vec3(camera->clearColour), glm::vec3(1), 0.45f);
    }
    fogColour_ = bottom;
    fogRange_ = {std::min(45.0f, camera->farClip * 0.3f), std::min(140.0f, camera->farClip)};

    // Pixels a unit covers one unit in front of the camera.
    float pixelsAtUnitDepth = camera->ProjectionMatrix(aspect)[1][1] * static_cast<float>(viewport.y) * 0.5f;
    // For example, a 60 degree vertical field of view at 720 pixels gives 1.732 * 360 = 624 pixels
    // for one unit at distance 1. UploadInstances must follow, since it copies the matrices
    // gathered here.
    CollectMeshes(engine, viewProj, sun, camera->transform().Position(), camera->transform().Forward(),
                  pixelsAtUnitDepth);
    UploadInstances();
    timer.Lap(stats_.collectMs);
    glm::vec3 cameraPosition = camera->transform().Position();
    cameraForward_ = camera->transform().Forward();
    DrawMeshes(viewProj, cameraPosition, false);
    // Again: the meshes are shaded while the shadows and the UI are set up.
    glFlush();
    timer.Lap(stats_.opaqueMs);
    BuildShadows();  // here, where it is no longer in the way of the first flush
    DrawShadows(viewProj);
    timer.Lap(stats_.shadowMs);
    // After the opaque meshes, at the far plane: only the pixels nothing covers are shaded. Looking
    // down on the park the ground covers them all, and the pass would only test depth everywhere.
    if (!GroundCoversScreen(viewProj)) {
        // Depth writes stay off, and the test relies on the GL_LEQUAL left by the passes above:
        // the far plane has the same depth as a cleared pixel, so GL_LESS would reject it.
        skyProgram_.Use();
        SetVec3(skyProgram_.Uniform("uTop"), top);
        SetVec3(skyProgram_.Uniform("uBottom"), bottom);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        glBindVertexArray(emptyVao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats_.drawCalls;
        stats_.sky = true;
    }
    timer.Lap(stats_.skyMs);

    glDepthMask(GL_TRUE);
    DrawMeshes(viewProj, cameraPosition, true);
    timer.Lap(stats_.transparentMs);
    DrawRibbonsAndParticles(engine, viewProj, cameraPosition, camera->transform().Right(),
                            camera->transform().Up());
    glBindVertexArray(0);
    timer.Lap(stats_.effectsMs);
}

// Sends a ray through each screen corner, in the floor's local space, and asks whether it goes
// down through the top face within the unit square. Four corners are enough because the screen's
// footprint on the plane and the face are both convex.
bool SceneRenderer::FloorCoversScreen(const glm::mat4& inverseViewProj, const glm::mat4& worldToFloor,
                                      float top) {
    auto unproject = [&](float x, float y, float z) {
        glm::vec4 p = inverseViewProj * glm::vec4(x, y, z, 1);
        return glm::vec3(worldToFloor * glm::vec4(glm::vec3(p) / p.w, 1));
    };
    for (int corner = 0; corner < 4; ++corner) {
        float x = corner & 1 ? 1.0f : -1.0f, y = corner & 2 ? 1.0f : -1.0f;
        glm::vec3 near = unproject(x, y, -1), far = unproject(x, y, 1);
        // Down through the top face, seen from above (a plane's underside is culled).
        if (!(near.y > top && far.y < top)) return false;
        // Linear interpolation to the height of the face: near.y 10, far.y -90 and top 0 give 10 /
        // 100, a tenth of the way along the ray. The check above keeps the divisor above zero.
        glm::vec3 hit = near + (far - near) * ((near.y - top) / (near.y - far.y));
        if (std::abs(hit.x) > 0.5f || std::abs(hit.z) > 0.5f) return false;
    }
    return true;
}

// With both versions present, 10 pixels give coarse, 20 give small and 24 the mesh itself. A mesh
// with only coarse set is drawn in full.
const GpuMesh* SceneRenderer::DetailFor(const GpuMesh& mesh, float screenRadius) {
    if (screenRadius < kTinyPixels && mesh.coarse && mesh.small) return mesh.coarse;
    if (screenRadius < kSmallPixels && mesh.small) return mesh.small;
    return &mesh;
}

bool SceneRenderer::GroundCoversScreen(const glm::mat4& viewProj) const {
    glm::mat4 inverse = glm::inverse(viewProj);
    for (const Floor& floor : seenFloors_)
        if (FloorCoversScreen(inverse, floor.toLocal, floor.top)) return true;
    return false;
}

void SceneRenderer::CollectMeshes(Engine& engine, const glm::mat4& viewProj, glm::vec3 sun,
                                  glm::vec3 cameraPosition, glm::vec3 cameraForward,
                                  float pixelsAtUnitDepth) {
    for (auto& [key, bucket] : buckets_) {
        bucket.visible.clear();
        bucket.largest = 0;
    }
    seenFloors_.clear();
    casters_.clear();
    shadows_.Begin(sun);
    const RenderDataSystem* data = engine.GetSystem<RenderDataSystem>();
    if (!data) return;
    Frustum view(viewProj);
    for (const MeshRenderer* r : data->meshRenderers()) {
        if (!r->visible || r->mesh.empty() || r->material.colour.w <= 0.001f) continue;
        const GpuMesh* mesh = meshes_.Find(r->mesh);
        const glm::mat4& model = r->transform().LocalToWorld();
        // The longest axis, so the bounding sphere still encloses a mesh that is stretched one
        // way. It is centred on the model's origin, around which boundingRadius is measured.
        float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                glm::length(glm::vec3(model[2]))});
        glm::vec3 centre(model[3]);
        float radius = mesh->boundingRadius * scale;
        // A name that PatternFromName does not know gives None, not the mesh's default, which
        // serves only an empty name.
        PatternId pattern =
            r->material.pattern.empty() ? mesh->defaultPattern : PatternFromName(r->material.pattern);
        // Floors lie on the ground: their shadow falls on nothing.
        bool seen = view.Sees(centre, radius);
        bool casts = r->castShadows && !IsGroundPattern(pattern) && r->material.colour.w > 0.5f;
        // An object off screen can still throw a shadow into view. With the centre 3 up, radius 1
        // and sun.y 0.5, drop is 4 / 0.5 = 8, so a sphere of radius 1 + 4 around the point 4 units
        // down-sun is tested. The ground is taken to be y = 0, and the 0.05 keeps a low sun from
        // making the drop endless.
        if (casts && !seen) {
            // Its shadow runs from it down-sun to the ground: a sphere around that path must reach the view.
            float drop = std::max(centre.y + radius, 0.0f) / std::max(sun.y, 0.05f);
            casts = view.Sees(centre - sun * (drop * 0.5f), radius + drop * 0.5f);
        }
        // Keeps the full mesh, not a coarser one, and the address of the matrix: transforms must
        // not change or go away before BuildShadows reads them.
        if (casts) casters_.push_back({mesh, &model});
        if (!seen) {
            if (!casts) ++stats_.culled;
            continue;
        }
        // The screen radius used below is the world radius over the depth along the view
        // direction: 0.5 at 20 units with 624 pixels per unit is 15.6, which picks the small
        // version. Depth is held at 0.01 or more, so a mesh whose centre is at or behind the
        // camera counts as huge and keeps its full detail.
        BucketKey key{mesh, static_cast<int>(pattern), r->material.colour, r->material.emission};
        // Small on screen, a coarser mesh shows the same: a bucket of its own.
        key.mesh = DetailFor(*mesh, radius * pixelsAtUnitDepth /
                                        std::max(glm::dot(centre - cameraPosition, cameraForward), 0.01f));
        Bucket& bucket = buckets_[key];
        if (IsGroundPattern(pattern) && (r->mesh == "plane" || r->mesh == "cube" || r->mesh == "box"))
            seenFloors_.push_back({glm::inverse(model), r->mesh == "plane" ? 0.0f : 0.5f});
        bucket.visible.push_back(model);
        bucket.largest = std::max(bucket.largest, radius);
        float top = 0, half = 0;
        bool round = false;
        if (r->receiveShadows && r->material.colour.w >= 0.999f && ReceiverShape(r->mesh, top, half, round))
            shadows_.AddReceiver(model, top, half, round);
    }
    // Erases before drawOrder_ is filled below, since that list points straight at the keys and
    // buckets in the map. One visible frame sets the idle count back to 0.
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        Bucket& b = it->second;
        b.idleFrames = b.visible.empty() ? b.idleFrames + 1 : 0;
        it = b.idleFrames > kStaleBucketFrames ? buckets_.erase(it) : std::next(it);
    }
    // Small things first: bigger ones then fail the depth test early wherever small ones cover them.
    drawOrder_.clear();
    for (auto& [key, bucket] : buckets_)
        if (!bucket.visible.empty()) drawOrder_.push_back({&key, &bucket});
    std::sort(drawOrder_.begin(), drawOrder_.end(),
              [](const auto& a, const auto& b) { return a.second->largest < b.second->largest; });
}

void SceneRenderer::UploadInstances() {
    // Offsets count matrices: buckets of 3 and 5 start at 0 and 3. The buffer is filled once and
    // serves both the opaque and the transparent pass.
    instanceData_.clear();
    for (auto& [key, bucket] : buckets_) {
        bucket.visibleOffset = instanceData_.size();
        instanceData_.insert(instanceData_.end(), bucket.visible.begin(), bucket.visible.end());
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    Fill(GL_ARRAY_BUFFER, instanceData_, instanceCapacity_, 256);
}

void SceneRenderer::BindInstances(const GpuMesh& mesh, size_t offset) {
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // Points the four matrix columns at the bucket's part of the shared buffer. Offset 3 starts at
    // byte 3 * 64 = 192 and the columns follow 16 bytes apart. This changes the mesh's own vertex
    // array, so it has to be done before each draw: two buckets can share a mesh.
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(
            kAttrModel + c, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
            reinterpret_cast<const void*>(offset * sizeof(glm::mat4) + c * sizeof(glm::vec4)));
}

void SceneRenderer::BuildShadows() {
    std::array<glm::vec3, ShadowDecals::kMaxPoints> points;
    for (const Caster& c : casters_) {
        const glm::mat4& model = *c.model;
        bool added = false;
        // Capsules and evenly scaled spheres take the short way as blobs; the rest send their
        // outline points, from which the convex hull is cast. A squashed sphere is no longer
        // round, so it goes the outline way.
        if (c.mesh->capsule) {
            glm::vec3 a, b;
            float radius;
            ShadowDecals::CapsuleEnds(model, a, b, radius);
            added = shadows_.AddBlob(a, b, radius);
        } else if (float scale; c.mesh->round && UniformScale(model, scale)) {
            glm::vec3 centre(model[3]);
            added = shadows_.AddBlob(centre, centre, c.mesh->boundingRadius * scale);
        } else {
            size_t n = 0;
            for (const glm::vec3& p : c.mesh->outline) {
                // Points beyond the fixed array are dropped, so an outline longer than kMaxPoints
                // casts the hull of its first points alone.
                if (n == points.size()) break;
                points[n++] = glm::vec3(model * glm::vec4(p, 1));
            }
            added = shadows_.AddCaster(std::span(points).first(n));
        }
        if (added) ++stats_.casters;
    }
    shadows_.Finish();
    stats_.shadowTriangles = static_cast<int>(shadows_.indices().size() / 3);
    if (shadows_.indices().empty()) return;
    // Bound before the fills because GL_ELEMENT_ARRAY_BUFFER refers to the index buffer of the
    // bound vertex array; with another one bound, that one's indices would be overwritten.
    glBindVertexArray(shadowVao_);
    glBindBuffer(GL_ARRAY_BUFFER, shadowVertexBuffer_);
    Fill(GL_ARRAY_BUFFER, shadows_.vertices(), shadowVertexCapacity_, 1024);
    Fill(GL_ELEMENT_ARRAY_BUFFER, shadows_.indices(), shadowIndexCapacity_, 4096);
    glBindVertexArray(0);
}

void SceneRenderer::DrawShadows(const glm::mat4& viewProj) {
    if (shadows_.indices().empty()) return;
    shadowProgram_.Use();
    SetMatrix(shadowProgram_.Uniform("uViewProj"), viewProj);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    // Pulls the decals slightly towards the viewer, since they lie in the plane of the surface
    // they darken and would flicker against its depth.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -2.0f);
    // Multiplies what is there: the surface keeps its own colour, only darker.
    glEnable(GL_BLEND);
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    if (stencil_) {
        // Each pixel darkens once, however many shadows cover it: the hard cores come first, so a
        // core always wins over a neighbour's fading rim.
        glEnable(GL_STENCIL_TEST);
        // Passes where the count is still 0 and raises it to 1 there. Fragments that fail the
        // depth test leave it alone, so a shadow hidden behind something does not block one drawn
        // later.
        glStencilFunc(GL_EQUAL, 0, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    }
    glBindVertexArray(shadowVao_);
    auto draw = [this](size_t from, size_t to, float rims) {
        if (to <= from) return;
        glUniform1f(shadowProgram_.Uniform("uRims"), rims);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(to - from), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(from * sizeof(uint32_t)));
        ++stats_.drawCalls;
    };
    draw(0, shadows_.cores(), 0);
    draw(shadows_.blobStart(), shadows_.indices().size(), 1);
    glBindVertexArray(0);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
}

// Uniforms belong to a program, so this runs at each program switch and needs the program in use
// already.
void SceneRenderer::SetFrameUniforms(const GlProgram& program, glm::vec3 cameraPosition) {
    SetVec3(program.Uniform("uSunDirection"), glm::normalize(sunDirection));
    SetVec3(program.Uniform("uSunColour"), {0.78f, 0.74f, 0.66f});
    SetVec3(program.Uniform("uSkyAmbient"), {0.50f, 0.56f, 0.66f});
    SetVec3(program.Uniform("uGroundAmbient"), {0.36f, 0.34f, 0.30f});
    SetVec3(program.Uniform("uCameraPosition"), cameraPosition);
    SetVec3(program.Uniform("uCameraForward"), cameraForward_);
    SetVec3(program.Uniform("uFogColour"), fogColour_);
    glUniform2f(program.Uniform("uFogRange"), fogRange_.x, fogRange_.y);
}

void SceneRenderer::DrawMeshes(const glm::mat4& viewProj, glm::vec3 cameraPosition, bool transparent) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    // The camera's projection is left-handed: outward faces wind clockwise on screen.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    if (transparent) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    int current = -1;
    GLint colour = -1, emission = -1;
    auto draw = [&](const BucketKey& key, const Bucket& bucket) {
        if (key.pattern != current) {
            current = key.pattern;
            const GlProgram& program = meshPrograms_[current];
            program.Use();
            SetMatrix(program.Uniform("uViewProj"), viewProj);
            SetFrameUniforms(program, cameraPosition);
            colour = program.Uniform("uColour");
            emission = program.Uniform("uEmission");
        }
        glUniform4f(colour, key.colour.x, key.colour.y, key.colour.z, key.colour.w);
        SetVec3(emission, key.emission);
        BindInstances(*key.mesh, bucket.visibleOffset);
        glDrawElementsInstanced(GL_TRIANGLES, key.mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(bucket.visible.size()));
        ++stats_.drawCalls;
        stats_.instances += static_cast<int>(bucket.visible.size());
        stats_.triangles += key.mesh->indexCount / 3 * static_cast<int>(bucket.visible.size());
    };
    auto ground = [](const BucketKey& key) { return IsGroundPattern(static_cast<PatternId>(key.pattern)); };
    if (!transparent) {
        // The floors first, then a flush: a software rasteriser shades nothing before a flush, so its
        // threads shade the screen-filling floors while this one sets up every other mesh. That
        // overlap is worth more than the floor pixels that smaller meshes then cover again.
        for (const auto& [key, bucket] : drawOrder_)
            if (key->colour.w >= 0.999f && ground(*key)) draw(*key, *bucket);
        glFlush();
    }
    // The opaque pass leaves out the floors drawn above; the transparent pass takes any pattern,
    // so a see-through floor is drawn there.
    for (const auto& [key, bucket] : drawOrder_)
        if ((key->colour.w < 0.999f) == transparent && (transparent || !ground(*key))) draw(*key, *bucket);
    glDepthMask(GL_TRUE);
    // The sky triangle is drawn later without touching culling, so it must be off when this
    // returns.
    glDisable(GL_CULL_FACE);
}

void SceneRenderer::DrawRibbonsAndParticles(Engine& engine, const glm::mat4& viewProj,
                                            glm::vec3 cameraPosition, glm::vec3 cameraRight,
                                            glm::vec3 cameraUp) {
    const RenderDataSystem* data = engine.GetSystem<RenderDataSystem>();
    if (!data) return;
    unlitVertices_.clear();
    auto quad = [this](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec4 colour, bool sprite) {
        // Sprite corners run from -1 to 1; ribbon vertices all carry (-2, 0), outside that range,
        // which tells the two kinds apart in one shared shader.
        glm::vec2 ua = sprite ? glm::vec2(-1, -1) : glm::vec2(-2, 0), ub = sprite ? glm::vec2(1, -1) : ua,
                  uc = sprite ? glm::vec2(1, 1) : ua, ud = sprite ? glm::vec2(-1, 1) : ua;
        unlitVertices_.insert(unlitVertices_.end(), {{a, ua, colour},
                                                     {b, ub, colour},
                                                     {c, uc, colour},
                                                     {a, ua, colour},
                                                     {c, uc, colour},
                                                     {d, ud, colour}});
    };

    // Ribbons: each point widened sideways to the camera, joined into one strip per line.
    for (const LineRenderer* line : data->lineRenderers()) {
        int n = line->positionCount();
        if (n < 2 || line->colour.w <= 0.001f) continue;
        int segments = line->loop ? n : n - 1;
        // The double remainder wraps negative indices too: -1 with 4 points gives 3.
        auto point = [&](int i) { return line->WorldPosition(((i % n) + n) % n); };
        auto side = [&](int i) {
            glm::vec3 prev = (i > 0 || line->loop) ? point(i - 1) : point(i);
            glm::vec3 next = (i < n - 1 || line->loop) ? point(i + 1) : point(i);
            glm::vec3 tangent = next - prev;
            // Perpendicular to both the line and the view, so the ribbon's flat side faces the
            // camera. When the line points at the camera or the neighbours coincide, the product
            // is near zero and the point gets no width instead of a division by zero.
            glm::vec3 s = glm::cross(tangent, cameraPosition - point(i));
            float length = glm::length(s);
            return length > 1e-9f ? s / length * (line->width * 0.5f) : glm::vec3(0);
        };
        glm::vec3 p0 = point(0), s0 = side(0);
        for (int i = 1; i <= segments; ++i) {
            glm::vec3 p1 = point(i), s1 = side(i % n);
            quad(p0 - s0, p0 + s0, p1 + s1, p1 - s1, line->colour, false);
            // Carrying the edge over makes neighbouring segments share their corners, which leaves
            // no cracks at the bends.
            p0 = p1;
            s0 = s1;
        }
    }
    size_t ribbonVertices = unlitVertices_.size();

    // Particles: back to front, so soft edges blend over what is behind them.
    particleOrder_.clear();
    const auto& systems = data->particleSystems();
    for (size_t s = 0; s < systems.size(); ++s) {
        auto particles = systems[s]->particles();
        for (size_t i = 0; i < particles.size(); ++i) {
            glm::vec3 d = particles[i].position - cameraPosition;
            // Squared distance sorts the same as distance without a root. The system's index sits
            // from bit 20 up and the particle's below, so system 2, particle 5 packs to 2097157; a
            // system has to stay within 1048576 particles.
            particleOrder_.push_back({glm::dot(d, d), (s << 20) | i});
        }
    }
    std::sort(particleOrder_.begin(), particleOrder_.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [distance, packed] : particleOrder_) {
        const Particle& p = systems[packed >> 20]->particles()[packed & 0xFFFFF];
        glm::vec3 r = cameraRight * (p.size * 0.5f), u = cameraUp * (p.size * 0.5f);
        quad(p.position - r - u, p.position - r + u, p.position + r + u, p.position + r - u, p.colour, true);
    }
    if (unlitVertices_.empty()) return;

    glBindVertexArray(unlitVao_);
    glBindBuffer(GL_ARRAY_BUFFER, unlitBuffer_);
    Fill(GL_ARRAY_BUFFER, unlitVertices_, unlitCapacity_, 1024);
    unlitProgram_.Use();
    SetMatrix(unlitProgram_.Uniform("uViewProj"), viewProj);
    SetVec3(unlitProgram_.Uniform("uCameraPosition"), cameraPosition);
    SetVec3(unlitProgram_.Uniform("uFogColour"), fogColour_);
    glUniform2f(unlitProgram_.Uniform("uFogRange"), fogRange_.x, fogRange_.y);
    // Solid meshes hide the effects through the depth test, but with writes off the effects do not
    // hide one another.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    if (ribbonVertices) {
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(ribbonVertices));
        ++stats_.drawCalls;
    }
    if (unlitVertices_.size() > ribbonVertices) {
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(ribbonVertices),
                     static_cast<GLsizei>(unlitVertices_.size() - ribbonVertices));
        ++stats_.drawCalls;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace sp
