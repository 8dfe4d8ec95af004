// spkLightData: the light description's fields, the server's fix-ups and the stream.
#include "spk/spkLight.h"

#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "math/mathTypes.h"

#include <cstring>

// Describes a light once, in a field table that serves script, the sending side and the receiving
// side alike. The constructor sets defaults, script fills in the fields, and the server's preload
// adjusts colour and model name. packToStream and unpackFromStream then walk the same table, so a
// client gets the adjusted values and must not adjust them again.
IMPLEMENT_CO_DATABLOCK(spkLightData);
IMPLEMENT_DATABLOCK_PTR_TYPE(spkLightData);

// Parallel to the short names below: preloadResources replaces a short name by the long one at the
// same index, and the constructor picks its default by index. Reorder both tables together and
// check that index.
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

typedef DataBlockField::Wire W;

// Takes an untyped pointer because the field table calls it for a refused value; the cast holds
// only for blocks described by this table. An unnamed datablock logs an empty name instead of
// passing null to the format.
void complainOfLightType(const void* block, U32 type) {
    const auto* data = static_cast<const spkLightData*>(block);
    Con::logError("spkLightData::unpackFromStream: bad light type %u in %s", type,
                  data->getObjectName() ? data->getObjectName() : "");
}

// The number given with each sent entry sets its place in the stream, not its place in this list:
// kvLightingModelName stands last but carries 15 and so travels before kvUseNormals, which carries
// 16. Changing a number or wire kind changes the format for both ends. Entries without one, such
// as madeForLegacyLighting and the whole colours, are for script and do not travel.
const DataBlockField SpkLightDataFields[] = {
    // Three bits can name two types that do not exist; such a light is a point light.
    dataBlockFieldSent("type", TypeEnum, Offset(light.type, spkLightData), W::CheckedBits, 1)
        .enumeratedBy(&LightDescription::LightTypeTable)
        .inBits(spkLightData::TypeBits)
        .inRange(LightDescription::Point, LightDescription::KVStaticSpot)
        .refusingWith(&complainOfLightType),
    dataBlockField("direction", TypePoint3F, Offset(light.direction, spkLightData))
        .sent(W::Point, 2),
    // Red, green and blue as three floats; alpha does not travel.
    dataBlockField("color", TypeColorF, Offset(light.color, spkLightData)),
    dataBlockWireOnly(Offset(light.color.red, spkLightData)).sent(W::F32, 3),
    dataBlockWireOnly(Offset(light.color.green, spkLightData)).sent(W::F32, 4),
    dataBlockWireOnly(Offset(light.color.blue, spkLightData)).sent(W::F32, 5),
    dataBlockField("ambientColor", TypeColorF, Offset(light.ambientColor, spkLightData)),
    dataBlockWireOnly(Offset(light.ambientColor.red, spkLightData)).sent(W::F32, 6),
    dataBlockWireOnly(Offset(light.ambientColor.green, spkLightData)).sent(W::F32, 7),
    dataBlockWireOnly(Offset(light.ambientColor.blue, spkLightData)).sent(W::F32, 8),
    dataBlockField("radius", TypeF32, Offset(light.radius, spkLightData)).sent(W::F32, 9),
    dataBlockField("madeForLegacyLighting", TypeBool, Offset(madeForLegacyLighting, spkLightData)),
    dataBlockField("kvSpotAngle", TypeF32, Offset(light.kvSpotAngle, spkLightData))
        .sent(W::F32, 10),
    dataBlockField("kvCastsShadows", TypeBool, Offset(light.kvCastsShadows, spkLightData))
        .sent(W::BoolByte, 11),
    dataBlockField("kvLocalAmbientAmount", TypeF32,
                   Offset(light.kvLocalAmbientAmount, spkLightData))
        .sent(W::F32, 12),
    dataBlockField("kvSmoothSpotLight", TypeBool, Offset(light.kvSmoothSpotLight, spkLightData))
        .sent(W::BoolByte, 13),
    dataBlockField("kvDoubleSidedAmbient", TypeBool,
                   Offset(light.kvDoubleSidedAmbient, spkLightData))
        .sent(W::BoolByte, 14),
    dataBlockField("kvUseNormals", TypeBool, Offset(light.kvUseNormals, spkLightData))
        .sent(W::BoolByte, 16),
    dataBlockField("kvDiffuseRestrictZone", TypeBool,
                   Offset(light.kvDiffuseRestrictZone, spkLightData))
        .sent(W::BoolByte, 17),
    dataBlockField("kvAmbientRestrictZone", TypeBool,
                   Offset(light.kvAmbientRestrictZone, spkLightData))
        .sent(W::BoolByte, 18),
    dataBlockField("kvLightingModelName", TypeString,
                   Offset(light.kvLightingModelName, spkLightData))
        .sent(W::Text, 15),
};

const DataBlockFieldList SpkLightDataFieldList = dataBlockFieldList(SpkLightDataFields);

} // namespace

spkLightData::spkLightData() {
    light.direction.set(0.0f, 0.0f, -1.0f);
    light.kvCastsShadows = false;
    // Index 4 is "KV - Near Linear (Lumenset)", the long form, so an untouched default needs no
    // expansion in preload.
    light.kvLightingModelName = internString(LightingModelNames[4], true);
}

void spkLightData::registerFields() {
    Parent::registerFields();
    declareFieldList(SpkLightDataFieldList);
    for (U32 i = 0; i < LightingModelCount; ++i) {
        internString(LightingModelNames[i], true);
        internString(LightingModelShortNames[i], true);
    }
}

bool spkLightData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    // A client stops here because its values arrived already fixed up. Halving again would turn a
    // red of 1.0, sent as 0.5, into 0.25.
    if (!server) {
        return true;
    }
    // Only the main colour is halved; ambientColor and alpha keep their values.
    if (madeForLegacyLighting) {
        light.color.red *= 0.5f;
        light.color.green *= 0.5f;
        light.color.blue *= 0.5f;
    }
    // strcmp must not be given null, so a missing name is compared as empty text.
    const char* model = light.kvLightingModelName ? light.kvLightingModelName : "";
    for (U32 i = 0; i < LightingModelCount; ++i) {
        // The match is exact and case-sensitive: "Near Linear" becomes "KV - Near Linear
        // (Lumenset)", while a name that is already long, or unknown, passes through unchanged.
        if (strcmp(model, LightingModelShortNames[i]) == 0) {
            light.kvLightingModelName = internString(LightingModelNames[i], true);
            break;
        }
    }
    return true;
}

void spkLightData::packToStream(BitStream* stream) {
    // The parent's part comes first here and in unpackFromStream; the two must keep the same
    // order, or each later field is read from the wrong bits.
    Parent::packToStream(stream);
    packDataBlockFields(SpkLightDataFieldList, this, stream);
}

void spkLightData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(SpkLightDataFieldList, this, stream);
}
