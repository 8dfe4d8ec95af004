// ParticleEmitterNode and its datablock: registration, the ghost update, the client's
// emitter and the script methods.
#include "game/particleEmitterNode.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "console/dataBlockFields.h"
#include "console/dataBlockWire.h"
#include "console/sim.h"
#include "console/simSet.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "game/particleEmitter.h"
#include "game/particleEmitterData.h"
#include "math/mMatrix.h"
#include "platform/platformString.h"
#include "sim/netConnection.h"

#include <cmath>

// Places an emitter in the world and keeps its settings in step between server and ghosts.
// packUpdate writes transform, scale, emitter datablock and active state; unpackUpdate reads them
// in the same order and keeps the datablock as an id, which onAdd resolves. Only a ghost creates
// an emitter in onAdd, and advanceFrame feeds it time scaled by the node's datablock. When the
// node is removed or given another emitter datablock, the running emitter is released to delete
// itself once empty, not destroyed on the spot.
IMPLEMENT_CO_DATABLOCK(ParticleEmitterNodeData);
IMPLEMENT_DATABLOCK_PTR_TYPE(ParticleEmitterNodeData);
IMPLEMENT_CO_NETOBJECT(ParticleEmitterNode);

bool ParticleEmitterNode::smDeleteParticlesOnRemove = false;

namespace {

constexpr F32 MinTimeMultiple = 0.01f;
constexpr F32 MaxTimeMultiple = 100.0f;

// Gives an empty string for a null object or one without a name, so the result can go straight
// into a %s.
const char* nameOf(const SimObject* object) {
    return object && object->getObjectName() ? object->getObjectName() : "";
}

// Rejects NaN as well as both infinities.
bool allFinite(const F32* values, U32 count) {
    for (U32 i = 0; i < count; ++i) {
        if (!std::isfinite(values[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

// ---- ParticleEmitterNodeData ---------------------------------------------------------------

namespace {

const DataBlockField EmitterNodeFields[] = {
    dataBlockField("timeMultiple", TypeF32, Offset(timeMultiple, ParticleEmitterNodeData))
        .sent(DataBlockField::Wire::F32, 1),
};

// No field travels as a change from the default, so the list needs none.
const DataBlockFieldList EmitterNodeFieldList = {
    EmitterNodeFields, sizeof(EmitterNodeFields) / sizeof(EmitterNodeFields[0]), nullptr};

} // namespace

void ParticleEmitterNodeData::registerFields() {
    Parent::registerFields();
    declareFieldList(EmitterNodeFieldList);
}

bool ParticleEmitterNodeData::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    if (timeMultiple < MinTimeMultiple || timeMultiple > MaxTimeMultiple) {
        Con::logWarning(
            "ParticleEmitterNodeData::onAdd(%s): timeMultiple must be between 0.01 and 100",
            nameOf(this));
        // This branch is entered only outside the range, so one comparison is enough to pick the
        // nearer limit: 0 becomes 0.01 and 250 becomes 100.
        timeMultiple = timeMultiple < MinTimeMultiple ? MinTimeMultiple : MaxTimeMultiple;
    }
    return true;
}

void ParticleEmitterNodeData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(EmitterNodeFieldList, this, stream);
}

void ParticleEmitterNodeData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(EmitterNodeFieldList, this, stream);
}

bool ParticleEmitterNodeData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    return Parent::preloadResources(server, errorText, errorTextSize);
}

// ---- ParticleEmitterNode: life ---------------------------------------------------------------

ParticleEmitterNode::ParticleEmitterNode() {
    setNetFlags(Ghostable);
    setTypeMask(EnvironmentObjectType);
}

ParticleEmitterNode::~ParticleEmitterNode() = default;

void ParticleEmitterNode::registerFields() {
    Parent::registerFields();
    declareScalarField("emitter", TypeParticleEmitterDataPtr,
                       Offset(mEmitterDatablock, ParticleEmitterNode));
    declareScalarField("velocity", TypeF32, Offset(mVelocity, ParticleEmitterNode));
}

void ParticleEmitterNode::registerGlobals() {
    Parent::registerGlobals();
    Con::bindNativeVariable("ParticleEmitter::deleteParticlesOnRemove", TypeBool,
                            &smDeleteParticlesOnRemove);
}

bool ParticleEmitterNode::onNewDataBlock(GameBaseData* dataBlock) {
    // A datablock of another class gives null here and is refused before the parent takes it over.
    ParticleEmitterNodeData* data = dynamic_cast<ParticleEmitterNodeData*>(dataBlock);
    if (!data || !Parent::onNewDataBlock(dataBlock)) {
        return false;
    }
    // Stored before the script callback, so that the callback already sees the node with its new
    // data.
    mNodeData = data;
    scriptOnNewDataBlock();
    return true;
}

bool ParticleEmitterNode::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    mNodeData = dynamic_cast<ParticleEmitterNodeData*>(mDataBlock);
    // On a ghost the id comes from unpackUpdate, and 0 means that none was received. A pointer
    // that is already set wins over the id. A failed lookup leaves the pointer null, so the check
    // below ends the add.
    if (!mEmitterDatablock && mEmitterDatablockId != 0 &&
        !ParticleEmitterData::lookup(mEmitterDatablockId, mEmitterDatablock)) {
        Con::logError("ParticleEmitterNode::onAdd: Invalid packet, bad "
                      "datablockId(mEmitterDatablock): %d",
                      S32(mEmitterDatablockId));
    }
    if (!mEmitterDatablock || !mNodeData) {
        // The parent's onAdd has succeeded by now and must be undone. The node's own onRemove
        // would be wrong here, because the node has not been added to the world yet.
        Parent::onRemove();
        return false;
    }
    if (isGhost()) {
        // Made before the node enters the world, so a failure has only the parent's step to undo.
        mEmitter = createEmitter(mEmitterDatablock);
        if (!mEmitter) {
            Parent::onRemove();
            return false;
        }
    }
    // A cube of side 1 around the node's origin. The world box is derived from it, so it must be
    // set before recomputeWorldBox, and both before addToWorld.
    setObjBox(Box3F(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)));
    recomputeWorldBox();
    addToWorld();
    return true;
}

