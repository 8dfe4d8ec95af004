// Trigger in the world editors: ghosted to every client while they are awake, its hull drawn
// as lines in the datablock's colour, and the ray test by which the editor picks it.
#include "game/trigger.h"

#include "dgl/viewGL.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneRenderImage.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sim/rayHitInfo.h"

#include <algorithm>

namespace {

const ColorF NoDataEdgeColor(1.0f, 0.0f, 0.1f, 1.0f);
const ColorF NormalColor(1.0f, 1.0f, 1.0f, 1.0f);

// The part of the segment from start to end inside every plane's back side, as fractions;
// the plane it enters through is entryPlane (-1 when start lies inside).
bool clipToHull(const PlaneHull& hull, const Point3F& start, const Point3F& end, F32* enter,
                S32* entryPlane) {
    *enter = 0.0f;
    *entryPlane = -1;
    F32 leave = 1.0f;
    for (U32 i = 0; i < hull.planes.size(); ++i) {
        const F32 from = hull.planes[i].distanceTo(start);
        const F32 to = hull.planes[i].distanceTo(end);
        if (from > 0.0f && to > 0.0f) {
            return false;
        }
        if (from > 0.0f) {
            const F32 at = from / (from - to);
            if (at > *enter) {
                *enter = at;
                *entryPlane = S32(i);
            }
        } else if (to > 0.0f) {
            leave = std::min(leave, from / (from - to));
        }
    }
    return !hull.planes.empty() && *enter <= leave;
}

} // namespace

void Trigger::onEditorEnable() {
    setNetFlags(Ghostable);
    setScopeAlways();
}

void Trigger::onEditorDisable() {
    clearScopeAlways();
    clearNetFlags(Ghostable);
}

bool Trigger::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32, bool) {
    if (!isEditorActive() || (mLastRenderPass == pass && mLastRenderKey == stateKey)) {
        return false;
    }
    mLastRenderPass = pass;
    mLastRenderKey = stateKey;
    if (!pass->isObjectVisible(this)) {
        return false;
    }
    SceneRenderImage* image = new SceneRenderImage;
    image->obj = this;
    image->isTranslucent = true;
    image->sortType = SceneRenderImage::Point;
    pass->setImageSortPoint(this, image);
    pass->queueImage(image);
    return false;
}

void Trigger::renderImage(SceneRenderPass* pass, SceneRenderImage*) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    pass->objectZoneExtent(this);
    glMatrixMode(GL_MODELVIEW);
    ViewGL::multiplyCurrentMatrix(getRenderTransform());
    const Point3F& scale = getScale();
    glScalef(scale.x, scale.y, scale.z);
    // Plain lines, whatever the frame's earlier drawing left on.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    mHull.debugDraw(mTriggerData ? mTriggerData->bboxColor : NoDataEdgeColor, NormalColor);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

bool Trigger::testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) {
    F32 enter = 0.0f;
    S32 entryPlane = -1;
    if (!isEditorActive() || !clipToHull(mHull, start, end, &enter, &entryPlane)) {
        return false;
    }
    Point3F normal = entryPlane >= 0 ? mHull.planes[U32(entryPlane)].normal() : start - end;
    normal.normalizeIfLong();
    info->object = this;
    info->t = enter;
    getTransform().rotateVectorTo(normal, info->normal);
    info->material = 0;
    return true;
}
