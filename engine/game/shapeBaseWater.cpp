// ShapeBase: what the liquids and physical zones around a shape do to it (drag, buoyancy,
// gravity, applied force), and whether a point lies under water.
#include "game/shapeBase.h"

#include "game/avatarFacts.h"
#include "game/physicalZone.h"
#include "terrain/waterBlock.h"

#include <algorithm>

namespace {
// What the liquids and zones around a shape do to it, gathered in one container visit.
struct Surroundings {
    ShapeBase* shape = nullptr;
    Box3F box; // the shape's world box
    // A multiplier, so 1 leaves gravity as it is when no zone applies.
    F32 gravity = 1.0f;
    Point3F force;
    F32 coverage = 0.0f;
    U32 liquidType = 0;
    F32 liquidHeight = 0.0f;
    F32 density = 0.0f;
    F32 viscosity = 0.0f;
};

void addLiquid(SceneObject* object, Surroundings& around) {
    WaterBlock* block = dynamic_cast<WaterBlock*>(object);
    if (!block) {
        around.coverage = 0.0f;
        return;
    }
    around.liquidType = 0;
    const Box3F& water = block->getWorldBox();
    if (!water.overlapsBox(around.box)) {
        return;
    }
    around.liquidType = U32(block->liquidType());
    const F32 height = around.box.max.z - around.box.min.z;
    // The covered share of the box's height: a box from z = 0 to 2 in water with its top at 0.5
    // gives 0.25. A box that does not rise above the water, or has no height, counts as fully
    // covered, which also avoids dividing by zero.
    around.coverage = around.box.max.z > water.max.z && height > 0.0f
                          ? (water.max.z - around.box.min.z) / height
                          : 1.0f;
    // Overlapping liquids do not add up; a later block overwrites these values.
    around.density = block->density();
    around.viscosity = block->viscosity();
    around.liquidHeight = block->getSurfaceHeight();
}

// Container callback; user must point to the Surroundings that updateWaterCoverage passes in.
void addSurrounding(SceneObject* object, void* user) {
    Surroundings& around = *static_cast<Surroundings*>(user);
    if (object->getTypeMask() & WaterObjectType) {
        addLiquid(object, around);
        return;
    }
    PhysicalZone* zone = dynamic_cast<PhysicalZone*>(object);
    if (!zone || !zone->testObject(around.shape) || !zone->isActive()) {
        return;
    }
    // Zones combine: two with a gravity factor of 0.5 give 0.25, while their forces add up.
    around.gravity *= zone->gravityMod();
    around.force = around.force + zone->appliedForce();
    // An avatar carrying one of the zone's exemption bits feels no radial force.
    const AvatarFacts* avatar = dynamic_cast<const AvatarFacts*>(around.shape);
    if (avatar && (avatar->zoneExemptionsMask() & zone->exemptionsMask()) != 0) {
        return;
    }
    around.force = around.force + zone->radialForceAt(around.shape->getPosition());
}
} // namespace

// Starts from the datablock's plain drag and no buoyancy on every call, so nothing from an earlier
// visit lingers once the shape has left the water.
void ShapeBase::updateWaterCoverage() {
    const F32 drag = mShapeData ? mShapeData->drag : 0.0f;
    mDrag = drag;
    mBuoyancy = 0.0f;
    Surroundings around;
    around.shape = this;
    around.box = getWorldBox();
    // Outside a container the defaults apply: normal gravity, no force and no coverage.
    if (Container* container = getContainer()) {
        container->visitObjectsInBox(around.box, WaterObjectType | PhysicalZoneObjectType,
                                     addSurrounding, &around);
    }
    mGravityMod = around.gravity;
    mAppliedForce = around.force;
    mWaterCoverage = std::clamp(around.coverage, 0.0f, 1.0f);
    mLiquidType = around.liquidType;
    mLiquidHeight = around.liquidHeight;
    // Under a tenth of coverage the liquid changes neither drag nor buoyancy, though the coverage
    // itself is still recorded.
    if (mWaterCoverage >= 0.1f) {
        // Half covered, with a drag of 2 and a viscosity of 3, this gives 0.5 * 2 * 3 = 3.
        mDrag = mWaterCoverage * drag * around.viscosity;
        const F32 ownDensity = mShapeData ? mShapeData->density : 0.0f;
        // The liquid's density relative to the shape's, scaled by coverage; a shape without
        // density gets no buoyancy instead of a division by zero.
        mBuoyancy = ownDensity != 0.0f ? mWaterCoverage * around.density / ownDensity : 0.0f;
    }
}

namespace {
struct WaterProbe {
    Point3F point;
    bool inWater = false;
};

void probeWater(SceneObject* object, void* user) {
    WaterProbe& probe = *static_cast<WaterProbe*>(user);
    const WaterBlock* block = dynamic_cast<WaterBlock*>(object);
    if (block && WaterBlock::isWaterLiquid(block->liquidType()) &&
        block->isPointUnderwater(probe.point)) {
        // Set but never cleared here, so one matching block is enough whatever the visiting order.
        probe.inWater = true;
    }
}
} // namespace

bool ShapeBase::isPointInWater(const Point3F& point) const {
    // Client and server objects live in separate containers, so the probe must search the one on
    // its own side.
    Container& container = isGhost() ? Container::clientContainer() : Container::serverContainer();
    WaterProbe probe;
    probe.point = point;
    // A box of no size limits the visit to water around the point; probeWater then makes the exact
    // test.
    container.visitObjectsInBox(Box3F(point, point), WaterObjectType, probeWater, &probe);
    return probe.inWater;
}
