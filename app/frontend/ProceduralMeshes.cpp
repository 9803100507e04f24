/*
 * Turns a mesh name into triangles by adding coloured boxes, cylinders, tori, spheres and cones to
 * the caller's MeshBuilder. BuildNamedMesh compares the name against a chain of literals and
 * either adds a primitive or hands the builder to one of the prop functions above it. The
 * builder's colour and transform are sticky: they apply to the parts added after they are set, so
 * the order of calls inside a prop matters. BuildNamedMesh and BuildCoarseMesh reset both first,
 * which lets some props end with a transform still set. BuildCoarseMesh remakes the spheres and
 * the capsule with fewer segments.
 */
#include "app/frontend/ProceduralMeshes.h"

#include <array>
#include <cmath>
#include <utility>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace sp {

namespace {

using glm::vec3;

const vec3 kWhite{1, 1, 1};
const vec3 kOrange{0.95f, 0.45f, 0.12f};
const vec3 kDarkMetal{0.22f, 0.24f, 0.28f};
const vec3 kWood{0.62f, 0.42f, 0.24f};
const vec3 kLeaf{0.30f, 0.62f, 0.25f};
const vec3 kGold{1.0f, 0.78f, 0.22f};
const vec3 kBill{0.36f, 0.72f, 0.38f};

glm::mat4 At(vec3 p) {
    return glm::translate(glm::mat4(1), p);
}
glm::mat4 AtRotated(vec3 p, float degrees, vec3 axis) {
    return glm::rotate(glm::translate(glm::mat4(1), p), glm::radians(degrees), axis);
}

void Hoop(MeshBuilder& b) {
    // Pole and arm behind the board, the board, the rim at (0, 3, 0), a tapered open net.
    b.SetColour(kDarkMetal);
    b.AddCylinder({0, 1.75f, 1.1f}, 0.09f, 3.5f, 10);
    b.AddBox({0, 3.35f, 0.8f}, {0.12f, 0.12f, 0.65f});
    b.SetColour(kWhite);
    b.AddBox({0, 3.45f, 0.45f}, {1.8f, 1.1f, 0.06f});
    b.SetColour({0.9f, 0.25f, 0.2f});
    b.AddBox({0, 3.25f, 0.41f}, {0.6f, 0.04f, 0.02f});
    b.AddBox({0, 3.45f, 0.41f}, {0.6f, 0.04f, 0.02f});
    b.AddBox({-0.28f, 3.35f, 0.41f}, {0.04f, 0.24f, 0.02f});
    b.AddBox({0.28f, 3.35f, 0.41f}, {0.04f, 0.24f, 0.02f});
    b.SetColour(kOrange);
    b.AddTorus({0, 3.0f, 0}, 0.25f, 0.025f, 20, 6);
    b.AddBox({0, 3.0f, 0.32f}, {0.08f, 0.03f, 0.16f});
    b.SetColour({0.95f, 0.95f, 0.97f});
    b.AddCylinder({0, 2.78f, 0}, 0.24f, 0.42f, 14, false, 0.16f);
    b.markCapsuleEnds = false;
}

void Goal(MeshBuilder& b) {
    const float w = 5.0f, h = 2.2f, depth = 1.4f, r = 0.07f;
    b.SetColour(kWhite);
    b.AddCylinder({-w / 2, h / 2, 0}, r, h, 10);
    b.AddCylinder({w / 2, h / 2, 0}, r, h, 10);
    // Rotated a quarter turn about Z, the upright cylinder lies along X as the crossbar. Its
    // length w + 2r = 5.14 reaches 2.57 to each side, the outer faces of the posts at 2.5 with
    // radius 0.07.
    b.SetTransform(AtRotated({0, h, 0}, 90, {0, 0, 1}));
    b.AddCylinder({0, 0, 0}, r, w + 2 * r, 10);
    b.SetTransform(glm::mat4(1));
    // The net: thin slanted back and sides, light grey so it reads as mesh against the grass.
    b.SetColour({0.86f, 0.88f, 0.9f});
    const float t = 0.02f;
    // The same quad twice with opposite winding: DrawMeshes culls back faces, so a single one
    // would vanish when seen from the other side. The side triangles below are doubled for the
    // same reason.
    b.AddQuad({-w / 2, 0, depth}, {w / 2, 0, depth}, {w / 2, h, t}, {-w / 2, h, t});
    b.AddQuad({w / 2, 0, depth}, {-w / 2, 0, depth}, {-w / 2, h, t}, {w / 2, h, t});
    for (float side : {-1.0f, 1.0f}) {
        vec3 a{side * w / 2, 0, 0}, c{side * w / 2, 0, depth}, top{side * w / 2, h, 0};
        b.AddTriangle(a, c, top);
        b.AddTriangle(c, a, top);
    }
    b.SetColour(kDarkMetal);
    b.AddBox({0, 0.02f, depth}, {w, 0.04f, 0.06f});
}

void GolfHole(MeshBuilder& b) {
    b.SetColour({0.08f, 0.1f, 0.08f});
    b.AddCylinder({0, 0.005f, 0}, 0.16f, 0.01f, 18);
    b.SetColour(kWhite);
    // The scale acts inside the translation, so the ring's centre stays at 0.012 while its 0.03
    // tube flattens to 0.009, spanning heights 0.003 to 0.021. The transform stays set afterwards,
    // so a part added after the ring must reset it first.
    b.SetTransform(glm::scale(At({0, 0.012f, 0}), {1, 0.3f, 1}));
    b.AddTorus({0, 0, 0}, 0.18f, 0.03f, 18, 6);
}

void Flag(MeshBuilder& b) {
    b.SetColour(kWhite);
    b.AddCylinder({0, 0.9f, 0}, 0.02f, 1.8f, 8);
    b.SetColour({0.92f, 0.2f, 0.2f});
    vec3 a{0, 1.8f, 0}, c{0, 1.4f, 0}, tip{0.55f, 1.6f, 0.02f};
    // Both windings, so the pennant shows from either side under back-face culling.
    b.AddTriangle(a, c, tip);
    b.AddTriangle(c, a, tip);
}

void PitchingMachine(MeshBuilder& b) {
    b.SetColour(kDarkMetal);
    for (float x : {-0.35f, 0.35f})
        for (float z : {-0.35f, 0.35f}) b.AddBox({x, 0.3f, z}, {0.08f, 0.6f, 0.08f});
    b.SetColour({0.2f, 0.45f, 0.85f});
    b.AddBox({0, 0.7f, 0}, {0.9f, 0.35f, 0.9f});
    b.SetColour(kDarkMetal);
    for (float x : {-0.2f, 0.2f}) {
        b.SetTransform(AtRotated({x, 1.05f, 0}, 90, {0, 0, 1}));
        b.AddCylinder({0, 0, 0}, 0.28f, 0.12f, 14);
    }
    b.SetTransform(AtRotated({0, 1.05f, -0.45f}, 90, {1, 0, 0}));
    b.SetColour({0.85f, 0.85f, 0.88f});
    b.AddCylinder({0, 0, 0}, 0.09f, 0.5f, 10);
    b.SetTransform(AtRotated({0, 1.35f, 0.3f}, -30, {1, 0, 0}));
    b.SetColour({0.95f, 0.75f, 0.2f});
    b.AddCylinder({0, 0, 0}, 0.18f, 0.45f, 12, true, 0.25f);
    b.SetTransform(glm::mat4(1));
}

void BallRack(MeshBuilder& b) {
    // Open so the balls it holds show: three posts and a ring at each end, 1 high (scale sets the length).
    b.SetColour(kWhite);
    for (int i = 0; i < 3; ++i) {
        const float a = glm::radians(90.0f + 120.0f * static_cast<float>(i));
        b.AddCylinder({0.27f * std::cos(a), 0.5f, 0.27f * std::sin(a)}, 0.025f, 1.0f, 6);
    }
    for (float y : {0.0f, 1.0f}) b.AddTorus({0, y, 0}, 0.27f, 0.025f, 16, 6);
}

void Pad(MeshBuilder& b) {
    b.SetColour({0.55f, 0.57f, 0.6f});
    // The lower slab ends at 0.05 and the white one adds 0.04 on top of it. ReceiverShape in
    // SceneRenderer.cpp holds the sum, 0.09, as the height shadows land on, so change the two
    // together.
    b.AddRoundedSlab({0, 0, 0}, {2.0f, 2.0f}, 0.05f, 0.45f, 5);
    b.SetColour(kWhite);
    b.AddRoundedSlab({0, 0.05f, 0}, {1.8f, 1.8f}, 0.04f, 0.38f, 5);
}

void MoneyPile(MeshBuilder& b) {
    const std::array<vec3, 3> stacks{vec3{-0.28f, 0, -0.1f}, vec3{0.28f, 0, 0.05f}, vec3{0.0f, 0, 0.3f}};
    const std::array<int, 3> heights{5, 4, 3};
    for (size_t s = 0; s < stacks.size(); ++s)
        for (int i = 0; i < heights[s]; ++i) {
            // A fixed scatter instead of random numbers, so the pile is the same on each build.
            // The remainder 0..16 less 8 gives -8 to 8 degrees: the second bill of the first stack
            // has 37 % 17 - 8 = -5.
            float turn = static_cast<float>((i * 37 + static_cast<int>(s) * 11) % 17 - 8);
            b.SetTransform(AtRotated(stacks[s] + vec3(0, 0.035f + i * 0.07f, 0), turn, {0, 1, 0}));
            b.SetColour(i % 2 ? kBill : kBill * 0.85f);
            b.AddBox({0, 0, 0}, {0.5f, 0.06f, 0.25f});
            b.SetColour({0.85f, 0.95f, 0.8f});
            // The band is 0.005 higher and deeper than the bill, so it stands 0.0025 out of the
            // faces instead of sharing their plane and flickering.
            b.AddBox({0, 0, 0}, {0.12f, 0.065f, 0.255f});
        }
    b.SetTransform(glm::mat4(1));
}

void Coin(MeshBuilder& b) {
    b.SetColour(kGold);
    b.AddCylinder({0, 0, 0}, 0.2f, 0.05f, 18);
    b.SetColour(kGold * 0.8f);
    b.AddCylinder({0, 0, 0}, 0.13f, 0.06f, 18);
}

void Bat(MeshBuilder& b) {
    b.SetColour({0.2f, 0.15f, 0.12f});
    b.AddCylinder({0, 0.1f, 0}, 0.025f, 0.2f, 8);
    b.SetColour({0.78f, 0.58f, 0.35f});
    b.AddCylinder({0, 0.5f, 0}, 0.028f, 0.6f, 10, true, 0.05f);
    b.AddSphere({0, 0.8f, 0}, 0.05f, 10, 6);
}

void GolfClub(MeshBuilder& b) {
    b.SetColour({0.15f, 0.15f, 0.15f});
    b.AddCylinder({0, 0.12f, 0}, 0.018f, 0.24f, 8);
    b.SetColour({0.8f, 0.82f, 0.86f});
    b.AddCylinder({0, 0.55f, 0}, 0.01f, 0.9f, 6);
    b.AddBox({0.05f, 1.0f, 0}, {0.14f, 0.05f, 0.05f});
}

void Arrow(MeshBuilder& b) {
    b.SetColour(kWhite);
    b.AddBox({0, 0.05f, -0.2f}, {0.2f, 0.1f, 0.6f});
    const float h = 0.1f;
    // The head runs from z = 0.1, where the shaft box ends, to the tip at 0.5. The corners below
    // are ordered so that (second - first) x (third - first) points out of the solid; reversed,
    // back-face culling would hide the face.
    vec3 l{-0.35f, 0, 0.1f}, r{0.35f, 0, 0.1f}, tip{0, 0, 0.5f}, up{0, h, 0};
    b.AddTriangle(l + up, tip + up, r + up);
    b.AddTriangle(l, r, tip);
    b.AddQuad(l, tip, tip + up, l + up);
    b.AddQuad(tip, r, r + up, tip + up);
    b.AddQuad(r, l, l + up, r + up);
}

// A guidance arrow standing over its spot: a round shaft and a cone, tip down at the origin.
void GuideArrow(MeshBuilder& b) {
    b.SetColour(kWhite);
    b.AddCylinder({0, 0.95f, 0}, 0.13f, 0.8f, 14);
    // The cone is built from its base upwards, so half a turn about X puts the base at 0.6 and the
    // tip on the ground. The shaft starts at 0.95 - 0.4 = 0.55 and so overlaps the cone by 0.05,
    // closing the joint.
    b.SetTransform(AtRotated({0, 0.6f, 0}, 180, {1, 0, 0}));
    b.AddCone({0, 0, 0}, 0.32f, 0.6f, 18);
}

void Trophy(MeshBuilder& b) {
    b.SetColour({0.35f, 0.25f, 0.18f});
    b.AddBox({0, 0.06f, 0}, {0.3f, 0.12f, 0.3f});
    b.SetColour(kGold);
    b.AddCylinder({0, 0.22f, 0}, 0.04f, 0.2f, 10);
    b.AddCylinder({0, 0.45f, 0}, 0.07f, 0.26f, 14, true, 0.17f);
    for (float side : {-1.0f, 1.0f}) {
        b.SetTransform(AtRotated({side * 0.16f, 0.47f, 0}, 90, {1, 0, 0}));
        b.AddTorus({0, 0, 0}, 0.06f, 0.015f, 12, 5);
    }
    b.SetTransform(glm::mat4(1));
}

void Chair(MeshBuilder& b) {
    b.SetColour(kDarkMetal);
    for (float x : {-0.2f, 0.2f})
        for (float z : {-0.2f, 0.2f}) b.AddBox({x, 0.22f, z}, {0.04f, 0.44f, 0.04f});
    b.SetColour({0.9f, 0.92f, 0.95f});
    b.AddBox({0, 0.47f, 0}, {0.48f, 0.06f, 0.48f});
    b.AddBox({0, 0.75f, 0.22f}, {0.48f, 0.5f, 0.05f});
}

void Tree(MeshBuilder& b) {
    b.SetColour(kWood * 0.8f);
    b.AddCylinder({0, 0.7f, 0}, 0.14f, 1.4f, 8, true, 0.1f);
    b.SetColour(kLeaf);
    // The cones overlap, each lower one rising past the base of the next: the first spans 1.0 to
    // 2.4 and the second starts at 1.8. They get lighter towards the top, and 1.25 keeps the leaf
    // colour below 1 (0.62 becomes 0.775).
    b.AddCone({0, 1.0f, 0}, 0.95f, 1.4f, 9);
    b.SetColour(kLeaf * 1.12f);
    b.AddCone({0, 1.8f, 0}, 0.75f, 1.2f, 9);
    b.SetColour(kLeaf * 1.25f);
    b.AddCone({0, 2.5f, 0}, 0.5f, 1.0f, 9);
}

void Bush(MeshBuilder& b) {
    b.SetColour(kLeaf);
    // The spheres reach below y = 0 (here 0.35 - 0.45 = -0.1), so the bush sits in the ground
    // without a visible gap.
    b.AddSphere({0, 0.35f, 0}, 0.45f, 9, 6);
    b.SetColour(kLeaf * 1.15f);
    b.AddSphere({0.35f, 0.28f, 0.1f}, 0.32f, 8, 5);
    b.SetColour(kLeaf * 0.9f);
    b.AddSphere({-0.3f, 0.25f, -0.1f}, 0.3f, 8, 5);
}

void Fence(MeshBuilder& b) {
    b.SetColour(kWhite);
    for (float x : {-1.0f, 0.0f, 1.0f}) b.AddBox({x, 0.45f, 0}, {0.1f, 0.9f, 0.1f});
    b.AddBox({0, 0.7f, 0}, {2.0f, 0.1f, 0.05f});
    b.AddBox({0, 0.35f, 0}, {2.0f, 0.1f, 0.05f});
}

void Bench(MeshBuilder& b) {
    b.SetColour(kDarkMetal);
    for (float x : {-0.7f, 0.7f}) b.AddBox({x, 0.2f, 0}, {0.06f, 0.4f, 0.4f});
    b.SetColour(kWood);
    for (float z : {-0.13f, 0.0f, 0.13f}) b.AddBox({0, 0.43f, z}, {1.7f, 0.05f, 0.11f});
    b.AddBox({0, 0.72f, 0.2f}, {1.7f, 0.12f, 0.04f});
}

}  // namespace

