// The objects behind the effect layer's handles, shared by its runtime (cgRuntime.cpp), its
// GL binding (cgGLBinding.cpp) and its passes (cgGLPasses.cpp). A context owns its effects;
// an effect owns its parsed text, its parameters and its techniques; a technique owns its
// passes, each of which keeps the GL program built from its programs' texts.
#pragma once

#include "dgl/cgEffectText.h"
#include "dgl/cgRuntime.h"

#include <memory>
#include <string>
#include <vector>

// The driver's GLSL entry points, found by name when a context is made.
#define CG_GLSL_ENTRIES(X)                                                                         \
    X(GLuint, glCreateShader, (GLenum type))                                                       \
    X(void, glShaderSource,                                                                        \
      (GLuint shader, GLsizei count, const char* const* strings, const GLint* lengths))            \
    X(void, glCompileShader, (GLuint shader))                                                      \
    X(void, glGetShaderiv, (GLuint shader, GLenum name, GLint* value))                             \
    X(void, glGetShaderInfoLog, (GLuint shader, GLsizei size, GLsizei* length, char* log))         \
    X(void, glDeleteShader, (GLuint shader))                                                       \
    X(GLuint, glCreateProgram, ())                                                                 \
    X(void, glAttachShader, (GLuint program, GLuint shader))                                       \
    X(void, glLinkProgram, (GLuint program))                                                       \
    X(void, glGetProgramiv, (GLuint program, GLenum name, GLint* value))                           \
    X(void, glGetProgramInfoLog, (GLuint program, GLsizei size, GLsizei* length, char* log))       \
    X(void, glDeleteProgram, (GLuint program))                                                     \
    X(void, glUseProgram, (GLuint program))                                                        \
    X(GLint, glGetUniformLocation, (GLuint program, const char* name))                             \
    X(void, glUniform1i, (GLint location, GLint value))                                            \
    X(void, glUniform1fv, (GLint location, GLsizei count, const GLfloat* values))                  \
    X(void, glUniform2fv, (GLint location, GLsizei count, const GLfloat* values))                  \
    X(void, glUniform3fv, (GLint location, GLsizei count, const GLfloat* values))                  \
    X(void, glUniform4fv, (GLint location, GLsizei count, const GLfloat* values))                  \
    X(void, glUniformMatrix4fv,                                                                    \
      (GLint location, GLsizei count, GLboolean transpose, const GLfloat* values))

struct CgGLSLEntries {
#define CG_GLSL_MEMBER(result, name, parameters) result(*name) parameters = nullptr;
    CG_GLSL_ENTRIES(CG_GLSL_MEMBER)
#undef CG_GLSL_MEMBER
};

class CgParameter {
public:
    CgEffect* effect = nullptr;
    std::string name;
    CgParameterType type = CgParameterType::Float;
    F32 values[16] = {};
    U32 texture = 0; // samplers: the GL texture name
};

// What a pass's set changed, for its reset to put back.
struct CgSavedState {
    GLboolean enabled = GL_FALSE;
    GLboolean depthMask = GL_TRUE;
    GLint blend[2] = {GL_ONE, GL_ZERO};
};

struct CgSavedTexture {
    U32 unit = 0;
    GLenum target = 0;
    GLint texture = 0;
};

class CgPass {
public:
    CgTechnique* technique = nullptr;
    U32 index = 0;
    const CgPassText* text = nullptr;
    // The pass's programs linked into one; 0 for a pass of states only.
    U32 glProgram = 0;
    // Between cgSetPassState and cgResetPassState.
    bool applied = false;
    // Per effect parameter: its uniform in the program, -1 when the program has none.
    std::vector<S32> locations;
    std::vector<CgSavedState> saved; // one per state assignment, in order
    std::vector<CgSavedTexture> savedTextures;
    GLint savedActiveUnit = GL_TEXTURE0_ARB;
};

class CgTechnique {
public:
    CgEffect* effect = nullptr;
    U32 index = 0;
    const CgTechniqueText* text = nullptr;
    std::vector<std::unique_ptr<CgPass>> passes;
    bool validated = false;
};

class CgEffect {
public:
    CgContext* context = nullptr;
    CgEffectText text;
    std::vector<std::unique_ptr<CgParameter>> parameters;
    std::vector<std::unique_ptr<CgTechnique>> techniques;
};

class CgContext {
public:
    std::vector<std::unique_ptr<CgEffect>> effects;
    const CgStateInfo* states = nullptr;
    U32 stateCount = 0;
    std::string listing;
    CgGLSLEntries gl;
};

// Whether the context is a live one of this layer.
bool cgIsContext(const CgContext* context);
// Records the error and calls the error callback.
void cgRaiseError(CgError error);

// ---- GL binding, for the runtime ----
// Finds every GLSL entry point; false when the driver lacks one or no GL context is current.
bool cgBindGLSL(CgGLSLEntries& entries);
// Deletes the GL program of every pass of the technique; they build again on validation.
void cgReleasePrograms(CgTechnique& technique);
