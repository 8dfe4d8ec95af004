// A translucent interior surface: placed on its owner, its arrays built once, and drawn
// blended with its light map and base texture.
#include "interior/interiorTrans.h"

#include "console/consoleVariables.h"
#include "dgl/materialList.h"
#include "dgl/viewGL.h"
#include "interior/interior.h"
#include "interior/interiorGL.h"
#include "interior/interiorInstance.h"
#include "platform/glCapabilities.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneRenderPass.h"

#include <cstring>

// Draws one see-through surface of an interior as an object of its own. setupSurface copies the
// owner's placement and the surface's material data, and has buildArrays turn the winding into
// object-space vertices and triangle indices. renderImage draws those arrays under the render
// transform, lets renderReflection go over the same vertices a second time, and ends with
// restoreState. Until setupSurface has run there are no indices and renderImage draws nothing.
// This flag is shared by all the objects and feeds drawAlpha.
bool InteriorTrans::smTransparentDifFix = true;

InteriorTrans::InteriorTrans(InteriorInstance* owner, Interior* interior, U32 surfaceIndex,
                             U32 lightMapIndex)
    : mInterior(interior), mOwner(owner), mSurfaceIndex(surfaceIndex),
      mLightMapIndex(lightMapIndex) {
    // Each construction reads the variable again into the shared flag, so a changed preference
    // also alters the alpha of objects that already exist.
    smTransparentDifFix = Con::getVariableBool("$pref::VRN::OpenGL::TransparentDifFix", true);
}

void InteriorTrans::setupSurface() {
    if (!mOwner) {
        return;
    }
    const Interior::Surface& surface = mInterior->surfaces[mSurfaceIndex];
    const MaterialList* materials = mOwner->materialList(0);
    // A missing material list or an index past its end leaves an empty handle instead of reading
    // outside the list.
    mBaseTexture = materials && surface.textureIndex < materials->handles.size()
                       ? materials->handles[surface.textureIndex]
                       : TextureHandle();
    setObjBox(Box3F(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)));
    recomputeWorldBox();
    setTransform(mOwner->getTransform());
    Matrix44F scaled = mOwner->getTransform();
    const Point3F& scale = mOwner->getScale();
    // Multiplying columns 0 to 2 makes the scale act along the object's own axes, before the
    // rotation; the fourth column is left alone. A scale of (2, 1, 1) changes column 0 only.
    for (U32 row = 0; row < 3; ++row) {
        scaled(row, 0) *= scale.x;
        scaled(row, 1) *= scale.y;
        scaled(row, 2) *= scale.z;
    }
    applyRenderTransform(scaled);
    // Set afresh on each call, because the corner average below is added to it and would otherwise
    // pile up every time the owner moves.
    mCentre = mOwner->getPosition();
    mAlpha = F32(surface.translucentByte);
    mTextureIndex = surface.textureIndex;
    const Plane3F plane = mInterior->getPlane(surface.planeRef);
    mNormal = Point3F(plane.x, plane.y, plane.z);
    // The arrays are in object space, so a move of the owner changes only the transforms and never
    // calls for a rebuild.
    if (mVertices.empty()) {
        buildArrays();
    }
    if (mVertexCount >= 3) {
        mCentre =
            mCentre +
            (mVertices[0].position + mVertices[1].position + mVertices[2].position) * (1.0f / 3.0f);
    }
}

// The light-mapped layout of the interior passes, with the strip's triangles kept in one
// winding.
void InteriorTrans::buildArrays() {
    const Interior::Surface& surface = mInterior->surfaces[mSurfaceIndex];
    mVertexCount = surface.windingCount;
    mVertices.clear();
    mVertices.setSize(U32(mVertexCount));
    const Interior::TexGenPlanes& base = mInterior->texGenEquations[surface.texGenIndex];
    // Light map planes are stored per surface and indexed by the surface itself, while the base
    // texture planes go through texGenIndex.
    const Interior::TexGenPlanes& lightMap = mInterior->lightMapTexGens[mSurfaceIndex];
    for (U32 k = 0; k < mVertexCount; ++k) {
        const Interior::PaddedPoint& p =
            mInterior->points[mInterior->windings[surface.windingStart + k]];
        InteriorRenderBatch::Vertex& v = mVertices[k];
        v.position = p.point;
        // Copies the bits of the fog coordinate unchanged, with no numeric conversion.
        std::memcpy(&v.word, &p.fogCoord, sizeof(v.word));
        v.baseS = base.planeX.distanceTo(p.point);
        v.baseT = base.planeY.distanceTo(p.point);
        v.lightMapS = lightMap.planeX.distanceTo(p.point);
        v.lightMapT = lightMap.planeY.distanceTo(p.point);
    }
    mIndices.clear();
    // Odd triangles swap their first two corners so that all turn the same way: four corners give
    // 0,1,2 and 2,1,3. Fewer than three corners give no indices.
    for (U32 k = 2; k < mVertexCount; ++k) {
        mIndices.pushBack(k % 2 == 0 ? k - 2 : k - 1);
        mIndices.pushBack(k % 2 == 0 ? k - 1 : k - 2);
        mIndices.pushBack(k);
    }
}

F32 InteriorTrans::drawAlpha() const {
    // A stored translucency of 50 gives 0.5 when the flag is off.
    return smTransparentDifFix ? 1.0f : mAlpha * 0.01f;
}

namespace {

// The combine set-up on the unit active on entry: texture times primary colour, doubled;
// alpha from the texture.
void setupCombine() {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 2.0f);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
}

} // namespace

