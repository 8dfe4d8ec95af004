// The effect layer's context, errors, effects, technique and pass walks, and parameters.
// Validation and pass states, which need the GL, are in cgGLPasses.cpp.
#include "dgl/cgRuntime.h"

#include "dgl/cgObjects.h"

#include <algorithm>
#include <cstring>

namespace {

CgErrorCallback gErrorCallback = nullptr;
// Holds just the latest error: a new one replaces an unread one, and successful calls do not clear
// it.
CgError gLastError = CgNoError;
// The live contexts: effect handles are checked against their effects.
std::vector<CgContext*> gContexts;

// Indexed directly by CgError, so the texts must stand in the order of the enum's values.
const char* const ErrorTexts[] = {
    "no error",
    "the effect text did not compile; the listing tells why",
    "not a context of the effect layer",
    "not an effect of the effect layer",
    "no technique given",
    "no pass given",
    "no parameter given",
    "the value does not fit the parameter's type",
    "unknown program profile",
};
// Nine texts for the values 0 to 8. This checks the count but not the order, and the last enum
// value is named here and in cgGetErrorString, so both change when an error is added after it.
static_assert(sizeof(ErrorTexts) / sizeof(ErrorTexts[0]) == CgInvalidProfile + 1,
              "one text per error");

// Compares addresses without reading through the handle, so a pointer to an effect already
// destroyed can be tested. A null handle matches nothing.
bool isEffect(const CgEffect* effect) {
    for (const CgContext* context : gContexts) {
        for (const std::unique_ptr<CgEffect>& owned : context->effects) {
            if (effect && owned.get() == effect) {
                return true;
            }
        }
    }
    return false;
}

// Copies the first values out of the text, so later sets leave the parsed text unchanged. The
// order of declaration is kept; pass locations are indexed by it and texture units are handed out
// in it.
void buildParameters(CgEffect& effect) {
    for (const CgParameterText& text : effect.text.parameters) {
        auto parameter = std::make_unique<CgParameter>();
        parameter->effect = &effect;
        parameter->name = text.name;
        parameter->type = text.type;
        std::memcpy(parameter->values, text.values, sizeof(parameter->values));
        effect.parameters.push_back(std::move(parameter));
    }
}

// Needs the parameters built first, since each pass sizes its locations by their number.
// Techniques and passes point into effect.text, so its vectors must not grow or change afterwards.
void buildTechniques(CgEffect& effect) {
    const std::vector<CgTechniqueText>& techniques = effect.text.techniques;
    for (U32 t = 0; t < techniques.size(); ++t) {
        auto technique = std::make_unique<CgTechnique>();
        technique->effect = &effect;
        technique->index = t;
        technique->text = &techniques[t];
        for (U32 p = 0; p < techniques[t].passes.size(); ++p) {
            auto pass = std::make_unique<CgPass>();
            pass->technique = technique.get();
            pass->index = p;
            pass->text = &techniques[t].passes[p];
            pass->locations.assign(effect.parameters.size(), -1);
            // One slot for each assignment, program assignments included, so that the same index
            // serves both lists in cgSetPassState and cgResetPassState.
            pass->saved.resize(pass->text->states.size());
            technique->passes.push_back(std::move(pass));
        }
        effect.techniques.push_back(std::move(technique));
    }
}

// The destructors of these objects make no GL calls, so this has to run before an effect is
// destroyed or its programs stay in the GL.
void releaseAllPrograms(CgEffect& effect) {
    for (std::unique_ptr<CgTechnique>& technique : effect.techniques) {
        cgReleasePrograms(*technique);
    }
}

// The parameter when it is given and of the type, else null with the error raised.
CgParameter* typed(CgParameter* parameter, CgParameterType type, const F32* values) {
    if (!parameter) {
        cgRaiseError(CgInvalidParameterHandle);
        return nullptr;
    }
    if (parameter->type != type || !values) {
        cgRaiseError(CgParameterTypeError);
        return nullptr;
    }
    return parameter;
}

// Copies as many floats as the type holds, three for Float3, and leaves the parameter alone when
// typed has raised an error. No GL call is made: the values wait for the next cgSetPassState of a
// pass that uses them.
void setValues(CgParameter* parameter, CgParameterType type, const F32* values) {
    if (CgParameter* checked = typed(parameter, type, values)) {
        std::memcpy(checked->values, values, cgValueCount(type) * sizeof(F32));
    }
}

} // namespace

