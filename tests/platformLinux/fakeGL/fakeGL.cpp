// A GL library for the binding tests: it exports the OpenGL 1.1, extension and GLU names of
// the entry table except those its version script hides (glAccum, glActiveTextureARB,
// gluPickMatrix) and none of the vertex-buffer or context names. Every call is recorded; a
// few queries answer what the test set.
#include "platform/glTypes.h"

#include <cstring>
#include <string>

namespace {

std::string gCalls;
std::string gExtensions;
bool gHasExtensions = true;
std::string gRenderer = "Fake Renderer";

constexpr GLenum MaxTextureUnits = 0x84E2;
constexpr GLenum MaxAnisotropy = 0x84FF;

void record(const char* name) {
    gCalls += name;
    gCalls += ' ';
}

const GLubyte* text(const std::string& value) {
    return reinterpret_cast<const GLubyte*>(value.c_str());
}

template <typename... Arguments> void respond(const char*, Arguments...) {}

void respond(const char* name, GLenum query, GLint* value) {
    if (std::strcmp(name, "glGetIntegerv") == 0 && query == MaxTextureUnits) {
        *value = 4;
    }
}

void respond(const char* name, GLenum query, GLfloat* value) {
    if (std::strcmp(name, "glGetFloatv") == 0 && query == MaxAnisotropy) {
        *value = 16.0f;
    }
}

template <typename Result> struct FakeCall {
    const char* name;
    template <typename... Arguments> Result operator()(Arguments... arguments) const {
        record(name);
        respond(name, arguments...);
        return Result();
    }
};

// glGetString is the only entry that answers text.
template <> struct FakeCall<const GLubyte*> {
    const char* name;
    const GLubyte* operator()(GLenum query) const {
        record(name);
        switch (query) {
        case GL_VENDOR:
            return text("Fake Vendor");
        case GL_RENDERER:
            return text(gRenderer);
        case GL_VERSION:
            return text("1.1 Fake");
        case GL_EXTENSIONS:
            return gHasExtensions ? text(gExtensions) : nullptr;
        default:
            return nullptr;
        }
    }
};

} // namespace

#define FAKE_Core(result, name, parameters, arguments)                                         \
    extern "C" result name parameters { return FakeCall<result>{#name} arguments; }
#define FAKE_VertexBuffer(result, name, parameters, arguments)
#define FAKE_Multitexture FAKE_Core
#define FAKE_TextureCompression FAKE_Core
#define FAKE_CompiledVertexArray FAKE_Core
#define FAKE_FogCoord FAKE_Core
#define FAKE_PalettedTexture FAKE_Core
#define FAKE_VertexArrayRange FAKE_Core
#define FAKE_Glu FAKE_Core
#define FAKE_WglPrefixed(result, name, parameters, arguments)
#define FAKE_Wgl(result, name, parameters, arguments)
#define FAKE_WglExtension(result, name, parameters, arguments)
#define GL_ENTRY(group, result, name, parameters, arguments)                                   \
    FAKE_##group(result, name, parameters, arguments)
#include "platform/glEntryList.h"
#undef GL_ENTRY

// The test's controls.
extern "C" const char* fakeGLCalls() {
    return gCalls.c_str();
}

extern "C" void fakeGLClearCalls() {
    gCalls.clear();
}

// Null: the driver answers no extension string.
extern "C" void fakeGLSetExtensions(const char* extensions) {
    gHasExtensions = extensions != nullptr;
    gExtensions = extensions ? extensions : "";
}

extern "C" void fakeGLSetRenderer(const char* renderer) {
    gRenderer = renderer;
}
