// Drawing meshes with fixed-function GL: the state around a shape's meshes, the switch
// between materials, object fades, one frame through vertex arrays (plain, toon and
// blend-mode paths), billboards and the merge morph.
#include "dgl/viewGL.h"
#include "lighting/addOnRenderHooks.h"
#include "platform/glCapabilities.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsMeshGL.h"
#include "ts/tsRenderState.h"
#include "ts/tsShapeInstance.h"

#include <cmath>

using TSGL::CombineSource;

// Draws mesh frames through fixed-function GL, with one process-wide TSRenderState as the record
// of what GL has been told. beginMeshRender sets up the extra texture units for the modes in that
// record and resets the rest, render then draws any number of meshes, and endMeshRender takes the
// setup down. In between, setMaterial compares each material with the recorded flags to find the
// state to change, so the record and GL must agree when it is called. Fades multiply into one
// vertex alpha. The merge morph overwrites mesh data in place and keeps the originals in shared
// buffers, so each morph needs its restore.
TSRenderState gTSRenderState;
const Vector<Matrix44F>* TSRenderState::nodeTransforms = nullptr;
F32 TSRenderState::objectAlpha = 1.0f;
Vector<Point3F> TSMesh::smMergeSaveVerts;
Vector<Point2F> TSMesh::smMergeSaveTVerts;

