// Item: its datablock (fields and stream), life, placement, collision exception and the
// convex movers meet it by.
#include "game/item.h"

#include "collision/abstractPolyList.h"
#include "console/consoleCall.h"
#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "console/simSet.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "math/mathBackend.h"

#include <cmath>

// Describes an item's datablock by one table, which drives registration, packing and unpacking,
// and handles the item's life, placement and collision shape. The datablock must arrive through
// onNewDataBlock before onAdd, which refuses an item without one and reads its type bits and light
// type. Placement and velocity changes wake the item and mark bits for the ghost update, while
// blendTicks moves only the render transform. Movers meet the item through box convexes, which
// live in the item's ring until purged or until the item goes.
IMPLEMENT_CO_DATABLOCK(ItemData);
IMPLEMENT_DATABLOCK_PTR_TYPE(ItemData);
IMPLEMENT_CO_NETOBJECT(Item);

F32 Item::smMinWarpTicks = 0.5f;
S32 Item::smMaxWarpTicks = 3;

namespace {
const EnumTable::Value LightTypeValues[] = {
    {ItemData::NoLight, "NoLight"},
    {ItemData::ConstantLight, "ConstantLight"},
    {ItemData::PulsingLight, "PulsingLight"},
};
const EnumTable LightTypeTable = {3, LightTypeValues};

// writeUnitFloat holds each unit float to 0..1.
constexpr U32 ItemUnitBits = 10;
// Two bits hold 0 to 3, which covers the three light types with one value to spare; a fifth type
// would need a wider field on both ends.
constexpr U32 ItemLightTypeBits = 2;
constexpr U32 ItemLightColorBits = 7;

typedef ItemData ItemBlock;
typedef DataBlockField::Wire W;

// Registration follows the list; the stream follows the steps: the friction, elasticity and
// stickiness, the gravity and speed limit when they differ from a new datablock's, and the
// light behind a flag of its own, set when its type is not NoLight.
constexpr U8 ItemLightStep = 6;

// Puts a light field behind the flag of step 6. For a NoLight datablock none of these fields is
// sent, and the receiving side keeps its constructor values for them.
DataBlockField itemLight(const char* name, const S32& type, U32 offset, W form, U8 step) {
    return dataBlockField(name, type, offset).sent(form, step).behind(ItemLightStep);
}

// Place in the list and place in the stream are separate: the flag entry comes last here, yet its
// step 6 puts it before the light fields 7 to 11. Entries without a step, pickUpName and
// dynamicType, are not in this stream, so a datablock filled from it keeps its own values for
// them.
const DataBlockField ItemFields[] = {
    dataBlockField("pickUpName", TypeString, Offset(pickUpName, ItemBlock)),
    dataBlockField("friction", TypeF32, Offset(friction, ItemBlock))
        .sent(W::UnitFloat, 1)
        .inBits(ItemUnitBits),
    dataBlockField("elasticity", TypeF32, Offset(elasticity, ItemBlock))
        .sent(W::UnitFloat, 2)
        .inBits(ItemUnitBits),
    dataBlockField("sticky", TypeBool, Offset(sticky, ItemBlock)).sent(W::Bool, 3),
    dataBlockField("gravityMod", TypeF32, Offset(gravityMod, ItemBlock))
        .sent(W::UnitFloat, 4)
        .whenChanged()
        .inBits(ItemUnitBits),
    dataBlockField("maxVelocity", TypeF32, Offset(maxVelocity, ItemBlock))
        .sent(W::F32, 5)
        .whenChanged(),
    dataBlockField("dynamicType", TypeS32, Offset(dynamicType, ItemBlock)),
    itemLight("lightType", TypeEnum, Offset(lightType, ItemBlock), W::Bits, 7)
        .inBits(ItemLightTypeBits)
        .enumeratedBy(&LightTypeTable),
    itemLight("lightColor", TypeColorF, Offset(lightColor, ItemBlock), W::UnitRgba, 8)
        .inBits(ItemLightColorBits),
    itemLight("lightTime", TypeS32, Offset(lightTime, ItemBlock), W::S32, 9),
    itemLight("lightRadius", TypeF32, Offset(lightRadius, ItemBlock), W::F32, 10),
    itemLight("lightOnlyStatic", TypeBool, Offset(lightOnlyStatic, ItemBlock), W::Bool, 11),
    dataBlockWireOnly(Offset(lightType, ItemBlock)).sent(W::NonzeroFlag, ItemLightStep),
};

// Gives the values that the whenChanged fields are compared with: a gravityMod of 1 or a
// maxVelocity of -1 is not sent. Both ends must therefore construct the same defaults. The list
// holds this function rather than its result, so the standard datablock is made at the first call
// and not during static initialization.
const void* itemDefaults() {
    // Made once and never destroyed: it is no registered object.
    static const ItemData* const standard = new ItemData;
    return standard;
}

const DataBlockFieldList ItemFieldList = {ItemFields, sizeof(ItemFields) / sizeof(ItemFields[0]),
                                          itemDefaults};

} // namespace

