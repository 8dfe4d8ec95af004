// HoverVehicleData: fields, the stream after the vehicle datablock's, and the preload that
// corrects out-of-range values, bounds the thrust speed, resolves sounds and emitters and
// finds the jet nodes.
#include "game/vehicles/hoverVehicle.h"

#include "audio/audioProfile.h"
#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "console/sim.h"
#include "core/log.h"
#include "game/particleEmitterData.h"
#include "math/mathTypes.h"

// Holds the hover vehicle's datablock table and the load step that makes its values usable. One
// list drives script registration, packing and unpacking, with the stream order given by step
// numbers instead of list position. On load the preload first corrects the tuning values, then
// derives the top thrust speed from them, and on the client resolves the streamed ids to sounds
// and emitters. The force model relies on these results, so the preload has to succeed before a
// vehicle uses the block.
IMPLEMENT_CO_DATABLOCK(HoverVehicleData);
IMPLEMENT_DATABLOCK_PTR_TYPE(HoverVehicleData);

namespace {

// The order matches jetNode: names 2i and 2i + 1 belong to jet i. The two backward entries share
// one node.
const char* const HoverVehicleDataJetNodeNames[HoverVehicleData::JetNodeCount] = {
    "JetNozzle0", "JetNozzle1", "JetNozzleX", "JetNozzleX", "JetNozzle2", "JetNozzle3"};
// Keeps the divisor of maxThrustSpeed above zero.
const F32 MinDragForce = 0.01f;

// Outside 0..1 the value is clamped with the warning.
void clampUnit(F32& value, const char* warning) {
    // The limits themselves pass without a warning; 1.7 becomes 1 and -0.2 becomes 0.
    if (value < 0.0f || value > 1.0f) {
        Con::logWarning("%s", warning);
        value = value < 0.0f ? 0.0f : 1.0f;
    }
}

} // namespace

HoverVehicleData::HoverVehicleData() {
    // Until the preload has run, no node counts as found.
    for (S32& node : jetNode) {
        node = -1;
    }
}

// ---- Fields ---------------------------------------------------------------------------------
//
// Registration follows the list; the stream follows the steps: the thrust and stability
// floats, the dust trail's offset and floats, the sounds, the jet emitters (of which only
// the forward one is a field), the dust trail emitter and the floating and braking floats.

namespace {

typedef HoverVehicleData Hover;
typedef DataBlockField::Wire W;

// A plain float that is both a script field and a stream entry; the step alone decides when it is
// sent.
DataBlockField hoverFloat(const char* name, U32 offset, U8 step) {
    return dataBlockField(name, TypeF32, offset).sent(W::F32, step);
}

// Ties a script-visible pointer to the id sent in its place. The two arrays have different element
// sizes, so the index is scaled separately for each.
DataBlockField hoverSound(const char* name, U32 index, U8 step) {
    return dataBlockField(name, TypeAudioProfilePtr,
                          U32(Offset(sound, Hover) + index * sizeof(AudioProfile*)))
        .referenceSent(step, U32(Offset(soundId, Hover) + index * sizeof(SimObjectId)))
        .clearingBlockWhenRead();
}

// Used by the named forward jet and by the entries that exist only in the stream, so both kinds
// address the array alike.
U32 jetOffset(U32 index) {
    return U32(Offset(jetEmitter, Hover) + index * sizeof(ParticleEmitterData*));
}

U32 jetIdOffset(U32 index) {
    return U32(Offset(jetEmitterId, Hover) + index * sizeof(SimObjectId));
}

// Steps 1 to 30 are each used once, but not in list order: dustTrailEmitter is listed 21st and
// travels 27th. A new entry needs a step of its own, and both ends must share the table. The
// backward and downward jets are given no script name, yet they keep their places in the stream.
const DataBlockField HoverFields[] = {
    hoverFloat("dragForce", Offset(dragForce, Hover), 1),
    hoverFloat("vertFactor", Offset(vertFactor, Hover), 2),
    hoverFloat("floatingThrustFactor", Offset(floatingThrustFactor, Hover), 3),
    hoverFloat("mainThrustForce", Offset(mainThrustForce, Hover), 4),
    hoverFloat("reverseThrustForce", Offset(reverseThrustForce, Hover), 5),
    hoverFloat("strafeThrustForce", Offset(strafeThrustForce, Hover), 6),
    hoverFloat("turboFactor", Offset(turboFactor, Hover), 7),
    hoverFloat("stabLenMin", Offset(stabLenMin, Hover), 8),
    hoverFloat("stabLenMax", Offset(stabLenMax, Hover), 9),
    hoverFloat("stabSpringConstant", Offset(stabSpringConstant, Hover), 10),
    hoverFloat("stabDampingConstant", Offset(stabDampingConstant, Hover), 11),
    hoverFloat("gyroDrag", Offset(gyroDrag, Hover), 12),
    hoverFloat("normalForce", Offset(normalForce, Hover), 13),
    hoverFloat("restorativeForce", Offset(restorativeForce, Hover), 14),
    hoverFloat("steeringForce", Offset(steeringForce, Hover), 15),
    hoverFloat("rollForce", Offset(rollForce, Hover), 16),
    hoverFloat("pitchForce", Offset(pitchForce, Hover), 17),
    hoverSound("jetSound", Hover::JetSound, 21),
    hoverSound("engineSound", Hover::EngineSound, 22),
    hoverSound("floatSound", Hover::FloatSound, 23),
    dataBlockField("dustTrailEmitter", TypeParticleEmitterDataPtr, Offset(dustTrailEmitter, Hover))
        .referenceSent(27, Offset(dustTrailEmitterId, Hover))
        .clearingBlockWhenRead(),
    dataBlockField("dustTrailOffset", TypePoint3F, Offset(dustTrailOffset, Hover))
        .sent(W::Point, 18),
    hoverFloat("triggerTrailHeight", Offset(triggerTrailHeight, Hover), 19),
    hoverFloat("dustTrailFreqMod", Offset(dustTrailFreqMod, Hover), 20),
    hoverFloat("floatingGravMag", Offset(floatingGravMag, Hover), 28),
    hoverFloat("brakingForce", Offset(brakingForce, Hover), 29),
    hoverFloat("brakingActivationSpeed", Offset(brakingActivationSpeed, Hover), 30),
    dataBlockField("forwardJetEmitter", TypeParticleEmitterDataPtr, jetOffset(Hover::ForwardJet))
        .referenceSent(24, jetIdOffset(Hover::ForwardJet))
        .clearingBlockWhenRead(),
    dataBlockWireOnly(jetOffset(Hover::BackwardJet))
        .referenceSent(25, jetIdOffset(Hover::BackwardJet))
        .clearingBlockWhenRead(),
    dataBlockWireOnly(jetOffset(Hover::DownwardJet))
        .referenceSent(26, jetIdOffset(Hover::DownwardJet))
        .clearingBlockWhenRead(),
};

// Growing either enum without extending the list would leave an element that is neither registered
// nor sent, so the build stops here.
static_assert(Hover::SoundCount == 3 && Hover::JetCount == 3,
              "each sound and jet has its place in the list");

// No field travels as a change from the default, so the list needs none.
const DataBlockFieldList HoverFieldList = {HoverFields,
                                           sizeof(HoverFields) / sizeof(HoverFields[0]), nullptr};

} // namespace