namespace {

constexpr U32 NoMaterialWord = MeshPrimitive::NoMaterial;
constexpr U32 WrapFlags = TSMaterialList::S_Wrap | TSMaterialList::T_Wrap;
constexpr U32 BlendKindFlags = TSMaterialList::Additive | TSMaterialList::Subtractive;

// Process-wide scratch of the drawing, one mesh at a time.
Vector<Point3F> gMergeSaveNormals;
Vector<Point3F> gOutlineVerts;

TSRenderState& state() {
    return gTSRenderState;
}

bool combineUsable() {
    return gGLCapabilities.texEnvCombineSupported && !gGLCapabilities.disableEXTTexEnvCombine;
}

// The factors multiply, so an object fade of 0.5 with a fog factor of 0.8 gives 0.4. The
// comparison is with the alpha last sent, so a slow fade made of tiny steps still gets through
// once they add up to more than 0.001.
void updateCurrentAlpha() {
    TSRenderState& rs = state();
    const F32 alpha = rs.objectFade * rs.fogFactor * rs.environmentFactor * rs.shapeFade;
    if (std::fabs(alpha - rs.currentAlpha) > 0.001f) {
        rs.currentAlpha = alpha;
        TSGL::sendAlphaColor(alpha);
    }
}

U32 textureName(const TextureHandle& handle) {
    return handle.glName();
}

// The material's texture (or the override) of a material index; 0 when out of range.
U32 materialTexture(TSMaterialList* materials, U32 index) {
    const TSRenderState& rs = state();
    if (rs.overrideTextureOn) {
        return textureName(rs.overrideTexture);
    }
    return materials && index < materials->size() ? textureName(materials->handles[index]) : 0;
}

// The texture of the map a material names through one of its index arrays; 0 for none.
U32 mapTexture(TSMaterialList* materials, const Vector<S32>& maps, U32 index) {
    if (!materials || index >= maps.size()) {
        return 0;
    }
    // Maps are entries of the same material list: maps[3] = 7 means the texture of entry 7, and a
    // negative entry means no map.
    const S32 map = maps[index];
    return map >= 0 && U32(map) < materials->size() ? textureName(materials->handles[U32(map)]) : 0;
}

// The environment map on the active unit: a cube map with reflection coordinates, or the
// sphere map.
void bindEnvironmentMap() {
    const TSRenderState& rs = state();
    if (rs.environmentCubeMap) {
        TSGL::setTexGen(GL_REFLECTION_MAP, true);
        glBindTexture(GL_TEXTURE_CUBE_MAP, rs.environmentCubeMap);
        glEnable(GL_TEXTURE_CUBE_MAP);
        TSGL::loadTextureMatrix(rs.cubeMapMatrix.m);
    } else {
        TSGL::setTexGen(GL_SPHERE_MAP, false);
        glBindTexture(GL_TEXTURE_2D, rs.environmentMap);
    }
}

// The map is weighted by the incoming alpha: 0.25 gives a quarter reflection and three quarters
// surface colour, and alpha passes on unchanged. This is why environmentFactor is multiplied into
// the vertex alpha.
void environmentCombiner() {
    TSGL::combineRgb(
        GL_INTERPOLATE,
        {{GL_TEXTURE, GL_SRC_COLOR}, {GL_PREVIOUS, GL_SRC_COLOR}, {GL_PREVIOUS, GL_SRC_ALPHA}});
    TSGL::combineAlpha(GL_REPLACE, {{GL_PREVIOUS, GL_SRC_ALPHA}});
}

void beginDetailUnits() {
    TSRenderState& rs = state();
    if (rs.detailMode == TSRenderState::DetailOnUnit) {
        TSGL::clientUnit(rs.detailUnit);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        TSGL::activeUnit(rs.detailUnit);
        glEnable(GL_TEXTURE_2D);
        TSGL::combineRgb(GL_MODULATE, {{GL_PREVIOUS, GL_SRC_COLOR}, {GL_TEXTURE, GL_SRC_COLOR}});
        TSGL::combineAlpha(GL_REPLACE, {{GL_PREVIOUS, GL_SRC_ALPHA}});
        // Doubling makes mid-grey neutral: a detail texel of 0.5 leaves the colour as it was, and
        // lighter ones brighten it.
        TSGL::rgbScale(2.0f);
    } else if (rs.detailMode == TSRenderState::DetailFadedOnUnit0) {
        TSGL::clientUnit(rs.detailUnit);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        TSGL::activeUnit(rs.detailUnit);
        glEnable(GL_TEXTURE_2D);
        // With a for detailAlpha and T for the texel, the combiner yields (1 - e) * T + e * (1 -
        // T) = a * T + (1 - a) / 2. At a = 1 that is the texel itself; at a = 0 it is 0.5, which
        // the doubling on the next unit turns into no change.
        const F32 e = (1.0f - rs.detailAlpha) * 0.5f;
        TSGL::envColor(e, e, e, 1.0f - e);
        TSGL::combineRgb(
            GL_INTERPOLATE,
            {{GL_CONSTANT, GL_SRC_ALPHA}, {GL_CONSTANT, GL_SRC_COLOR}, {GL_TEXTURE, GL_SRC_COLOR}});
        TSGL::combineAlpha(GL_REPLACE, {{GL_CONSTANT, GL_SRC_ALPHA}});
        TSGL::activeUnit(rs.detailUnit + 1);
        glEnable(GL_TEXTURE_2D);
        TSGL::combineRgb(GL_MODULATE, {{GL_PREVIOUS, GL_SRC_COLOR}, {GL_TEXTURE, GL_SRC_COLOR}});
        TSGL::combineAlpha(GL_REPLACE, {{GL_TEXTURE, GL_SRC_ALPHA}});
        TSGL::rgbScale(2.0f);
        TSGL::activeUnit(rs.detailUnit + 2);
        TSGL::combineRgb(GL_MODULATE,
                         {{GL_PREVIOUS, GL_SRC_COLOR}, {GL_PRIMARY_COLOR, GL_SRC_COLOR}});
        TSGL::combineAlpha(GL_MODULATE,
                           {{GL_PREVIOUS, GL_SRC_ALPHA}, {GL_PRIMARY_COLOR, GL_SRC_ALPHA}});
    }
}

void beginEnvironmentUnits() {
    TSRenderState& rs = state();
    if (rs.environmentMode == TSRenderState::EnvironmentOneUnit) {
        TSGL::activeUnit(rs.environmentUnit);
        glEnable(GL_TEXTURE_2D);
        bindEnvironmentMap();
        environmentCombiner();
        rs.environmentFactor = rs.environmentAlpha;
    } else if (rs.environmentMode == TSRenderState::EnvironmentTwoUnits) {
        TSGL::activeUnit(rs.environmentUnit);
        glEnable(GL_TEXTURE_2D);
        TSGL::combineRgb(GL_REPLACE, {{GL_PREVIOUS, GL_SRC_COLOR}});
        TSGL::combineAlpha(GL_MODULATE,
                           {{GL_PREVIOUS, GL_SRC_ALPHA}, {GL_PRIMARY_COLOR, GL_SRC_ALPHA}});
        TSGL::activeUnit(rs.environmentUnit + 1);
        glEnable(GL_TEXTURE_2D);
        bindEnvironmentMap();
        environmentCombiner();
        TSGL::activeUnit(rs.environmentUnit);
        TSGL::combineRgb(GL_REPLACE, {{GL_PREVIOUS, GL_SRC_COLOR}});
        // With a constant alpha of 1 this gives P + T * (1 - P), where P is the incoming alpha and
        // T the alpha of the map bound here: 0.5 and 0.4 give 0.7. The next unit uses the result
        // as the weight of the environment map.
        TSGL::combineAlpha(
            GL_INTERPOLATE,
            {{GL_CONSTANT, GL_SRC_ALPHA}, {GL_TEXTURE, GL_SRC_ALPHA}, {GL_PREVIOUS, GL_SRC_ALPHA}});
        TSGL::envColor(1.0f, 1.0f, 1.0f, 1.0f);
        rs.environmentFactor = rs.environmentAlpha;
    }
}

void beginToonAndFogUnits() {
    TSRenderState& rs = state();
    if (rs.toonMode == TSRenderState::ToonShellInk) {
        TSGL::activeUnit(rs.toonUnit);
        glEnable(GL_TEXTURE_2D);
        // The cube map is looked up by the surface normal and its texel multiplies the colour, so
        // the shading comes from the map while GL lighting is off.
        TSGL::setTexGen(GL_NORMAL_MAP, true);
        TSGL::combineRgb(GL_MODULATE, {{GL_PREVIOUS, GL_SRC_COLOR}, {GL_TEXTURE, GL_SRC_COLOR}});
        glBindTexture(GL_TEXTURE_CUBE_MAP, rs.toonTexture);
        glEnable(GL_TEXTURE_CUBE_MAP);
        TSGL::loadTextureMatrix(rs.toonTextureMatrix.m);
        glDisable(GL_LIGHTING);
    }
    if (rs.fogMode == TSRenderState::FogOnUnit) {
        TSGL::activeUnit(rs.fogUnit);
        glEnable(GL_TEXTURE_2D);
        // The constant carries the fog colour and, in its alpha, the amount. Without smFogTexture
        // the amount is the same over the whole mesh, so 0.25 mixes in a quarter of the fog
        // texture's colour; with it, each texel's alpha decides.
        TSGL::envColor(rs.fogColor[0], rs.fogColor[1], rs.fogColor[2], rs.fogAmount);
        const GLenum mixing = TSShapeInstance::smFogTexture ? GL_TEXTURE : GL_CONSTANT;
        TSGL::combineRgb(
            GL_INTERPOLATE,
            {{GL_TEXTURE, GL_SRC_COLOR}, {GL_PREVIOUS, GL_SRC_COLOR}, {mixing, GL_SRC_ALPHA}});
        TSGL::combineAlpha(GL_REPLACE, {{GL_PREVIOUS, GL_SRC_ALPHA}});
        glBindTexture(GL_TEXTURE_2D, rs.fogTexture ? rs.fogTexture->glName() : 0);
    }
}

// Turns one unit's texturing, coordinate generation and cube map off, with GL_REPLACE.
void resetUnit(S32 unit) {
    TSGL::activeUnit(unit);
    TSGL::envMode(GL_REPLACE);
    glDisable(GL_TEXTURE_2D);
    TSGL::disableTexGen();
    glDisable(GL_TEXTURE_CUBE_MAP);
    TSGL::resetTextureMatrix();
}

void endDetailUnits() {
    TSRenderState& rs = state();
    if (rs.detailMode != TSRenderState::DetailOnUnit &&
        rs.detailMode != TSRenderState::DetailFadedOnUnit0) {
        return;
    }
    TSGL::activeUnit(rs.detailUnit);
    TSGL::envMode(GL_REPLACE);
    glDisable(GL_TEXTURE_2D);
    if (std::fabs(rs.detailScale - 1.0f) > 0.001f) {
        TSGL::resetTextureMatrix();
    }
    if (rs.detailMode == TSRenderState::DetailFadedOnUnit0) {
        TSGL::envColor(0.0f, 0.0f, 0.0f, 0.0f);
        TSGL::activeUnit(rs.detailUnit + 1);
        TSGL::envMode(GL_REPLACE);
        glDisable(GL_TEXTURE_2D);
        TSGL::activeUnit(rs.detailUnit + 2);
    }
    TSGL::rgbScale(1.0f);
    TSGL::clientUnit(rs.detailUnit);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

} // namespace

void TSMesh::beginMeshRender() {
    TSRenderState& rs = state();
    rs.detailScale = 1.0f;
    // Reset before the units are set up, since beginEnvironmentUnits then writes
    // environmentFactor.
    rs.objectFade = rs.fogFactor = rs.environmentFactor = 1.0f;
    rs.shapeFade = rs.alphaFadeOn ? rs.fadeAlpha : 1.0f;
    rs.currentAlpha = 1.0f;
    rs.fading = false;
    rs.textureMatrixPushed = false;

    beginDetailUnits();
    beginEnvironmentUnits();
    beginToonAndFogUnits();

    TSGL::activeUnit(rs.baseUnit);
    TSGL::clientUnit(rs.baseUnit);
    // The recorded flags describe the state set below: no blending, depth writes on, ordinary
    // blend function. A first material that needs something else therefore shows up as a change.
    rs.currentFlags = WrapFlags;
    // A word that names a material has this bit clear, so the first one differs from the record
    // and reaches setMaterial, which turns texturing on.
    rs.currentMaterial = NoMaterialWord;
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    TSGL::envMode(GL_MODULATE);
    setupOverbrightModulate();
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // Read after the units are set up: in ToonShellInk lighting is off by now, so
    // applyChangedFlags will not turn it on for a material.
    rs.lightingWasOn = glIsEnabled(GL_LIGHTING) != 0;
    TSGL::sendAlphaColor(rs.currentAlpha);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_CUBE_MAP);
}

