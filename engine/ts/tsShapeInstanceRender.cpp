// Drawing a shape instance: the fade between neighbouring details, the render state of one
// draw, the objects of a detail with the separate passes after them, the debugging
// skeleton, the first-detail translucency queries and the shadow walk.
#include "dgl/viewGL.h"
#include "platform/glCapabilities.h"
#include "platform/platformTime.h"
#include "ts/tsBillboardDetail.h"
#include "ts/tsDecalMesh.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsMeshGL.h"
#include "ts/tsRenderState.h"
#include "ts/tsShapeGLState.h"
#include "ts/tsShapeInstance.h"

#include <cmath>

// Draws one detail of a shape instance, or two while neighbours fade into each other, and also
// answers translucency queries and rasterizes shadows. renderCurrent picks details and alphas;
// renderDetail publishes the instance's settings in gTSRenderState through beginRender, chooses
// the modes, draws the objects and then layers the detail, environment, decal and fog passes those
// modes ask for. Object draws share one pushed node matrix, tracked in pushedTransform, so a loop
// over objects must end with popPushedTransform before other matrix work. The static flags narrow
// what a draw covers.
bool TSShapeInstance::renderOpaqueOnly = false;
// If both restrictions are set, passRange lets this one win, but renderObjects skips every object.
bool TSShapeInstance::renderTranslucentOnly = false;
bool TSShapeInstance::skipFog = false;
bool TSShapeInstance::decalsEnabled = false;

namespace {

// Visibility must exceed this for a mesh to be drawn or to cast a shadow, so exactly 0.01 counts
// as hidden.
constexpr F32 HiddenVisibility = 0.01f;
// At or below this value an object is drawn with a fade; above it the fade setup is skipped.
constexpr F32 OpaqueVisibility = 0.99f;
constexpr S32 ShapeMetricsCategory = 3;

// Gives null, not identity, for a negative or out-of-range node or when no transforms are
// published; callers take null as no matrix to apply. The pointer refers into the published array,
// so it holds only while that array is not resized.
const Matrix44F* nodeTransformOf(S32 node) {
    const Vector<Matrix44F>* transforms = TSRenderState::nodeTransforms;
    return node >= 0 && transforms && U32(node) < transforms->size() ? &(*transforms)[U32(node)]
                                                                     : nullptr;
}

// Makes the object's node transform the one multiplied onto the modelview.
void pushNodeTransform(S32 node) {
    TSRenderState& rs = gTSRenderState;
    const Matrix44F* transform = nodeTransformOf(node);
    // Comparing addresses is enough because each node has its own slot in the array, and
    // consecutive objects on one node share a single push.
    if (transform == rs.pushedTransform) {
        return;
    }
    // The old matrix comes off first, so at most one level is held and each node transform
    // multiplies the shape's own modelview, not the previous node's.
    if (rs.pushedTransform) {
        glPopMatrix();
    }
    if (transform) {
        glPushMatrix();
        ViewGL::multiplyCurrentMatrix(*transform);
    }
    rs.pushedTransform = transform;
}

} // namespace

void TSShapeInstance::popPushedTransform() {
    // The pointer is cleared together with the pop, so a second call does nothing.
    if (gTSRenderState.pushedTransform) {
        glPopMatrix();
        gTSRenderState.pushedTransform = nullptr;
    }
}

// ---- Objects

namespace {

// Draws through one of a mesh's frame operations with the vertex scale and object fade.
template <typename Draw> void drawObject(F32 visibility, Draw draw) {
    const TSRenderState& rs = gTSRenderState;
    const bool fade = visibility <= OpaqueVisibility;
    if (fade) {
        TSMesh::setObjectFade(visibility);
    }
    // Pushed on top of the node matrix, so the scale acts in node space and is gone before the
    // next object on the same node reuses that matrix.
    if (rs.vertexScaleOn) {
        glPushMatrix();
        glScalef(rs.vertexScale, rs.vertexScale, rs.vertexScale);
    }
    draw();
    if (rs.vertexScaleOn) {
        glPopMatrix();
    }
    if (fade) {
        TSMesh::clearObjectFade();
    }
}

} // namespace

