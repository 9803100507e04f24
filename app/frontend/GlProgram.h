// A compiled and linked GLSL program built from one shared source body: the
// #version line (desktop GL 3.3 or GLES 3.0) is prepended, so every shader stays GLES3-clean.
#pragma once

#include <string>
#include <string_view>

#include <epoxy/gl.h>

namespace sp {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles both stages; on failure returns false with the driver's log in `error`.
    // `defines` (e.g. "#define PATTERN 3\n") goes after the version line of both stages.
    bool Build(std::string_view name, std::string_view vertexBody, std::string_view fragmentBody,
               std::string& error, std::string_view defines = {});
    void Use() const { glUseProgram(id_); }
    GLint Uniform(const char* name) const { return glGetUniformLocation(id_, name); }
    GLuint id() const { return id_; }

    // True when the context is OpenGL ES (set once by the front end before any Build).
    static bool useEs;

private:
    GLuint id_ = 0;
};

}  // namespace sp