void TSMesh::endMeshRender() {
    TSRenderState& rs = state();
    endDetailUnits();
    if (rs.environmentMode == TSRenderState::EnvironmentOneUnit) {
        resetUnit(rs.environmentUnit);
    } else if (rs.environmentMode == TSRenderState::EnvironmentTwoUnits) {
        // Three units, since bindMaterialMaps also binds a texture on the third.
        for (S32 unit = rs.environmentUnit; unit < rs.environmentUnit + 3; ++unit) {
            resetUnit(unit);
        }
    }
    if (rs.toonMode == TSRenderState::ToonShellInk) {
        resetUnit(rs.toonUnit);
    }
    if (rs.fogMode == TSRenderState::FogOnUnit) {
        TSGL::activeUnit(rs.fogUnit);
        TSGL::envMode(GL_REPLACE);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glDisable(GL_TEXTURE_2D);
    }
    TSGL::activeUnit(rs.baseUnit);
    resetTextureCombine();
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_CUBE_MAP);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    if (rs.lightingWasOn && !glIsEnabled(GL_LIGHTING)) {
        glEnable(GL_LIGHTING);
    }
    if (rs.baseUnit != 0) {
        TSGL::activeUnit(0);
        TSGL::clientUnit(0);
    }
    if (rs.textureMatrixPushed) {
        glMatrixMode(GL_TEXTURE);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        rs.textureMatrixPushed = false;
    }
}

