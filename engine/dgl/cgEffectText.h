// The parsed form of an effect's text: its parameters with their first values, its GLSL
// programs, and its techniques of passes of state assignments; and the parser that makes
// it (the grammar is in the parser's functions, the language in dgl/cgRuntime.h).
#pragma once

#include "platform/glTypes.h"
#include "platform/types.h"

#include <string>
#include <vector>

enum class CgParameterType : U8 {
    Float,
    Float2,
    Float3,
    Float4,
    Float4x4,
    Sampler2D,
    SamplerCube,
};

// Floats a value of the type holds; 0 for samplers.
U32 cgValueCount(CgParameterType type);
bool cgIsSampler(CgParameterType type);

struct CgParameterText {
    std::string name;
    CgParameterType type = CgParameterType::Float;
    F32 values[16] = {};
};

struct CgProgramText {
    std::string name;
    GLenum stage = GL_VERTEX_SHADER;
    std::string source;
    U32 line = 0; // of the program's opening brace in the effect text
};

// What a state assignment sets; the GL binding registers the states by name.
enum class CgStateKind : U8 {
    VertexProgram,
    FragmentProgram,
    Capability, // true or false: glEnable / glDisable of the capability
    DepthMask,  // true or false
    BlendFunc,  // {source factor, destination factor}
};

struct CgStateInfo {
    const char* name;
    CgStateKind kind;
    GLenum capability;
};

struct CgStateAssignment {
    const CgStateInfo* state = nullptr;
    bool enable = false;
    GLenum factors[2] = {GL_ONE, GL_ZERO};
    U32 program = 0; // index into the effect's programs
};

struct CgPassText {
    std::string name;
    std::vector<CgStateAssignment> states;
};

struct CgTechniqueText {
    std::string name;
    std::vector<CgPassText> passes;
};

struct CgEffectText {
    std::vector<CgParameterText> parameters;
    std::vector<CgProgramText> programs;
    std::vector<CgTechniqueText> techniques;
};

// Reads the whole text against the registered states. False at the first error, whose
// message ("line %u: ...") is appended to listing.
bool cgParseEffectText(const char* text, const CgStateInfo* states, U32 stateCount,
                       CgEffectText& effect, std::string& listing);