// A linear search with an exact, case-sensitive match and no allocation. Both golf names give the
// same pattern because BuildNamedMesh looks up a ball's pattern by its mesh name.
PatternId PatternFromName(std::string_view name) {
    static constexpr std::pair<std::string_view, PatternId> kNames[] = {
        {"basketball", PatternId::Basketball},
        {"football", PatternId::Football},
        {"baseball", PatternId::Baseball},
        {"golf", PatternId::Golf},
        {"golfball", PatternId::Golf},
        {"money", PatternId::Money},
        {"grass", PatternId::Grass},
        {"court", PatternId::Court},
        {"sand", PatternId::Sand},
        {"turf", PatternId::Turf},
        {"dirt", PatternId::Dirt},
        {"icon-shop", PatternId::IconShop},
        {"icon-upgrade", PatternId::IconUpgrade},
        {"icon-spawner", PatternId::IconSpawner},
        {"icon-buy", PatternId::IconBuy},
        {"icon-zone", PatternId::IconZone},
    };
    for (const auto& [n, id] : kNames)
        if (n == name) return id;
    return PatternId::None;
}

// Adds to b only when the name is known; for an unknown one it has just reset the transform, the
// colour and the pattern. A new mesh needs its name here, and in BuildCoarseMesh too if it is to
// have cheaper versions.
bool BuildNamedMesh(std::string_view name, MeshBuilder& b, PatternId& pattern) {
    pattern = PatternId::None;
    b.SetTransform(glm::mat4(1));
    b.SetColour(kWhite);
    if (name == "cube" || name == "box") {
        b.AddBox({0, 0, 0}, {1, 1, 1});
    } else if (name == "sphere") {
        b.AddSphere({0, 0, 0}, 0.5f, 18, 12);
    } else if (name == "cylinder") {
        b.AddCylinder({0, 0, 0}, 0.5f, 1.0f, 16);
    } else if (name == "capsule") {
        // The flag marks just the vertices of this capsule for the shader that rebuilds its round
        // ends, so it must be off again before other parts are added.
        b.markCapsuleEnds = true;
        b.AddCapsule({0, 0, 0}, 0.5f, 1.0f, 14, 4);
        b.markCapsuleEnds = false;
    } else if (name == "plane") {
        b.AddQuad({-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f});
    } else if (name == "quad") {
        b.AddQuad({-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0});
    } else if (name == "torus") {
        b.AddTorus({0, 0, 0}, 0.4f, 0.1f, 20, 6);
    } else if (name == "cone") {
        b.AddCone({0, -0.5f, 0}, 0.5f, 1.0f, 16);
    } else if (name == "basketball" || name == "football" || name == "baseball" || name == "golfball") {
        const float diameter = name == "basketball" ? 0.5f
                               : name == "football" ? 0.45f
                               : name == "baseball" ? 0.3f
                                                    : 0.2f;
        pattern = PatternFromName(name);
        b.AddSphere({0, 0, 0}, diameter / 2, 20, 14);
    } else if (name == "hoop") {
        Hoop(b);
    } else if (name == "goal") {
        Goal(b);
    } else if (name == "golfHole") {
        GolfHole(b);
    } else if (name == "flag") {
        Flag(b);
    } else if (name == "pitchingMachine") {
        PitchingMachine(b);
    } else if (name == "ballRack") {
        BallRack(b);
    } else if (name == "pad") {
        Pad(b);
    } else if (name == "moneyPile") {
        MoneyPile(b);
    } else if (name == "coin") {
        Coin(b);
    } else if (name == "bat") {
        Bat(b);
    } else if (name == "golfClub") {
        GolfClub(b);
    } else if (name == "arrow") {
        Arrow(b);
    } else if (name == "guideArrow") {
        GuideArrow(b);
    } else if (name == "trophy") {
        Trophy(b);
    } else if (name == "chair") {
        Chair(b);
    } else if (name == "tree") {
        Tree(b);
    } else if (name == "bush") {
        Bush(b);
    } else if (name == "fence") {
        Fence(b);
    } else if (name == "bench") {
        Bench(b);
    } else {
        return false;
    }
    return true;
}

