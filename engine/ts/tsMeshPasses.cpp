// The separate detail, environment and fog passes of meshes, drawn after the plain pass
// when the texture units cannot carry those maps.
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsMeshGL.h"
#include "ts/tsRenderState.h"

#include <cmath>

namespace {

// Also rejects a null list, an index past its end and a texture whose GL name is 0, so callers may
// use the masked index once this returns true.
bool hasTexture(const MeshPrimitive& primitive, TSMaterialList* materials) {
    const U32 index = primitive.matIndex & MeshPrimitive::MaterialMask;
    return !(primitive.matIndex & MeshPrimitive::NoMaterial) && materials &&
           index < materials->size() && materials->handles[index].glName() != 0;
}

// The texture of a map a material names; 0 for none.
U32 mapOf(TSMaterialList* materials, const Vector<S32>& maps, U32 index) {
    // The lookup has two steps: maps[index] is itself a position in the material list. If maps[2]
    // is 5, the texture is that of handles[5]; a negative entry means no map.
    if (index >= maps.size() || maps[index] < 0 || U32(maps[index]) >= materials->size()) {
        return 0;
    }
    return materials->handles[U32(maps[index])].glName();
}

// The indices are relative to a frame, so the vertex pointer must already point at that frame's
// first vertex.
void draw(const TSMesh& mesh, const MeshPrimitive& primitive) {
    glDrawElements(primitive.glMode(), GLsizei(primitive.numElements), GL_UNSIGNED_SHORT,
                   mesh.indices.address + primitive.start);
}

} // namespace

// Sets the state shared by all meshes of the detail pass; endDetailPass undoes it. detailScale
// records the scale held in the texture matrix, and starting at 1 presumes that matrix is
// identity.
void TSMesh::beginDetailPass() {
    gTSRenderState.detailScale = 1.0f;
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glDepthMask(GL_TRUE);
    // This yields 2 * source * destination, so a source of 0.5 leaves the picture unchanged,
    // brighter texels lighten it and darker ones darken it.
    glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // GL_BLEND mode gives a * (1 - texel) + b * texel. With detailAlpha 1, a is 0 and b is 1, so
    // the texel is used as it is; with 0 both are 0.5 and the detail vanishes; with 0.5 the source
    // stays between 0.25 and 0.75.
    const F32 a = (1.0f - gTSRenderState.detailAlpha) * 0.5f;
    const F32 b = 1.0f - a;
    TSGL::envColor(b, b, b, 1.0f);
    glColor4f(a, a, a, 1.0f);
    TSGL::envMode(GL_BLEND);
    // Lighting would replace the colour a set above.
    glDisable(GL_LIGHTING);
}

// Draws the primitives whose material names a detail map, between beginDetailPass and
// endDetailPass. Geometry and texture coordinates advance separately, through frame and matFrame.
void TSMesh::renderDetailPass(S32 frame, S32 matFrame, TSMaterialList* materials) {
    if (vertsPerFrame <= 0 || !materials) {
        return;
    }
    glVertexPointer(3, GL_FLOAT, 0, verts.address + frame * vertsPerFrame);
    glNormalPointer(GL_FLOAT, 0, normalsOfFrame(U32(frame * vertsPerFrame)));
    glTexCoordPointer(2, GL_FLOAT, 0, tverts.address + matFrame * vertsPerFrame);
    TSGL::lockArrays(vertsPerFrame);
    for (const MeshPrimitive& primitive : primitives) {
        if (primitive.matIndex & MeshPrimitive::NoMaterial) {
            continue;
        }
        const U32 index = primitive.matIndex & MeshPrimitive::MaterialMask;
        const U32 detailMap = mapOf(materials, materials->detailMaps, index);
        if (!detailMap) {
            continue;
        }
        glBindTexture(GL_TEXTURE_2D, detailMap);
        const F32 scale =
            index < materials->detailScales.size() ? materials->detailScales[index] : 1.0f;
        // The matrix is reloaded only when the scale really changes, and detailScale carries over
        // from mesh to mesh. Loading identity first keeps scales from multiplying together.
        if (std::fabs(scale - gTSRenderState.detailScale) > 0.001f) {
            glMatrixMode(GL_TEXTURE);
            glLoadIdentity();
            glScalef(scale, scale, scale);
            glMatrixMode(GL_MODELVIEW);
            gTSRenderState.detailScale = scale;
        }
        draw(*this, primitive);
    }
    TSGL::unlockArrays();
}

void TSMesh::endDetailPass() {
    glEnable(GL_LIGHTING);
    // The last material drawn may have left its scale in the texture matrix.
    if (gTSRenderState.detailScale != 1.0f) {
        TSGL::resetTextureMatrix();
    }
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    TSGL::envColor(0.0f, 0.0f, 0.0f, 0.0f);
    TSGL::envMode(GL_MODULATE);
}

