/*
 * Turns two GLSL bodies into a linked program, putting the version and precision lines for the
 * current kind of context ahead of each stage. Build compiles the vertex stage, then the fragment
 * stage, links them, and swaps the new id in after all of that has worked, so a failed rebuild
 * leaves the previous program in place. useEs has to be set before Build, since the version line
 * is picked while compiling.
 */
#include "app/frontend/GlProgram.h"

#include <vector>

namespace sp {

bool GlProgram::useEs = false;

namespace {

GLuint CompileStage(GLenum stage, std::string_view body, std::string_view defines, std::string& error) {
    std::string source = GlProgram::useEs ? "#version 300 es\n" : "#version 330 core\n";
    // GLSL ES gives fragment floats and sampler2DShadow no default precision, so a body using them
    // would not compile there without this line; desktop GLSL accepts it without effect.
    source += "precision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";
    source += defines;
    source += body;
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1));
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        error += log.data();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

bool GlProgram::Build(std::string_view name, std::string_view vertexBody, std::string_view fragmentBody,
                      std::string& error, std::string_view defines) {
    std::string log;
    GLuint vs = CompileStage(GL_VERTEX_SHADER, vertexBody, defines, log);
    GLuint fs = vs ? CompileStage(GL_FRAGMENT_SHADER, fragmentBody, defines, log) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        error = std::string(name) + " shader: " + log;
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting an attached shader just flags it. The driver frees it along with the program, so
    // the failure path below has only the program to delete.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buffer[2048] = {};
        glGetProgramInfoLog(program, sizeof buffer, nullptr, buffer);
        error = std::string(name) + " program: " + buffer;
        glDeleteProgram(program);
        return false;
    }
    if (id_) glDeleteProgram(id_);
    id_ = program;
    return true;
}

}  // namespace sp
