// The mirror: its reflection across the plane carried into the world, its render image and
// portal, and the stencil passes that open and close the reflected view.
#include "interior/interiorSubObject.h"

#include "dgl/materialList.h"
#include "dgl/viewGL.h"
#include "interior/interior.h"
#include "interior/interiorInstance.h"
#include "math/mathBackend.h"
#include "platform/glCapabilities.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/kvUtil.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRenderPass.h"

#include <cmath>

IMPLEMENT_CONOBJECT(MirrorSubObject);

InteriorSubObject* MirrorSubObjectRecord::cloneForInstance(InteriorInstance* owner) const {
    return new MirrorSubObject(*this, owner);
}

MirrorSubObject::MirrorSubObject(const MirrorSubObjectRecord& fields, InteriorInstance* owner)
    : mFields(fields) {
    mOwner = owner;
}

// Only the record's fields go over. The reflection depends on the owner's placement, so the new
// mirror has to work out its own.
InteriorSubObject* MirrorSubObject::cloneForInstance(InteriorInstance* owner) const {
    return new MirrorSubObject(mFields, owner);
}

// Null without an owner, so callers test the result before they touch any surface.
const Interior* MirrorSubObject::detail() const {
    return mOwner ? mOwner->detailInterior(mFields.detailLevel) : nullptr;
}

// Scaled in object space, then placed.
Point3F MirrorSubObject::objectToWorld(const Point3F& point) const {
    if (!mOwner) {
        return point;
    }
    const Point3F& scale = mOwner->getScale();
    Point3F world(point.x * scale.x, point.y * scale.y, point.z * scale.z);
    mOwner->getTransform().transformPointInPlace(world);
    return world;
}

// The first surface stands for the whole mirror, so all its surfaces have to lie in one plane. On
// failure the output is left untouched.
bool MirrorSubObject::objectPlane(Plane3F& plane) const {
    const Interior* interior = detail();
    if (!interior || mFields.surfaceCount == 0 ||
        mFields.surfaceStart >= interior->surfaces.size()) {
        return false;
    }
    plane = interior->getPlane(interior->surfaces[mFields.surfaceStart].planeRef);
    return true;
}

// The normal goes through the inverse transpose of the placement (the inverse scale, then
// the rotation) and is made unit length again; a point of the plane is placed as points are.
bool MirrorSubObject::worldPlane(Plane3F& plane) const {
    Plane3F local;
    if (!objectPlane(local)) {
        return false;
    }
    const Point3F normal(local.x, local.y, local.z);
    // This is a point of the plane only while the stored normal has unit length, because the plane
    // equation is normal . p + d = 0.
    const Point3F onPlane = normal * -local.d;
    Point3F worldNormal = normal;
    if (mOwner) {
        const Point3F& scale = mOwner->getScale();
        // Multiplying by the scale would tilt the normal the wrong way. The plane x + y = 0 scaled
        // by 2 along x becomes x / 2 + y = 0, and dividing (1, 1, 0) by the scale gives just that
        // (0.5, 1, 0). No scale component may be zero.
        worldNormal.set(normal.x / scale.x, normal.y / scale.y, normal.z / scale.z);
        mOwner->getTransform().rotateVector(worldNormal);
    }
    worldNormal.normalize();
    const Point3F worldPoint = objectToWorld(onPlane);
    // The distance is taken anew from the placed point. For the plane z = 2, scaled by 2 along z
    // and not moved, the point lands at z = 4 and d becomes -4.
    plane.set(worldNormal.x, worldNormal.y, worldNormal.z, -mDot(worldNormal, worldPoint));
    return true;
}

// Has to run again whenever the owner's placement changes: makeRenderImage and prepareSubPass call
// it only while no valid reflection exists. Without a plane, the matrix and its flag stay as they
// were.
void MirrorSubObject::refreshTransforms() {
    Plane3F plane;
    if (!worldPlane(plane)) {
        return;
    }
    const F32 n[3] = {plane.x, plane.y, plane.z};
    mReflection.initIdentityOrZero(true);
    for (U32 row = 0; row < 3; ++row) {
        for (U32 column = 0; column < 3; ++column) {
            // Each point moves back along the normal by twice its distance to the plane, p - 2 (n
            // . p + d) n. For the plane z = 4, n is (0, 0, 1) and d is -4, so z is negated and 8
            // added: a point at height 5 goes to 3.
            mReflection(row, column) = (row == column ? 1.0f : 0.0f) - 2.0f * n[row] * n[column];
        }
        mReflection(row, 3) = -2.0f * plane.d * n[row];
    }
    mReflectionValid = true;
}