// The emitter needs its datablock before it is registered. If either step fails it is deleted
// here, so the caller gets a registered emitter or null and has nothing to clean up.
ParticleEmitter* ParticleEmitterNode::createEmitter(ParticleEmitterData* data) {
    ParticleEmitter* emitter = new ParticleEmitter;
    if (!emitter->setDataBlock(data) || !emitter->addToSim()) {
        Con::logWarning("Could not register base emitter for particle of class: %s",
                        nameOf(mDataBlock));
        delete emitter;
        return nullptr;
    }
    return emitter;
}

// Puts the emitter into the same group as the node. A replacement made later misses this call, so
// setEmitterDataBlock adds it to the group itself.
void ParticleEmitterNode::onGroupAdd() {
    Parent::onGroupAdd();
    if (getGroup() && mEmitter) {
        getGroup()->addObject(mEmitter);
    }
}

void ParticleEmitterNode::onRemove() {
    removeFromWorld();
    if (mEmitter) {
        if (smDeleteParticlesOnRemove) {
            // Has to come before deleteWhenEmpty, which gives the emitter up; with its particles
            // gone it has nothing left to wait for.
            mEmitter->deleteParticles();
        }
        mEmitter->deleteWhenEmpty();
        // The emitter may outlive the node from here on and deletes itself, so the node must not
        // keep the pointer.
        mEmitter = nullptr;
    }
    Parent::onRemove();
}

// ---- ParticleEmitterNode: emission -----------------------------------------------------------