// Fewer segments, same size: both versions must match the full mesh's shape and extent, or an
// object would visibly change as DetailFor switches between them. A false result adds nothing.
bool BuildCoarseMesh(std::string_view name, Detail detail, MeshBuilder& b) {
    b.SetTransform(glm::mat4(1));
    b.SetColour(kWhite);
    // Tiny: the software rasteriser pays per triangle, and a limb a few pixels wide reads as round
    // with six sides. Balls keep more: their shading shows on a few pixels too.
    bool tiny = detail == Detail::Tiny;
    if (name == "sphere" || name == "basketball" || name == "football" || name == "baseball" ||
        name == "golfball") {
        // The full mesh is built only to read its radius, which keeps the ball sizes in one place:
        // a football gives 0.225. Its pattern is not needed here.
        MeshBuilder full;
        PatternId pattern;
        BuildNamedMesh(name, full, pattern);
        // A plain sphere (a head, a hand) is lit plainly; a ball's pattern and shine want more vertices.
        bool plain = name == "sphere";
        b.AddSphere({0, 0, 0}, full.BoundingRadius(), tiny ? (plain ? 8 : 10) : 14,
                    tiny ? (plain ? 5 : 7) : 10);
        return true;
    }
    if (name == "capsule") {
        b.markCapsuleEnds = true;
        b.AddCapsule({0, 0, 0}, 0.5f, 1.0f, tiny ? 6 : 10, tiny ? 1 : 3);
        b.markCapsuleEnds = false;
        return true;
    }
    return false;
}

}  // namespace sp
