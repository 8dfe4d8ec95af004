// How a client draws a placed interior in a scene render: the image it queues for its zones
// and detail level, the light animation step, and the draw of that image.
#include "interior/interiorInstance.h"

#include "console/simEvent.h"
#include "dgl/textureManager.h"
#include "dgl/viewGL.h"
#include "interior/interior.h"
#include "interior/interiorRenderImage.h"
#include "interior/interiorTrans.h"
#include "platform/glCapabilities.h"
#include "platform/glDebugModes.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sceneGraph/zodiacHooks.h"

namespace {

// The object's first scene zone the pass renders (in its zone-list order), else its first
// zone; several: more than one is rendered.
U32 baseZoneOf(const SceneObject& object, SceneRenderPass* pass, bool* several) {
    // Without a single zone reference the first answer is -1 and base falls back to scene zone 0,
    // so the result can be used as a zone number in every case.
    const S32 first = object.zoneOfRef(0);
    U32 base = first == -1 ? 0 : U32(first);
    U32 rendered = 0;
    for (U32 i = 0; object.zoneOfRef(i) != -1; ++i) {
        const U32 zone = U32(object.zoneOfRef(i));
        // The bound is tested before the state is read. Only the first hit sets base; later hits
        // just raise the count, so references 7, 9, 12 with 9 and 12 rendered give base 9 and
        // several true.
        if (zone < pass->zoneStateCount() && pass->zoneState(zone).render) {
            if (rendered++ == 0) {
                base = zone;
            }
        }
    }
    if (several) {
        *several = rendered > 1;
    }
    return base;
}

} // namespace

S32 InteriorInstance::interiorZoneOf(U32 sceneZone) const {
    // Inverse of the numbering in which the scene gives this object one zone for each interior
    // zone from 1 up. With a range start of 10 and 4 interior zones, scene zones 10, 11 and 12
    // become 1, 2 and 3. Zone 13 would become 4, which is out of range, so it gives 0, as does any
    // zone below 10 or an object without a range.
    if (zoneRangeStart() == -1 || sceneZone < U32(zoneRangeStart())) {
        return 0;
    }
    const U32 zone = sceneZone - U32(zoneRangeStart()) + 1;
    return zone < zoneCount() ? S32(zone) : 0;
}

bool InteriorInstance::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                                         bool modifyBaseState) {
    return prepareRenderImages(pass, stateKey, startZone, modifyBaseState);
}

void InteriorInstance::renderImage(SceneRenderPass* pass, SceneRenderImage* image) {
    renderObject(pass, image);
}

bool InteriorInstance::prepareRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                                           bool modifyBaseState) {
    // The same object may be asked again within one pass state; only the first request for a pass
    // and key queues images. The pair is recorded before the later tests, so a request that then
    // fails is not retried under the same key.
    if (mLastRenderPass == pass && mLastRenderKey == stateKey) {
        return false;
    }
    mLastRenderPass = pass;
    mLastRenderKey = stateKey;
    Interior* level0 = detailInterior(0);
    if (!level0) {
        return false;
    }
    // A start zone that belongs to another object gives 0 here, the same as a camera outside this
    // interior.
    const S32 cameraZone = startZone != 0 ? interiorZoneOf(startZone)
                                          : interiorZoneOf(getPointZone(pass->camera()));
    // When the base state is modified the visibility test is skipped altogether, and the outdoors
    // is marked as seen through only if the instance shows terrain inside.
    if (modifyBaseState) {
        if (mShowTerrainInside) {
            pass->outdoorThrough = true;
        }
    } else if (!pass->isObjectVisible(this)) {
        return false;
    }
    // A traversal that begins in a given start zone draws full detail; distance selects a level
    // only when startZone is 0.
    const U32 level = startZone == 0 ? selectDetailLevel(pass, pass->camera()) : 0;
    if (!smPreferences.vertexLighting) {
        const U32 now = Sim::currentTime();
        // The unsigned difference stays right when the clock wraps. The step receives all the time
        // since the last one, not just one period, so infrequent renders do not slow the
        // animation; an elapsed time equal to the period still waits.
        if (now - mLastLightUpdateTime > U32(smPreferences.lightUpdatePeriod)) {
            const U32 elapsed = now - mLastLightUpdateTime;
            mLastLightUpdateTime = now;
            updateLights(elapsed);
        }
    }
    bool several = false;
    const U32 baseZone = baseZoneOf(*this, pass, &several);
    // Stays false for an interior without scene zones, as only the zone traversal can find a view
    // to the outside. This is the value returned to the caller.
    bool outsideVisible = false;
    if (zoneRangeStart() != -1) {
        outsideVisible = level0->prepareZoneVisibility(
            pass, baseZone, cameraZone, U32(zoneRangeStart()), getRenderTransform(), getScale(),
            modifyBaseState, several, pass->mirrorFlip);
    }
    auto* image = new InteriorRenderImage;
    image->obj = this;
    image->fileName = mLoadedFileName;
    image->detailLevel = level;
    image->baseZone = U32(cameraZone);
    pass->queueImage(image);
    queueSubObjectImages(pass, level, modifyBaseState);
    if (level == 0) {
        queueTransparentImages(pass);
    }
    return outsideVisible;
}

