// <epoxy/gl.h> for the web build: there is no libepoxy in the browser. WebGL2 is
// OpenGL ES 3.0, whose headers declare every entry point the front end calls, and
// the front end then picks its ES shader dialect. Only the web build puts this
// folder on its include path.
#pragma once

#include <GLES3/gl3.h>

inline bool epoxy_is_desktop_gl() {
    return false;
}
