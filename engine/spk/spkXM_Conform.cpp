// The box, ground and mounted-image-node conform modifiers and their datablocks.
#include "spk/spkXM_Conform.h"

#include "spk/spkConstraint.h"

#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "game/shapeBase.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "sim/rayHitInfo.h"

// Fits an effect's placement to the world: to a face of an object's box, to the surface below or
// above it, or to a node of a mounted image. A datablock carries the settings through the stream,
// and its createModifier builds the runtime object whose applyModifier rewrites the caller's
// position and orientation in place. When the object, shape or ray hit is absent, the placement
// stays as it came in. The mounted-image kind needs start to run first, since that is where it
// picks its constraint.
IMPLEMENT_CO_DATABLOCK(spkXM_BoxConformData);
IMPLEMENT_CO_DATABLOCK(spkXM_GroundConformData);
IMPLEMENT_CO_DATABLOCK(spkXM_MountedImageNodeData);

namespace {

// The unsigned names are second spellings of the positive faces. The count in the table below must
// match the number of rows here.
const EnumTable::Value BoxAlignmentValues[] = {
    {spkXM_BoxConformData::PosX, "+x"}, {spkXM_BoxConformData::NegX, "-x"},
    {spkXM_BoxConformData::PosY, "+y"}, {spkXM_BoxConformData::NegY, "-y"},
    {spkXM_BoxConformData::PosZ, "+z"}, {spkXM_BoxConformData::NegZ, "-z"},
    {spkXM_BoxConformData::PosX, "x"},  {spkXM_BoxConformData::PosY, "y"},
    {spkXM_BoxConformData::PosZ, "z"},
};
const EnumTable BoxAlignmentTable = {9, BoxAlignmentValues};

constexpr F32 RayReach = 10000.0f;
// Starting a ray this far to the other side of the position lets it still meet a surface the
// effect already rests on.
constexpr F32 RayLift = 0.1f;

// Gives the log call's %s an empty string when the object has no name, as a null there is
// undefined behaviour.
const char* spkXM_ConformNameOf(const SimObject* object) {
    const char* name = object->getObjectName();
    return name ? name : "";
}

} // namespace

// Replaces one coordinate with that of the chosen face and keeps the other two. With a box from z
// 2 to z 4.5, "-z" puts the effect at z 2 and "+z" at z 4.5. The box is read anew on each update,
// so the effect follows a moving object.
void spkXM_BoxConform::applyModifier(F32, F32, Point3F& position, Matrix44F&, Point3F&,
                                     Point3F&) {
    SceneObject* object = sceneObjectOf(positionConstraint());
    if (!object) {
        return;
    }
    const Box3F& box = object->getWorldBox();
    switch (mAlignment) {
    case spkXM_BoxConformData::PosX: position.x = box.max.x; break;
    case spkXM_BoxConformData::NegX: position.x = box.min.x; break;
    case spkXM_BoxConformData::PosY: position.y = box.max.y; break;
    case spkXM_BoxConformData::NegY: position.y = box.min.y; break;
    case spkXM_BoxConformData::PosZ: position.z = box.max.z; break;
    case spkXM_BoxConformData::NegZ: position.z = box.min.z; break;
    // A number outside the enum can arrive through the stream; it leaves the position alone.
    default: break;
    }
}

// The container is chosen once, here. The datablock is kept by pointer and read on each update, so
// it has to outlive the modifier.
spkXM_GroundConform::spkXM_GroundConform(spkEffectWrapper* wrapper,
                                         spkXM_GroundConformData* data, bool onServer)
    : spkXM_WeightedBase(wrapper, data), mBlock(data),
      mContainer(onServer ? &Container::serverContainer() : &Container::clientContainer()) {}