// Level 0's clones that draw at every level, then the chosen level's own; a clone of a
// zone the pass does not render queues nothing (zone 0 stands for the object's own zone,
// not tested when the base state is modified).
void InteriorInstance::queueSubObjectImages(SceneRenderPass* pass, U32 level,
                                            bool modifyBaseState) {
    const Point3F camera = toObjectSpace(pass->camera());
    // The two groups cannot queue a clone twice: at level 0 both read list 0 but want opposite
    // flags. At level 2 the first takes the independent clones of list 0 and the second the
    // dependent clones of list 2.
    const struct {
        U32 level;
        bool detailDependent;
    } groups[] = {{0, false}, {level, true}};
    for (const auto& group : groups) {
        if (group.level >= mSubObjectLists.size()) {
            continue;
        }
        for (const std::unique_ptr<InteriorSubObject>& clone : mSubObjectLists[group.level]) {
            if (clone->renderDetailDependent() != group.detailDependent) {
                continue;
            }
            const U32 zone = clone->getZone();
            if ((!modifyBaseState || zone != 0) && !zoneRendered(pass, zone)) {
                continue;
            }
            if (SceneRenderImage* image = clone->makeRenderImage(pass, camera)) {
                pass->queueImage(image);
            }
        }
    }
}

bool InteriorInstance::zoneRendered(SceneRenderPass* pass, U32 interiorZone) const {
    // Interior zone 0, and every zone of an object without a scene range, is judged by the first
    // zone the object stands in. If there is none the number is -1, which the sign test below
    // rejects before the cast to unsigned.
    const S32 sceneZone = interiorZone != 0 && zoneRangeStart() != -1
                              ? sceneZoneOf(S32(interiorZone))
                              : zoneOfRef(0);
    return sceneZone >= 0 && U32(sceneZone) < pass->zoneStateCount() &&
           pass->zoneState(U32(sceneZone)).render;
}

// Each translucent surface sorts by its centre among the scene's translucent images.
void InteriorInstance::queueTransparentImages(SceneRenderPass* pass) {
    for (const std::unique_ptr<InteriorTrans>& surface : mTransparentSurfaces) {
        auto* image = new SceneRenderImage;
        // The image points at the surface rather than the interior, so each surface is drawn on
        // its own at its place in the sorted order.
        image->obj = surface.get();
        image->isTranslucent = true;
        image->sortType = SceneRenderImage::Point;
        image->poly[0] = surface->centre();
        pass->queueImage(image);
    }
}

