// Player: the water surface the avatar stands in, where its wake is emitted.
#include "game/player.h"

#include "sim/container.h"
#include "sim/objectTypes.h"
#include "sim/rayHitInfo.h"
#include "terrain/waterBlock.h"

#include <cmath>

bool Player::findWaterSurface(Point3F* surface) {
    // The height did not change: the surface is where it was.
    if (std::fabs(mTracker.positionChange.z) < 0.001f) {
        *surface = mWaterSurface;
        return mWaterSurfaceFound;
    }
    mWaterSurfaceFound = false;
    const Point3F position = getPosition();
    const Point3F top(position.x, position.y, position.z + getObjBox().extents().z);
    RayHitInfo hit;
    hit.clearForCast();
    Container* container = getContainer();
    if (container && container->rayCast(top, position, WaterObjectType, &hit)) {
        const WaterBlock* block = dynamic_cast<WaterBlock*>(hit.object);
        if (block && WaterBlock::isWaterLiquid(block->liquidType())) {
            mWaterSurfaceFound = true;
            mWaterSurface = hit.point;
        }
    }
    *surface = mWaterSurface;
    return mWaterSurfaceFound;
}
