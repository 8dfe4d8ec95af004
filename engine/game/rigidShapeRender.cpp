// RigidShape: the debug picture drawn over the shape while "GameBase::boundingBox" is set
// (the shared one of the rigid-body steps).
#include "game/rigidShape.h"

void RigidShape::drawShape(SceneRenderPass* pass, SceneRenderImage* image) {
    Parent::drawShape(pass, image);
    if (smShowBoundingBox) {
        RigidBodySteps::drawCollisionDebug(*this, mRigidData ? mRigidData->massCenter : Point3F(),
                                           mCollisionList);
    }
}