namespace {

// Draws one pass of the object's mesh at this detail when the mesh is there, visible and of
// the kind the pass needs: placed at its node, with the vertex scale and object fade.
template <typename Pass>
void drawVisibleMesh(TSShapeInstance::MeshObjectInstance& object, S32 objectDetail,
                     U32 neededMeshType, Pass pass) {
    TSMesh* mesh = object.visibility > HiddenVisibility ? object.meshAt(objectDetail) : nullptr;
    // A needed type of 0 lets every mesh through, since anything & 0 is 0; otherwise all the
    // needed bits must be set.
    if (!mesh || (mesh->meshType & neededMeshType) != neededMeshType) {
        return;
    }
    pushNodeTransform(object.node);
    drawObject(object.visibility, [&] { pass(*mesh); });
}

} // namespace

void TSShapeInstance::MeshObjectInstance::render(S32 objectDetail, TSMaterialList* materials) {
    drawVisibleMesh(*this, objectDetail, 0,
                    [&](TSMesh& mesh) { mesh.render(frame, materialFrame, materials); });
}

void TSShapeInstance::MeshObjectInstance::renderEnvironmentPass(S32 objectDetail,
                                                                TSMaterialList* materials) {
    drawVisibleMesh(*this, objectDetail, 0, [&](TSMesh& mesh) {
        mesh.renderEnvironmentPass(frame, materialFrame, materials);
    });
}

void TSShapeInstance::MeshObjectInstance::renderDetailPass(S32 objectDetail,
                                                           TSMaterialList* materials) {
    drawVisibleMesh(*this, objectDetail, TSMesh::HasDetailTexture,
                    [&](TSMesh& mesh) { mesh.renderDetailPass(frame, materialFrame, materials); });
}

void TSShapeInstance::MeshObjectInstance::renderFogPass(S32 objectDetail,
                                                        TSMaterialList* materials) {
    drawVisibleMesh(*this, objectDetail, 0,
                    [&](TSMesh& mesh) { mesh.renderFogPass(frame, materialFrame, materials); });
}

void TSShapeInstance::MeshObjectInstance::renderFromVertexBuffer(S32 objectDetail,
                                                                 TSMaterialList* materials) {
    drawVisibleMesh(*this, objectDetail, 0, [&](TSMesh& mesh) {
        mesh.renderFromVertexBuffer(frame, materialFrame, materials);
    });
}

void TSShapeInstance::DecalObjectInstance::render(S32 objectDetail, TSMaterialList* materials) {
    // A decal is hidden along with its target but keeps its own frame, and a negative frame means
    // it is not drawn. The detail is checked against numMeshes because meshes is indexed directly
    // below.
    if (!target || target->visibility <= HiddenVisibility || !record || !meshes ||
        objectDetail < 0 || objectDetail >= record->numMeshes || frame < 0) {
        return;
    }
    TSMesh* mesh = meshes[objectDetail];
    if (!mesh || mesh->getMeshType() != TSMesh::DecalMeshType) {
        return;
    }
    pushNodeTransform(node);
    const TSRenderState& rs = gTSRenderState;
    if (rs.vertexScaleOn) {
        glPushMatrix();
        glScalef(rs.vertexScale, rs.vertexScale, rs.vertexScale);
    }
    static_cast<TSDecalMeshRecord*>(mesh)->render(target->frame, frame, materials);
    if (rs.vertexScaleOn) {
        glPopMatrix();
    }
}

namespace {

constexpr GLenum PolygonOffsetFill = 0x8037;

// What the decal pass replaces, restored when it ends.
F32 gSavedObjectAlpha = 1.0f;
// The saved values live in file variables, so one decal pass must end before another begins.
S32 gSavedFogMode = TSRenderState::NoFog;

} // namespace

