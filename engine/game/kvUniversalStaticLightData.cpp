// kvUniversalStaticLightData: fields and the datablock stream.
#include "game/kvUniversalStaticLightData.h"

#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "math/mathTypes.h"

IMPLEMENT_CO_DATABLOCK(kvUniversalStaticLightData);
IMPLEMENT_DATABLOCK_PTR_TYPE(kvUniversalStaticLightData);

kvUniversalStaticLightData::kvUniversalStaticLightData() {
    lightingModelName = internString("");
}

void kvUniversalStaticLightData::registerFields() {
    Parent::registerFields();
    auto field = [](const char* name, S32 type, U32 offset) {
        declareScalarField(name, type, offset);
    };
    typedef kvUniversalStaticLightData Data;
    field("StaticLight", TypeBool, Offset(staticLight, Data));
    field("SpotLight", TypeBool, Offset(spotLight, Data));
    field("SpotAngle", TypeF32, Offset(spotAngle, Data));
    field("AdvancedLightingModel", TypeBool, Offset(advancedLightingModel, Data));
    field("EffectsDTSObjects", TypeBool, Offset(effectsDTSObjects, Data));
    field("CastsShadows", TypeBool, Offset(castsShadows, Data));
    field("DiffuseRestrictZone", TypeBool, Offset(diffuseRestrictZone, Data));
    field("AmbientRestrictZone", TypeBool, Offset(ambientRestrictZone, Data));
    field("LocalAmbientAmount", TypeF32, Offset(localAmbientAmount, Data));
    field("SmoothSpotLight", TypeBool, Offset(smoothSpotLight, Data));
    field("DoubleSidedAmbient", TypeBool, Offset(doubleSidedAmbient, Data));
    field("LightingModelName", TypeString, Offset(lightingModelName, Data));
    field("UseNormals", TypeBool, Offset(useNormals, Data));
    field("MountPoint", TypeS32, Offset(mountPoint, Data));
    field("MountPosition", TypeMatrixPosition, Offset(mountMatrix, Data));
    field("MountRotation", TypeMatrixRotation, Offset(mountMatrix, Data));
}

void kvUniversalStaticLightData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    stream->writeBoolByte(staticLight);
    stream->writeBoolByte(spotLight);
    stream->write(spotAngle);
    for (bool flag : {advancedLightingModel, effectsDTSObjects, castsShadows,
                      diffuseRestrictZone, ambientRestrictZone}) {
        stream->writeBoolByte(flag);
    }
    stream->write(localAmbientAmount);
    stream->writeBoolByte(smoothSpotLight);
    stream->writeBoolByte(doubleSidedAmbient);
    stream->writeSizedString(lightingModelName);
    stream->writeBoolByte(useNormals);
    stream->write(mountPoint);
    stream->writeTransformQuat(mountMatrix);
}

void kvUniversalStaticLightData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    stream->readBoolByte(&staticLight);
    stream->readBoolByte(&spotLight);
    stream->read(&spotAngle);
    for (bool* flag : {&advancedLightingModel, &effectsDTSObjects, &castsShadows,
                       &diffuseRestrictZone, &ambientRestrictZone}) {
        stream->readBoolByte(flag);
    }
    stream->read(&localAmbientAmount);
    stream->readBoolByte(&smoothSpotLight);
    stream->readBoolByte(&doubleSidedAmbient);
    lightingModelName = stream->readInternedString(false);
    stream->readBoolByte(&useNormals);
    stream->read(&mountPoint);
    stream->readTransformQuat(mountMatrix);
}
