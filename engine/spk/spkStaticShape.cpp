// spkStaticShapeData: fields and stream; spkStaticShape: its sequence, scene ambient,
// visibility and constraint-source record.
#include "spk/spkStaticShape.h"

#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "core/bitStream.h"
#include "math/mathTypes.h"
#include "sim/netConnection.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <cstddef>

// Lets an effect place a static shape with its own sequence, ambient light and visibility. The
// datablock carries the sequence and ambient settings to the client; onNewDataBlock keeps a typed
// pointer to it in mEffectData, which sampleSceneLighting reads later and which is null for a
// plain static shape datablock. The constraint source follows another path: it is set on the
// server, travels in the ghost update, and is registered from advanceFrame.
IMPLEMENT_CO_DATABLOCK(spkStaticShapeData);
IMPLEMENT_DATABLOCK_PTR_TYPE(spkStaticShapeData);

// The ambient's red, green and blue are set as one point.
static_assert(offsetof(ColorF, green) == sizeof(F32) && offsetof(ColorF, blue) == 2 * sizeof(F32),
              "ColorF must start with three packed floats");

namespace {

typedef DataBlockField::Wire W;

// behind(3) ties the colour to useCustomSceneAmbient, so it is sent only when that flag is set;
// otherwise the receiver keeps its default.
const DataBlockField SpkStaticShapeDataFields[] = {
    dataBlockField("sequence", TypeFilename, Offset(sequence, spkStaticShapeData)).sent(W::Text, 1),
    dataBlockField("ignoreSceneAmbient", TypeBool, Offset(ignoreSceneAmbient, spkStaticShapeData))
        .sent(W::Bool, 2),
    dataBlockField("useCustomSceneAmbient", TypeBool,
                   Offset(useCustomSceneAmbient, spkStaticShapeData))
        .sent(W::Bool, 3),
    dataBlockField("customSceneAmbient", TypePoint3F,
                   Offset(customSceneAmbient, spkStaticShapeData))
        .sent(W::Color, 4)
        .behind(3),
};

const DataBlockFieldList SpkStaticShapeDataFieldList = dataBlockFieldList(SpkStaticShapeDataFields);

} // namespace

void spkStaticShapeData::registerFields() {
    Parent::registerFields();
    declareFieldList(SpkStaticShapeDataFieldList);
}

void spkStaticShapeData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(SpkStaticShapeDataFieldList, this, stream);
}

void spkStaticShapeData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(SpkStaticShapeDataFieldList, this, stream);
}

// ---- spkStaticShape -----------------------------------------------------------------------

IMPLEMENT_CO_NETOBJECT(spkStaticShape);

void spkStaticShape::registerFields() {
    registerShapeLightingFields();
}

void spkStaticShape::setConstraintSource(U32 choreographerId, StringTableEntry name) {
    mConstraintSource.set(choreographerId, name);
}

// A ghost plays the effect datablock's sequence; the server plays the one a plain static
// shape datablock names in a dynamic field, and its thread reaches the ghosts as any
// shape's does.
bool spkStaticShape::onNewDataBlock(GameBaseData* dataBlock) {
    // Any StaticShapeData will do, not just the effect's own kind; for a plain one the next cast
    // gives null.
    if (!dynamic_cast<StaticShapeData*>(dataBlock) || !Parent::onNewDataBlock(dataBlock)) {
        return false;
    }
    mEffectData = dynamic_cast<spkStaticShapeData*>(dataBlock);
    // Without a shape instance there is no thread to set, but the datablock is still accepted.
    if (!getShapeInstance()) {
        return true;
    }
    if (isGhost() && mEffectData) {
        startSequence(mEffectData->sequence);
    } else if (!isGhost() && !mEffectData) {
        startSequence(dataBlock->getFieldByName(internString("sequence"), nullptr));
    }
    return true;
}

// Needs a shape instance, which the caller has checked. An empty name, or one the shape doesn't
// have (index -1), leaves the current thread alone.
void spkStaticShape::startSequence(const char* name) {
    if (!name || !name[0]) {
        return;
    }
    const TSShape* shape = getShapeInstance()->getShape();
    const S32 sequence = shape ? shape->sequenceIndexByName(internString(name)) : -1;
    if (sequence >= 0) {
        setThreadSequence(0, sequence, true);
    }
}

void spkStaticShape::advanceFrame(F32 seconds) {
    Parent::advanceFrame(seconds);
    // Tried every frame, because the choreographer it names may not be known on the client yet
    // when the ghost arrives.
    mConstraintSource.registerWhenReady(this);
}

bool spkStaticShape::sampleSceneLighting(ColorF& out) {
    // Ignoring the scene ambient wins over a custom one when both are set; out is then left
    // untouched.
    if (mEffectData && mEffectData->ignoreSceneAmbient) {
        return false;
    }
    if (mEffectData && mEffectData->useCustomSceneAmbient) {
        out = mEffectData->customSceneAmbient;
        // Script sets three components through a point type, so alpha is fixed here.
        out.alpha = 1.0f;
        return true;
    }
    return Parent::sampleSceneLighting(out);
}

bool spkStaticShape::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                                       bool modifyBaseState) {
    if (!visible) {
        return false;
    }
    return Parent::queueRenderImages(pass, stateKey, startZone, modifyBaseState);
}

U32 spkStaticShape::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 retMask = Parent::packUpdate(connection, mask, stream);
    // Called for every update, with a flag for the first one, because unpackUpdate reads the
    // record unconditionally; the two must stay in step.
    mConstraintSource.pack((mask & InitialUpdateMask) != 0, stream);
    return retMask;
}

void spkStaticShape::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    // After an error the stream position means nothing, so the record is not read from it.
    if (stream->hasError() || NetConnection::getPacketError()[0]) {
        return;
    }
    mConstraintSource.unpack(stream);
}
