// The effect layer's passes on the GL: the GLSL programs of a technique's passes compiled
// and linked by the driver when the technique is validated, and a pass's states, program,
// parameters and samplers set and put back.
#include "dgl/cgObjects.h"

#include "platform/glEntryTable.h"
#include "platform/platformString.h"

namespace {

const char* stageName(GLenum stage) {
    return stage == GL_VERTEX_SHADER ? "vertex" : "fragment";
}

// The driver's messages about a shader or a linked program, under a heading.
void appendInfoLog(CgContext& context, const char* heading, GLuint object, bool program) {
    const CgGLSLEntries& gl = context.gl;
    GLint length = 0;
    if (program) {
        gl.glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        gl.glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    // GL counts the terminating null in this length, so 1 means an empty log and 0 means there is
    // none. Either way no heading is written, which keeps the listing empty when the driver has
    // nothing to say.
    if (length <= 1) {
        return;
    }
    std::string log(U32(length), '\0');
    if (program) {
        gl.glGetProgramInfoLog(object, length, nullptr, &log[0]);
    } else {
        gl.glGetShaderInfoLog(object, length, nullptr, &log[0]);
    }
    // The buffer was sized with room for the terminator, so the string is cut at its first null. A
    // reported length of 6 for "hello" gives six characters here and five after the cut, and the
    // test of the last character below then sees real text.
    log.resize(stringLength(log.c_str()));
    context.listing += heading;
    context.listing += ":\n";
    context.listing += log;
    if (!log.empty() && log.back() != '\n') {
        context.listing += '\n';
    }
}

// A compiled shader of the program's text, or 0 when the driver refuses it.
GLuint compileProgram(CgContext& context, const CgProgramText& program) {
    const CgGLSLEntries& gl = context.gl;
    const GLuint shader = gl.glCreateShader(program.stage);
    const char* source = program.source.c_str();
    gl.glShaderSource(shader, 1, &source, nullptr);
    gl.glCompileShader(shader);
    GLint compiled = GL_FALSE;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    char heading[300];
    formatBuffer(heading, sizeof(heading), "%s program %s (line %u of the effect)",
                 stageName(program.stage), program.name.c_str(), program.line);
    // The log is read before the compile result is acted on. It belongs to the shader object, so
    // it has to be copied out before a refused shader is deleted, and warnings from a shader that
    // did compile reach the listing too.
    appendInfoLog(context, heading, shader, false);
    if (!compiled) {
        gl.glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// The pass's shaders linked into one program, with the uniform of each parameter found.
bool linkPass(CgPass& pass, const std::vector<GLuint>& shaders) {
    CgEffect& effect = *pass.technique->effect;
    CgContext& context = *effect.context;
    const CgGLSLEntries& gl = context.gl;
    const GLuint program = gl.glCreateProgram();
    for (GLuint shader : shaders) {
        gl.glAttachShader(program, shader);
    }
    gl.glLinkProgram(program);
    // GL only marks an attached shader for deletion, so the linked program keeps what it needs.
    // Doing this before the link check means neither result leaves a shader for the caller to
    // delete.
    for (GLuint shader : shaders) {
        gl.glDeleteShader(shader); // freed with the program
    }
    GLint linked = GL_FALSE;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    char heading[300];
    formatBuffer(heading, sizeof(heading), "pass %u (%s) of technique %s", pass.index,
                 pass.text->name.c_str(), pass.technique->text->name.c_str());
    appendInfoLog(context, heading, program, true);
    // On failure the pass keeps glProgram at 0, as cgReleasePrograms left it, because the new name
    // is stored only after a successful link.
    if (!linked) {
        gl.glDeleteProgram(program);
        return false;
    }
    pass.glProgram = program;
    // Locations run parallel to effect.parameters and were sized for them when the pass was made.
    // GL answers -1 for a name that is no active uniform, including one the linker dropped as
    // unused.
    for (U32 i = 0; i < effect.parameters.size(); ++i) {
        pass.locations[i] = gl.glGetUniformLocation(program, effect.parameters[i]->name.c_str());
    }
    return true;
}

// Program assignments are picked out here for building. applyState and restoreState pass over
// them, since their effect comes through the pass's one linked program.
bool isProgramState(const CgStateAssignment& state) {
    return state.state->kind == CgStateKind::VertexProgram ||
           state.state->kind == CgStateKind::FragmentProgram;
}

// True for a pass of states only, or when its programs compile and link.
bool buildPass(CgPass& pass) {
    CgEffect& effect = *pass.technique->effect;
    std::vector<GLuint> shaders;
    bool compiled = true;
    for (const CgStateAssignment& state : pass.text->states) {
        if (!isProgramState(state)) {
            continue;
        }
        const GLuint shader = compileProgram(*effect.context, effect.text.programs[state.program]);
        // A refused program does not end the loop, so the listing collects the messages of every
        // program in the pass. The shaders that did compile are then deleted together below,
        // because no link will take them over.
        compiled = compiled && shader != 0;
        if (shader) {
            shaders.push_back(shader);
        }
    }
    if (!compiled) {
        for (GLuint shader : shaders) {
            effect.context->gl.glDeleteShader(shader);
        }
        return false;
    }
    return shaders.empty() || linkPass(pass, shaders);
}

// Records the current GL value in this assignment's own slot before changing it. With blending
// off, BlendEnable = true stores GL_FALSE in saved.enabled and then enables GL_BLEND; restoreState
// later reads GL_FALSE and disables it again.
void applyState(const CgStateAssignment& state, CgSavedState& saved) {
    switch (state.state->kind) {
    case CgStateKind::Capability:
        saved.enabled = glIsEnabled(state.state->capability);
        if (state.enable) {
            glEnable(state.state->capability);
        } else {
            glDisable(state.state->capability);
        }
        break;
    case CgStateKind::DepthMask:
        glGetBooleanv(GL_DEPTH_WRITEMASK, &saved.depthMask);
        glDepthMask(state.enable ? GL_TRUE : GL_FALSE);
        break;
    case CgStateKind::BlendFunc:
        glGetIntegerv(GL_BLEND_SRC, &saved.blend[0]);
        glGetIntegerv(GL_BLEND_DST, &saved.blend[1]);
        glBlendFunc(state.factors[0], state.factors[1]);
        break;
    case CgStateKind::VertexProgram:
    case CgStateKind::FragmentProgram:
        break;
    }
}

// The mirror of applyState: each kind reads back just the field that applyState filled for it, so
// a new state kind needs a matching case in both. The slot must come from an earlier applyState of
// the same assignment.
void restoreState(const CgStateAssignment& state, const CgSavedState& saved) {
    switch (state.state->kind) {
    case CgStateKind::Capability:
        if (saved.enabled) {
            glEnable(state.state->capability);
        } else {
            glDisable(state.state->capability);
        }
        break;
    case CgStateKind::DepthMask:
        glDepthMask(saved.depthMask);
        break;
    case CgStateKind::BlendFunc:
        glBlendFunc(GLenum(saved.blend[0]), GLenum(saved.blend[1]));
        break;
    case CgStateKind::VertexProgram:
    case CgStateKind::FragmentProgram:
        break;
    }
}

// The sampler's texture on the next unit, the unit's former texture kept for the reset.
void bindSampler(CgPass& pass, const CgParameter& sampler, GLint location, U32 unit) {
    const bool cube = sampler.type == CgParameterType::SamplerCube;
    const GLenum target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    // The unit must be made active first, since both the binding query and glBindTexture below act
    // on the active unit.
    glActiveTextureARB(GL_TEXTURE0_ARB + unit);
    CgSavedTexture saved;
    saved.unit = unit;
    saved.target = target;
    glGetIntegerv(cube ? GL_TEXTURE_BINDING_CUBE_MAP : GL_TEXTURE_BINDING_2D, &saved.texture);
    pass.savedTextures.push_back(saved);
    glBindTexture(target, sampler.texture);
    // A sampler uniform holds the unit's index, counted from 0, and neither the texture name nor
    // the GL_TEXTURE0_ARB value. It is set on the program in use, so that must already be the
    // pass's own.
    pass.technique->effect->context->gl.glUniform1i(location, GLint(unit));
}

// Sends the stored parameter values to the program in use, so glUseProgram must come first. Values
// changed after this call reach the GL at the next cgSetPassState.
void uploadParameters(CgPass& pass) {
    const CgEffect& effect = *pass.technique->effect;
    const CgGLSLEntries& gl = effect.context->gl;
    U32 unit = 0;
    for (U32 i = 0; i < effect.parameters.size(); ++i) {
        const GLint location = pass.locations[i];
        const CgParameter& parameter = *effect.parameters[i];
        // Parameters the program does not use are skipped before a unit is taken. With samplers A,
        // B and C where B has no uniform, A gets unit 0 and C gets unit 1.
        if (location < 0) {
            continue;
        }
        switch (parameter.type) {
        case CgParameterType::Float:
            gl.glUniform1fv(location, 1, parameter.values);
            break;
        case CgParameterType::Float2:
            gl.glUniform2fv(location, 1, parameter.values);
            break;
        case CgParameterType::Float3:
            gl.glUniform3fv(location, 1, parameter.values);
            break;
        case CgParameterType::Float4:
            gl.glUniform4fv(location, 1, parameter.values);
            break;
        case CgParameterType::Float4x4:
            // Row after row: GL transposes into its column order.
            gl.glUniformMatrix4fv(location, 1, GL_TRUE, parameter.values);
            break;
        case CgParameterType::Sampler2D:
        case CgParameterType::SamplerCube:
            bindSampler(pass, parameter, location, unit++);
            break;
        }
    }
}

} // namespace

// Brings the passes back to their unbuilt state: no program, and every location -1 with the
// vector's size kept, so linkPass can index it again. It can be repeated freely, as passes without
// a program are skipped.
void cgReleasePrograms(CgTechnique& technique) {
    const CgGLSLEntries& gl = technique.effect->context->gl;
    for (std::unique_ptr<CgPass>& pass : technique.passes) {
        if (pass->glProgram) {
            gl.glDeleteProgram(pass->glProgram);
            pass->glProgram = 0;
        }
        pass->locations.assign(pass->locations.size(), -1);
    }
    technique.validated = false;
}

bool cgValidateTechnique(CgTechnique* technique) {
    if (!technique) {
        cgRaiseError(CgInvalidTechniqueHandle);
        return false;
    }
    technique->effect->context->listing.clear();
    // Programs of an earlier validation go first; linkPass would otherwise overwrite their names
    // and leave them undeleted in the GL.
    cgReleasePrograms(*technique);
    bool valid = true;
    for (std::unique_ptr<CgPass>& pass : technique->passes) {
        // buildPass stands on the left of && so that it runs for each pass even after one has
        // failed, and the listing covers the whole technique.
        valid = buildPass(*pass) && valid;
    }
    // A technique is usable as a whole or not at all: one failing pass also drops the programs of
    // those that did build.
    if (!valid) {
        cgReleasePrograms(*technique);
    }
    technique->validated = valid;
    return valid;
}

void cgSetPassState(CgPass* pass) {
    if (!pass) {
        cgRaiseError(CgInvalidPassHandle);
        return;
    }
    // When validation fails, nothing in the GL state has been touched yet and no error is raised
    // here. The caller learns of it from cgIsTechniqueValidated and the listing.
    if (!pass->technique->validated && !cgValidateTechnique(pass->technique)) {
        return;
    }
    // Taken before bindSampler moves the active unit. This and the saved slots hold one set of
    // values, so a pass should be reset before it is set again, or the values to put back are
    // overwritten.
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &pass->savedActiveUnit);
    const std::vector<CgStateAssignment>& states = pass->text->states;
    for (U32 i = 0; i < states.size(); ++i) {
        applyState(states[i], pass->saved[i]);
    }
    pass->savedTextures.clear();
    // A pass of states only leaves the current program as it is and uploads no parameters.
    if (pass->glProgram) {
        pass->technique->effect->context->gl.glUseProgram(pass->glProgram);
        uploadParameters(*pass);
    }
    // Texture calls made by the caller after this act on the same unit as before the pass was set.
    glActiveTextureARB(GLenum(pass->savedActiveUnit));
    pass->applied = true;
}

void cgResetPassState(CgPass* pass) {
    if (!pass) {
        cgRaiseError(CgInvalidPassHandle);
        return;
    }
    // A reset without a matching set does nothing, so old saved values are never written over the
    // current GL state.
    if (!pass->applied) {
        return;
    }
    pass->applied = false;
    if (pass->glProgram) {
        // Leaves no program in use, whichever one was current before the pass was set.
        pass->technique->effect->context->gl.glUseProgram(0);
    }
    for (auto saved = pass->savedTextures.rbegin(); saved != pass->savedTextures.rend(); ++saved) {
        glActiveTextureARB(GL_TEXTURE0_ARB + saved->unit);
        glBindTexture(saved->target, GLuint(saved->texture));
    }
    pass->savedTextures.clear();
    glActiveTextureARB(GLenum(pass->savedActiveUnit));
    const std::vector<CgStateAssignment>& states = pass->text->states;
    // States go back in reverse order, so the oldest saved value wins if a pass assigns one state
    // twice. With the depth mask on, DepthMask = false then true saves on, then off; going
    // backwards ends at on, while going forwards would end at off. The test before the decrement
    // lets the unsigned index stop after 0 and skips an empty list.
    for (U32 i = states.size(); i-- > 0;) {
        restoreState(states[i], pass->saved[i]);
    }
}