void TSShapeInstance::beginDecalPass() {
    TSRenderState& rs = gTSRenderState;
    // The decals fade with the shape through shapeFade, which the material switch
    // multiplies into the current alpha, instead of through the object alpha.
    gSavedObjectAlpha = TSRenderState::objectAlpha;
    TSRenderState::objectAlpha = 1.0f;
    rs.shapeFade = gSavedObjectAlpha;
    rs.currentFlags = TSMaterialList::S_Wrap | TSMaterialList::T_Wrap;
    rs.currentMaterial = MeshPrimitive::NoMaterial;
    rs.environmentMode = TSRenderState::NoEnvironment;
    rs.detailMode = TSRenderState::NoDetail;
    rs.toonMode = TSRenderState::ToonOff;
    rs.baseUnit = 0;
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // Drawn over coplanar faces of the target: pulled toward the camera in depth.
    glEnable(PolygonOffsetFill);
    glPolygonOffset(-2.0f, -2.0f);
    TSGL::envMode(GL_MODULATE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glDisable(GL_TEXTURE_2D);
    gSavedFogMode = rs.fogMode;
    // Holds for the decal pass only. endDecalPass must put the chosen mode back, because
    // renderDetail tests fogMode afterwards to decide whether the fog pass runs.
    rs.fogMode = TSRenderState::FogMultiPass;
}

void TSShapeInstance::endDecalPass() {
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(PolygonOffsetFill);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    TSRenderState::objectAlpha = gSavedObjectAlpha;
    gTSRenderState.fogMode = gSavedFogMode;
}

bool TSShapeInstance::MeshObjectInstance::isTranslucent(S32 objectDetail,
                                                        TSMaterialList* materials) {
    // A negative cache means the question has not been asked yet. The first answer is kept for the
    // object, whatever detail or list later calls pass, and a missing mesh is stored as not
    // translucent.
    if (translucencyCache < 0) {
        TSMesh* mesh = meshAt(objectDetail);
        translucencyCache = mesh && mesh->usesTranslucentMaterial(materials) ? 1 : 0;
    }
    return translucencyCache == 1;
}

// ---- One draw

void TSShapeInstance::passRange(S32 subShape, S32& start, S32& end) const {
    start = shape->subShapeFirstObject[U32(subShape)];
    end = start + shape->subShapeNumObjects[U32(subShape)];
    // Relies on each subshape listing its opaque objects before its translucent ones. With first
    // object 10, a count of 6 and first translucent 14, the opaque range is 10 to 13 and the
    // translucent one 14 to 15.
    const S32 firstTranslucent = shape->subShapeFirstTranslucentObject[U32(subShape)];
    if (renderTranslucentOnly) {
        start = firstTranslucent;
    } else if (renderOpaqueOnly) {
        end = firstTranslucent;
    }
}

// Copies the instance's settings into global state, so only one instance can be open at a time;
// shape must not be null. Fade alpha and vertex scale become 1.0 when switched off. For a detail
// with meshes, endRender must follow with the same pass flags, because both walk passRange and the
// meshes restored have to be the ones morphed.
void TSShapeInstance::beginRender(S32 detail, F32 fraction, const Point3F* objectScale) {
    TSRenderState& rs = gTSRenderState;
    TSRenderState::nodeTransforms = &nodeTransforms;
    rs.intraDetail = fraction;
    rs.scale = objectScale;
    rs.detail = detail;
    rs.alphaFadeOn = alphaFadeOn;
    rs.fadeAlpha = alphaFadeOn ? fadeAlpha : 1.0f;
    rs.blendModeOn = blendModeOn;
    rs.blendMode = blendMode;
    rs.vertexScaleOn = vertexScaleOn;
    rs.vertexScale = vertexScaleOn ? vertexScale : 1.0f;
    rs.overrideTextureOn = overrideTextureOn;
    rs.overrideTexture = overrideTexture;
    const U32 mergeSize = U32(shape->mergeBufferSize > 0 ? shape->mergeBufferSize : 0);
    // These static buffers are shared and only grow here, so a smaller shape drawn later needs no
    // resize. They are sized before the morph step runs.
    if (TSMesh::smMergeSaveVerts.size() < mergeSize) {
        TSMesh::smMergeSaveVerts.setSize(mergeSize);
        TSMesh::smMergeSaveTVerts.setSize(mergeSize);
    }
    forEachPassMesh(detail, &TSMesh::morphMergeVertices);
}

void TSShapeInstance::endRender() {
    TSRenderState& rs = gTSRenderState;
    TSRenderState::nodeTransforms = nullptr;
    rs.overrideTexture = TextureHandle();
    // Uses the detail stored by beginRender, so rs.detail must not change between the two calls.
    forEachPassMesh(rs.detail, &TSMesh::restoreMergeVertices);
}

void TSShapeInstance::forEachPassMesh(S32 detail, void (TSMesh::*step)()) {
    const S32 subShape =
        detail >= 0 && detail < detailCount() ? shape->details[U32(detail)].subShapeNum : -1;
    // Billboard details carry a negative subshape and have no meshes to step; details out of range
    // end here too.
    if (subShape < 0) {
        return;
    }
    const S32 objectDetail = shape->details[U32(detail)].objectDetailNum;
    S32 start = 0, end = 0;
    passRange(subShape, start, end);
    for (S32 o = start; o < end; ++o) {
        if (TSMesh* mesh = meshObjects[U32(o)].meshAt(objectDetail)) {
            (mesh->*step)();
        }
    }
}

void TSShapeInstance::setIflTextures() {
    if (!materialList) {
        return;
    }
    for (const IflState& state : iflStates) {
        const TSShape::IflMaterial& material = *state.material;
        // The frame is an offset from the material's first frame: firstFrame 12 with frame 3
        // selects list entry 15. An entry or slot outside the list is skipped, which leaves that
        // material's mapping as it was.
        const S32 source = material.firstFrame + state.frame;
        if (state.frame < 0 || material.numFrames <= 0 || material.materialSlot < 0 ||
            U32(material.materialSlot) >= materialList->size() || source < 0 ||
            U32(source) >= materialList->size()) {
            continue;
        }
        materialList->mapMaterial(U32(material.materialSlot), U32(source));
    }
}

void TSShapeInstance::renderObjects(S32 subShape, S32 objectDetail) {
    // Nothing from this walk is on the matrix stack yet; a stale pointer would make the first
    // object pop a matrix that was not pushed here.
    gTSRenderState.pushedTransform = nullptr;
    const S32 start = shape->subShapeFirstObject[U32(subShape)];
    const S32 end = start + shape->subShapeNumObjects[U32(subShape)];
    for (S32 o = start; o < end; ++o) {
        MeshObjectInstance& object = meshObjects[U32(o)];
        const bool translucent = object.isTranslucent(objectDetail, materialList);
        // Each object's own material decides here, whereas the fog pass and the merge steps go by
        // the index range from passRange.
        if ((renderTranslucentOnly && !translucent) || (renderOpaqueOnly && translucent)) {
            continue;
        }
        object.render(objectDetail, materialList);
    }
    popPushedTransform();
}

bool TSShapeInstance::beginMultiPassFog() {
    const TSRenderState& rs = gTSRenderState;
    const bool lightingWasOn = glIsEnabled(GL_LIGHTING) != 0;
    // With lighting on, OpenGL computes colours from lights and materials instead of taking
    // glColor directly, so the fog colour would not come through.
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnableClientState(GL_VERTEX_ARRAY);
    // The fog amount serves as alpha: 0.25 mixes a quarter of the fog colour with three quarters
    // of the pixel already drawn.
    glColor4f(rs.fogColor[0], rs.fogColor[1], rs.fogColor[2], rs.fogAmount);
    return lightingWasOn;
}

void TSShapeInstance::endMultiPassFog(bool lightingWasOn) {
    glDisable(GL_BLEND);
    TSGL::disableTexGen();
    glDisable(GL_TEXTURE_2D);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisableClientState(GL_VERTEX_ARRAY);
    // Lighting returns only if beginMultiPassFog found it on, so its result has to be carried to
    // this call.
    if (lightingWasOn) {
        glEnable(GL_LIGHTING);
    }
}

void TSShapeInstance::renderMultiPassFog(S32 subShape, S32 objectDetail) {
    const bool lightingWasOn = beginMultiPassFog();
    gTSRenderState.pushedTransform = nullptr;
    S32 start = 0, end = 0;
    passRange(subShape, start, end);
    for (S32 o = start; o < end; ++o) {
        meshObjects[U32(o)].renderFogPass(objectDetail, materialList);
    }
    popPushedTransform();
    endMultiPassFog(lightingWasOn);
}

void TSShapeInstance::renderDetail(S32 detail, F32 fraction, const Point3F* objectScale) {
    if (detail < 0 || !shape || detail >= detailCount()) {
        return;
    }
    beginRender(detail, fraction, objectScale);
    const TSShape::Detail& record = shape->details[U32(detail)];
    // A negative subshape marks a billboard detail. It counts as translucent, so an opaque-only
    // draw leaves it out, and none of the mesh passes below apply to it.
    if (record.subShapeNum < 0) {
        const U32 d = U32(detail);
        TSBillboardDetail* billboard =
            d < shape->billboardDetails.size() ? shape->billboardDetails[d] : nullptr;
        if (billboard && !renderOpaqueOnly) {
            const TSRenderState& rs = gTSRenderState;
            billboard->render(rs.alphaFadeOn ? rs.fadeAlpha : 1.0f, rs.fogOn);
        }
        return;
    }
    const S32 subShape = record.subShapeNum;
    const S32 objectDetail = record.objectDetailNum;
    // The animated textures must be mapped before any pass draws with the material list.
    setIflTextures();
    TSRenderState& rs = gTSRenderState;
    // Mode 0 outlines detail 0 only at a fraction of exactly 1. Mode 1 outlines it while the
    // fraction is above 0.2, so 0.25 qualifies and 0.125 does not. Mode 2 takes details 0 and 1 at
    // any fraction.
    rs.outlinePass = (smToonLODMode == 0 && detail == 0 && fraction == 1.0f) ||
                             (smToonLODMode == 1 && detail == 0 && 1.0f - fraction < 0.8f) ||
                             (smToonLODMode == 2 && detail <= 1)
                         ? 1
                         : 0;
    // Reads the fog switch in the render state and sets the modes that the pass tests below depend
    // on, so it has to come before them.
    chooseRenderModes(detail, fraction);
    TSMesh::beginMeshRender();
    // A false result from renderVertexBuffer falls back to drawing object by object. renderObjects
    // pops its own node matrix, so only the buffer path needs the pop in the other branch.
    if (!gGLCapabilities.vertexBufferSupported || !renderVertexBuffer(subShape, objectDetail)) {
        renderObjects(subShape, objectDetail);
    } else {
        popPushedTransform();
    }
    TSMesh::endMeshRender();

    const S32 first = shape->subShapeFirstObject[U32(subShape)];
    const S32 end = first + shape->subShapeNumObjects[U32(subShape)];
    // The extra passes go over the base in a fixed order: detail, environment, decals, then fog.
    // Fog comes last so that it also covers what the others added.
    if (rs.detailMode == TSRenderState::DetailMultiPass) {
        TSMesh::beginDetailPass();
        for (S32 o = first; o < end; ++o) {
            meshObjects[U32(o)].renderDetailPass(objectDetail, materialList);
        }
        popPushedTransform();
        TSMesh::endDetailPass();
    }
    if (rs.environmentMode == TSRenderState::EnvironmentMultiPass) {
        TSMesh::beginEnvironmentPass();
        for (S32 o = first; o < end; ++o) {
            meshObjects[U32(o)].renderEnvironmentPass(objectDetail, materialList);
        }
        popPushedTransform();
        restoreShapeGLState();
    }
    // Decals belong to the translucent half of a split draw. The size test comes first because the
    // decal counts may not reach this subshape.
    if (decalsEnabled && !renderOpaqueOnly && U32(subShape) < shape->subShapeNumDecals.size() &&
        shape->subShapeNumDecals[U32(subShape)] > 0) {
        beginDecalPass();
        rs.pushedTransform = nullptr;
        const S32 firstDecal = shape->subShapeFirstDecal[U32(subShape)];
        const S32 endDecal = firstDecal + shape->subShapeNumDecals[U32(subShape)];
        for (S32 d = firstDecal; d < endDecal; ++d) {
            decalObjects[U32(d)].render(objectDetail, materialList);
        }
        popPushedTransform();
        endDecalPass();
    }
    if (rs.fogMode == TSRenderState::FogMultiPass) {
        renderMultiPassFog(subShape, objectDetail);
    }
    TSMesh::endMeshRender();
    renderSkeleton();
    endRender();
}

void TSShapeInstance::renderCurrent(const Point3F* objectScale) {
    const S32 d = currentDetail;
    if (d < 0 || !shape || d >= detailCount()) {
        return;
    }
    gGLCapabilities.metricsBucket = ShapeMetricsCategory;
    const F32 f = intraDetail;
    // The bands are measured in the same fraction as intraDetail. A detail without entries gets
    // zero widths, so at any positive fraction it is drawn alone.
    const F32 out = U32(d) < shape->alphaOut.count ? shape->alphaOut[U32(d)] : 0.0f;
    const F32 in = U32(d) < shape->alphaIn.count ? shape->alphaIn[U32(d)] : 0.0f;
    const F32 a = alphaFadeOn ? fadeAlpha : 1.0f;
    // A next detail of size 0 or less is not faded to; with a positive out band the current one
    // then fades away to nothing by itself.
    const bool coarserExists = d + 1 < detailCount() && shape->details[U32(d + 1)].size > 0.0f;
    if (f > out + in) {
        renderDetail(d, f, objectScale);
    } else if (f > out) {
        if (coarserExists) {
            // Here f lies above out and at most at out + in, so in is positive and the division is
            // defined. With both bands 0.25 and f at 0.375, the coarser detail gets half of a, and
            // the current one follows at the full a.
            setFadeAlpha(a * (out + in - f) / in);
            renderDetail(d + 1, 0.0f, objectScale);
        }
        setFadeAlpha(a);
        renderDetail(d, f, objectScale);
    } else {
        if (coarserExists) {
            renderDetail(d + 1, 0.0f, objectScale);
        }
        // The coarser detail is already drawn at the full a, and the current one now fades over
        // it: f at 0.0625 with out at 0.25 leaves a quarter of a. A zero out band skips the
        // division.
        setFadeAlpha(out > 0.0f ? a * f / out : a);
        renderDetail(d, f, objectScale);
        // Puts the starting alpha back, since the next call computes its fades from the instance's
        // own value.
        setFadeAlpha(a);
    }
    gGLCapabilities.metricsBucket = 0;
}

// ---- Skeleton

void TSShapeInstance::drawNode(S32 node, F32 axisLength) const {
    const Matrix44F& transform = nodeTransforms[U32(node)];
    Point3F t, x, y, z;
    // Column 3 is the node's position and columns 0 to 2 its axes. They are not normalised, so a
    // scaled node shows longer or shorter lines.
    transform.getColumn(3, t);
    transform.getColumn(0, x);
    transform.getColumn(1, y);
    transform.getColumn(2, z);
    const F32 seconds = F32(getRealMilliseconds()) * 0.001f;
    // A pulse between 0 and 1 with a period of four seconds: it peaks at one second and reaches 0
    // at three.
    const F32 p = (std::sin(seconds * 0.25f * 2.0f * 3.14159265f) + 1.0f) * 0.5f;
    const S32 parent = shape->nodes[U32(node)].parentIndex;
    // A root has a negative parent index and gets no connecting line.
    if (parent >= 0) {
        Point3F pt;
        nodeTransforms[U32(parent)].getColumn(3, pt);
        glBegin(GL_LINES);
        glColor3f(p, p, p);
        glVertex3f(t.x, t.y, t.z);
        glVertex3f(pt.x, pt.y, pt.z);
        glEnd();
    }
    glBegin(GL_POINTS);
    glColor3f(1.0f, 0.0f, 0.0f);
    glVertex3f(t.x, t.y, t.z);
    glEnd();
    const Point3F ends[3] = {t + x * axisLength, t + y * axisLength, t + z * axisLength};
    // At p = 1 the axes are pure red, green and blue; as p falls to 0 they shift to magenta,
    // yellow and cyan.
    const F32 colors[3][3] = {
        {1.0f, 0.0f, 1.0f - p}, {1.0f - p, 1.0f, 0.0f}, {0.0f, 1.0f - p, 1.0f}};
    glBegin(GL_LINES);
    for (U32 i = 0; i < 3; ++i) {
        glColor3f(colors[i][0], colors[i][1], colors[i][2]);
        glVertex3f(t.x, t.y, t.z);
        glVertex3f(ends[i].x, ends[i].y, ends[i].z);
    }
    glEnd();
}

void TSShapeInstance::renderSkeleton() const {
    const S32 nodeCount = S32(nodeTransforms.size());
    // Any highlight index from 0 up suppresses the full skeleton, even one past the last node, in
    // which case no bones are drawn at all.
    if (smRenderBones && smHighlightBone < 0) {
        glDisable(GL_LIGHTING);
        // Without the depth test the bones show through the meshes around them.
        glDisable(GL_DEPTH_TEST);
        glLineWidth(1.0f);
        glPointSize(6.0f);
        for (S32 node = 0; node < nodeCount; ++node) {
            drawNode(node, 0.05f);
        }
        glPointSize(1.0f);
        glLineWidth(1.0f);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
    }
    if (smHighlightBone < 0 || smHighlightBone >= nodeCount) {
        return;
    }
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glLineWidth(4.0f);
    glPointSize(6.0f);
    drawNode(smHighlightBone, 0.2f);
    glLineWidth(1.0f);
    glPointSize(2.0f);
    if (smHighlightChildBones) {
        Vector<S32> children;
        collectChildNodes(smHighlightBone, children, true);
        for (S32 child : children) {
            drawNode(child, 0.02f);
        }
    }
    glLineWidth(1.0f);
    glPointSize(1.0f);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}

// ---- Queries and shadows

bool TSShapeInstance::anyTranslucentInFirstDetail() {
    if (!shape || detailCount() == 0 || shape->details[0].subShapeNum < 0) {
        return false;
    }
    const S32 subShape = shape->details[0].subShapeNum;
    const S32 first = shape->subShapeFirstObject[U32(subShape)];
    const S32 end = first + shape->subShapeNumObjects[U32(subShape)];
    for (S32 o = first; o < end; ++o) {
        TSMesh* mesh = meshObjects[U32(o)].meshAt(shape->details[0].objectDetailNum);
        if (mesh && mesh->usesTranslucentMaterial(materialList)) {
            return true;
        }
    }
    return false;
}

// Not the opposite of anyTranslucentInFirstDetail: a detail with both kinds makes both true, and
// one without meshes makes both false.
bool TSShapeInstance::anyOpaqueInFirstDetail() {
    if (!shape || detailCount() == 0 || shape->details[0].subShapeNum < 0) {
        return false;
    }
    const S32 subShape = shape->details[0].subShapeNum;
    const S32 first = shape->subShapeFirstObject[U32(subShape)];
    const S32 end = first + shape->subShapeNumObjects[U32(subShape)];
    for (S32 o = first; o < end; ++o) {
        TSMesh* mesh = meshObjects[U32(o)].meshAt(shape->details[0].objectDetailNum);
        if (mesh && !mesh->usesTranslucentMaterial(materialList)) {
            return true;
        }
    }
    return false;
}

// Visible meshes are all rasterized into the same bits, which are not cleared here, so what the
// caller put there beforehand matters.
void TSShapeInstance::renderShadow(S32 detail, const Matrix44F& projection, S32 dimension,
                                   U32* bits) {
    if (detail < 0 || !shape || detail >= detailCount()) {
        return;
    }
    // Publishes the transforms that nodeTransformOf reads; without it each mesh would be projected
    // as if it had no node.
    beginRender(detail, 0.0f, nullptr);
    const TSShape::Detail& record = shape->details[U32(detail)];
    if (record.subShapeNum >= 0) {
        const S32 first = shape->subShapeFirstObject[U32(record.subShapeNum)];
        const S32 end = first + shape->subShapeNumObjects[U32(record.subShapeNum)];
        for (S32 o = first; o < end; ++o) {
            MeshObjectInstance& object = meshObjects[U32(o)];
            TSMesh* mesh = object.visibility > HiddenVisibility
                               ? object.meshAt(record.objectDetailNum)
                               : nullptr;
            if (!mesh) {
                continue;
            }
            const Matrix44F* transform = nodeTransformOf(object.node);
            // The node transform is multiplied on the right, so a vertex passes through its node
            // before the projection. An object without a node uses the projection alone.
            Matrix44F toBitmap = projection;
            if (transform) {
                toBitmap.postMultiply(*transform);
            }
            mesh->rasterizeShadow(object.frame, toBitmap, dimension, bits, materialList);
        }
    }
    endRender();
}