void spkXM_GroundConform::applyModifier(F32, F32 elapsed, Point3F& position,
                                        Matrix44F& orientation, Point3F&, Point3F&) {
    RayHitInfo hit;
    bool found = false;
    // With interiors on, the nearest surface matters, as the effect may be inside a building: a
    // ray from the top of the sky would stop at the roof. So the search goes down first and turns
    // upward only when nothing lies below. From z 50 the first ray runs from 50.1 to -9950, the
    // second from 49.9 to 10050.
    if (mBlock->conformToInteriors) {
        const U32 mask =
            U32(InteriorObjectType) | (mBlock->conformToTerrain ? U32(TerrainObjectType) : 0u);
        const Point3F above(position.x, position.y, position.z + RayLift);
        const Point3F below(position.x, position.y, position.z - RayLift);
        found = mContainer->rayCast(above, position - Point3F(0.0f, 0.0f, RayReach), mask, &hit) ||
                mContainer->rayCast(below, position + Point3F(0.0f, 0.0f, RayReach), mask, &hit);
    } else if (mBlock->conformToTerrain) {
        // Terrain alone needs just one ray, from far above to far below, which finds the ground
        // whichever side of it the effect is on.
        found = mContainer->rayCast(position + Point3F(0.0f, 0.0f, RayReach),
                                    position - Point3F(0.0f, 0.0f, RayReach), TerrainObjectType,
                                    &hit);
    }
    // The hit record is meaningful only after a successful cast; with both surface flags off no
    // ray is cast and this returns too.
    if (!found) {
        return;
    }
    const F32 w = computeWeight(elapsed);
    // Blends from the incoming height to the target. With the hit at z 10, height 0.5, an incoming
    // z of 20 and weight 0.25, the result is 0.25 * 10.5 + 0.75 * 20 = 17.625.
    position.z = w * (hit.point.z + mBlock->height) + (1.0f - w) * position.z;
    if (!mBlock->conformOrientation) {
        return;
    }
    // Rebuilds the axes around the surface normal while keeping the heading. For forward (0, 1, 0)
    // and normal (0, -0.6, 0.8), right comes out as (1, 0, 0) and forward as (0, 0.8, 0.6),
    // pointing up the slope.
    Point3F up = hit.normal;
    up.normalize();
    Point3F forward;
    orientation.getColumn(1, forward);
    Point3F right;
    mCrossProduct(forward, up, right);
    if (right.lengthSquared() == 0.0f) {
        return; // facing along the normal: no right axis to keep
    }
    right.normalize();
    // The order of the operands matters: up cross right gives forward, while the reverse would
    // turn the effect round.
    mCrossProduct(up, right, forward);
    orientation.setColumn(0, right);
    orientation.setColumn(1, forward);
    orientation.setColumn(2, up);
}

// If neither constraint leads to a shape, mSource stays null and applyModifier does nothing.
void spkXM_MountedImageNode::start(F32) {
    for (spkConstraint* constraint : {orientConstraint(), positionConstraint()}) {
        if (dynamic_cast<ShapeBase*>(sceneObjectOf(constraint))) {
            mSource = constraint;
            return;
        }
    }
    Con::logErrorIn(Con::LogSystem::General, "spkXM_MountedImageNode: failed to find a ShapeBase "
                                        "derived constraint source.");
}

void spkXM_MountedImageNode::applyModifier(F32, F32, Point3F& position, Matrix44F& orientation,
                                           Point3F&, Point3F&) {
    // The object is fetched again on each update, because the constraint may lose it or come to
    // hold another.
    ShapeBase* shape = mSource ? dynamic_cast<ShapeBase*>(mSource->getSceneObject()) : nullptr;
    if (!shape) {
        return;
    }
    // The node is looked up by name only when the shape changes, which also keeps a failed lookup
    // from logging on each update. An unset or empty name leaves the node at -1 without an error.
    if (shape != mShape) {
        mShape = shape;
        mNode = -1;
        if (mBlock->nodeName && mBlock->nodeName[0]) {
            mNode = shape->findImageNode(mBlock->imageSlot, mBlock->nodeName);
            if (mNode < 0) {
                Con::logErrorIn(Con::LogSystem::General,
                                "spkXM_MountedImageNode: failed to find nodeName, \"%s\".",
                                mBlock->nodeName);
            }
        }
    }
    shape->getImageNodeTransform(mBlock->imageSlot, mNode, &orientation);
    // The translation column of the node's transform becomes the position, so both parts agree.
    orientation.getColumn(3, position);
}