namespace {

// The GL state of the flags that changed (setMaterial step 4).
void applyChangedFlags(U32 flags, U32 changed) {
    TSRenderState& rs = state();
    const bool blendKind = (flags & BlendKindFlags) != 0;
    if ((changed & TSMaterialList::NeverEnvMap) && !rs.overrideTextureOn) {
        TSGL::activeUnit(rs.environmentUnit);
        if (flags & TSMaterialList::NeverEnvMap) {
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_TEXTURE_CUBE_MAP);
            TSGL::resetTextureMatrix();
        } else {
            glEnable(GL_TEXTURE_2D);
        }
        TSGL::activeUnit(rs.baseUnit);
    }
    if (changed & TSMaterialList::Translucent) {
        const bool translucent = (flags & TSMaterialList::Translucent) != 0;
        // An additive surface adds whatever colour it ends up with, fog colour included, so
        // fogging it on the unit would brighten the frame. The unit is switched off and the
        // surface fades by alpha instead.
        if (rs.fogMode == TSRenderState::FogOnUnit && blendKind) {
            TSGL::activeUnit(rs.fogUnit);
            translucent ? glDisable(GL_TEXTURE_2D) : glEnable(GL_TEXTURE_2D);
            TSGL::activeUnit(rs.baseUnit);
        }
        if (rs.fogMode == TSRenderState::FogMultiPass ||
            (rs.fogMode == TSRenderState::FogOnUnit && blendKind)) {
            // A fogAmount of 0.3 leaves a factor of 0.7. It reaches GL when setMaterial calls
            // updateCurrentAlpha later on.
            rs.fogFactor = translucent ? 1.0f - rs.fogAmount : 1.0f;
        }
        translucent ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        // A translucent surface does not write depth, so things drawn later behind it still show.
        glDepthMask(translucent ? GL_FALSE : GL_TRUE);
    }
    if (changed & BlendKindFlags) {
        if (flags & TSMaterialList::Additive) {
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        } else if (flags & TSMaterialList::Subtractive) {
            glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
        } else {
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
    }
    if (changed & TSMaterialList::SelfIlluminating) {
        const bool selfLit = (flags & TSMaterialList::SelfIlluminating) != 0;
        // In this mode the vertex colour is multiplied in on the unit after the base one, so that
        // unit's combiner changes along with the lighting.
        if (rs.detailMode == TSRenderState::DetailFadedOnUnit0) {
            TSGL::activeUnit(rs.baseUnit + 1);
            if (selfLit) {
                TSGL::envMode(GL_MODULATE);
            } else {
                TSGL::combineRgb(GL_MODULATE,
                                 {{GL_PREVIOUS, GL_SRC_COLOR}, {GL_PRIMARY_COLOR, GL_SRC_COLOR}});
                TSGL::combineAlpha(GL_MODULATE,
                                   {{GL_PREVIOUS, GL_SRC_ALPHA}, {GL_PRIMARY_COLOR, GL_SRC_ALPHA}});
            }
            TSGL::activeUnit(rs.baseUnit);
        }
        !selfLit&& rs.lightingWasOn ? glEnable(GL_LIGHTING) : glDisable(GL_LIGHTING);
    }
}

// The maps of the material's extra units (setMaterial steps 6 and 7).
void bindMaterialMaps(TSMaterialList* materials, U32 index) {
    TSRenderState& rs = state();
    if (rs.environmentMode == TSRenderState::EnvironmentTwoUnits) {
        TSGL::activeUnit(rs.environmentUnit + 2);
        glBindTexture(GL_TEXTURE_2D, materialTexture(materials, index));
        TSGL::activeUnit(rs.environmentUnit);
        glBindTexture(GL_TEXTURE_2D,
                      materials ? mapTexture(materials, materials->reflectanceMaps, index) : 0);
        TSGL::activeUnit(rs.baseUnit);
    }
    if (rs.detailMode != TSRenderState::DetailOnUnit &&
        rs.detailMode != TSRenderState::DetailFadedOnUnit0) {
        return;
    }
    TSGL::activeUnit(rs.detailUnit);
    const U32 detailMap = materials ? mapTexture(materials, materials->detailMaps, index) : 0;
    if (detailMap) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, detailMap);
        const F32 scale =
            index < materials->detailScales.size() ? materials->detailScales[index] : 1.0f;
        // The texture matrix belongs to the active unit, so this must run while the detail unit is
        // selected. It starts from identity, so scales do not build up from one material to the
        // next.
        if (std::fabs(scale - rs.detailScale) > 0.001f) {
            glMatrixMode(GL_TEXTURE);
            glLoadIdentity();
            glScalef(scale, scale, scale);
            glMatrixMode(GL_MODELVIEW);
            rs.detailScale = scale;
        }
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    TSGL::activeUnit(rs.baseUnit);
}

