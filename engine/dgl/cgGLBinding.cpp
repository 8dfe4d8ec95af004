// The effect layer's OpenGL binding: the driver's GLSL entry points found by name, the GL
// states passes may set, and the program profiles.
#include "dgl/cgObjects.h"

#include "platform/glEntryTable.h"

namespace {

// The states a pass may assign, by name (compared ignoring case).
const CgStateInfo GLStates[] = {
    {"VertexProgram", CgStateKind::VertexProgram, 0},
    {"FragmentProgram", CgStateKind::FragmentProgram, 0},
    {"BlendEnable", CgStateKind::Capability, GL_BLEND},
    {"DepthTestEnable", CgStateKind::Capability, GL_DEPTH_TEST},
    {"CullFaceEnable", CgStateKind::Capability, GL_CULL_FACE},
    {"DepthMask", CgStateKind::DepthMask, 0},
    {"BlendFunc", CgStateKind::BlendFunc, 0},
};

template <typename Function> bool findEntry(const char* name, Function& entry) {
    entry = reinterpret_cast<Function>(wglGetProcAddress(name));
    return entry != nullptr;
}

} // namespace

bool cgBindGLSL(CgGLSLEntries& entries) {
    if (!wglGetCurrentContext()) {
        return false;
    }
    bool found = true;
#define CG_GLSL_FIND(result, name, parameters) found = findEntry(#name, entries.name) && found;
    CG_GLSL_ENTRIES(CG_GLSL_FIND)
#undef CG_GLSL_FIND
    return found;
}

void cgGLRegisterStates(CgContext* context) {
    if (!cgIsContext(context)) {
        cgRaiseError(CgInvalidContextHandle);
        return;
    }
    context->states = GLStates;
    context->stateCount = sizeof(GLStates) / sizeof(GLStates[0]);
}

void cgGLSetOptimalOptions(CgProfile profile) {
    if (profile != CgProfileArbVp1 && profile != CgProfileArbFp1) {
        cgRaiseError(CgInvalidProfile);
    }
}
