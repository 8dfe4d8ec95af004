// HoverVehicleData: fields, the stream after the vehicle datablock's, and the preload that
// corrects out-of-range values, bounds the thrust speed, resolves sounds and emitters and
// finds the jet nodes.
#include "game/vehicles/hoverVehicle.h"

#include "audio/audioProfile.h"
#include "console/consoleTypes.h"
#include "console/dataBlockWire.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "game/particleEmitterData.h"
#include "math/mathTypes.h"

IMPLEMENT_CO_DATABLOCK(HoverVehicleData);
IMPLEMENT_DATABLOCK_PTR_TYPE(HoverVehicleData);

using namespace DataBlockWire;

namespace {

const char* const HoverVehicleDataSoundFields[HoverVehicleData::SoundCount] = {
    "jetSound", "engineSound", "floatSound"};
const char* const HoverVehicleDataJetNodeNames[HoverVehicleData::JetNodeCount] = {
    "JetNozzle0", "JetNozzle1", "JetNozzleX", "JetNozzleX", "JetNozzle2", "JetNozzle3"};
const F32 MinDragForce = 0.01f;

// Outside 0..1 the value is clamped with the warning.
void clampUnit(F32& value, const char* warning) {
    if (value < 0.0f || value > 1.0f) {
        Con::logWarning("%s", warning);
        value = value < 0.0f ? 0.0f : 1.0f;
    }
}

} // namespace

HoverVehicleData::HoverVehicleData() {
    for (S32& node : jetNode) {
        node = -1;
    }
}

void HoverVehicleData::registerFields() {
    Parent::registerFields();
    declareScalarField("dragForce", TypeF32, Offset(dragForce, HoverVehicleData));
    declareScalarField("vertFactor", TypeF32, Offset(vertFactor, HoverVehicleData));
    declareScalarField("floatingThrustFactor", TypeF32,
                       Offset(floatingThrustFactor, HoverVehicleData));
    declareScalarField("mainThrustForce", TypeF32, Offset(mainThrustForce, HoverVehicleData));
    declareScalarField("reverseThrustForce", TypeF32, Offset(reverseThrustForce, HoverVehicleData));
    declareScalarField("strafeThrustForce", TypeF32, Offset(strafeThrustForce, HoverVehicleData));
    declareScalarField("turboFactor", TypeF32, Offset(turboFactor, HoverVehicleData));
    declareScalarField("stabLenMin", TypeF32, Offset(stabLenMin, HoverVehicleData));
    declareScalarField("stabLenMax", TypeF32, Offset(stabLenMax, HoverVehicleData));
    declareScalarField("stabSpringConstant", TypeF32, Offset(stabSpringConstant, HoverVehicleData));
    declareScalarField("stabDampingConstant", TypeF32,
                       Offset(stabDampingConstant, HoverVehicleData));
    declareScalarField("gyroDrag", TypeF32, Offset(gyroDrag, HoverVehicleData));
    declareScalarField("normalForce", TypeF32, Offset(normalForce, HoverVehicleData));
    declareScalarField("restorativeForce", TypeF32, Offset(restorativeForce, HoverVehicleData));
    declareScalarField("steeringForce", TypeF32, Offset(steeringForce, HoverVehicleData));
    declareScalarField("rollForce", TypeF32, Offset(rollForce, HoverVehicleData));
    declareScalarField("pitchForce", TypeF32, Offset(pitchForce, HoverVehicleData));
    for (U32 i = 0; i < SoundCount; ++i) {
        declareScalarField(HoverVehicleDataSoundFields[i], TypeAudioProfilePtr,
                           Offset(sound, HoverVehicleData) + i * sizeof(AudioProfile*));
    }
    declareScalarField("dustTrailEmitter", TypeParticleEmitterDataPtr,
                       Offset(dustTrailEmitter, HoverVehicleData));
    declareScalarField("dustTrailOffset", TypePoint3F, Offset(dustTrailOffset, HoverVehicleData));
    declareScalarField("triggerTrailHeight", TypeF32, Offset(triggerTrailHeight, HoverVehicleData));
    declareScalarField("dustTrailFreqMod", TypeF32, Offset(dustTrailFreqMod, HoverVehicleData));
    declareScalarField("floatingGravMag", TypeF32, Offset(floatingGravMag, HoverVehicleData));
    declareScalarField("brakingForce", TypeF32, Offset(brakingForce, HoverVehicleData));
    declareScalarField("brakingActivationSpeed", TypeF32,
                       Offset(brakingActivationSpeed, HoverVehicleData));
    declareScalarField("forwardJetEmitter", TypeParticleEmitterDataPtr,
                       Offset(jetEmitter, HoverVehicleData) +
                           ForwardJet * sizeof(ParticleEmitterData*));
}