// Drawing into an object faded by its world object (setMaterial step 10).
void applyObjectAlpha(U32 flags) {
    TSRenderState& rs = state();
    // This unit reads the incoming alpha as the weight of the reflection, so it is switched off
    // before alpha is put to use as a fade.
    if (rs.environmentMode == TSRenderState::EnvironmentOneUnit) {
        TSGL::activeUnit(rs.environmentUnit);
        glDisable(GL_TEXTURE_2D);
        TSGL::resetTextureMatrix();
    }
    if (rs.toonMode == TSRenderState::ToonShellInk) {
        TSGL::activeUnit(rs.toonUnit);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_CUBE_MAP);
    }
    TSGL::activeUnit(rs.baseUnit);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA,
                flags & TSMaterialList::Translucent ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    // The constant replaces both texture and vertex alpha, so an objectAlpha of 0.3 blends 0.3 of
    // the surface with 0.7 of what is behind it; a translucent material adds its 0.3 to the full
    // background.
    TSGL::envColor(0.0f, 0.0f, 0.0f, TSRenderState::objectAlpha);
    TSGL::combineAlpha(GL_REPLACE, {{GL_CONSTANT, GL_SRC_ALPHA}});
}

} // namespace

// Moves GL from the recorded material to matIndex and updates the record; the base unit must be
// active. The order matters: the base texture is bound before its wrap modes are set, the fog and
// reflection factors are settled before the alpha is sent, and applyObjectAlpha comes after
// applyChangedFlags because it overrides the blending set there. An index outside the list counts
// as having no flags.
void TSMesh::setMaterial(U32 matIndex, TSMaterialList* materials) {
    TSRenderState& rs = state();
    if ((matIndex | rs.currentMaterial) & NoMaterialWord) {
        if (matIndex & NoMaterialWord) {
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
            // Blending and depth writes were just set as for an opaque material, so the record
            // must say so; otherwise a translucent material coming next would show no change and
            // be drawn opaque.
            rs.currentFlags &= ~U32(TSMaterialList::Translucent);
            rs.currentMaterial = matIndex;
            return;
        }
        glEnable(GL_TEXTURE_2D);
    }
    const U32 index = matIndex & MeshPrimitive::MaterialMask;
    const bool known = materials && index < materials->size();
    U32 flags = known ? materials->getFlags(index) : 0;
    // A fade needs blending even for an opaque material.
    if (rs.alphaFadeOn || rs.fading) {
        flags |= TSMaterialList::Translucent;
    }
    // Holds the bits that differ: going from Translucent alone to Translucent with Additive leaves
    // just Additive, so the depth mask is not touched.
    U32 changed = flags ^ rs.currentFlags;
    if (rs.environmentMode != TSRenderState::EnvironmentOneUnit) {
        changed &= ~U32(TSMaterialList::NeverEnvMap);
    }
    rs.currentFlags = flags;
    rs.currentMaterial = matIndex;

    glBindTexture(GL_TEXTURE_2D, materialTexture(materials, index));
    if (changed) {
        applyChangedFlags(flags, changed);
    }
    // Wrap modes belong to the texture object and not to the unit, so they are set after each
    // bind, whether or not the flags changed.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S,
                    flags & TSMaterialList::S_Wrap ? GL_REPEAT : GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T,
                    flags & TSMaterialList::T_Wrap ? GL_REPEAT : GL_CLAMP);
    bindMaterialMaps(materials, index);
    if (rs.textureMatrixPushed) {
        glMatrixMode(GL_TEXTURE);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        rs.textureMatrixPushed = false;
    }
    const F32 reflection = known && index < materials->reflectionAmounts.size()
                               ? materials->reflectionAmounts[index]
                               : 1.0f;
    // Where the map is used, alpha carries the reflection: an amount of 0.5 and an
    // environmentAlpha of 0.4 give 0.2. A NeverEnvMap material gets 1, or the weight would act as
    // a fade.
    rs.environmentFactor =
        flags & TSMaterialList::NeverEnvMap ? 1.0f : reflection * rs.environmentAlpha;
    updateCurrentAlpha();
    if (TSRenderState::objectAlpha < 1.0f && combineUsable()) {
        applyObjectAlpha(flags);
    }
    // Read again without the Translucent bit that a fade adds, so an opaque material does not lose
    // its toon unit here while fading.
    const U32 ownFlags = known ? materials->getFlags(index) : 0;
    if ((ownFlags & TSMaterialList::Translucent) && rs.toonMode == TSRenderState::ToonShellInk) {
        TSGL::activeUnit(rs.toonUnit);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_CUBE_MAP);
        TSGL::activeUnit(rs.baseUnit);
    }
    applySelfIllumination(flags, rs.lightingWasOn, rs.currentAlpha);
}