bool cgIsContext(const CgContext* context) {
    return context && std::find(gContexts.begin(), gContexts.end(), context) != gContexts.end();
}

// The error is stored before the callback runs, so the callback can read it with cgGetError, which
// also clears it.
void cgRaiseError(CgError error) {
    gLastError = error;
    if (gErrorCallback) {
        gErrorCallback();
    }
}

// ---- Context and errors --------------------------------------------------------------------

CgContext* cgCreateContext() {
    auto context = std::make_unique<CgContext>();
    // Failure returns null without raising an error, and the unique_ptr frees the unfinished
    // context.
    if (!cgBindGLSL(context->gl)) {
        return nullptr;
    }
    // The list keeps a plain pointer for handle checks and does not own the context. Ownership
    // passes to the caller, who ends it with cgDestroyContext.
    gContexts.push_back(context.get());
    return context.release();
}

void cgDestroyContext(CgContext* context) {
    if (!cgIsContext(context)) {
        cgRaiseError(CgInvalidContextHandle);
        return;
    }
    // Programs are released while the context still exists, because the entry points that delete
    // them are stored in it.
    for (std::unique_ptr<CgEffect>& effect : context->effects) {
        releaseAllPrograms(*effect);
    }
    // The check at the top guarantees that the search finds the context, so erase gets a valid
    // position.
    gContexts.erase(std::find(gContexts.begin(), gContexts.end(), context));
    delete context;
}

void cgSetErrorCallback(CgErrorCallback callback) {
    gErrorCallback = callback;
}

CgError cgGetError() {
    const CgError error = gLastError;
    gLastError = CgNoError;
    return error;
}

// Values outside 0 to 8 get the general text instead of an index past the table.
const char* cgGetErrorString(CgError error) {
    return error >= CgNoError && error <= CgInvalidProfile ? ErrorTexts[error] : "unknown error";
}

const char* cgGetLastListing(CgContext* context) {
    if (!cgIsContext(context)) {
        cgRaiseError(CgInvalidContextHandle);
        return nullptr;
    }
    // The text belongs to the context, so the pointer holds only until the next compile or
    // validation changes the listing.
    return context->listing.empty() ? nullptr : context->listing.c_str();
}

// ---- Effects -------------------------------------------------------------------------------

CgEffect* cgCreateEffect(CgContext* context, const char* source) {
    if (!cgIsContext(context)) {
        cgRaiseError(CgInvalidContextHandle);
        return nullptr;
    }
    // Cleared before the source is looked at, so the listing afterwards speaks of this call alone.
    context->listing.clear();
    auto effect = std::make_unique<CgEffect>();
    effect->context = context;
    if (!source || !source[0]) {
        context->listing = "the effect text is empty\n";
        cgRaiseError(CgCompilerError);
        return nullptr;
    }
    // The states registered at this moment are the ones the text can name; with none registered
    // the count is 0. A failed parse needs no GL cleanup, as the effect has built no programs yet.
    if (!cgParseEffectText(source, context->states, context->stateCount, effect->text,
                           context->listing)) {
        cgRaiseError(CgCompilerError);
        return nullptr;
    }
    buildParameters(*effect);
    buildTechniques(*effect);
    // The effect joins the context only when complete, so isEffect never accepts one that failed
    // to parse. Moving the unique_ptr leaves the object at its address, which keeps the back
    // pointers set by the build steps valid.
    context->effects.push_back(std::move(effect));
    return context->effects.back().get();
}

