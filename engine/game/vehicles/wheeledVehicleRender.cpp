// WheeledVehicle: what a client queues with a render pass (the details of the body, the tires
// and the images chosen together), the tires drawn at their hubs, and the one shadow that
// the body, its images and its tires cast together.
#include "game/vehicles/wheeledVehicle.h"

#include "dgl/viewGL.h"
#include "game/sceneDetail.h"
#include "lighting/lightingProperties.h"
#include "lighting/shapeShadow.h"
#include "math/mScalar.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/lightManager.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRenderPass.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr F32 NearestDistance = 0.01f;
constexpr F32 HalfPi = 1.5707963f;

// A turn of angle radians about the x (axis 0) or z (axis 2) axis, counter-clockwise seen
// from the axis's positive end, as glRotatef turns.
Matrix44F turnAbout(U32 axis, F32 angle) {
    const F32 c = std::cos(angle);
    const F32 s = std::sin(angle);
    const U32 a = axis == 0 ? 1 : 0;
    const U32 b = axis == 0 ? 2 : 1;
    Matrix44F turn;
    turn(a, a) = c;
    turn(a, b) = -s;
    turn(b, a) = s;
    turn(b, b) = c;
    return turn;
}

} // namespace

Matrix44F WheeledVehicle::wheelTransform(const Wheel& w) const {
    const Point3F& hub = w.data->pos;
    Matrix44F transform;
    transform.setColumn(3, Point3F(hub.x, hub.y, hub.z - w.spring->length * w.extension));
    transform.postMultiply(turnAbout(2, mSteering.x * w.steering));
    transform.postMultiply(turnAbout(0, w.apos * Math::TwoPi));
    transform.postMultiply(turnAbout(2, hub.x > 0.0f ? HalfPi : -HalfPi));
    return transform;
}

bool WheeledVehicle::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32, bool) {
    if (mLastRenderPass == pass && mLastRenderKey == stateKey) {
        return false;
    }
    mLastRenderPass = pass;
    mLastRenderKey = stateKey;
    if (!pass->isObjectVisible(this)) {
        return false;
    }
    const bool carriesControl = carriesLocalControl();
    const FinestDetailScope finest(carriesControl);
    const F32 distance = std::max((renderPosition() - pass->camera()).length(), NearestDistance);
    const Point3F& scale = getScale();
    const F32 inverseScale = 1.0f / std::max(scale.x, std::max(scale.y, scale.z));
    if (mShapeInstance) {
        selectDetailForScene(detailTargetFor(mShapeDetail, mShapeInstance), distance, inverseScale);
    }
    for (S32 i = 0; i < getWheelCount(); ++i) {
        Wheel& w = mWheels[i];
        if (w.shapeInstance) {
            selectDetailForScene(detailTargetFor(w.detail, w.shapeInstance.get()), distance,
                                 inverseScale);
        }
    }
    queueOwnImages(pass, distance, inverseScale, carriesControl);
    return false;
}

void WheeledVehicle::drawShape(SceneRenderPass* pass, SceneRenderImage* image) {
    Parent::drawShape(pass, image);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    ViewGL::multiplyCurrentMatrix(getRenderTransform());
    for (S32 i = 0; i < getWheelCount(); ++i) {
        Wheel& w = mWheels[i];
        if (!w.shapeInstance || !w.isComplete()) {
            continue;
        }
        // At the detail chosen when the images were queued.
        glPushMatrix();
        ViewGL::multiplyCurrentMatrix(wheelTransform(w));
        w.shapeInstance->updateDirtyTransforms(false);
        w.shapeInstance->renderCurrent(nullptr);
        glPopMatrix();
    }
    glPopMatrix();
}

// Unlike other shapes the vehicle keeps one shadow, whatever lights shine on it.
void WheeledVehicle::drawShadow(F32 distance, F32 fade) {
    SceneGraph* graph = getSceneGraph() ? getSceneGraph() : gClientSceneGraph;
    if (lightingProperties().disableDynamicShadows || !mShapeData || !mShapeInstance || !graph ||
        mShapeData->shadowOffLevel > gShadowDetail.shadowLevel) {
        return;
    }
    // A shape without sub-shapes has nothing to cast.
    const TSShape* shape = mShapeInstance->getShape();
    if (!shape || shape->subShapeFirstTranslucentObject.empty()) {
        return;
    }
    ShapeShadow& shadow = lightingProperties().shadowFor(nullptr);
    shadow.strength = 1.0f;
    castShadow(shadow, graph->getLightManager()->shapeShadowDirection(*this, shadowState()),
               distance, fade);
}

void WheeledVehicle::renderPartsIntoShadowMask(ShapeShadow& shadow, F32 projectedSize) {
    const Point3F unit(1.0f, 1.0f, 1.0f);
    for (S32 i = 0; i < getWheelCount(); ++i) {
        const Wheel& w = mWheels[i];
        if (!w.shapeInstance || !w.isComplete()) {
            continue;
        }
        Matrix44F transform = getRenderTransform();
        transform.postMultiply(wheelTransform(w));
        shadow.renderShapeIntoMask(w.shapeInstance.get(), transform, unit, projectedSize);
    }
}