// The alpha goes to GL at once if it changed, but blending waits for the next setMaterial, which
// sees fading and forces Translucent.
void TSMesh::setObjectFade(F32 visibility) {
    state().objectFade = visibility;
    updateCurrentAlpha();
    state().fading = true;
}

void TSMesh::clearObjectFade() {
    setObjectFade(1.0f);
    // setObjectFade sets fading even for a visibility of 1, so it is cleared after the call.
    state().fading = false;
}

// ---- Drawing a frame

void TSMesh::setupBillboard() const {
    // Meshes without the Billboard bit keep the current matrix. For the others it is replaced and
    // render does not put it back, so the caller must save it if later drawing needs it.
    if (!(meshType & Billboard)) {
        return;
    }
    Matrix44F view;
    ViewGL::readModelview(view);
    if (meshType & BillboardZAxis) {
        Point3F z;
        view.getColumn(2, z);
        Point3F x, y;
        // x is taken at right angles to z with no y part, and y is the cross product of z and x.
        // If z points almost along the y axis, that x shrinks towards zero, so y is built first
        // instead: z = (0,1,0) gives y = (0,0,-1) and x = (1,0,0).
        if (std::fabs(z.y) < 0.99f) {
            x = Point3F(z.z, 0.0f, -z.x);
            x.normalize();
            mCrossProduct(z, x, y);
        } else {
            y = Point3F(0.0f, z.z, -z.y);
            y.normalize();
            mCrossProduct(y, z, x);
        }
        view.setColumn(0, x);
        view.setColumn(1, y);
        view.setColumn(2, z);
    } else {
        // Unit axes remove the rotation and keep the translation, so the mesh faces the viewer
        // wherever it stands.
        view.setColumn(0, Point3F(1, 0, 0));
        view.setColumn(1, Point3F(0, 1, 0));
        view.setColumn(2, Point3F(0, 0, 1));
    }
    ViewGL::replaceCurrentMatrix(view);
    if (const Point3F* scale = state().scale) {
        glScalef(scale->x, scale->y, scale->z);
    }
}

// The last m vertices of the frame each slide towards the vertex mergeIndices names for them.
// intraDetail is the share a vertex keeps of its own normal: at 0.25 the result is a quarter its
// own and three quarters the target's, at 0 it equals the target. Encoded normals are left alone.
void TSMesh::morphMergeNormals() {
    const U32 m = mergeIndices.count;
    if ((meshType & UseEncodedNormals) || m == 0 || U32(vertsPerFrame) < m) {
        return;
    }
    const U32 first = U32(vertsPerFrame) - m;
    gMergeSaveNormals.setSize(m);
    for (U32 i = 0; i < m; ++i) {
        gMergeSaveNormals[i] = norms[first + i];
    }
    const F32 f = state().intraDetail;
    for (U32 i = 0; i < m; ++i) {
        const U32 j = mergeIndices[i];
        if (j >= U32(vertsPerFrame)) {
            continue;
        }
        // A target in the tail may already have been changed, so its original is read from the
        // save: with 10 vertices and m = 3, first is 7 and target 8 is saved entry 1.
        const Point3F& target = j < first ? norms[j] : gMergeSaveNormals[j - first];
        norms[first + i] = norms[first + i] * f + target * (1.0f - f);
    }
}

// Has the same early exits as morphMergeNormals, so the two stay paired. No other mesh may morph
// its normals in between, as the save holds one mesh.
void TSMesh::restoreMergeNormals() {
    const U32 m = mergeIndices.count;
    if ((meshType & UseEncodedNormals) || m == 0 || U32(vertsPerFrame) < m) {
        return;
    }
    const U32 first = U32(vertsPerFrame) - m;
    for (U32 i = 0; i < m; ++i) {
        norms[first + i] = gMergeSaveNormals[i];
    }
}

