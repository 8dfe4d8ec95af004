// kvGuiFullScreenFilter: its field, the automatic exposure and the multiply pass.
#include "gui/kvGuiFullScreenFilter.h"

#include "console/consoleTypes.h"
#include "game/gameConnection.h"
#include "game/shapeBase.h"
#include "lighting/kvLightingModel.h"
#include "platform/glEntryTable.h"
#include "platform/platformTime.h"
#include "sceneGraph/lightManager.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "sim/rayHitInfo.h"

#include <algorithm>
#include <limits>

// Multiplies the screen under the control by kvExposure, scaled by an automatic exposure that
// rises when little light reaches the control object. Each render asks for the exposure; once the
// sample interval has passed, the weights of the client scene's lights are summed and the value
// moves a fifth of the way to a target between 1 and 1.3. The last value is kept between samples
// and while there is no control object or light manager. Children are drawn after the filter, so
// it does not touch them.
IMPLEMENT_CONOBJECT(kvGuiFullScreenFilter);

namespace {

constexpr U32 SampleIntervalMs = 3;
// What hides a light from the eye.
constexpr U32 OccluderMask = StaticObjectType | TerrainObjectType | InteriorObjectType;
// How far back along its direction a sun or ambient light is taken to stand.
constexpr F32 FarLightDistance = 20.0f;

bool isFarLight(const LightDescription& light) {
    return light.type == LightDescription::Vector || light.type == LightDescription::Ambient;
}

F32 modelRange(LightDescription& light) {
    kvLightingModel* model = kvLightingModel::findByName(light.kvLightingModelName);
    // The model holds the light only for the range query and is reset before returning.
    model->setLight(&light);
    const F32 range = model->rangeOf(true, false);
    model->resetLight();
    return range;
}

} // namespace

void kvGuiFullScreenFilter::registerFields() {
    using C = kvGuiFullScreenFilter;
    Parent::registerFields();
    declareScalarField("kvExposure", TypeColorF, Offset(kvExposure, C));
}

F32 kvGuiFullScreenFilter::computeExposure() {
    return computeExposureAt(getRealMilliseconds());
}

F32 kvGuiFullScreenFilter::computeExposureAt(U32 nowMs) {
    // Unsigned subtraction keeps the interval right when the millisecond counter wraps round.
    if (nowMs - lastSample < SampleIntervalMs) {
        return exposure;
    }
    lastSample = nowMs;
    GameConnection* connection = GameConnection::getConnectionToServer();
    ShapeBase* control = connection ? connection->getControlObject() : nullptr;
    if (!control || !gClientSceneGraph || !gClientSceneGraph->getLightManager()) {
        return exposure;
    }
    const Point3F eye = control->getPosition();
    Point3F forward;
    control->getTransform().rotateVectorTo(Point3F(0.0f, 1.0f, 0.0f), forward);
    forward.normalize();
    gClientSceneGraph->getLightManager()->getLights(mLights);
    F32 seen = 0.0f;
    for (LightDescription* light : mLights) {
        seen += lightWeight(*light, eye, forward);
    }
    // Emptied so that no light pointer is kept past this sample.
    mLights.clear();
    // With 0.5 seen, the shortfall of 0.5 is held to 0.3 and the target is 1.3, so an exposure of
    // 1 moves to 1.06. From 1 upwards the target is 1.
    const F32 target = 1.0f + std::clamp(1.0f - seen, 0.0f, 0.3f);
    exposure += (target - exposure) * 0.2f;
    return exposure;
}

F32 kvGuiFullScreenFilter::lightWeight(LightDescription& light, const Point3F& eye,
                                       const Point3F& forward) const {
    const bool far = isFarLight(light);
    const F32 range = far ? std::numeric_limits<F32>::max() : modelRange(light);
    if (range <= 0.0f) {
        return 0.0f;
    }
    const Point3F point = far ? eye - light.direction * FarLightDistance : light.position;
    RayHitInfo hit;
    // A light counts fully or not at all: one occluder on the line from the eye takes away its
    // whole weight.
    if (Container::clientContainer().rayCast(eye, point, OccluderMask, &hit)) {
        return 0.0f;
    }
    const Point3F toLight = point - eye;
    F32 strength = 0.0f;
    if (far) {
        const ColorF& c = light.color;
        const ColorF& a = light.ambientColor;
        strength = (c.red + a.red + c.green + a.green + c.blue + a.blue) * 0.666f;
    } else {
        const F32 distance = toLight.length();
        if (distance == 0.0f) {
            return 0.0f;
        }
        // Gives 1 at the light's range and grows as the eye comes closer: a range of 10 at a
        // distance of 5 gives 4, which is also the cap applied below.
        strength = range * range / (distance * distance);
    }
    if (strength <= 0.0f) {
        return 0.0f;
    }
    Point3F direction = toLight;
    direction.normalize();
    // Only the horizontal parts are compared. With a level view a light straight ahead gives 1,
    // one directly overhead 0.7 and one directly behind 0.4.
    const F32 facing = (direction.x * forward.x + direction.y * forward.y) * 0.3f + 0.7f;
    return std::clamp(strength, 0.0f, 4.0f) * facing;
}

void kvGuiFullScreenFilter::render(const Point2I& offset, const RectI& updateRect) {
    const F32 scale = computeExposure();
    const ColorF c(kvExposure.red * scale, kvExposure.green * scale, kvExposure.blue * scale,
                   kvExposure.alpha * scale);
    glEnable(GL_BLEND);
    // The result is twice the colour times the screen, so 0.5 is neutral: a kvExposure of 0.5 at a
    // scale of 1.2 becomes 0.6 and brightens 1.2 times. OpenGL clamps the colour to 1, so this
    // single pass at most doubles the screen.
    glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
    glDisable(GL_TEXTURE_2D);
    glColor4f(c.red, c.green, c.blue, c.alpha);
    const RectI area(offset, getExtent());
    // glRecti takes two opposite corners, not a corner and a size.
    glRecti(area.point.x, area.point.y, area.point.x + area.extent.x, area.point.y + area.extent.y);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_BLEND);
    renderChildren(offset, updateRect);
}
