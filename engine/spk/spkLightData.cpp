// spkLightData: the light description's fields, the server's fix-ups and the stream.
#include "spk/spkLight.h"

#include "spk/spkDataStream.h"

#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "math/mathTypes.h"

#include <cstring>

IMPLEMENT_CO_DATABLOCK(spkLightData);
IMPLEMENT_DATABLOCK_PTR_TYPE(spkLightData);

const char* const spkLightData::LightingModelNames[LightingModelCount] = {
    "KV - Original Advanced (Lumenset)", "KV - Original Stock (Lumenset)",
    "KV - Inverse Square (Lumenset)",    "KV - Inverse Square Fast Falloff (Lumenset)",
    "KV - Near Linear (Lumenset)",       "KV - Near Linear Fast Falloff (Lumenset)",
};

const char* const spkLightData::LightingModelShortNames[LightingModelCount] = {
    "Original Advanced",           "Original Stock", "Inverse Square",
    "Inverse Square Fast Falloff", "Near Linear",    "Near Linear Fast Falloff",
};

namespace {

void writeRgb(BitStream* stream, const ColorF& color) {
    stream->write(color.red);
    stream->write(color.green);
    stream->write(color.blue);
}

void readRgb(BitStream* stream, ColorF& color) {
    stream->read(&color.red);
    stream->read(&color.green);
    stream->read(&color.blue);
}

} // namespace

spkLightData::spkLightData() {
    light.direction.set(0.0f, 0.0f, -1.0f);
    light.kvCastsShadows = false;
    light.kvLightingModelName = internString(LightingModelNames[4], true);
}

void spkLightData::registerFields() {
    typedef spkLightData D;
    Parent::registerFields();
    declareField("type", TypeEnum, Offset(light.type, D), 1, &LightDescription::LightTypeTable);
    declareScalarField("direction", TypePoint3F, Offset(light.direction, D));
    declareScalarField("color", TypeColorF, Offset(light.color, D));
    declareScalarField("ambientColor", TypeColorF, Offset(light.ambientColor, D));
    declareScalarField("radius", TypeF32, Offset(light.radius, D));
    declareScalarField("madeForLegacyLighting", TypeBool, Offset(madeForLegacyLighting, D));
    declareScalarField("kvSpotAngle", TypeF32, Offset(light.kvSpotAngle, D));
    declareScalarField("kvCastsShadows", TypeBool, Offset(light.kvCastsShadows, D));
    declareScalarField("kvLocalAmbientAmount", TypeF32, Offset(light.kvLocalAmbientAmount, D));
    declareScalarField("kvSmoothSpotLight", TypeBool, Offset(light.kvSmoothSpotLight, D));
    declareScalarField("kvDoubleSidedAmbient", TypeBool, Offset(light.kvDoubleSidedAmbient, D));
    declareScalarField("kvUseNormals", TypeBool, Offset(light.kvUseNormals, D));
    declareScalarField("kvDiffuseRestrictZone", TypeBool, Offset(light.kvDiffuseRestrictZone, D));
    declareScalarField("kvAmbientRestrictZone", TypeBool, Offset(light.kvAmbientRestrictZone, D));
    declareScalarField("kvLightingModelName", TypeString, Offset(light.kvLightingModelName, D));
    for (U32 i = 0; i < LightingModelCount; ++i) {
        internString(LightingModelNames[i], true);
        internString(LightingModelShortNames[i], true);
    }
}

bool spkLightData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    if (!server) {
        return true;
    }
    if (madeForLegacyLighting) {
        light.color.red *= 0.5f;
        light.color.green *= 0.5f;
        light.color.blue *= 0.5f;
    }
    const char* model = light.kvLightingModelName ? light.kvLightingModelName : "";
    for (U32 i = 0; i < LightingModelCount; ++i) {
        if (strcmp(model, LightingModelShortNames[i]) == 0) {
            light.kvLightingModelName = internString(LightingModelNames[i], true);
            break;
        }
    }
    return true;
}

void spkLightData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    stream->writeUnsigned(U32(light.type), TypeBits);
    stream->writePoint3F(light.direction);
    writeRgb(stream, light.color);
    writeRgb(stream, light.ambientColor);
    stream->write(light.radius);
    stream->write(light.kvSpotAngle);
    stream->writeBoolByte(light.kvCastsShadows);
    stream->write(light.kvLocalAmbientAmount);
    stream->writeBoolByte(light.kvSmoothSpotLight);
    stream->writeBoolByte(light.kvDoubleSidedAmbient);
    spkWriteText(stream, light.kvLightingModelName);
    stream->writeBoolByte(light.kvUseNormals);
    stream->writeBoolByte(light.kvDiffuseRestrictZone);
    stream->writeBoolByte(light.kvAmbientRestrictZone);
}

void spkLightData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    const U32 type = stream->readUnsigned(TypeBits);
    // Three bits can name two types that do not exist; such a light is a point light.
    if (type > LightDescription::KVStaticSpot) {
        Con::logError("spkLightData::unpackFromStream: bad light type %u in %s", type,
                      getObjectName() ? getObjectName() : "");
        light.type = LightDescription::Point;
    } else {
        light.type = S32(type);
    }
    stream->readPoint3F(&light.direction);
    readRgb(stream, light.color);
    readRgb(stream, light.ambientColor);
    stream->read(&light.radius);
    stream->read(&light.kvSpotAngle);
    stream->readBoolByte(&light.kvCastsShadows);
    stream->read(&light.kvLocalAmbientAmount);
    stream->readBoolByte(&light.kvSmoothSpotLight);
    stream->readBoolByte(&light.kvDoubleSidedAmbient);
    light.kvLightingModelName = spkReadText(stream);
    stream->readBoolByte(&light.kvUseNormals);
    stream->readBoolByte(&light.kvDiffuseRestrictZone);
    stream->readBoolByte(&light.kvAmbientRestrictZone);
}