// Works as morphMergeNormals does, for positions and texture coordinates, but saves from
// mergeBufferStart on and is not called by render: the morph lasts until restoreMergeVertices.
void TSMesh::morphMergeVertices() {
    const U32 m = mergeIndices.count;
    if (m == 0 || U32(vertsPerFrame) < m) {
        return;
    }
    const U32 first = U32(vertsPerFrame) - m;
    const U32 start = U32(mergeBufferStart);
    if (smMergeSaveVerts.size() < start + m) {
        smMergeSaveVerts.setSize(start + m);
        smMergeSaveTVerts.setSize(start + m);
    }
    for (U32 i = 0; i < m; ++i) {
        smMergeSaveVerts[start + i] = verts[first + i];
        smMergeSaveTVerts[start + i] = tverts[first + i];
    }
    const F32 f = state().intraDetail;
    for (U32 i = 0; i < m; ++i) {
        const U32 j = mergeIndices[i];
        if (j >= U32(vertsPerFrame)) {
            continue;
        }
        const bool stored = j < first;
        const Point3F& v = stored ? verts[j] : smMergeSaveVerts[start + j - first];
        const Point2F& t = stored ? tverts[j] : smMergeSaveTVerts[start + j - first];
        verts[first + i] = verts[first + i] * f + v * (1.0f - f);
        tverts[first + i] = tverts[first + i] * f + t * (1.0f - f);
    }
}

void TSMesh::restoreMergeVertices() {
    const U32 m = mergeIndices.count;
    const U32 start = U32(mergeBufferStart);
    // The size test covers a buffer that has not grown to this mesh's range yet. Otherwise the
    // range is copied back as it is, so this mesh must have been morphed first.
    if (m == 0 || U32(vertsPerFrame) < m || smMergeSaveVerts.size() < start + m) {
        return;
    }
    const U32 first = U32(vertsPerFrame) - m;
    for (U32 i = 0; i < m; ++i) {
        verts[first + i] = smMergeSaveVerts[start + i];
        tverts[first + i] = smMergeSaveTVerts[start + i];
    }
}

// normals already points at the frame, while positions and texture coordinates are offset here,
// each by its own frame number. GL keeps the addresses and reads them when drawing, so the arrays
// must stay in place until then.
void TSMesh::setVertexPointers(S32 frame, S32 matFrame, const Point3F* normals) const {
    const TSRenderState& rs = state();
    glVertexPointer(3, GL_FLOAT, 0, verts.address + frame * vertsPerFrame);
    glNormalPointer(GL_FLOAT, 0, normals);
    const Point2F* coordinates = tverts.address + matFrame * vertsPerFrame;
    glTexCoordPointer(2, GL_FLOAT, 0, coordinates);
    if (rs.detailMode == TSRenderState::DetailOnUnit ||
        rs.detailMode == TSRenderState::DetailFadedOnUnit0) {
        TSGL::clientUnit(rs.detailUnit);
        glTexCoordPointer(2, GL_FLOAT, 0, coordinates);
        TSGL::clientUnit(rs.baseUnit);
    }
}

void TSMesh::drawPrimitives(TSMaterialList* materials) const {
    for (const MeshPrimitive& primitive : primitives) {
        // The key leaves out the type bits, so a strip 0x40000003 after a list 0x00000003 keeps
        // the material: the words differ in 0x40000000 alone.
        if ((primitive.matIndex ^ state().currentMaterial) & MeshPrimitive::MaterialKeyMask) {
            setMaterial(primitive.matIndex, materials);
        }
        glDrawElements(primitive.glMode(), GLsizei(primitive.numElements), GL_UNSIGNED_SHORT,
                       indices.address + primitive.start);
    }
}

// Positions are drawn as they are, so a vertex morph has to be done by the caller beforehand; the
// normals are morphed and restored here. ToonShellInk takes precedence over the blend mode.
void TSMesh::render(S32 frame, S32 matFrame, TSMaterialList* materials) {
    if (vertsPerFrame <= 0) {
        return;
    }
    const TSRenderState& rs = state();
    setupBillboard();
    const Point3F* normals = normalsOfFrame(U32(frame * vertsPerFrame));
    morphMergeNormals();
    setVertexPointers(frame, matFrame, normals);
    if (rs.toonMode != TSRenderState::ToonOff && rs.outlinePass == 1) {
        computeOutline(frame, normals);
    }
    if (rs.toonMode == TSRenderState::ToonShellInk) {
        renderToon(materials);
    } else if (rs.blendModeOn) {
        renderBlendMode(materials);
    } else {
        TSGL::lockArrays(vertsPerFrame);
        drawPrimitives(materials);
        TSGL::unlockArrays();
    }
    // Comes after the last draw, since GL may read the normals from this memory while drawing.
    restoreMergeNormals();
}

void TSMesh::computeOutline(S32 frame, const Point3F* normals) const {
    const TSRenderState& rs = state();
    if (gOutlineVerts.size() < verts.count) {
        gOutlineVerts.setSize(verts.count);
    }
    const F32 pixelsPerUnit = ViewGL::getScreenScale();
    // Half the line width in pixels is turned into mesh units: a width of 4 at 50 pixels per unit
    // and a scale of 1 gives 2 / 50 = 0.04. Without a positive screen scale the shell stays on the
    // surface.
    const F32 d = pixelsPerUnit > 0.0f
                      ? rs.toonOutlineScale * (0.5f * F32(rs.toonOutlineWidth)) / pixelsPerUnit
                      : 0.0f;
    const U32 first = U32(frame * vertsPerFrame);
    for (U32 i = 0; i < U32(vertsPerFrame); ++i) {
        gOutlineVerts[first + i] = verts[first + i] + normals[i] * d;
    }
}

