// kvMissionLightingFilter and its datablock: fields, streams, the ghost update and the
// client's filter set.
#include "game/kvMissionLightingFilter.h"

#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "console/sim.h"
#include "console/simSet.h"
#include "core/bitStream.h"
#include "math/mMatrix.h"
#include "math/mathTypes.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"

#include <cmath>

// Carries a mission's lighting filter settings in a datablock and places them in the world with an
// object. One field table serves script registration and both stream directions, so the two ends
// cannot drift apart. The object itself sends just its transform beyond what its parent sends; the
// settings are reached through its datablock. Each ghost joins the client's filter set while it is
// in the world, where filterSettings() and filterZone() tell what applies and where.
IMPLEMENT_CO_DATABLOCK(kvMissionLightingFilterData);
IMPLEMENT_DATABLOCK_PTR_TYPE(kvMissionLightingFilterData);
IMPLEMENT_CO_NETOBJECT(kvMissionLightingFilter);

// ---- kvMissionLightingFilterData -------------------------------------------------------------

namespace {

// A shorter name for the Offset entries below, which reach into the settings member of the block.
typedef kvMissionLightingFilterData LightingFilterBlock;
typedef DataBlockField::Wire W;

// The flag first, in a whole byte, then the rest in the order of registration.
const DataBlockField FilterFields[] = {
    dataBlockField("LightingIntensity", TypeF32,
                   Offset(settings.lightingIntensity, LightingFilterBlock))
        .sent(W::F32, 2),
    dataBlockField("LightingFilter", TypeColorF,
                   Offset(settings.lightingFilter, LightingFilterBlock))
        .sent(W::Color, 3),
    dataBlockField("CinematicFilter", TypeBool,
                   Offset(settings.cinematicFilter, LightingFilterBlock))
        .sent(W::BoolByte, 1),
    dataBlockField("CinematicFilterAmount", TypeF32,
                   Offset(settings.cinematicFilterAmount, LightingFilterBlock))
        .sent(W::F32, 4),
    dataBlockField("CinematicFilterReferenceIntensity", TypeF32,
                   Offset(settings.cinematicFilterReferenceIntensity, LightingFilterBlock))
        .sent(W::F32, 5),
    dataBlockField("CinematicFilterReferenceColor", TypeColorF,
                   Offset(settings.cinematicFilterReferenceColor, LightingFilterBlock))
        .sent(W::Color, 6),
};

// No field travels as a change from the default, so the list needs none.
const DataBlockFieldList FilterFieldList = {
    FilterFields, sizeof(FilterFields) / sizeof(FilterFields[0]), nullptr};

} // namespace

void kvMissionLightingFilterData::registerFields() {
    Parent::registerFields();
    // Follows the parent's registration, so these fields are added to the inherited ones.
    declareFieldList(FilterFieldList);
}

void kvMissionLightingFilterData::packToStream(BitStream* stream) {
    // The parent's part goes first here and in unpackFromStream(); a stream read in another order
    // would give wrong values to every field after it.
    Parent::packToStream(stream);
    packDataBlockFields(FilterFieldList, this, stream);
}

void kvMissionLightingFilterData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(FilterFieldList, this, stream);
}

// ---- kvMissionLightingFilter -------------------------------------------------------------

kvMissionLightingFilter::kvMissionLightingFilter() {
    setNetFlags(Ghostable | ScopeAlways);
    setTypeMask(StaticObjectType | StaticTSObjectType | StaticRenderedObjectType);
}

bool kvMissionLightingFilter::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    // A small box, so that the scene files the filter in the zone it stands in.
    setObjBox(Box3F(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)));
    // The world box comes from the object box set above, so it is worked out before the object
    // enters the world.
    recomputeWorldBox();
    addToWorld();
    // Only ghosts join, so a server object in the same process does not put the same filter in the
    // set twice. A missing set is tolerated and the object is still added.
    if (isGhost()) {
        if (SimSet* set = Sim::kvMissionLightingFilterSet()) {
            set->addObject(this);
        }
    }
    return true;
}

void kvMissionLightingFilter::onRemove() {
    // Mirrors onAdd(): the set gives up its pointer before the object leaves the world and the
    // parent finishes removal.
    if (isGhost()) {
        if (SimSet* set = Sim::kvMissionLightingFilterSet()) {
            set->dropObject(this);
        }
    }
    removeFromWorld();
    Parent::onRemove();
}

void kvMissionLightingFilter::inspectPostApply() {
    Parent::inspectPostApply();
    // Sets all mask bits, so that an edit reaches the ghosts whichever field it touched.
    markDirty(0xffffffffu);
}

kvMissionLightingFilterData* kvMissionLightingFilter::filterData() const {
    // Null when there is no datablock or it is of another class; callers must allow for that.
    return dynamic_cast<kvMissionLightingFilterData*>(getDataBlock());
}

S32 kvMissionLightingFilter::filterZone() const {
    // Takes the first zone reference only, so a filter whose box touches several zones still
    // reports one.
    return zoneOfRef(0);
}

const MissionLightingFilterSettings* kvMissionLightingFilter::filterSettings() const {
    const kvMissionLightingFilterData* data = filterData();
    // Points into the datablock rather than to a copy, so it shows later changes and must not be
    // kept longer than the block. Null means there are no settings to apply.
    return data ? &data->settings : nullptr;
}

U32 kvMissionLightingFilter::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 retry = Parent::packUpdate(connection, mask, stream);
    // Written in every update whatever the mask says, with no flag before it, so the reader must
    // always take it.
    writeMatrix(*stream, getTransform());
    return retry;
}

// A transform that is not finite is refused as a packet error.
void kvMissionLightingFilter::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    if (stream->hasError() || NetConnection::getPacketError()[0]) {
        return;
    }
    // Read into a local, so a refused transform never reaches the object.
    Matrix44F transform;
    readMatrix(*stream, transform);
    // One infinite or NaN element is enough to refuse the whole matrix, since it would spread into
    // the world box and the zone lookup.
    for (F32 value : transform.m) {
        if (!std::isfinite(value)) {
            NetConnection::setPacketError(
                "kvMissionLightingFilter::unpackUpdate: transform is not finite");
            return;
        }
    }
    setTransform(transform);
}
