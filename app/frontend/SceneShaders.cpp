/*
 * Supplies the GLSL text for four program pairs: instanced meshes, the sky, shadow decals, and the
 * unlit ribbons and particles. The strings have no #version line, and the mesh pair tests PATTERN
 * without defining it, so both must be put in front before compiling. Both mesh stages need the
 * same PATTERN, because it decides which varyings exist. The vertex stage computes light and depth
 * or fog, and the fragment stage paints the pattern, then lights and fogs it; PATTERN 0 does all
 * of that per vertex. The shared macros are pasted into these strings and undefined at the end.
 */
#include "app/frontend/SceneShaders.h"

namespace sp::shaders {

// The model matrix arrives per instance. Capsules rebuild their round ends from
// the instance's scale so a long thin limb keeps spherical ends.
#define SP_MODEL_PREAMBLE                                                                               \
    "layout(location = 0) in vec3 aPosition;\n"                                                         \
    "layout(location = 1) in vec3 aNormal;\n"                                                           \
    "layout(location = 2) in vec3 aColour;\n"                                                           \
    "layout(location = 3) in float aCapsule;\n"                                                         \
    "layout(location = 4) in vec4 aModel0;\n"                                                           \
    "layout(location = 5) in vec4 aModel1;\n"                                                           \
    "layout(location = 6) in vec4 aModel2;\n"                                                           \
    "layout(location = 7) in vec4 aModel3;\n"                                                           \
    "void WorldPose(out vec3 world, out vec3 normal) {\n"                                               \
    "    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);\n"                                      \
    "    vec3 s = max(vec3(length(aModel0.xyz), length(aModel1.xyz), length(aModel2.xyz)),\n"           \
    "                 vec3(1e-6));\n"                                                                   \
    "    if (aCapsule != 0.0) {\n"                                                                      \
    "        vec3 dir = aPosition * 2.0;\n"                                                             \
    "        float r = 0.5 * min(s.x, s.z);\n"                                                          \
    "        float halfLength = max(0.5 * s.y - r, 0.0);\n"                                             \
    "        vec3 p = vec3(dir.x * 0.5 * s.x, aCapsule * halfLength + dir.y * r, dir.z * 0.5 * s.z);\n" \
    "        mat3 rot = mat3(aModel0.xyz / s.x, aModel1.xyz / s.y, aModel2.xyz / s.z);\n"               \
    "        world = aModel3.xyz + rot * p;\n"                                                          \
    "        normal = rot * normalize(dir * vec3(r / (0.5 * s.x), 1.0, r / (0.5 * s.z)));\n"            \
    "    } else {\n"                                                                                    \
    "        world = (model * vec4(aPosition, 1.0)).xyz;\n"                                             \
    "        normal = mat3(model) * (aNormal / (s * s));\n"                                             \
    "    }\n"                                                                                           \
    "}\n"

// Interpolated inputs are a large share of a pixel's cost on software rasterisers, so a pattern
// program carries only the local and world positions and the normal its pattern reads.
#define SP_MESH_VARYINGS                                                                  \
    "#define SP_LOCAL ((PATTERN >= 1 && PATTERN <= 5) || PATTERN == 7 || PATTERN >= 9)\n" \
    "#define SP_LOCAL_NORMAL (PATTERN >= 11)\n"                                           \
    "#define SP_WORLD (PATTERN >= 6 && PATTERN <= 10)\n"

// Toward the horizon colour with distance, and a little greyer.
#define SP_FOG                                                                      \
    "vec3 Fogged(vec3 colour, float fog) {\n"                                       \
    "    float grey = dot(colour, vec3(0.299, 0.587, 0.114));\n"                    \
    "    return mix(mix(colour, vec3(grey), fog * 0.35), uFogColour, fog * 0.8);\n" \
    "}\n"

// WorldPose takes the scale from the lengths of the matrix columns, floored at 1e-6 so a flattened
// instance never divides by zero. A capsule scaled (0.2, 1, 0.2) gets r = 0.1 and halfLength =
// 0.4: aCapsule's sign pushes each cap out by 0.4, and the ends stay round within a half height of
// 0.5. Other normals are divided by the squared scale because the matrix multiplies one factor
// back in, which leaves the inverse scale a normal needs. Patterns 6 to 10 pass raw depth, as
// depth interpolates exactly across a large triangle while a smoothstep of it would not.
const char* const kMeshVertex = SP_MODEL_PREAMBLE SP_MESH_VARYINGS R"(
uniform mat4 uViewProj;
uniform vec3 uSunDirection;
uniform vec3 uSunColour;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uCameraPosition;
uniform vec3 uCameraForward;
uniform vec4 uColour;
uniform vec3 uEmission;
uniform vec3 uFogColour;
uniform vec2 uFogRange;
// A software rasteriser sets up every interpolated input of every triangle, and most triangles are
// small plain ones: a mesh without a pattern is lit and fogged per vertex and carries one colour.
#if PATTERN == 0
out vec3 vShaded;
#else
out vec3 vColour;
out vec3 vLight;  // ambient, wrap and sun light, already coloured
#if SP_WORLD
out float vDepth;  // along the camera's view: a floor's fog follows each pixel
#else
out float vFog;
#endif
#endif
#if SP_WORLD
out vec3 vWorld;
#endif
#if SP_LOCAL
out vec3 vLocal;
#endif
#if SP_LOCAL_NORMAL
out vec3 vLocalNormal;
#endif
)" SP_FOG R"(
void main() {
    vec3 world;
    vec3 normal;
    WorldPose(world, normal);
    vec3 n = normalize(normal);
    // Lighting per vertex: floors are flat and round things fine enough that it reads the same,
    // and a software rasteriser's cost is in the pixels.
    float facing = dot(n, uSunDirection);
    // A soft wrap keeps the side turned from the sun from going flat.
    vec3 light = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5) +
                 uSunColour * (max(facing * 0.5 + 0.5, 0.0) * 0.15 + max(facing, 0.0));
    float depth = dot(world - uCameraPosition, uCameraForward);
#if PATTERN == 0
    vShaded = Fogged(aColour * uColour.rgb * light + uEmission, smoothstep(uFogRange.x, uFogRange.y, depth));
#else
    vColour = aColour;
    vLight = light;
#if SP_WORLD
    vDepth = depth;
#else
    vFog = smoothstep(uFogRange.x, uFogRange.y, depth);
#endif
#endif
#if SP_WORLD
    vWorld = world;
#endif
#if SP_LOCAL
    vLocal = aPosition;
#endif
#if SP_LOCAL_NORMAL
    vLocalNormal = aNormal;
#endif
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// Pattern paints the base colour, then light multiplies it, emission is added and fog goes last,
// so glowing parts fade with distance too. The zero constants for missing varyings let every
// branch compile under any PATTERN; a new pattern that reads vLocal, vLocalNormal or vWorld must
// also be added to the matching SP_ macro, or it reads zeros without an error. Pattern 6 has no
// vLocal, so it returns before the pitch lines. Its stripes repeat every 6 world units: z from 0
// to 3 gives 0, from 3 to 6 gives 1. Icon joins its shapes by taking the smallest signed distance.
const char* const kMeshFragment = SP_MESH_VARYINGS R"(
#if PATTERN == 0
in vec3 vShaded;
#else
in vec3 vColour;
in vec3 vLight;
#if SP_WORLD
in float vDepth;
#else
in float vFog;
#endif
#endif
#if SP_WORLD
in vec3 vWorld;
#else
const vec3 vWorld = vec3(0.0);
#endif
#if SP_LOCAL
in vec3 vLocal;
#else
const vec3 vLocal = vec3(0.0);
#endif
#if SP_LOCAL_NORMAL
in vec3 vLocalNormal;
#else
const vec3 vLocalNormal = vec3(0.0);
#endif
out vec4 fragColour;
uniform vec4 uColour;
uniform vec3 uEmission;
// Each pattern is its own program: the compiler drops every other pattern's code.
const int uPattern = PATTERN;
uniform vec3 uSunColour;
uniform vec3 uFogColour;
uniform vec2 uFogRange;

float Hash(vec3 p) {
    p = fract(p * 0.3183099 + 0.1);
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
float Box(vec2 p, vec2 b) {
    vec2 q = abs(p) - b;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0);
}
float Stripe(float d, float w) { return 1.0 - smoothstep(w * 0.6, w, abs(d)); }

// 1 where an icon's white shape covers the pad top at p (pad units, about -1..1).
float Icon(int id, vec2 p) {
    float d = 1.0;
    if (id == 11) {  // shop: a bag with a handle
        d = min(Box(p - vec2(0.0, -0.12), vec2(0.38, 0.3)) - 0.06,
                abs(length(p - vec2(0.0, 0.22)) - 0.2) - 0.05);
    } else if (id == 12) {  // upgrade: an arrow up
        vec2 q = p - vec2(0.0, 0.15);
        float head = max(abs(q.x) * 1.1 + q.y - 0.35, -q.y - 0.05);
        d = min(head, Box(p - vec2(0.0, -0.22), vec2(0.14, 0.26)));
    } else if (id == 13) {  // spawner: a ball with a plus
        d = abs(length(p) - 0.42) - 0.07;
        d = min(d, min(Box(p, vec2(0.22, 0.06)), Box(p, vec2(0.06, 0.22))));
    } else if (id == 14) {  // buy: a coin
        d = abs(length(p) - 0.45) - 0.07;
        d = min(d, Box(p, vec2(0.07, 0.28)));
        d = min(d, abs(length(p - vec2(0.0, 0.0)) - 0.2) - 0.035 + step(0.12, abs(p.x)) * 0.0);
    } else if (id == 15) {  // zone: target rings
        float r = length(p);
        d = min(abs(r - 0.5) - 0.06, min(abs(r - 0.28) - 0.05, r - 0.1));
    }
    return 1.0 - smoothstep(-0.01, 0.02, d);
}

// Ground surfaces take the material's colour when it has one, else their own tone.
vec3 SurfaceTint(vec3 base, vec3 own) {
    return min(min(base.r, base.g), base.b) > 0.97 ? own : base;
}

vec3 Pattern(vec3 base) {
    vec3 dir = normalize(vLocal + vec3(1e-5));
    if (uPattern == 1) {  // basketball: orange leather, dark seams
        float s = min(min(abs(dir.x), abs(dir.y)), abs(abs(dir.z) - 0.72 + 0.4 * dir.x * dir.x));
        vec3 leather = vec3(0.95, 0.46, 0.13) * (0.94 + 0.06 * Hash(floor(dir * 60.0)));
        return mix(leather, vec3(0.12, 0.06, 0.04), Stripe(s, 0.045)) * base;
    }
    if (uPattern == 2) {  // football: black pentagons on white
        const float phi = 1.618034;
        vec3 a = abs(dir);
        float m = max(max(dot(a, normalize(vec3(0.0, 1.0, phi))), dot(a, normalize(vec3(1.0, phi, 0.0)))),
                      dot(a, normalize(vec3(phi, 0.0, 1.0))));
        float spot = smoothstep(0.915, 0.925, m);
        float seam = Stripe(m - 0.86, 0.008) * 0.5;
        return mix(vec3(0.97) * (1.0 - seam), vec3(0.08), spot) * base;
    }
    if (uPattern == 3) {  // baseball: white leather, red stitched seam
        float ang = atan(dir.z, dir.x);
        float f = dir.y - 0.62 * cos(2.0 * ang) * sqrt(max(1.0 - dir.y * dir.y, 0.0));
        float stitches = Stripe(abs(f) - 0.07, 0.035) * step(0.45, fract(ang * 9.0));
        vec3 leather = vec3(0.97, 0.95, 0.9);
        vec3 seamed = mix(leather, vec3(0.85, 0.83, 0.78), Stripe(f, 0.02));
        return mix(seamed, vec3(0.85, 0.1, 0.1), stitches) * base;
    }
    if (uPattern == 4) {  // golf: white with dimples
        vec3 c = fract(dir * 7.0) - 0.5;
        float dimple = smoothstep(0.18, 0.42, length(c));
        return vec3(0.98) * (0.86 + 0.14 * dimple) * base;
    }
    if (uPattern == 5) {  // money: green bill with a pale band
        float band = Stripe(vLocal.x * 4.0 - floor(vLocal.x * 4.0 + 0.5), 0.12);
        return mix(vec3(0.35, 0.72, 0.38), vec3(0.8, 0.93, 0.78), band * 0.6) * base;
    }
    if (uPattern == 6 || uPattern == 9) {  // grass and turf: mowed stripes
        float width = uPattern == 6 ? 3.0 : 2.0;
        float stripe = step(0.5, fract(vWorld.z / (2.0 * width)));
        if (uPattern == 9) stripe = abs(stripe - step(0.5, fract(vWorld.x / (2.0 * width))));
        float n = Hash(floor(vWorld * 4.0));
        vec3 grass = base * (0.92 + 0.08 * stripe) * (0.97 + 0.05 * n);
        if (uPattern == 6 || vLocal.y < 0.45) return grass;
        // A pitch: touchlines, the halfway line, the centre circle and the box before the goal.
        vec2 p = vLocal.xz;
        float lines = max(Stripe(max(abs(p.x), abs(p.y)) - 0.47, 0.006), Stripe(p.y, 0.004));
        lines = max(lines, Stripe(length(p * vec2(1.0, 1.36)) - 0.13, 0.005));
        float box = max(Stripe(abs(p.x) - 0.2, 0.005) * step(0.22, p.y), Stripe(p.y - 0.22, 0.004) * step(abs(p.x), 0.2));
        return mix(grass, vec3(0.96), max(lines, box));
    }
    if (uPattern == 7) {  // court: hardwood planks and painted lines
        float plank = floor(vWorld.x * 3.0);
        float grain = Hash(vec3(plank, floor(vWorld.z * 0.5 + Hash(vec3(plank)) * 3.0), 1.0));
        vec3 wood = SurfaceTint(base, vec3(0.86, 0.62, 0.38)) * (0.92 + 0.1 * grain);
        wood *= 0.95 + 0.05 * step(0.04, fract(vWorld.x * 3.0));
        vec2 p = vLocal.xz;
        float lines = max(Stripe(max(abs(p.x), abs(p.y)) - 0.47, 0.006), Stripe(p.y, 0.004));
        lines = max(lines, Stripe(length(p) - 0.1, 0.004));
        return mix(wood, vec3(0.97), lines);
    }
    if (uPattern == 8 || uPattern == 10) {  // sand and dirt: speckles
        float fine = Hash(floor(vWorld * 28.0));
        float coarse = Hash(floor(vWorld * 1.5));
        vec3 tint = SurfaceTint(base, uPattern == 8 ? vec3(0.93, 0.84, 0.62) : vec3(0.66, 0.47, 0.32));
        tint *= 0.94 + 0.05 * fine + 0.04 * coarse;
        if (uPattern == 8 || vLocal.y < 0.45) return tint;
        // A diamond: chalked base lines on a grass infield, a base at each corner.
        vec2 q = vLocal.xz - vec2(0.0, 0.16);
        float d = abs(q.x) * 1.36 + abs(q.y);
        vec3 field = mix(tint, vec3(0.42, 0.68, 0.36), step(d, 0.15) * 0.85);
        float chalk = Stripe(d - 0.17, 0.006);
        vec2 c = abs(q * vec2(1.36, 1.0));
        float bases = step(max(abs(c.x - 0.17), c.y), 0.012) + step(max(c.x, abs(c.y - 0.17)), 0.012);
        return mix(field, vec3(0.97), max(chalk, min(bases, 1.0)));
    }
    if (uPattern >= 11 && uPattern <= 15) {  // station pads: an icon on the top face
        if (vLocalNormal.y > 0.5 && vLocal.y > 0.07)
            return mix(base, vec3(1.0), Icon(uPattern, vLocal.xz * vec2(1.0, -1.0) / 0.75) * 0.95);
        return base;
    }
    return base;
}

)" SP_FOG R"(
void main() {
#if PATTERN == 0
    fragColour = vec4(vShaded, uColour.a);
#else
    vec3 colour = Pattern(vColour * uColour.rgb) * vLight + uEmission;
#if SP_WORLD
    float fog = smoothstep(uFogRange.x, uFogRange.y, vDepth);
#else
    float fog = vFog;
#endif
    fragColour = vec4(Fogged(colour, fog), uColour.a);
#endif
}
)";

