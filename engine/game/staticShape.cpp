// StaticShape: registration, adding, mounting, the ghost update and the script switches.
#include "game/staticShape.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/simObjectPtr.h"
#include "core/bitStream.h"
#include "game/moveManager.h"
#include "lighting/shapeLighting.h"
#include "lighting/shapeShadow.h"
#include "sim/netConnection.h"
#include "platform/platformString.h"
#include "sim/objectTypes.h"
#include "ts/tsShape.h"

// Ties a ghosted shape to its datablock, its mount and two script switches. onNewDataBlock stores
// the StaticShapeData that onAdd insists on, so an accepted datablock has to come first. On the
// server, setTransform, onUnmount and setAmOn mark mask bits that packUpdate turns into stream
// data, and unpackUpdate reads the same fields in the same order. While mounted, the shape takes
// its transform from its mount in tick and blendTicks, on each side separately.
IMPLEMENT_CO_NETOBJECT(StaticShape);
IMPLEMENT_CO_NETOBJECT(ScopeAlwaysShape);

StaticShape::StaticShape() {
    addTypeMask(StaticObjectType | StaticShapeObjectType);
}

StaticShape::~StaticShape() = default;

void StaticShape::registerShapeLightingFields() {
    Parent::registerFields();
    declareShapeLightingFields();
}

void StaticShape::registerFields() {
    registerShapeLightingFields();
    // The lighting library reads the on-state that picks a static shape's ambient colour.
    setShapeOnStateFunction([](SceneObject* object) {
        // The cast gives null for a null pointer or for an object of another class, and both count
        // as on.
        const StaticShape* shape = dynamic_cast<StaticShape*>(object);
        return !shape || shape->getAmOn();
    });
}

void StaticShape::setupLights() {
    setupShapeLights(lightingProperties(), this);
}

void StaticShape::resetLights() {
    resetShapeLights(lightingProperties(), this);
}

void StaticShape::registerGlobals() {
    ShapeBase::registerGlobals();
}

bool StaticShape::onAdd() {
    if (!Parent::onAdd() || !mStaticData) {
        return false;
    }
    // These bits are added before the shape enters the world, and the mask limits what a datablock
    // can set: a dynamicType of -1 is 0xFFFFFFFF and adds 0x40FFFFFF.
    addTypeMask(U32(mStaticData->dynamicType) & StaticShapeData::DynamicTypeBits);
    addToWorld();
    scriptOnAdd();
    return true;
}

bool StaticShape::onNewDataBlock(GameBaseData* dataBlock) {
    // The cast comes before the parent's call, so a null or a datablock of another class is
    // refused before the parent sees it. mStaticData changes only after both have accepted.
    StaticShapeData* data = dynamic_cast<StaticShapeData*>(dataBlock);
    if (!data || !Parent::onNewDataBlock(dataBlock)) {
        return false;
    }
    mStaticData = data;
    scriptOnNewDataBlock();
    return true;
}

void StaticShape::onUnmount(ShapeBase*, S32) {
    // While mounted, tick moves the shape without marking it dirty, so the place where it comes
    // off has to be marked for sending here.
    markDirty(PositionMask);
}

void StaticShape::setTransform(const Matrix44F& transform) {
    Parent::setTransform(transform);
    if (isServerObject()) {
        markDirty(PositionMask);
    }
}

// The tick's callbacks may delete the shape; nothing is touched after that.
void StaticShape::tick(const MoveCommand* move) {
    SimObjectPtr<StaticShape> self(this);
    Parent::tick(move);
    // A controlling client's triggers work the images while the shape is intact.
    if (!self.isNull() && move && getDamageState() == Enabled) {
        for (U32 slot = 0; slot < MaxMountedImages && !self.isNull(); ++slot) {
            setImageTrigger(slot, move->trigger[slot] != 0);
        }
    }
    if (self.isNull()) {
        return;
    }
    if (mMount.object) {
        Matrix44F transform;
        mMount.object->getMountTransform(U32(mMount.node), &transform);
        // Each side follows its mount by itself; nothing is sent.
        Parent::setTransform(transform);
        applyRenderTransform(transform);
    }
}

void StaticShape::blendTicks(F32) {
    if (mMount.object) {
        Matrix44F transform;
        // This is the mount's render transform, not the simulated one that tick uses, so the shape
        // is drawn in step with its mount between ticks.
        mMount.object->getRenderMountTransform(U32(mMount.node), &transform);
        applyRenderTransform(transform);
    }
    // A static shape keeps its shadow polygons; without sequences it keeps its texture too.
    const bool animated =
        shapeData() && shapeData()->shape() && !shapeData()->shape()->sequences.empty();
    for (LightingProperties::ShadowEntry& entry : lightingProperties().shadows) {
        entry.shadow->movementFrozen = true;
        if (!animated) {
            entry.shadow->animationFrozen = true;
        }
    }
}

void StaticShape::setPoweredState(bool powered) {
    if (isServerObject()) {
        mPoweredState = powered;
    }
}

void StaticShape::setAmOn(bool on) {
    mAmOn = on;
    if (isServerObject()) {
        // All 32 bits are marked, so the next update carries the transform, scale and lighting as
        // well. On a client the call changes the local copy alone, until an update overwrites it.
        markDirty(0xFFFFFFFFu);
    }
}

U32 StaticShape::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 retry = Parent::packUpdate(connection, mask, stream);
    if (stream->writeBool((mask & PositionMask) != 0)) {
        stream->writeTransformQuat(getTransform());
        const Point3F& scale = getScale();
        stream->writePoint3F(scale);
    }
    // Both switches are written whatever the mask holds, which is why setPoweredState needs no
    // mask bit of its own.
    stream->writeBool(mPoweredState);
    stream->writeBool(mAmOn);
    packShapeLighting(LightingMask, this, connection, mask, stream);
    return retry;
}

void StaticShape::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    // After a failed read the stream position means nothing, so reading stops and the fields below
    // keep their old values.
    if (stream->hasError() || NetConnection::getPacketError()[0]) {
        return;
    }
    if (stream->readBool()) {
        Matrix44F transform;
        stream->readTransformQuat(transform);
        Point3F scale;
        stream->readPoint3F(&scale);
        // On a client setTransform marks nothing dirty. The render transform is set along with it,
        // so the shape is drawn at the new place without waiting for a blend.
        setTransform(transform);
        applyRenderTransform(transform);
        setScale(scale);
    }
    mPoweredState = stream->readBool();
    mAmOn = stream->readBool();
    unpackShapeLighting(this, connection, stream);
}

ScopeAlwaysShape::ScopeAlwaysShape() {
    setNetFlags(Ghostable | ScopeAlways);
    addTypeMask(StaticShadowCasterObjectType);
}

void ScopeAlwaysShape::registerFields() {
    Parent::registerFields();
}

void ScopeAlwaysShape::registerGlobals() {
    ShapeBase::registerGlobals();
}

ConsoleMethod(StaticShape, setPoweredState, void, 3, 3, "(bool)") {
    object->setPoweredState(stringToBool(argv[2]));
}

ConsoleMethod(StaticShape, getPoweredState, bool, 2, 2, "()") {
    return object->getPoweredState();
}

ConsoleMethod(StaticShape, setAmOn, void, 3, 3, "(bool)") {
    object->setAmOn(stringToBool(argv[2]));
}

ConsoleMethod(StaticShape, getAmOn, bool, 2, 2, "()") {
    return object->getAmOn();
}