void cgDestroyEffect(CgEffect* effect) {
    if (!isEffect(effect)) {
        cgRaiseError(CgInvalidEffectHandle);
        return;
    }
    releaseAllPrograms(*effect);
    std::vector<std::unique_ptr<CgEffect>>& effects = effect->context->effects;
    // Erasing destroys the effect along with its parameters, techniques and passes, so handles to
    // those end here too. isEffect has already shown that the search will find it.
    effects.erase(std::find_if(effects.begin(), effects.end(),
                               [effect](const std::unique_ptr<CgEffect>& owned) {
                                   return owned.get() == effect;
                               }));
}

// ---- Techniques and passes -----------------------------------------------------------------

CgTechnique* cgGetFirstTechnique(CgEffect* effect) {
    if (!isEffect(effect)) {
        cgRaiseError(CgInvalidEffectHandle);
        return nullptr;
    }
    return effect->techniques.empty() ? nullptr : effect->techniques[0].get();
}

// Technique and pass handles are checked for null alone, so they must belong to an effect that
// still exists.
CgTechnique* cgGetNextTechnique(CgTechnique* technique) {
    if (!technique) {
        cgRaiseError(CgInvalidTechniqueHandle);
        return nullptr;
    }
    const std::vector<std::unique_ptr<CgTechnique>>& all = technique->effect->techniques;
    // Of three techniques, index 1 leads to 2, while index 2 gives 3 < 3, which is false, and the
    // walk ends with null.
    return technique->index + 1 < all.size() ? all[technique->index + 1].get() : nullptr;
}

const char* cgGetTechniqueName(CgTechnique* technique) {
    if (!technique) {
        cgRaiseError(CgInvalidTechniqueHandle);
        return nullptr;
    }
    // Points into the effect's parsed text and lasts as long as the effect.
    return technique->text->name.c_str();
}

bool cgIsTechniqueValidated(CgTechnique* technique) {
    if (!technique) {
        cgRaiseError(CgInvalidTechniqueHandle);
        return false;
    }
    return technique->validated;
}

CgPass* cgGetFirstPass(CgTechnique* technique) {
    if (!technique) {
        cgRaiseError(CgInvalidTechniqueHandle);
        return nullptr;
    }
    return technique->passes.empty() ? nullptr : technique->passes[0].get();
}

CgPass* cgGetNextPass(CgPass* pass) {
    if (!pass) {
        cgRaiseError(CgInvalidPassHandle);
        return nullptr;
    }
    const std::vector<std::unique_ptr<CgPass>>& all = pass->technique->passes;
    return pass->index + 1 < all.size() ? all[pass->index + 1].get() : nullptr;
}

// ---- Parameters ----------------------------------------------------------------------------

CgParameter* cgGetNamedEffectParameter(CgEffect* effect, const char* name) {
    if (!isEffect(effect)) {
        cgRaiseError(CgInvalidEffectHandle);
        return nullptr;
    }
    // The match is exact, including case, and the first declared wins. A null or unknown name
    // returns null without raising an error, so callers can probe for optional parameters.
    for (std::unique_ptr<CgParameter>& parameter : effect->parameters) {
        if (name && parameter->name == name) {
            return parameter.get();
        }
    }
    return nullptr;
}

void cgSetParameter1f(CgParameter* parameter, F32 value) {
    // Passing the address of the local value is enough, since setValues copies it before
    // returning.
    setValues(parameter, CgParameterType::Float, &value);
}

void cgSetParameter3fv(CgParameter* parameter, const F32* values) {
    setValues(parameter, CgParameterType::Float3, values);
}

void cgSetParameter4fv(CgParameter* parameter, const F32* values) {
    setValues(parameter, CgParameterType::Float4, values);
}

void cgGLSetMatrixParameterfr(CgParameter* parameter, const F32* matrix) {
    setValues(parameter, CgParameterType::Float4x4, matrix);
}

void cgGLSetupSampler(CgParameter* parameter, U32 texture) {
    if (!parameter) {
        cgRaiseError(CgInvalidParameterHandle);
        return;
    }
    if (!cgIsSampler(parameter->type)) {
        cgRaiseError(CgParameterTypeError);
        return;
    }
    // Just the name is kept here; bindSampler binds it when a pass using the sampler is set. A
    // name of 0 leaves that unit with no named texture bound.
    parameter->texture = texture;
}
