// ShapeBase: the shell casings its images throw, as client debris from the eject node.
#include "game/shapeBase.h"

#include "game/debris.h"
#include "game/shapeImage.h"
#include "math/mRandom.h"
#include "math/mScalar.h"
#include "math/mathUtils.h"

#include <cmath>

void ShapeBase::ejectShellCasing(U32 slot) {
    if (slot >= MaxMountedImages) {
        return;
    }
    const ShapeBaseImageData* image = mMountedImages[slot].dataBlock;
    if (!image || !image->casing) {
        return;
    }
    Matrix44F ejectTransform;
    getImageTransform(slot, image->ejectNode, &ejectTransform);
    Point3F start;
    ejectTransform.getColumn(3, start);

    // A spread of up to the variance on both sides, about the exit direction in image space.
    const F32 v = image->shellExitVariance * Math::DegreesToRadians;
    const F32 a = mRandomFloatInRange(-v, v);
    const F32 b = mRandomFloatInRange(-v, v);
    Point3F direction(std::sin(a), 1.0f, std::sin(b));
    direction.normalize();
    Point3F exit = image->shellExitDir;
    exit.normalize();
    Matrix44F exitFrame;
    mOrientationFromDirection(exitFrame, exit);
    exitFrame.rotateVector(direction);
    getTransform().rotateVector(direction);

    Debris* casing = new Debris;
    casing->setDataBlock(image->casing);
    casing->setTransform(getTransform());
    if (!casing->addToSim()) {
        delete casing;
        return;
    }
    casing->setPositionVelocity(start, direction * image->shellVelocity);
}