U32 MirrorSubObject::sceneZone() const {
    if (!mOwner) {
        return 0;
    }
    if (mFields.zone != 0 && mOwner->zoneRangeStart() != -1) {
        // The interior's zone 1 is the first of the owner's range, so with a range start of 5,
        // zone 3 is scene zone 7. Zone 0 has no place in that range and takes the zone the owner
        // itself is in, as does any mirror whose owner has no range.
        return U32(mOwner->zoneRangeStart()) + mFields.zone - 1;
    }
    const S32 own = mOwner->zoneOfRef(0);
    return own < 0 ? 0 : U32(own);
}

SceneRenderImage* MirrorSubObject::makeRenderImage(SceneRenderPass* pass, const Point3F& camera) {
    if (!mReflectionValid) {
        refreshTransforms();
    }
    Plane3F plane;
    if (!mReflectionValid || !objectPlane(plane)) {
        return nullptr;
    }
    const Point3F normal(plane.x, plane.y, plane.z);
    // The camera is measured against the unplaced plane, so it must be given in the owner's object
    // space. From behind the mirror, or closer to its front than the margin, there is no image and
    // no portal request.
    if (mDot(normal, camera) + plane.d < FrontMargin) {
        return nullptr;
    }
    SubObjectRenderImage* image = new SubObjectRenderImage;
    image->obj = this;
    const Point3F centroid(mFields.centroidX, mFields.centroidY, mFields.centroidZ);
    if (pass) {
        // The offset is added before placing, so the owner's scale stretches it along with the
        // centroid.
        pass->addPortalRequest(this, 0, sceneZone(),
                               objectToWorld(centroid + normal * PortalOffset), true);
    }
    return image;
}

void MirrorSubObject::computeSubPassModelView(U32, const Matrix44F& modelView, Matrix44F& out) {
    out = modelView;
    // The reflection acts on world points first and the parent's view after it. It is used as it
    // stands, so prepareSubPass or makeRenderImage must have filled it before.
    out.postMultiply(mReflection);
}

void MirrorSubObject::prepareSubPass(U32, const Point3F&) {
    if (!mReflectionValid) {
        refreshTransforms();
    }
}

bool MirrorSubObject::computeSubPassFrustum(U32, const F64* zoneWindow, F64 nearDistance,
                                            F64 farDistance, F64* outWindow, S32* outViewport,
                                            bool parentFlipped) {
    const Interior* interior = detail();
    if (!interior) {
        return false;
    }
    // Shared by all mirrors and refilled on each call, which saves allocating every time but rules
    // out nested or concurrent calls.
    static Vector<KVUtil::Winding> windings;
    windings.clearKeepingStorage();
    for (U32 i = 0; i < mFields.surfaceCount; ++i) {
        const U32 surface = mFields.surfaceStart + i;
        if (surface >= interior->surfaces.size()) {
            break;
        }
        U32 points[Interior::MaxSurfaceWinding];
        U32 count = 0;
        interior->surfaceOutline(surface, points, count);
        KVUtil::Winding winding;
        // An outline with more points than a winding can hold is cut off there. The points go in
        // as world points, to match the camera matrix below.
        for (U32 k = 0; k < count && k < KVUtil::MaxWindingPoints; ++k) {
            winding.points[winding.numPoints++] = objectToWorld(interior->points[points[k]].point);
        }
        windings.pushBack(winding);
    }
    Matrix44F cameraToWorld;
    // What is read is the world-to-camera matrix, turned round by the inversion. The parent's view
    // must therefore still be on the modelview, without any object's placement multiplied in.
    ViewGL::readModelview(cameraToWorld);
    MathBackend::matrixInverse(cameraToWorld);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const S32 view[4] = {viewport[0], viewport[1], viewport[2], viewport[3]};
    return KVUtil::computeMirrorFrustum(zoneWindow, nearDistance, farDistance, view,
                                        windings.data(), U32(windings.size()), cameraToWorld,
                                        parentFlipped, outWindow, outViewport);
}

void MirrorSubObject::drawSurfaces(const Interior& interior) const {
    for (U32 i = 0; i < mFields.surfaceCount; ++i) {
        const U32 index = mFields.surfaceStart + i;
        if (index >= interior.surfaces.size()) {
            break;
        }
        const Interior::Surface& surface = interior.surfaces[index];
        // The windings are used directly as indices into the interior's points, so the caller must
        // have set the vertex array to them and loaded the owner's space.
        glDrawElements(GL_TRIANGLE_STRIP, surface.windingCount, GL_UNSIGNED_INT,
                       &interior.windings[surface.windingStart]);
    }
}