void TSMesh::renderToon(TSMaterialList* materials) const {
    const TSRenderState& rs = state();
    TSGL::lockArrays(vertsPerFrame);
    for (const MeshPrimitive& primitive : primitives) {
        if ((primitive.matIndex ^ rs.currentMaterial) & MeshPrimitive::MaterialKeyMask) {
            setMaterial(primitive.matIndex, materials);
        }
        // Set after setMaterial, which may send a colour of its own.
        glColor4f(rs.toonFillColor.red, rs.toonFillColor.green, rs.toonFillColor.blue,
                  rs.toonFillColor.alpha);
        glDrawElements(primitive.glMode(), GLsizei(primitive.numElements), GL_UNSIGNED_SHORT,
                       indices.address + primitive.start);
    }
    TSGL::unlockArrays();
    if (rs.outlinePass < 1) {
        return;
    }
    // With clockwise faces now taken as back faces, culling leaves the far side of the swollen
    // shell, which shows as a rim around the mesh drawn before.
    glFrontFace(GL_CCW);
    glVertexPointer(3, GL_FLOAT, 0, gOutlineVerts.data());
    glColor4f(rs.toonEdgeColor.red, rs.toonEdgeColor.green, rs.toonEdgeColor.blue,
              rs.toonEdgeColor.alpha);
    glDisable(GL_TEXTURE_2D);
    TSGL::lockArrays(vertsPerFrame);
    // The shell is drawn for solid objects alone: a fade of either kind or an object alpha below 1
    // leaves it out, and so does a translucent material.
    const bool opaqueDraw = !rs.alphaFadeOn && !rs.fading && TSRenderState::objectAlpha == 1.0f;
    for (const MeshPrimitive& primitive : primitives) {
        const U32 index = primitive.matIndex & MeshPrimitive::MaterialMask;
        const bool translucent = !(primitive.matIndex & MeshPrimitive::NoMaterial) && materials &&
                                 index < materials->size() &&
                                 (materials->getFlags(index) & TSMaterialList::Translucent);
        if (!translucent && opaqueDraw) {
            glDrawElements(primitive.glMode(), GLsizei(primitive.numElements), GL_UNSIGNED_SHORT,
                           indices.address + primitive.start);
        }
    }
    TSGL::unlockArrays();
    glFrontFace(GL_CW);
    glEnable(GL_TEXTURE_2D);
}

void TSMesh::renderBlendMode(TSMaterialList* materials) const {
    const TSRenderState& rs = state();
    // With outlinePass at 1 or more the back faces are drawn first and then the front ones;
    // otherwise the first pass is left out.
    for (S32 pass = rs.outlinePass >= 1 ? 0 : 1; pass < 2; ++pass) {
        TSGL::lockArrays(vertsPerFrame);
        for (const MeshPrimitive& primitive : primitives) {
            if ((primitive.matIndex ^ rs.currentMaterial) & MeshPrimitive::MaterialKeyMask) {
                setMaterial(primitive.matIndex, materials);
            }
            // setMaterial may have changed the colour, blending and lighting, so the values this
            // mode needs are set after it for each primitive.
            glColor4f(1.0f, 1.0f, 1.0f, rs.currentAlpha);
            glEnable(GL_TEXTURE_2D);
            // Mode 1 darkens: a source of 0.5 over 0.4 gives 0.4 * 0.5 = 0.2. Other modes add the
            // source to that, giving 0.7, and cannot exceed 1.
            if (rs.blendMode == 1) {
                glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
            } else {
                glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
            }
            glEnable(GL_BLEND);
            glDisable(GL_LIGHTING);
            glFrontFace(pass == 0 ? GL_CCW : GL_CW);
            glDrawElements(primitive.glMode(), GLsizei(primitive.numElements), GL_UNSIGNED_SHORT,
                           indices.address + primitive.start);
        }
        TSGL::unlockArrays();
    }
    glFrontFace(GL_CW);
    glBlendFunc(GL_ONE, GL_ZERO);
    glEnable(GL_TEXTURE_2D);
}

// Asks the materials' own flags, so a fade does not count. The index bits are used only when
// NoMaterial is clear, and indices past the list are passed over.
bool TSMesh::usesTranslucentMaterial(TSMaterialList* materials) {
    if (!materials) {
        return false;
    }
    for (const MeshPrimitive& primitive : primitives) {
        if (primitive.matIndex & MeshPrimitive::NoMaterial) {
            continue;
        }
        const U32 index = primitive.matIndex & MeshPrimitive::MaterialMask;
        if (index >= materials->size()) {
            continue;
        }
        const U32 flags = materials->getFlags(index);
        if ((flags & TSMaterialList::Translucent) && !(flags & TSMaterialList::AuxiliaryMap)) {
            return true;
        }
    }
    return false;
}