namespace {

typedef DataBlockField::Wire W;

const DataBlockField SpkXM_BoxConformDataFields[] = {
    dataBlockField("boxAlignment", TypeEnum, Offset(boxAlignment, spkXM_BoxConformData))
        .enumeratedBy(&BoxAlignmentTable)
        .sent(W::S32, 1),
};

const DataBlockFieldList SpkXM_BoxConformDataFieldList =
    dataBlockFieldList(SpkXM_BoxConformDataFields);

} // namespace

void spkXM_BoxConformData::registerFields() {
    Parent::registerFields();
    declareFieldList(SpkXM_BoxConformDataFieldList);
}

// The parent's fields go first here and in unpackFromStream; both use the same list, and the two
// must stay in step or later fields are misread.
void spkXM_BoxConformData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(SpkXM_BoxConformDataFieldList, this, stream);
}

void spkXM_BoxConformData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(SpkXM_BoxConformDataFieldList, this, stream);
}

// The alignment is copied on construction, so a later change to the datablock reaches new
// modifiers only.
spkXM_Base* spkXM_BoxConformData::createModifier(spkEffectWrapper* wrapper, bool) {
    return new spkXM_BoxConform(wrapper, this);
}

namespace {

const DataBlockField SpkXM_GroundConformDataFields[] = {
    dataBlockField("height", TypeF32, Offset(height, spkXM_GroundConformData)).sent(W::F32, 1),
    dataBlockField("conformToTerrain", TypeBool, Offset(conformToTerrain, spkXM_GroundConformData))
        .sent(W::BoolByte, 2),
    dataBlockField("conformToInteriors", TypeBool,
                   Offset(conformToInteriors, spkXM_GroundConformData))
        .sent(W::BoolByte, 3),
    dataBlockField("conformOrientation", TypeBool,
                   Offset(conformOrientation, spkXM_GroundConformData))
        .sent(W::BoolByte, 4),
};

const DataBlockFieldList SpkXM_GroundConformDataFieldList =
    dataBlockFieldList(SpkXM_GroundConformDataFields);

} // namespace

void spkXM_GroundConformData::registerFields() {
    Parent::registerFields();
    declareFieldList(SpkXM_GroundConformDataFieldList);
}

void spkXM_GroundConformData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(SpkXM_GroundConformDataFieldList, this, stream);
}

void spkXM_GroundConformData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(SpkXM_GroundConformDataFieldList, this, stream);
}

spkXM_Base* spkXM_GroundConformData::createModifier(spkEffectWrapper* wrapper, bool onServer) {
    return new spkXM_GroundConform(wrapper, this, onServer);
}

namespace {

const DataBlockField SpkXM_MountedImageNodeDataFields[] = {
    dataBlockField("imageSlot", TypeS32, Offset(imageSlot, spkXM_MountedImageNodeData))
        .sent(W::U32, 1),
    dataBlockField("nodeName", TypeString, Offset(nodeName, spkXM_MountedImageNodeData))
        .sent(W::Text, 2),
};

const DataBlockFieldList SpkXM_MountedImageNodeDataFieldList =
    dataBlockFieldList(SpkXM_MountedImageNodeDataFields);

} // namespace

void spkXM_MountedImageNodeData::registerFields() {
    Parent::registerFields();
    declareFieldList(SpkXM_MountedImageNodeDataFieldList);
}

bool spkXM_MountedImageNodeData::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    // Being unsigned, a slot entered as -1 reads as 4294967295, so this one test refuses negative
    // slots as well as those too high.
    if (imageSlot >= ShapeBase::MaxMountedImages) {
        Con::logErrorIn(Con::LogSystem::General,
                        "spkXM_MountedImageNodeData(%s): imageSlot (%u) >= MaxMountedImages (%d)",
                        spkXM_ConformNameOf(this), imageSlot, S32(ShapeBase::MaxMountedImages));
        return false;
    }
    return true;
}

void spkXM_MountedImageNodeData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(SpkXM_MountedImageNodeDataFieldList, this, stream);
}

void spkXM_MountedImageNodeData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(SpkXM_MountedImageNodeDataFieldList, this, stream);
}

spkXM_Base* spkXM_MountedImageNodeData::createModifier(spkEffectWrapper* wrapper, bool) {
    return new spkXM_MountedImageNode(wrapper, this);
}