namespace {

// Child passes are drawn before their parent, first child first, so the frame's first drawn
// reflected view is the one reached from the frame's own pass by first children alone.
bool isFirstPortalPassOfFrame(SceneRenderPass* pass) {
    SceneRenderPass* frame = pass;
    while (frame->parent()) {
        frame = frame->parent();
    }
    // If the frame has children A and B, and A has a child C, the walk ends at C: only C clears
    // the stencil, while A and B do not.
    SceneRenderPass* first = frame;
    while (!first->children().empty()) {
        first = first->children()[0];
    }
    return first == pass;
}

// The owner's placement on the modelview: placed, then scaled in object space.
void loadOwnerSpace(const InteriorInstance* owner) {
    // Pushed even without an owner, because both callers pop unconditionally.
    glPushMatrix();
    if (owner) {
        // The matrix multiplied in last acts on the points first, so they are scaled and then
        // placed, exactly as in objectToWorld.
        ViewGL::multiplyCurrentMatrix(owner->getTransform());
        const Point3F& scale = owner->getScale();
        glScalef(scale.x, scale.y, scale.z);
    }
}

} // namespace

// Marks the mirror's pixels with stencil 1 in the fog colour, then pushes their depth to the
// far plane so the reflected scene draws into them.
void MirrorSubObject::beforeSubPass(U32, SceneRenderPass* pass, SceneRenderPass* parent) {
    const Interior* interior = detail();
    if (!interior) {
        return;
    }
    if (parent) {
        parent->setZoneProjection(sceneZone());
    }
    loadOwnerSpace(mOwner);
    glClearStencil(0);
    // The stencil mask also limits glClear, so it is opened before the clear below.
    glStencilMask(~0u);
    glEnable(GL_STENCIL_TEST);
    // The first reflected view the frame draws clears the stencil buffer; the others find
    // their pixels already returned to 0 by the mirrors drawn before them.
    if (pass && isFirstPortalPassOfFrame(pass)) {
        glClear(GL_STENCIL_BUFFER_BIT);
    }
    const ColorF fog = gClientSceneGraph ? gClientSceneGraph->getFogColor() : ColorF(0, 0, 0, 1);
    glColor4f(fog.red, fog.green, fog.blue, 1.0f);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(Interior::PaddedPoint), interior->points.data());
    glStencilFunc(GL_ALWAYS, 1, ~0u);
    // Only fragments that pass the depth test write the 1, so parts of the mirror hidden behind
    // nearer geometry stay unmarked and get no reflection.
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    drawSurfaces(*interior);
    // A depth range of 1 to 1 sends every fragment to the far plane, and GL_ALWAYS lets it replace
    // the nearer depth the first draw left. The colour mask keeps the fog colour, which shows
    // wherever the reflected view draws nothing.
    glDepthRange(1.0, 1.0);
    glDepthFunc(GL_ALWAYS);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilFunc(GL_EQUAL, 1, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    drawSurfaces(*interior);
    // Depth and colour state are put back, but the stencil test stays on with its EQUAL 1
    // function: it confines the reflected view to the marked pixels until afterSubPass turns it
    // off.
    glDepthFunc(GL_LEQUAL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthRange(0.0, 1.0);
    glDisableClientState(GL_VERTEX_ARRAY);
    glPopMatrix();
}

// Draws the mirror surface, textured and light-mapped at its alpha, over the reflected view
// and returns its pixels to stencil 0.
void MirrorSubObject::afterSubPass(U32, SceneRenderPass*, SceneRenderPass* parent) {
    const Interior* interior = detail();
    if (!interior || mFields.surfaceStart >= interior->surfaces.size()) {
        return;
    }
    const Interior::Surface& first = interior->surfaces[mFields.surfaceStart];
    // The reflected view leaves its own projection and viewport behind; the surface goes
    // back over the pixels the opening pass marked, as the parent sees them.
    if (parent) {
        parent->setZoneProjection(sceneZone());
    }
    loadOwnerSpace(mOwner);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(Interior::PaddedPoint), interior->points.data());
    // Every marked pixel goes back to 0, also where the reflected view drew at or before the
    // mirror's depth (a wall the mirror lies on is drawn in its own reflection).
    glStencilFunc(GL_EQUAL, 1, ~0u);
    // A pixel drawn once no longer equals 1, so where the mirror's surfaces overlap it is blended
    // a single time.
    glStencilOp(GL_KEEP, GL_ZERO, GL_ZERO);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const bool multitexture = gGLCapabilities.multitextureSupported;
    for (GLenum unit : {GL_TEXTURE0_ARB, GL_TEXTURE1_ARB}) {
        if (unit == GL_TEXTURE1_ARB && !multitexture) {
            break;
        }
        if (multitexture) {
            glActiveTextureARB(unit);
        }
        glEnable(GL_TEXTURE_2D);
        // Texture coordinates are generated from object-space positions and the planes set below,
        // so the vertex array needs to carry points only.
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    // The loop leaves the second unit active, and the base texture and its planes belong to the
    // first.
    if (multitexture) {
        glActiveTextureARB(GL_TEXTURE0_ARB);
    }
    const MaterialList* materials = interior->materialList.get();
    // Texture, texture planes and light map are taken from the first surface for the whole mirror,
    // so its surfaces must share them. Only the light-map planes change per surface.
    if (materials && first.textureIndex < materials->size()) {
        glBindTexture(GL_TEXTURE_2D,
                      Interior::drawnTextureName(materials->handles[first.textureIndex]));
    }
    if (first.texGenIndex < interior->texGenEquations.size()) {
        const Interior::TexGenPlanes& planes = interior->texGenEquations[first.texGenIndex];
        const GLfloat s[4] = {planes.planeX.x, planes.planeX.y, planes.planeX.z, planes.planeX.d};
        const GLfloat t[4] = {planes.planeY.x, planes.planeY.y, planes.planeY.z, planes.planeY.d};
        glTexGenfv(GL_S, GL_OBJECT_PLANE, s);
        glTexGenfv(GL_T, GL_OBJECT_PLANE, t);
    }
    if (multitexture) {
        // The second unit stays active through the draw loop, which is what makes the planes set
        // there apply to the light map. Without multitexture the mirror is drawn with its base
        // texture alone.
        glActiveTextureARB(GL_TEXTURE1_ARB);
        const S32 handle = mOwner ? mOwner->instanceLightMapHandle() : -1;
        if (mFields.surfaceStart < interior->normalLightMapIndex.size()) {
            glBindTexture(GL_TEXTURE_2D,
                          interior->lightMapName(
                              handle, interior->normalLightMapIndex[mFields.surfaceStart]));
        }
    }
    // The alpha weighs the surface against its reflection: with an opaque texture, 0.25 shows a
    // quarter of the surface over three quarters of the reflected view.
    glColor4f(1.0f, 1.0f, 1.0f, mFields.alphaLevel);
    for (U32 i = 0; i < mFields.surfaceCount; ++i) {
        const U32 index = mFields.surfaceStart + i;
        if (index >= interior->surfaces.size()) {
            break;
        }
        if (multitexture && index < interior->lightMapTexGens.size()) {
            const Interior::TexGenPlanes& planes = interior->lightMapTexGens[index];
            const GLfloat s[4] = {planes.planeX.x, planes.planeX.y, planes.planeX.z,
                                  planes.planeX.d};
            const GLfloat t[4] = {planes.planeY.x, planes.planeY.y, planes.planeY.z,
                                  planes.planeY.d};
            glTexGenfv(GL_S, GL_OBJECT_PLANE, s);
            glTexGenfv(GL_T, GL_OBJECT_PLANE, t);
        }
        const Interior::Surface& surface = interior->surfaces[index];
        glDrawElements(GL_TRIANGLE_STRIP, surface.windingCount, GL_UNSIGNED_INT,
                       &interior->windings[surface.windingStart]);
    }
    // Runs from the second unit to the first, so that the first is the active one afterwards.
    for (GLenum unit : {GL_TEXTURE1_ARB, GL_TEXTURE0_ARB}) {
        if (unit == GL_TEXTURE1_ARB && !multitexture) {
            continue;
        }
        if (multitexture) {
            glActiveTextureARB(unit);
        }
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glDisable(GL_TEXTURE_2D);
    }
    glDisable(GL_BLEND);
    glDepthFunc(GL_LEQUAL);
    glDisableClientState(GL_VERTEX_ARRAY);
    glPopMatrix();
    glDisable(GL_STENCIL_TEST);
}

// World-space plane whose positive side is the mirror's front, where the camera has to be for an
// image to be made. If the mirror has no plane, the ground plane z = 0 facing up stands in, so the
// output is filled in either case.
void MirrorSubObject::subPassClipPlane(U32, F64* outPlane) {
    Plane3F plane;
    if (!worldPlane(plane)) {
        plane.set(0.0f, 0.0f, 1.0f, 0.0f);
    }
    outPlane[0] = plane.x;
    outPlane[1] = plane.y;
    outPlane[2] = plane.z;
    outPlane[3] = plane.d;
}