// Needs a draw of three vertices starting at index 0, and reads no attributes. Indices 0, 1 and 2
// give (-1, -1), (3, -1) and (-1, 3), a triangle whose long edge passes through the screen's top
// right corner, so no diagonal seam crosses the picture. vHeight reaches 2 at the upper vertex but
// is exactly 1 at the top of the screen and 0 at the bottom. Depth 0.999 with w = 1 lies just in
// front of the far plane, so with the usual depth test the sky fills only pixels that nearer
// geometry left open.
const char* const kSkyVertex = R"(
out float vHeight;
void main() {
    // One triangle covering the screen, from the vertex index alone.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vHeight = p.y * 0.5 + 0.5;
    gl_Position = vec4(p, 0.999, 1.0);
}
)";

// The gradient follows the height on the screen, not the view direction, so tilting the camera
// does not move it unless the caller changes the two colours. Smoothstep flattens it at both ends:
// a quarter of the way up, t is about 0.16 instead of 0.25, which keeps the lower part close to
// uBottom. No fog is applied here, while distant meshes fade toward uFogColour, so a horizon
// without a visible edge depends on the caller choosing a uBottom that suits the fog.
const char* const kSkyFragment = R"(
in float vHeight;
out vec4 fragColour;
uniform vec3 uTop;
uniform vec3 uBottom;
void main() {
    float t = smoothstep(0.0, 1.0, vHeight);
    fragColour = vec4(mix(uBottom, uTop, t), 1.0);
}
)";

