// kvUniversalStaticLight's drawing: the flare or editor icon of the animated light, and while
// editing the guide lines of its radius and its spot cone.
#include "game/kvUniversalStaticLight.h"

#include "math/mMathFn.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneRenderPass.h"

#include <cmath>

void kvUniversalStaticLight::renderObject(SceneRenderPass* pass) {
    const bool editing = NetObject::isEditorActive();
    if (!lightData() || (!lightData()->flareOn && !editing)) {
        return;
    }
    fxLight::renderObject(pass);
    if (editing && mStaticData) {
        drawGuideLines(pass);
    }
}

void kvUniversalStaticLight::drawGuideLines(SceneRenderPass* pass) {
    const F32 radius = mStaticData->radius;
    const F32 half = F32(degreesToRadians(mStaticData->spotAngle * 0.5f));
    const F32 across = radius * std::sin(half);
    const F32 along = radius * std::cos(half);
    // The radius along the object's z axis, then the cone's four edges around it.
    const Point3F ends[5] = {{0.0f, 0.0f, radius},   {across, 0.0f, along},
                             {0.0f, across, along},  {-across, 0.0f, along},
                             {0.0f, -across, along}};
    const Matrix44F& transform = getTransform();
    Point3F origin(0.0f, 0.0f, 0.0f);
    transform.transformPointInPlace(origin);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    pass->applyProjection();
    glMatrixMode(GL_MODELVIEW);
    glBlendFunc(GL_ONE, GL_ZERO);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_LINES);
    for (U32 i = 0; i < 5; ++i) {
        Point3F end = ends[i];
        transform.transformPointInPlace(end);
        if (i == 0) {
            glColor3f(0.0f, 1.0f, 0.0f);
        } else {
            glColor3f(1.0f, 1.0f, 0.0f);
        }
        glVertex3f(origin.x, origin.y, origin.z);
        glVertex3f(end.x, end.y, end.z);
    }
    glEnd();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}
