// The ".fx" effect: compiled in the shader manager's context, its technique chosen by
// validation on the current GL, its passes walked and its parameters set by name.
#include "dgl/cgglShaderEffect.h"

#include "core/log.h"
#include "dgl/cgRuntime.h"

// Keeps one effect's source text and a compiled form that can be dropped and rebuilt. Construction
// only copies the text; SetValidTechnique, called directly or through restore, compiles it when
// needed and picks a technique. A caller then sets parameters by name and walks the passes:
// firstPass, setPassState, draw, resetPassState, nextPass, until null. release clears the effect
// and technique but keeps the text, so a later SetValidTechnique compiles again.
ShaderManager::CGGLShaderEffect::CGGLShaderEffect(const char* source)
    : mSource(source ? source : "") {
    ShaderManager::trackEffect(this);
}

// The effect is destroyed only while a context exists, but tracking stops in either case, to match
// the trackEffect call in the constructor.
ShaderManager::CGGLShaderEffect::~CGGLShaderEffect() {
    if (mEffect && ShaderManager::context()) {
        cgDestroyEffect(mEffect);
    }
    ShaderManager::stopTrackingEffect(this);
}

void ShaderManager::CGGLShaderEffect::restore() {
    SetValidTechnique();
}

void ShaderManager::CGGLShaderEffect::release() {
    if (mEffect && ShaderManager::context()) {
        cgDestroyEffect(mEffect);
    }
    // Both are cleared because the technique belongs to the destroyed effect; a null mEffect is
    // also what makes SetValidTechnique compile again.
    mEffect = nullptr;
    mTechnique = nullptr;
}

bool ShaderManager::CGGLShaderEffect::createEffect() {
    CgContext* context = ShaderManager::context();
    mEffect = cgCreateEffect(context, mSource.empty() ? nullptr : mSource.c_str());
    // Read straight after the compile, before another Cg call can replace it; a listing may hold
    // warnings even when the effect was created.
    const char* listing = cgGetLastListing(context);
    if (!mEffect) {
        Con::logError("ShaderManager: unable to create effect:");
        if (listing) {
            Con::logError("%s", listing);
        }
        return false;
    }
    if (listing) {
        Con::logWarning("%s", listing);
    }
    return true;
}

bool ShaderManager::CGGLShaderEffect::SetValidTechnique() {
    if (!ShaderManager::context()) {
        return false;
    }
    if (!ShaderManager::shadersEnabled()) {
        Con::logWarning("ShaderManager: SetValidTechnique: prefs do not allow shaders");
        return false;
    }
    if (!mEffect && !createEffect()) {
        return false;
    }
    // The early returns above leave a previous choice in place; from here on it is made anew.
    mTechnique = nullptr;
    for (CgTechnique* t = cgGetFirstTechnique(mEffect); t; t = cgGetNextTechnique(t)) {
        if (cgValidateTechnique(t)) {
            // The first valid technique wins, yet the loop goes on so that later failures are
            // logged too: if the first fails and the next two pass, the second is chosen.
            mTechnique = mTechnique ? mTechnique : t;
            continue;
        }
        Con::logWarning("ShaderManager: Technique %s did not validate.  Skipping.",
                        cgGetTechniqueName(t));
        // The driver's reasons, for the effect's author.
        if (const char* listing = cgGetLastListing(ShaderManager::context())) {
            Con::logWarning("%s", listing);
        }
    }
    if (!mTechnique) {
        Con::logWarning("ShaderManager: No valid techniques in effect file!  Exiting...");
        return false;
    }
    return true;
}

ShaderManager::ShaderEffect::Pass ShaderManager::CGGLShaderEffect::firstPass() {
    // The setting is asked again because shaders may have been switched off since the technique
    // was chosen.
    if (!ShaderManager::shadersEnabled() || !mTechnique) {
        return nullptr;
    }
    return cgGetFirstPass(mTechnique);
}

ShaderManager::ShaderEffect::Pass ShaderManager::CGGLShaderEffect::nextPass(Pass pass) {
    if (!ShaderManager::shadersEnabled()) {
        return nullptr;
    }
    // Pass is an untyped const pointer, hence the two casts; it must be a pass of the live effect.
    return cgGetNextPass(static_cast<CgPass*>(const_cast<void*>(pass)));
}

void ShaderManager::CGGLShaderEffect::setPassState(Pass pass) {
    cgSetPassState(static_cast<CgPass*>(const_cast<void*>(pass)));
}

void ShaderManager::CGGLShaderEffect::resetPassState(Pass pass) {
    cgResetPassState(static_cast<CgPass*>(const_cast<void*>(pass)));
}

// Needs a non-null mEffect, which the setters check first. The lookup runs on each call, so a
// missing name warns each time.
CgParameter* ShaderManager::CGGLShaderEffect::findParameter(const char* name) {
    CgParameter* parameter = cgGetNamedEffectParameter(mEffect, name);
    if (!parameter) {
        Con::logWarning("ShaderManager: did not find %s", name);
    }
    return parameter;
}

// True means the name was found. Without an effect the result is false with no warning, and value
// is read only after a match.
bool ShaderManager::CGGLShaderEffect::setFloat(const char* name, const F32* value) {
    CgParameter* parameter = mEffect ? findParameter(name) : nullptr;
    if (parameter) {
        cgSetParameter1f(parameter, *value);
    }
    return parameter != nullptr;
}

bool ShaderManager::CGGLShaderEffect::setFloat3(const char* name, F32 x, F32 y, F32 z) {
    CgParameter* parameter = mEffect ? findParameter(name) : nullptr;
    if (parameter) {
        const F32 values[3] = {x, y, z};
        cgSetParameter3fv(parameter, values);
    }
    return parameter != nullptr;
}

bool ShaderManager::CGGLShaderEffect::setFloat4(const char* name, F32 x, F32 y, F32 z, F32 w) {
    CgParameter* parameter = mEffect ? findParameter(name) : nullptr;
    if (parameter) {
        const F32 values[4] = {x, y, z, w};
        cgSetParameter4fv(parameter, values);
    }
    return parameter != nullptr;
}

bool ShaderManager::CGGLShaderEffect::setMatrix(const char* name, const F32* matrix) {
    CgParameter* parameter = mEffect ? findParameter(name) : nullptr;
    if (parameter) {
        // The fr call reads the floats row by row, so a matrix in GL's column order would arrive
        // transposed.
        cgGLSetMatrixParameterfr(parameter, matrix);
    }
    return parameter != nullptr;
}

bool ShaderManager::CGGLShaderEffect::setSampler(const char* name, U32 glName) {
    CgParameter* parameter = mEffect ? findParameter(name) : nullptr;
    if (parameter) {
        cgGLSetupSampler(parameter, glName);
    }
    return parameter != nullptr;
}