void HoverVehicleData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    for (F32 value : {dragForce, vertFactor, floatingThrustFactor, mainThrustForce,
                      reverseThrustForce, strafeThrustForce, turboFactor, stabLenMin, stabLenMax,
                      stabSpringConstant, stabDampingConstant, gyroDrag, normalForce,
                      restorativeForce, steeringForce, rollForce, pitchForce}) {
        stream->write(value);
    }
    stream->writePoint3F(dustTrailOffset);
    stream->write(triggerTrailHeight);
    stream->write(dustTrailFreqMod);
    for (U32 i = 0; i < SoundCount; ++i) {
        writeReference(stream, sound[i], soundId[i]);
    }
    for (U32 i = 0; i < JetCount; ++i) {
        writeReference(stream, jetEmitter[i], jetEmitterId[i]);
    }
    writeReference(stream, dustTrailEmitter, dustTrailEmitterId);
    stream->write(floatingGravMag);
    stream->write(brakingForce);
    stream->write(brakingActivationSpeed);
}

void HoverVehicleData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    for (F32* value : {&dragForce, &vertFactor, &floatingThrustFactor, &mainThrustForce,
                       &reverseThrustForce, &strafeThrustForce, &turboFactor, &stabLenMin,
                       &stabLenMax, &stabSpringConstant, &stabDampingConstant, &gyroDrag,
                       &normalForce, &restorativeForce, &steeringForce, &rollForce, &pitchForce}) {
        stream->read(value);
    }
    stream->readPoint3F(&dustTrailOffset);
    stream->read(&triggerTrailHeight);
    stream->read(&dustTrailFreqMod);
    for (U32 i = 0; i < SoundCount; ++i) {
        sound[i] = nullptr;
        soundId[i] = readReference(stream);
    }
    for (U32 i = 0; i < JetCount; ++i) {
        jetEmitter[i] = nullptr;
        jetEmitterId[i] = readReference(stream);
    }
    dustTrailEmitter = nullptr;
    dustTrailEmitterId = readReference(stream);
    stream->read(&floatingGravMag);
    stream->read(&brakingForce);
    stream->read(&brakingActivationSpeed);
}

bool HoverVehicleData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    if (!(dragForce > MinDragForce)) {
        Con::logWarning("HoverVehicleData::preload: dragForce must be at least 0.01");
        dragForce = MinDragForce;
    }
    clampUnit(vertFactor, "HoverVehicleData::preload: vert factor must be [0, 1]");
    clampUnit(floatingThrustFactor,
              "HoverVehicleData::preload: floatingThrustFactor must be [0, 1]");
    maxThrustSpeed = (mainThrustForce + strafeThrustForce) / dragForce;
    // A hover vehicle always turns about its shape's origin.
    massCenter.set(0.0f, 0.0f, 0.0f);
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
        if (!dustTrailEmitter && dustTrailEmitterId != 0) {
            dustTrailEmitter = asParticleEmitterData(Sim::lookupObjectById(dustTrailEmitterId));
            if (!dustTrailEmitter) {
                Con::logError("HoverVehicleData::preload Invalid packet, bad "
                              "datablockId(dustTrailEmitter): 0x%x",
                              U32(dustTrailEmitterId));
            }
        }
    }
    for (U32 i = 0; i < JetNodeCount; ++i) {
        jetNode[i] = VehicleJets::nodeIndex(shape(), HoverVehicleDataJetNodeNames[i]);
    }
    return true;
}
