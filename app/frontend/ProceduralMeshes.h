// The named low-poly meshes the front end knows, built once from primitives.
//
// Sizes: the primitives fit the unit cube around the origin, so an object's scale
// is its size: "cube"/"box" 1x1x1, "sphere" 1 across, "cylinder" and "cone" 1 across
// and 1 high along Y, "capsule" 1 high along Y (its ends stay round under any scale:
// length = scale.y, thickness = scale.x/z), "torus" 1 across in XZ, "plane" 1x1 in XZ
// facing +Y, "quad" 1x1 in XY facing -Z. Sport balls are centred at play size
// (basketball 0.5 across, football 0.45, baseball 0.3, golfball 0.2). Props stand on
// y = 0 at real size and face -Z (the player stands on their -Z side): "hoop" (rim
// centre 3.0 up at the origin, board behind), "goal" (5 wide, 2.2 high, net behind),
// "golfHole", "flag", "pitchingMachine", "ballRack" (1 high, 0.54
// across), "pad" (2x2), "moneyPile", "coin", "bat" and
// "golfClub" (grip at the origin, along +Y), "arrow" (1 long, points +Z), "trophy",
// "chair", "tree", "bush", "fence" (2 long along X), "bench".
#pragma once

#include <string_view>

#include "app/frontend/MeshBuilder.h"

namespace sp {

// Pattern ids shared with the mesh shader; a mesh may carry one as its default.
enum class PatternId : int {
    None = 0,
    Basketball,
    Football,
    Baseball,
    Golf,
    Money,
    Grass,
    Court,
    Sand,
    Turf,
    Dirt,
    IconShop,
    IconUpgrade,
    IconSpawner,
    IconBuy,
    IconZone
};

// A material pattern name -> id; None for empty or unknown names.
PatternId PatternFromName(std::string_view name);

// Fills `out` with the mesh called `name`; false when the name is unknown.
// `defaultPattern` is what the mesh looks like under a material without a pattern.
bool BuildNamedMesh(std::string_view name, MeshBuilder& out, PatternId& defaultPattern);

// Coarser versions of the named mesh with the same outline to within a pixel where they are drawn:
// `Detail::Small` for the camera when the mesh covers only a few dozen pixels, `Detail::Tiny` when it
// spans a few pixels a face. False when the mesh has none.
enum class Detail { Tiny, Small };
bool BuildCoarseMesh(std::string_view name, Detail detail, MeshBuilder& out);

}  // namespace sp