// Unit 0 carries each material's reflectance map and the alpha; unit 1 carries the environment,
// with coordinates generated from the normals. The alpha factors in the render state are set here
// and then used by renderEnvironmentPass.
void TSMesh::beginEnvironmentPass() {
    TSRenderState& rs = gTSRenderState;
    TSGL::activeUnit(0);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glFrontFace(GL_CW);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    TSGL::envMode(GL_MODULATE);
    TSGL::activeUnit(1);
    glEnable(GL_TEXTURE_2D);
    if (rs.environmentCubeMap) {
        TSGL::setTexGen(GL_REFLECTION_MAP, true);
        glBindTexture(GL_TEXTURE_CUBE_MAP, rs.environmentCubeMap);
        // GL_TEXTURE_2D is also enabled on this unit, but an enabled cube map takes precedence
        // over it.
        glEnable(GL_TEXTURE_CUBE_MAP);
        TSGL::loadTextureMatrix(rs.cubeMapMatrix.m);
    } else {
        TSGL::setTexGen(GL_SPHERE_MAP, false);
        glBindTexture(GL_TEXTURE_2D, rs.environmentMap);
    }
    // For an RGB texture, GL_REPLACE takes the colour from the environment and lets unit 0's alpha
    // through, which then controls the blend.
    TSGL::envMode(GL_REPLACE);
    // renderEnvironmentPass binds reflectance maps on the active unit, so unit 0 has to be left
    // selected.
    TSGL::activeUnit(0);
    rs.fogFactor = rs.objectFade = 1.0f;
    rs.environmentFactor = rs.environmentAlpha;
    rs.shapeFade = rs.alphaFadeOn ? rs.fadeAlpha : 1.0f;
    // currentAlpha must match what was last sent to GL, as later changes are judged against it. An
    // environmentAlpha of 0.8 and a shape fade of 0.5 give 0.4.
    rs.currentAlpha = rs.fogFactor * rs.objectFade * rs.environmentFactor * rs.shapeFade;
    TSGL::sendAlphaColor(rs.currentAlpha);
}

void TSMesh::renderEnvironmentPass(S32 frame, S32 matFrame, TSMaterialList* materials) {
    TSRenderState& rs = gTSRenderState;
    if (vertsPerFrame <= 0 || !materials) {
        return;
    }
    glVertexPointer(3, GL_FLOAT, 0, verts.address + frame * vertsPerFrame);
    // The generated coordinates on unit 1 depend on these normals.
    glNormalPointer(GL_FLOAT, 0, normalsOfFrame(U32(frame * vertsPerFrame)));
    TSGL::lockArrays(vertsPerFrame);
    for (const MeshPrimitive& primitive : primitives) {
        const U32 index = primitive.matIndex & MeshPrimitive::MaterialMask;
        if (!hasTexture(primitive, materials) ||
            (materials->getFlags(index) & TSMaterialList::NeverEnvMap)) {
            continue;
        }
        // A material without an entry reflects fully. An amount of 0.5 with the 0.8 and 0.5 above
        // gives an alpha of 0.2.
        const F32 reflection = index < materials->reflectionAmounts.size()
                                   ? materials->reflectionAmounts[index]
                                   : 1.0f;
        rs.environmentFactor = reflection * rs.environmentAlpha;
        glBindTexture(GL_TEXTURE_2D, mapOf(materials, materials->reflectanceMaps, index));
        const F32 alpha = rs.fogFactor * rs.objectFade * rs.environmentFactor * rs.shapeFade;
        // Colour and material are sent again only when the alpha moves noticeably; currentAlpha is
        // updated together with them.
        if (std::fabs(alpha - rs.currentAlpha) > 0.001f) {
            rs.currentAlpha = alpha;
            TSGL::sendAlphaColor(alpha);
        }
        draw(*this, primitive);
    }
    TSGL::unlockArrays();
}

// Binds no textures and sets no colour or blending itself, so the caller has to prepare these
// before the call.
void TSMesh::renderFogPass(S32 frame, S32 matFrame, TSMaterialList* materials) {
    if (vertsPerFrame <= 0 || !materials) {
        return;
    }
    setupBillboard();
    glVertexPointer(3, GL_FLOAT, 0, verts.address + frame * vertsPerFrame);
    TSGL::lockArrays(vertsPerFrame);
    for (const MeshPrimitive& primitive : primitives) {
        const U32 index = primitive.matIndex & MeshPrimitive::MaterialMask;
        // Translucent and additive primitives are left out, since a fog layer over them would also
        // cover what shows through.
        if (hasTexture(primitive, materials) &&
            !(materials->getFlags(index) &
              (TSMaterialList::Translucent | TSMaterialList::Additive))) {
            draw(*this, primitive);
        }
    }
    TSGL::unlockArrays();
}
