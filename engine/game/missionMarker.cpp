// Mission markers: the world membership that follows the world editor, and the ghost updates
// of markers, way points and spawn spheres.
#include "game/missionMarker.h"

#include "console/consoleBaseType.h"
#include "console/consoleTypeText.h"
#include "console/consoleTypes.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "platform/platformString.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"

// Keeps markers in the world only while the editor is active, and sends their state to ghosts.
// Each class packs its parent's part first and then its own flagged parts, and unpackUpdate must
// read them in the same order. Received values go into locals and are stored only when the class's
// whole part has been read without error. The way point's team is a console type of its own, so
// that setting the field can mark the owning object for sending.
IMPLEMENT_CO_DATABLOCK(MissionMarkerData);
IMPLEMENT_CO_NETOBJECT(MissionMarker);
IMPLEMENT_CO_NETOBJECT(WayPoint);
IMPLEMENT_CO_NETOBJECT(SpawnSphere);

// Constant-initialised, so it already holds -1 when gWayPointTeamType's constructor passes its
// address to the base class.
S32 TypeWayPointTeam = -1;

namespace {

class WayPointTeamType : public ConsoleBaseType {
public:
    WayPointTeamType()
        : ConsoleBaseType(sizeof(WayPointTeam), &TypeWayPointTeam, "TypeWayPointTeam") {}

    void setData(void* data, S32 argc, const char** argv, const EnumTable*, U32) override {
        if (!Con::isSingleArgument(argc, "(TypeWayPointTeam) Cannot set multiple args to a "
                                         "single S32.")) {
            return;
        }
        WayPointTeam& value = *static_cast<WayPointTeam*>(data);
        value.team = stringToInt(argv[0]);
        // The owner is set by WayPoint::onAdd on the server side. A team assigned before that is
        // only stored, and onAdd's own dirty mark sends it.
        if (value.owner && value.owner->isServerObject()) {
            value.owner->markDirty(WayPoint::TeamMask);
        }
    }
    const char* getData(void* data, const EnumTable*, U32) override {
        return Con::formatReturnText(Con::NumberTextSize, "%d",
                                     static_cast<const WayPointTeam*>(data)->team);
    }
    const char* getTypeClassName() override { return "int"; }
};

WayPointTeamType gWayPointTeamType;

} // namespace

// ---- MissionMarker -----------------------------------------------------------------------

MissionMarker::MissionMarker() {
    addTypeMask(StaticObjectType | StaticShapeObjectType);
    setNetFlags(Ghostable | ScopeAlways);
}

bool MissionMarker::onAdd() {
    // A marker needs a MissionMarkerData block; without one it is refused even when the parent
    // accepts it.
    if (!Parent::onAdd() || !mMarkerData) {
        return false;
    }
    // With the editor closed the marker is registered but stays out of the world until
    // onEditorEnable.
    if (isEditorActive()) {
        enterWorld();
    }
    return true;
}

void MissionMarker::onRemove() {
    // Leaves the world before the parent's removal; this does nothing if the marker never entered.
    leaveWorld();
    Parent::onRemove();
}

void MissionMarker::onEditorEnable() {
    enterWorld();
}

void MissionMarker::onEditorDisable() {
    leaveWorld();
}

void MissionMarker::enterWorld() {
    // Both onAdd and onEditorEnable can ask for entry, and both onEditorDisable and onRemove for
    // leaving. mInWorld keeps each addToWorld paired with one removeFromWorld.
    if (!mInWorld) {
        addToWorld();
        mInWorld = true;
    }
}

void MissionMarker::leaveWorld() {
    if (mInWorld) {
        removeFromWorld();
        mInWorld = false;
    }
}

bool MissionMarker::onNewDataBlock(GameBaseData* dataBlock) {
    MissionMarkerData* data = dynamic_cast<MissionMarkerData*>(dataBlock);
    if (!data || !Parent::onNewDataBlock(dataBlock)) {
        return false;
    }
    // Stored before the script callback, so a script that runs from it already finds the new block
    // in place.
    mMarkerData = data;
    scriptOnNewDataBlock();
    return true;
}

void MissionMarker::inspectPostApply() {
    Parent::inspectPostApply();
    markDirty(PositionMask);
}

void MissionMarker::setTransform(const Matrix44F& transform) {
    Parent::setTransform(transform);
    markDirty(PositionMask);
}

U32 MissionMarker::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 retry = Parent::packUpdate(connection, mask, stream);
    // Transform and scale share one flag: marking PositionMask resends both.
    if (stream->writeBool((mask & PositionMask) != 0)) {
        stream->writeTransformQuat(getTransform());
        const Point3F& scale = getScale();
        stream->writePoint3F(scale);
    }
    return retry;
}

void MissionMarker::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    // The order of the tests matters: the flag is taken from the stream only if the parent's part
    // was read without error.
    if (stream->hasError() || NetConnection::getPacketError()[0] || !stream->readBool()) {
        return;
    }
    Matrix44F transform;
    stream->readTransformQuat(transform);
    Point3F scale;
    stream->readPoint3F(&scale);
    // A short update leaves both the old transform and the old scale in place.
    if (stream->hasError()) {
        NetConnection::setPacketError("MissionMarker::unpackUpdate: short update");
        return;
    }
    setTransform(transform);
    setScale(scale);
}