void ParticleEmitterNode::advanceFrame(F32 seconds) {
    // On the server there is no emitter, so the call ends here. An inactive node stops feeding its
    // emitter but keeps it.
    if (!mEmitter || !mActive || !mNodeData) {
        return;
    }
    Point3F axis;
    // Turns the node's local z axis into world space; the emission direction and the velocity
    // passed on both follow it.
    getTransform().rotateVectorTo(Point3F(0.0f, 0.0f, 1.0f), axis);
    const Point3F position = getPosition();
    // Whole milliseconds, with the fraction dropped: 0.03125 s at a multiple of 2 is 62.5 and
    // gives 62.
    const U32 ms = U32(seconds * mNodeData->timeMultiple * 1000.0f);
    mEmitter->emitParticles(position, position, axis, axis * mVelocity, ms);
}

void ParticleEmitterNode::setEmitterDataBlock(ParticleEmitterData* data) {
    if (!data || !mEmitter) {
        return;
    }
    mEmitterDatablock = data;
    // The new emitter is created before the old one is let go, so a failure leaves the node with
    // the emitter it had.
    ParticleEmitter* replacement = createEmitter(data);
    if (!replacement) {
        return;
    }
    // Must be called before the pointer is overwritten, or the old emitter would be left with
    // nobody to end it.
    mEmitter->deleteWhenEmpty();
    mEmitter = replacement;
    if (getGroup()) {
        getGroup()->addObject(mEmitter);
    }
}

void ParticleEmitterNode::setActive(bool active) {
    mActive = active;
    // Marks the state bit so that the next packUpdate includes the active flag.
    markDirty(StateMask);
}

// ---- ParticleEmitterNode: ghost update -------------------------------------------------------

U32 ParticleEmitterNode::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 retry = Parent::packUpdate(connection, mask, stream);
    // Transform, scale and datablock go out with each update whatever the mask says; only the
    // active flag depends on it. unpackUpdate reads them unconditionally, so making one optional
    // needs a flag on both sides.
    writeMatrix(*stream, getTransform());
    stream->writePoint3F(mObjScale);
    DataBlockWire::writeReference(stream, mEmitterDatablock, 0);
    // writeBool writes the condition and also returns it, so the reader learns from the same bit
    // whether the active flag follows.
    if (stream->writeBool((mask & StateMask) != 0)) {
        stream->writeBool(mActive);
    }
    return retry;
}

// A transform or scale that is not finite is refused as a packet error.
void ParticleEmitterNode::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    // After an error in the parent's part the read position cannot be relied on, so nothing more
    // is read.
    if (stream->hasError() || NetConnection::getPacketError()[0]) {
        return;
    }
    Matrix44F transform;
    readMatrix(*stream, transform);
    F32 scale[3] = {1.0f, 1.0f, 1.0f};
    for (F32& value : scale) {
        stream->read(&value);
    }
    mEmitterDatablockId = DataBlockWire::readReference(stream);
    if (stream->readBool()) {
        mActive = stream->readBool();
    }
    // Checked only after all the node's fields have been read, and before any setter runs, so a
    // refused update leaves the placement as it was. The datablock id and active flag have already
    // been stored by then.
    if (!allFinite(transform.m, 16) || !allFinite(scale, 3)) {
        NetConnection::setPacketError("ParticleEmitterNode::unpackUpdate: transform or scale "
                                      "is not finite");
        return;
    }
    setScale(Point3F(scale[0], scale[1], scale[2]));
    setTransform(transform);
}

// ---- Script methods -------------------------------------------------------------------------

ConsoleMethod(ParticleEmitterNode, setEmitterDataBlock, void, 3, 3, "") {
    ParticleEmitterData* data = nullptr;
    // The argument is tried as an id first and as a name second. If neither leads to an emitter
    // datablock, data is null and the call below does nothing.
    if (!ParticleEmitterData::lookup(SimObjectId(stringToInt(argv[2])), data)) {
        data = asParticleEmitterData(Sim::lookupObject(argv[2]));
    }
    object->setEmitterDataBlock(data);
}

// Goes through setActive, not the field, so that the change is also marked for the ghosts.
ConsoleMethod(ParticleEmitterNode, setActive, void, 3, 3, "") {
    object->setActive(stringToBool(argv[2]));
}

ConsoleMethod(ParticleEmitterNode, getActive, bool, 2, 2, "") {
    return object->isActive();
}
