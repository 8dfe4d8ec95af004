// kvUniversalStaticLightData: fields and the datablock stream.
#include "game/kvUniversalStaticLightData.h"

#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "math/mathTypes.h"

IMPLEMENT_CO_DATABLOCK(kvUniversalStaticLightData);
IMPLEMENT_DATABLOCK_PTR_TYPE(kvUniversalStaticLightData);

namespace {

void writeByte(BitStream* stream, bool value) {
    stream->write(U8(value ? 1 : 0));
}

bool readByte(BitStream* stream) {
    U8 value = 0;
    stream->read(&value);
    return value != 0;
}

} // namespace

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
    writeByte(stream, staticLight);
    writeByte(stream, spotLight);
    stream->write(spotAngle);
    for (bool flag : {advancedLightingModel, effectsDTSObjects, castsShadows,
                      diffuseRestrictZone, ambientRestrictZone}) {
        writeByte(stream, flag);
    }
    stream->write(localAmbientAmount);
    writeByte(stream, smoothSpotLight);
    writeByte(stream, doubleSidedAmbient);
    stream->writeSizedString(lightingModelName);
    writeByte(stream, useNormals);
    stream->write(mountPoint);
    stream->writeTransformQuat(mountMatrix);
}

void kvUniversalStaticLightData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    staticLight = readByte(stream);
    spotLight = readByte(stream);
    stream->read(&spotAngle);
    for (bool* flag : {&advancedLightingModel, &effectsDTSObjects, &castsShadows,
                       &diffuseRestrictZone, &ambientRestrictZone}) {
        *flag = readByte(stream);
    }
    stream->read(&localAmbientAmount);
    smoothSpotLight = readByte(stream);
    doubleSidedAmbient = readByte(stream);
    lightingModelName = stream->readInternedString(false);
    useNormals = readByte(stream);
    stream->read(&mountPoint);
    stream->readTransformQuat(mountMatrix);
}