// Positions arrive in world space, already laid on the receiving surface, so only the view
// projection is applied and no instance matrix is involved. Darkness is interpolated, which lets
// an outline fade across a triangle whose corners carry different values. The shape is flat: a
// single corner supplies it for the whole triangle, so all three corners must hold the same
// values. aLocal is the position in the blob's own frame, with the long axis along x, and the
// fragment stage uses it only when the radius is above zero.
const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in float aDarkness;
layout(location = 2) in vec2 aLocal;
layout(location = 3) in vec3 aShape;
uniform mat4 uViewProj;
out float vDarkness;
out vec2 vLocal;
flat out vec3 vShape;
void main() {
    vDarkness = aDarkness;
    vLocal = aLocal;
    vShape = aShape;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// The distance d is measured from the blob's middle segment. With half length 0.5, radius 0.2 and
// soft width 0.1, the point (0.6, 0.24) has d = 0.26: the hard pass discards it, and the rim pass
// keeps about 35% of its darkness. The rim pass does not cut out the core, so keeping that from
// darkening twice is up to the stencil, which a discarded pixel does not mark. Soft width must be
// above zero, since smoothstep is undefined for equal edges. The output is a factor for
// multiplying the floor's colour: darkness 0.3 gives 0.7.
const char* const kShadowFragment = R"(
in float vDarkness;
in vec2 vLocal;
flat in vec3 vShape;  // a blob's stadium: half length, radius, soft width; radius 0 for outlines
uniform float uRims;  // 0: blobs draw their hard stadium; 1: only the rim fading out around it
out vec4 fragColour;
void main() {
    float darkness = vDarkness;
    if (vShape.y > 0.0) {
        float d = length(vec2(max(abs(vLocal.x) - vShape.x, 0.0), vLocal.y));
        if (uRims < 0.5 && d > vShape.y) discard;
        darkness *= 1.0 - smoothstep(vShape.y, vShape.y + vShape.z, d);
    }
    // A fully faded pixel claims nothing, so a neighbour's shadow may still fall there.
    if (darkness < 0.01) discard;
    fragColour = vec4(vec3(1.0 - darkness), 1.0);
}
)";