// ---- ItemData ---------------------------------------------------------------------------

ItemData::ItemData() {
    pickUpName = internString("an item");
    drag = 0.5f;
    density = 2.0f;
}

void ItemData::registerFields() {
    Parent::registerFields();
    declareFieldList(ItemFieldList);
}

void ItemData::packToStream(BitStream* stream) {
    // The parent's part comes first here and in unpackFromStream; the two must keep the same order
    // or the fields would be read from the wrong bits.
    Parent::packToStream(stream);
    packDataBlockFields(ItemFieldList, this, stream);
}

void ItemData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(ItemFieldList, this, stream);
}

// ---- Item: life ---------------------------------------------------------------------------

Item::Item() {
    addTypeMask(ItemObjectType);
    mConvex.setOwner(this);
}

Item::~Item() {
    // onRemove empties the ring as well; this covers convexes still held when the item is
    // destroyed.
    mConvexRing.destroyChain();
}

void Item::registerFields() {
    Parent::registerFields();
    beginFieldGroup("Misc");
    declareScalarField("collideable", TypeBool, Offset(mCollideable, Item));
    declareScalarField("static", TypeBool, Offset(mStatic, Item));
    declareScalarField("rotate", TypeBool, Offset(mRotate, Item));
    endFieldGroup("Misc");
}

void Item::registerGlobals() {
    Parent::registerGlobals();
    Con::bindNativeVariable("Item::minWarpTicks", TypeF32, &smMinWarpTicks);
    Con::bindNativeVariable("Item::maxWarpTicks", TypeS32, &smMaxWarpTicks);
}

bool Item::onAdd() {
    // The datablock pointer is set only by onNewDataBlock, so an item that never accepted an
    // ItemData fails to be added.
    if (!Parent::onAdd() || !mItemData) {
        return false;
    }
    // The mask lets just two bits through: a dynamicType of 0x48000001 adds 0x48000000, and the
    // low bit is dropped.
    addTypeMask(U32(mItemData->dynamicType) & ItemData::DynamicTypeBits);
    // An earlier setTransform may have ended the rest if the static flag was set after it, so a
    // static item is put back to rest here.
    if (mStatic) {
        mAtRest = true;
    }
    // Starts interpolation where the item stands; with the origin left in place, blendTicks would
    // draw it there.
    mDelta.position = getPosition();
    const Box3F& box = getObjBox();
    // Centre and half extent come from the box corners: from (-1, -1, 0) to (1, 1, 2) they are (0,
    // 0, 1) and (1, 1, 1).
    mConvex.centre = (box.min + box.max) * 0.5f;
    mConvex.halfExtent = (box.max - box.min) * 0.5f;
    mWorkingQueryBoxSet = false;
    addToWorld();
    if (!isGhost()) {
        scriptOnAdd();
    } else if (mItemData->lightType != ItemData::NoLight) {
        joinLightSet();
    }
    return true;
}

void Item::onRemove() {
    mWorkingQueryBoxSet = false;
    if (!isGhost()) {
        // The script is told before the item leaves the world and before the parent's removal, so
        // it can still look at the item in place.
        scriptOnRemove();
    }
    if (SimSet* lights = isGhost() ? Sim::lightSet() : nullptr) {
        lights->dropObject(this);
    }
    removeFromWorld();
    mConvexRing.destroyChain();
    Parent::onRemove();
}

bool Item::onNewDataBlock(GameBaseData* dataBlock) {
    ItemData* data = dynamic_cast<ItemData*>(dataBlock);
    // A null block or one of another type is refused before the parent sees it, and mItemData
    // changes only once the parent has accepted the block.
    if (!data || !Parent::onNewDataBlock(dataBlock)) {
        return false;
    }
    mItemData = data;
    if (!isGhost()) {
        scriptOnNewDataBlock();
    }
    return true;
}