void HoverVehicleData::registerFields() {
    Parent::registerFields();
    declareFieldList(HoverFieldList);
}

// The parent's data goes first, and unpackFromStream must read in the same order, or the values
// after it would be misread.
void HoverVehicleData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(HoverFieldList, this, stream);
}

void HoverVehicleData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(HoverFieldList, this, stream);
}

// Corrections are written back into the block with a warning and do not fail the load; only the
// parent's preload can make this one return false.
bool HoverVehicleData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    // The negated test also catches a NaN. The member's default of 0 is raised too, so a block
    // that never sets dragForce gets the warning and 0.01.
    if (!(dragForce > MinDragForce)) {
        Con::logWarning("HoverVehicleData::preload: dragForce must be at least 0.01");
        dragForce = MinDragForce;
    }
    clampUnit(vertFactor, "HoverVehicleData::preload: vert factor must be [0, 1]");
    clampUnit(floatingThrustFactor,
              "HoverVehicleData::preload: floatingThrustFactor must be [0, 1]");
    // Must follow the dragForce correction. A main force of 300, a strafe force of 100 and a drag
    // of 10 give 40, the speed at which stabilizerLength reaches stabLenMax. The turbo is not
    // counted.
    maxThrustSpeed = (mainThrustForce + strafeThrustForce) / dragForce;
    // A hover vehicle always turns about its shape's origin.
    massCenter.set(0.0f, 0.0f, 0.0f);
    // Only the client needs these objects. Pointers that are already set are left alone, and a
    // sound or jet id that finds nothing stays null without a message.
    if (!server) {
        for (U32 i = 0; i < SoundCount; ++i) {
            if (!sound[i] && soundId[i] != 0) {
                sound[i] = AudioProfile::lookup(soundId[i]);
            }
        }
        for (U32 i = 0; i < JetCount; ++i) {
            if (!jetEmitter[i] && jetEmitterId[i] != 0) {
                jetEmitter[i] = asParticleEmitterData(Sim::lookupObjectById(jetEmitterId[i]));
            }
        }
        // Unlike the sounds and jets, a dust emitter id that cannot be resolved is logged as an
        // error. The preload still succeeds, and onAdd then creates no dust trail.
        if (!dustTrailEmitter && dustTrailEmitterId != 0) {
            dustTrailEmitter = asParticleEmitterData(Sim::lookupObjectById(dustTrailEmitterId));
            if (!dustTrailEmitter) {
                Con::logError("HoverVehicleData::preload Invalid packet, bad "
                              "datablockId(dustTrailEmitter): 0x%x",
                              U32(dustTrailEmitterId));
            }
        }
    }
    // Done on both server and client, unlike the lookups above.
    for (U32 i = 0; i < JetNodeCount; ++i) {
        jetNode[i] = VehicleJets::nodeIndex(shape(), HoverVehicleDataJetNodeNames[i]);
    }
    return true;
}
