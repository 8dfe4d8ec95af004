// The shader-effect toolkit as the shader manager calls it: one context, effects compiled
// from their ".fx" text, the walk of their techniques and passes, technique validation on
// the current GL, parameters found by name, and error reporting through a callback and the
// compiler's listing. This is the program's own layer in place of the outside toolkit: an
// effect keeps the toolkit's structure (parameters, techniques, passes of state
// assignments), and the programs of its passes are GLSL, compiled and linked by the GL
// driver when a technique is validated. Effect text, in the order the parser reads it:
//
//     float4 deepColor = {0, 0.5, 1, 1};       // parameters: float, float2, float3,
//     sampler2D normalMapSampler;              // float4, float4x4, sampler2D, samplerCUBE
//     vertex program surfaceVertex { ...GLSL... }
//     fragment program surfaceFragment { ...GLSL... }
//     technique Surface {
//         pass Main {
//             VertexProgram = surfaceVertex;
//             FragmentProgram = surfaceFragment;
//             BlendEnable = true;
//             BlendFunc = {SrcAlpha, OneMinusSrcAlpha};
//         }
//     }
//
// A parameter reaches every program of a pass that declares a uniform of its name; the
// samplers take texture units from 0 in the order the parameters are declared. Setting a
// pass applies its states and programs; resetting it puts back what the states were.
// Effects written in the toolkit's own shading language are not compiled.
#pragma once

#include "platform/types.h"

class CgContext;
class CgEffect;
class CgTechnique;
class CgPass;
class CgParameter;

enum CgError : S32 {
    CgNoError = 0,
    CgCompilerError = 1,
    CgInvalidContextHandle = 2,
    CgInvalidEffectHandle = 3,
    CgInvalidTechniqueHandle = 4,
    CgInvalidPassHandle = 5,
    CgInvalidParameterHandle = 6,
    CgParameterTypeError = 7,
    CgInvalidProfile = 8,
};

// The program profiles the shader manager asks the best options for.
enum CgProfile : S32 {
    CgProfileArbVp1 = 6150,
    CgProfileArbFp1 = 7000,
};

// Called after each call that failed; cgGetError then tells what failed.
typedef void (*CgErrorCallback)();

// ---- Context and errors ----
// Null when no GL context is current or the GL offers no GLSL programs.
CgContext* cgCreateContext();
// Destroys the context and every effect still made in it.
void cgDestroyContext(CgContext* context);
void cgSetErrorCallback(CgErrorCallback callback);
// The last error, which the call clears.
CgError cgGetError();
const char* cgGetErrorString(CgError error);
// The compiler's messages of the context's last compile or validation; null when there
// were none.
const char* cgGetLastListing(CgContext* context);

// ---- GL binding ----
// Makes the GL states known to the effects compiled afterwards; a pass naming a state the
// context does not know fails to compile.
void cgGLRegisterStates(CgContext* context);
// The driver compiles GLSL with its own best options for every stage, so a known profile
// changes nothing; an unknown one is an error.
void cgGLSetOptimalOptions(CgProfile profile);

// ---- Effects ----
// Null, with the listing, when the text does not compile.
CgEffect* cgCreateEffect(CgContext* context, const char* source);
void cgDestroyEffect(CgEffect* effect);

// ---- Techniques and passes; each walk ends with null ----
CgTechnique* cgGetFirstTechnique(CgEffect* effect);
CgTechnique* cgGetNextTechnique(CgTechnique* technique);
const char* cgGetTechniqueName(CgTechnique* technique);
// Compiles and links the programs of every pass; true when all of them build on this GL.
// The driver's messages become the listing.
bool cgValidateTechnique(CgTechnique* technique);
bool cgIsTechniqueValidated(CgTechnique* technique);
CgPass* cgGetFirstPass(CgTechnique* technique);
CgPass* cgGetNextPass(CgPass* pass);
// Validates the technique first when that was not done.
void cgSetPassState(CgPass* pass);
void cgResetPassState(CgPass* pass);

// ---- Parameters ----
// Null when the effect declares no parameter of that name.
CgParameter* cgGetNamedEffectParameter(CgEffect* effect, const char* name);
void cgSetParameter1f(CgParameter* parameter, F32 value);
void cgSetParameter3fv(CgParameter* parameter, const F32* values);
void cgSetParameter4fv(CgParameter* parameter, const F32* values);
// Sixteen floats, row after row.
void cgGLSetMatrixParameterfr(CgParameter* parameter, const F32* matrix);
// The GL texture name a sampler parameter binds.
void cgGLSetupSampler(CgParameter* parameter, U32 texture);