// Works in a fixed order: decide zone visibility, collect surfaces and fog, upload changed light
// maps, set matrices and viewport, draw, then put the GL state back. The only early return comes
// before any global state is changed.
void InteriorInstance::renderObject(SceneRenderPass* pass, SceneRenderImage* sceneImage) {
    const auto* image = static_cast<InteriorRenderImage*>(sceneImage);
    Interior* level = detailInterior(image->detailLevel);
    if (!level) {
        return;
    }
    cleanDirtyUnpackMasks();
    gGLCapabilities.metricsBucket = InteriorMetricsBucket;
    // The camera and the axes the preparation needs, in object space.
    const Point3F camera = toObjectSpace(pass->camera());
    Point3F forward;
    pass->cameraToWorld().getColumn(1, forward);
    mRenderWorldToObj.rotateVector(forward);
    forward = Point3F(forward.x * mObjScale.x, forward.y * mObjScale.y, forward.z * mObjScale.z);
    forward.normalize();
    Point3F up(0.0f, 0.0f, 1.0f);
    mRenderWorldToObj.rotateVector(up);
    // Deliberately not normalised: the scale stays in the axis, so its dot product with an
    // unscaled object point, plus origin.z, is a world height. For an unrotated object with z
    // scale 2 at height 10, a point at z 3 gives 3 * 2 + 10 = 16.
    up = Point3F(up.x * mObjScale.x, up.y * mObjScale.y, up.z * mObjScale.z);
    Point3F origin;
    mRenderObjToWorld.getColumn(3, origin);

    bool several = false;
    const U32 baseZone = baseZoneOf(*this, pass, &several);
    ZoneQuery query;
    query.pass = pass;
    query.outsideZoneState = S32(baseZone);
    query.firstZoneState = zoneRangeStart();
    // The pass holds scene zone states for level 0's zones only. Other levels, and interiors with
    // no scene range, compute their own results, and the query then reads those for every zone but
    // 0.
    if (image->detailLevel != 0 || zoneRangeStart() == -1) {
        level->computeZoneVisibility(pass, baseZone, image->baseZone, getRenderTransform(),
                                     getScale(), pass->mirrorFlip);
        query.useInteriorResults = true;
    }
    // Fills the frame results that all interiors share, so it must run for this object right
    // before its draw; the next interior prepared overwrites them.
    level->prepareVisibleSurfaces(query, pass, camera, forward, up, origin.z, mObjScale);
    if (!smPreferences.vertexLighting && image->detailLevel < mLightSets.size()) {
        uploadDirtyLightMaps(pass, *level, mLightSets[image->detailLevel], image->detailLevel);
    }

    glMatrixMode(GL_PROJECTION);
    // The projection is saved too, because choosing the zone's extent below can replace it.
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    ViewGL::multiplyCurrentMatrix(getRenderTransform());
    glScalef(mObjScale.x, mObjScale.y, mObjScale.z);
    glEnable(GL_BLEND);
    // Surfaces facing away were already dropped by the plane test in prepareVisibleSurfaces.
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    TextureManager::smDrawingSmall = texelsLookSmall(pass->camera(), *level);

    Interior::setupFog(pass->fogColor());
    Interior::setRenderCameraPosition(camera);
    Interior::setRenderCameraMatrix(pass->cameraToWorld());
    // Drawn through the screen extent of the image's zone, or of the whole object.
    if (image->baseZone != 0) {
        // A nonzero base zone comes only from interiorZoneOf, which needs a scene range, so the
        // mapping back to a scene zone has a range to work with.
        pass->setZoneProjection(U32(sceneZoneOf(S32(image->baseZone))));
    } else {
        pass->objectZoneExtent(this);
    }
    // Read after the extent is chosen, since the viewport wanted is the one that choice leaves.
    const RectI& extent = ViewGL::getViewportRect();
    Interior::setRenderViewport(extent.point.x, extent.point.y, extent.extent.x, extent.extent.y);
    Vector<ColorI>& normal = mNormalVertexColors[image->detailLevel];
    // Vertex colours are built on the first draw that finds them empty. The arrays are indexed
    // again for the draw, after the rebuild has filled them.
    if (normal.empty()) {
        rebuildVertexColors();
    }
    level->render(mAlarmMode, mMaterialLists[image->detailLevel].get(), mInstanceLightMapHandle,
                  mNormalVertexColors[image->detailLevel],
                  mAlarmVertexColors[image->detailLevel]);
    Interior::endFog();
    if (const ZodiacHooks* zodiacs = zodiacHooks()) {
        zodiacs->renderOnInterior(this, getRenderWorldTransform(), mObjScale, mObjBox, level);
    }
    renderDynamicLights(pass, *level);

    glDisable(GL_BLEND);
    if (gGLCapabilities.multitextureSupported && !gGLCapabilities.disableARBMultitexture) {
        glActiveTextureARB(GL_TEXTURE1_ARB);
        glDisable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        // Unit 0 must be active again before the lines below, or they would reset unit 1 a second
        // time and leave unit 0 texturing.
        glActiveTextureARB(GL_TEXTURE0_ARB);
    }
    glDisable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    gGLCapabilities.metricsBucket = OtherMetricsBucket;
    // A global flag: left set, it would affect whatever is drawn after this interior.
    TextureManager::smDrawingSmall = false;
}

// Whether one texel, seen from the camera at the building's nearest point, covers less than
// 0.0625 of a pixel: the reduced textures then do.
bool InteriorInstance::texelsLookSmall(const Point3F& camera, const Interior& level) const {
    // A density of 0 means no surface had a known texture width; returning here also avoids the
    // division below.
    if (level.averageTexelDensity <= 0.0f) {
        return false;
    }
    // Clamping the camera to the world box gives the box's nearest point. A camera inside the box
    // is its own nearest point, so the distance is 0 and full textures are kept.
    Point3F nearest = camera;
    nearest.keepMaximum(getWorldBox().min);
    nearest.keepMinimum(getWorldBox().max);
    const F32 distance = (camera - nearest).length();
    return distance != 0.0f &&
           ViewGL::projectedSize(distance, 1.0f / level.averageTexelDensity) < 0.0625f;
}
