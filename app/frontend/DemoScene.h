// A small scene built in code that shows every kind of thing the front end
// draws (meshes and patterns, a rigged character, particles, a ribbon, world
// labels and bars, a canvas with panel, button, text and fill bar). For
// developing and checking the front end without the game's content.
#pragma once

namespace sp {

class Engine;

// Adds the render and UI systems when missing, then the demo objects.
void BuildDemoScene(Engine& engine);

}  // namespace sp
