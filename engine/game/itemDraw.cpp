// Item: the drawing of an item, turning when it rotates, and its shadow's refresh flags.
#include "game/item.h"

#include "lighting/shapeShadow.h"
#include "math/mScalar.h"
#include "math/mathBackend.h"
#include "platform/platformTime.h"

namespace {
const F32 SecondsPerTurn = 3.0f;
} // namespace

void Item::drawShape(SceneRenderPass* pass, SceneRenderImage* image) {
    if (mRotate) {
        // Every rotating item shows the same phase of one turn per three seconds.
        const F32 seconds = F32(getAccumulatedTimeMs()) / 1000.0f;
        Point3F position;
        getRenderTransform().getColumn(3, position);
        Matrix44F turned;
        MathBackend::eulerPositionToMatrix(Point3F(0.0f, 0.0f, seconds / SecondsPerTurn * Math::TwoPi),
                                           position, turned);
        applyRenderTransform(turned);
    }
    ShapeBase::drawShape(pass, image);
    // A resting item keeps its shadow; a rotating one keeps its texture as well.
    for (LightingProperties::ShadowEntry& entry : lightingProperties().shadows) {
        entry.shadow->movementFrozen = mAtRest;
        entry.shadow->animationFrozen = mAtRest || mRotate;
    }
}