void Item::onDeleteNotify(SimObject* object) {
    Parent::onDeleteNotify(object);
    // Clears the pointer while the watched object is being deleted, so that it never dangles, and
    // ends the timeout that belonged to it.
    if (object == mCollisionObject) {
        mCollisionObject = nullptr;
        mCollisionTimeout = 0;
    }
}

// ---- Placement and motion -----------------------------------------------------------------

void Item::setTransform(const Matrix44F& transform) {
    Point3F position;
    transform.getColumn(3, position);
    Matrix44F placed;
    // An item that does not rotate keeps only the turn about z. With 1 at (0, 1) and 0 at (1, 1)
    // the angle is atan2(1, 0), a quarter turn; any tilt is dropped. A rotating item keeps the
    // unrotated matrix.
    if (!mRotate) {
        MathBackend::eulerToMatrix(
            Point3F(0.0f, 0.0f, std::atan2(transform(0, 1), transform(1, 1))), placed);
    }
    placed.setColumn(3, position);
    Parent::setTransform(placed);
    if (!mStatic) {
        leaveRest();
    }
    // A placement marks NoWarpMask as well, unlike setVelocity, which marks the position alone.
    markDirty(PositionMask | RotationMask | NoWarpMask);
}

void Item::leaveRest() {
    mAtRest = false;
    mAtRestCounter = 0;
}

void Item::setVelocity(const Point3F& velocity) {
    mVelocity = velocity;
    markDirty(PositionMask);
    // Clearing the rest state also zeroes its counter, so the count towards rest starts over.
    leaveRest();
}

void Item::applyImpulse(const Point3F&, const Point3F& impulse) {
    // Without a datablock, or with a mass of 0, the mass counts as 1, which avoids a division by
    // zero. An impulse of (0, 0, 10) on mass 2 sets the velocity to (0, 0, 5).
    const F32 mass = mShapeData && mShapeData->mass != 0.0f ? mShapeData->mass : 1.0f;
    setVelocity(impulse * (1.0f / mass));
}

void Item::setRotating(bool rotate) {
    mRotate = rotate;
    markDirty(RotateFlagMask);
}

void Item::setCollisionTimeout(ShapeBase* object, U32 timeoutTicks) {
    // The old object's watch has to go before the pointer is overwritten. Setting the same object
    // again removes and adds its watch, and null leaves no watch and a timeout of 0.
    if (mCollisionObject) {
        removeDeleteWatch(mCollisionObject);
    }
    mCollisionObject = object;
    mCollisionTimeout = object ? timeoutTicks : 0;
    if (object) {
        addDeleteWatch(object);
    }
    markDirty(CollisionMask);
}

void Item::blendTicks(F32 fraction) {
    Matrix44F transform = getTransform();
    // The fraction runs backwards: 0 is the end of the last tick and 1 its start. With position
    // (0, 0, 4) and vector (0, 0, 2), a fraction of 0.5 draws the item at (0, 0, 5).
    transform.setColumn(3, mDelta.position + mDelta.positionVector * fraction);
    applyRenderTransform(transform);
    mDelta.blend = fraction;
}

// ---- Collision primitives -----------------------------------------------------------------

void Item::collectConvexes(const Box3F& query, Convex* querier) {
    mConvexRing.purgeOrphans();
    // A querier that already has this item's box in its working set gets no second one, so
    // repeated queries do not pile up convexes.
    if (!query.overlapsBox(getWorldBox()) || querier->findInWorkingSet(this, BoxConvexType)) {
        return;
    }
    BoxConvex* convex = new OrthoBoxConvex;
    convex->setOwner(this);
    convex->setFromBox(getObjBox());
    // The ring keeps the convex for the item, which destroys it with the chain; the querier is
    // only paired with it.
    mConvexRing.enlist(convex);
    querier->pairWith(convex);
}

bool Item::emitPolygons(AbstractPolyList* list, const Box3F&, const Point3F&, F32) {
    Matrix44F placed;
    // Only the position is copied, so the box stays axis-aligned even when the item is turned. The
    // query box and sphere are not looked at, and the result is true wherever they lie.
    placed.setColumn(3, getPosition());
    list->setCurrentObject(this);
    list->applyObjectTransform(placed, getScale());
    list->emitBox(getObjBox());
    return true;
}