// ---- WayPoint ----------------------------------------------------------------------------

void WayPoint::registerFields() {
    Parent::registerFields();
    beginFieldGroup("Misc");
    declareScalarField("name", TypeCaseString, Offset(mName, WayPoint));
    declareScalarField("team", TypeWayPointTeam, Offset(mTeam, WayPoint));
    endFieldGroup("Misc");
}

bool WayPoint::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    // The two sides differ: a ghost joins the way point set, while the server object links its
    // team value to itself so that later field changes can mark it dirty.
    if (isGhost()) {
        if (SimSet* set = Sim::wayPointSet()) {
            set->addObject(this);
        }
    } else {
        mTeam.owner = this;
        markDirty(NameMask | TeamMask);
    }
    return true;
}

void WayPoint::inspectPostApply() {
    Parent::inspectPostApply();
    // Done before marking, because packUpdate hands mName straight to writeSizedString.
    if (!mName) {
        mName = internString("", true);
    }
    markDirty(NameMask | TeamMask);
}

// A way point's hidden flag only travels; markers are out of the world anyway.
void WayPoint::setHidden(bool hidden) {
    // unpackUpdate calls this on ghosts too, and only a server object has anything to send.
    if (isServerObject()) {
        markDirty(HiddenMask);
    }
    mHidden = hidden;
}

U32 WayPoint::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 retry = Parent::packUpdate(connection, mask, stream);
    if (stream->writeBool((mask & NameMask) != 0)) {
        stream->writeSizedString(mName);
    }
    if (stream->writeBool((mask & TeamMask) != 0)) {
        stream->write(mTeam.team);
    }
    // The first flag says whether the state is sent, the second is the state: true, true hides,
    // true, false shows, and a single false leaves it as it was.
    if (stream->writeBool((mask & HiddenMask) != 0)) {
        stream->writeBool(isHidden());
    }
    return retry;
}

void WayPoint::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    if (stream->hasError() || NetConnection::getPacketError()[0]) {
        return;
    }
    char name[BitStream::StringHistorySize] = {};
    const bool hasName = stream->readBool();
    if (hasName) {
        stream->readSizedString(name);
    }
    // Team and hidden state start from the current values, so a part that was not sent stores back
    // what was there.
    S32 team = mTeam.team;
    if (stream->readBool()) {
        stream->read(&team);
    }
    const bool hasHidden = stream->readBool();
    const bool hidden = hasHidden ? stream->readBool() : isHidden();
    if (stream->hasError()) {
        NetConnection::setPacketError("WayPoint::unpackUpdate: short update");
        return;
    }
    if (hasName) {
        mName = internString(name, true);
    }
    // Only the number is replaced; assigning a whole WayPointTeam would overwrite the owner
    // pointer as well.
    mTeam.team = team;
    setHidden(hidden);
}

// ---- SpawnSphere -------------------------------------------------------------------------

void SpawnSphere::registerFields() {
    Parent::registerFields();
    beginFieldGroup("Dimensions");
    declareScalarField("radius", TypeF32, Offset(radius, SpawnSphere));
    endFieldGroup("Dimensions");
    beginFieldGroup("Weight");
    declareScalarField("sphereWeight", TypeF32, Offset(sphereWeight, SpawnSphere));
    declareScalarField("indoorWeight", TypeF32, Offset(indoorWeight, SpawnSphere));
    declareScalarField("outdoorWeight", TypeF32, Offset(outdoorWeight, SpawnSphere));
    endFieldGroup("Weight");
}

bool SpawnSphere::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    if (isServerObject()) {
        markDirty(DimensionsMask);
    }
    return true;
}

void SpawnSphere::inspectPostApply() {
    Parent::inspectPostApply();
    if (isServerObject()) {
        markDirty(DimensionsMask);
    }
}

U32 SpawnSphere::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 retry = Parent::packUpdate(connection, mask, stream);
    // One bit covers the radius and the three weights, so a change to one of them resends all
    // four.
    if (stream->writeBool((mask & DimensionsMask) != 0)) {
        stream->write(radius);
        stream->write(sphereWeight);
        stream->write(indoorWeight);
        stream->write(outdoorWeight);
    }
    return retry;
}

void SpawnSphere::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    if (stream->hasError() || NetConnection::getPacketError()[0] || !stream->readBool()) {
        return;
    }
    // The slots follow packUpdate's order: radius, sphere weight, indoor weight, outdoor weight. A
    // value added there needs a slot here and an assignment below, or whatever follows in the
    // stream is misread.
    F32 values[4] = {};
    for (F32& value : values) {
        stream->read(&value);
    }
    if (stream->hasError()) {
        NetConnection::setPacketError("SpawnSphere::unpackUpdate: short update");
        return;
    }
    radius = values[0];
    sphereWeight = values[1];
    indoorWeight = values[2];
    outdoorWeight = values[3];
}