// Ribbons and particles share this stage because their corners come in world space, with
// billboards already turned to the camera on the CPU; there is no model matrix to apply. The three
// attributes follow UnlitVertex: three floats of position, two of uv and four of colour, so a
// change to that struct needs the same change here and in the attribute setup. The world position
// is passed on so that fog can be worked out per pixel, which matters on long ribbon segments
// whose ends lie at very different distances.
const char* const kUnlitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColour;
out vec3 vWorld;
void main() {
    vUv = aUv;
    vColour = aColour;
    vWorld = aPosition;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// All corners of a ribbon triangle need uv.x below -1.5, since the value is interpolated and a
// mixed triangle would turn partly into a sprite. For a particle, a uv length of 0.6 keeps about
// 67% of the alpha, and the quad's corners, at length 1.41, fall to zero and are discarded. Fog
// changes the colour but not the alpha, so a distant sprite takes on the haze without turning more
// transparent. With a range of 45 to 140, a point 92.5 away is mixed 40% toward the fog colour,
// and beyond 140 the mix stays at 80%.
const char* const kUnlitFragment = R"(
in vec2 vUv;
in vec4 vColour;
in vec3 vWorld;
out vec4 fragColour;
uniform vec3 uCameraPosition;
uniform vec3 uFogColour;
uniform vec2 uFogRange;
void main() {
    float alpha = vColour.a;
    // Particles carry uv in [-1, 1] for a soft round sprite; ribbons carry uv.x < -1.5.
    if (vUv.x > -1.5) alpha *= 1.0 - smoothstep(0.35, 1.0, length(vUv));
    if (alpha < 0.004) discard;
    float fog = smoothstep(uFogRange.x, uFogRange.y, length(vWorld - uCameraPosition));
    fragColour = vec4(mix(vColour.rgb, uFogColour, fog * 0.8), alpha);
}
)";

#undef SP_MODEL_PREAMBLE
#undef SP_MESH_VARYINGS
#undef SP_FOG

}  // namespace sp::shaders