void InteriorTrans::renderImage(SceneRenderPass* pass, SceneRenderImage*) {
    // Like the level's own passes: nothing without light maps in the registry.
    if (!mOwner || mIndices.empty() || mInterior->lightMapHandle == Interior::NoLightMapHandle) {
        // Past this point there is at least one triangle, so taking the address of mVertices[0]
        // below is valid.
        return;
    }
    const bool multitexture =
        gGLCapabilities.multitextureSupported && !gGLCapabilities.disableARBMultitexture;
    pass->applyProjection();
    glMatrixMode(GL_MODELVIEW);
    // Matched by the glPopMatrix at the end; a return added in between would leave the matrix
    // stack one level deeper.
    glPushMatrix();
    ViewGL::multiplyCurrentMatrix(getRenderTransform());
    glEnable(GL_CULL_FACE);
    // Clockwise faces are the front ones, so culling relies on the single winding that buildArrays
    // gives the triangles.
    glFrontFace(GL_CW);
    glEnable(InteriorGL::AlphaTest);
    glAlphaFunc(InteriorGL::Greater, 0.01f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const U32 base = Interior::drawnTextureName(mBaseTexture);
    const U32 lightMap = mInterior->lightMapName(mOwner->instanceLightMapHandle(), mLightMapIndex);
    setupCombine();

    const GLsizei stride = sizeof(InteriorRenderBatch::Vertex);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, &mVertices[0].position);
    if (multitexture) {
        // GL selects the unit for texture state and the unit for coordinate arrays separately, so
        // both calls are needed.
        glActiveTextureARB(GL_TEXTURE0_ARB);
        glClientActiveTextureARB(GL_TEXTURE0_ARB);
    }
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // Two floats are read from each address, so S and T must stay next to each other in the vertex
    // layout.
    glTexCoordPointer(2, GL_FLOAT, stride,
                      multitexture ? &mVertices[0].lightMapS : &mVertices[0].baseS);
    glEnable(GL_TEXTURE_2D);
    // With two units the light map comes first and unit 1 multiplies it by the base texture. With
    // one unit only the base texture is drawn, multiplied by the draw colour.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, multitexture ? GL_REPLACE : GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, multitexture ? lightMap : base);
    if (multitexture) {
        glActiveTextureARB(GL_TEXTURE1_ARB);
        glClientActiveTextureARB(GL_TEXTURE1_ARB);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, stride, &mVertices[0].baseS);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glBindTexture(GL_TEXTURE_2D, base);
    }
    glColor4f(0.5f, 0.5f, 0.5f, drawAlpha());
    glDrawElements(GL_TRIANGLES, GLsizei(mIndices.size()), GL_UNSIGNED_INT, mIndices.data());
    glDisableClientState(GL_VERTEX_ARRAY);
    // With multitexture this acts on unit 1, still the selected client unit; unit 0 needs its own
    // call below.
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (multitexture) {
        glClientActiveTextureARB(GL_TEXTURE0_ARB);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    if (multitexture) {
        renderReflection(pass);
    }
    restoreState(multitexture);
    glPopMatrix();
}

// The material's cube map added over the surface by reflection coordinates.
void InteriorTrans::renderReflection(SceneRenderPass* pass) {
    if (!InteriorInstance::smPreferences.showEnvironmentMaps ||
        mTextureIndex >= mInterior->environmentCubeMaps.size()) {
        return;
    }
    const U32 cubeName = mInterior->environmentCubeMaps[mTextureIndex].glName();
    if (cubeName == 0) {
        return;
    }
    // Unit 1 still holds the base texture and would multiply the cube map if left on.
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    // Adds the source scaled by what the destination lacks, so the sum cannot pass 1: 0.5 over 0.6
    // gives 0.5 * 0.4 + 0.6 = 0.8.
    glBlendFunc(InteriorGL::OneMinusDestinationColor, GL_ONE);
    InteriorGL::enableCubeMap(cubeName, pass->cameraToWorld());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // The same polygon is drawn again at the same depth; the negative offset pulls it towards the
    // viewer so that it does not fight with the first pass. Depth writes are off, so the shifted
    // depth is not stored.
    glEnable(InteriorGL::PolygonOffsetFill);
    glPolygonOffset(-1.0f, -1.0f);
    glDepthMask(GL_FALSE);
    const F32 reflectance = mTextureIndex < mInterior->environmentReflectance.size()
                                ? mInterior->environmentReflectance[mTextureIndex]
                                : 1.0f;
    glBegin(GL_TRIANGLE_STRIP);
    // The vertices go out in strip order without mIndices, since GL itself turns every second
    // triangle of a strip.
    for (const InteriorRenderBatch::Vertex& v : mVertices) {
        glColor4f(1.0f, 1.0f, 1.0f, reflectance);
        glNormal3f(mNormal.x, mNormal.y, mNormal.z);
        glVertex3f(v.position.x, v.position.y, v.position.z);
    }
    glEnd();
    glDepthMask(GL_TRUE);
    glDisable(InteriorGL::PolygonOffsetFill);
    InteriorGL::disableCubeMap();
}

void InteriorTrans::restoreState(bool multitexture) {
    if (multitexture) {
        glActiveTextureARB(GL_TEXTURE0_ARB);
    }
    // Sets fixed values, not those found on entry, so later drawing that needs others must set
    // them itself.
    glDisable(InteriorGL::AlphaTest);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glDepthMask(GL_TRUE);
    // Unit 0 comes last so that it is left active. Without multitexture unit 1 is skipped and no
    // ARB call is made.
    for (GLenum unit : {GL_TEXTURE1_ARB, GL_TEXTURE0_ARB}) {
        if (multitexture) {
            glActiveTextureARB(unit);
        } else if (unit == GL_TEXTURE1_ARB) {
            continue;
        }
        glDisable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        // Both units: the combine set-up doubled the unit active on entry.
        glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1.0f);
    }
}
