// kvUniversalStaticLightData: fields and the datablock stream.
#include "game/kvUniversalStaticLightData.h"

#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "math/mathTypes.h"

IMPLEMENT_CO_DATABLOCK(kvUniversalStaticLightData);
IMPLEMENT_DATABLOCK_PTR_TYPE(kvUniversalStaticLightData);

kvUniversalStaticLightData::kvUniversalStaticLightData() {
    lightingModelName = internString("");
}

namespace {

typedef kvUniversalStaticLightData StaticLightBlock;
typedef DataBlockField::Wire W;

DataBlockField staticLightFlag(const char* name, U32 offset, U8 step) {
    return dataBlockField(name, TypeBool, offset).sent(W::BoolByte, step);
}

// Registration follows the list; the stream follows the steps, the flags in whole bytes and
// the mount's transform last, as a quaternion and position: both its fields name the one
// matrix, so it travels as a member of its own.
const DataBlockField StaticLightFields[] = {
    staticLightFlag("StaticLight", Offset(staticLight, StaticLightBlock), 1),
    staticLightFlag("SpotLight", Offset(spotLight, StaticLightBlock), 2),
    dataBlockField("SpotAngle", TypeF32, Offset(spotAngle, StaticLightBlock)).sent(W::F32, 3),
    staticLightFlag("AdvancedLightingModel", Offset(advancedLightingModel, StaticLightBlock), 4),
    staticLightFlag("EffectsDTSObjects", Offset(effectsDTSObjects, StaticLightBlock), 5),
    staticLightFlag("CastsShadows", Offset(castsShadows, StaticLightBlock), 6),
    staticLightFlag("DiffuseRestrictZone", Offset(diffuseRestrictZone, StaticLightBlock), 7),
    staticLightFlag("AmbientRestrictZone", Offset(ambientRestrictZone, StaticLightBlock), 8),
    dataBlockField("LocalAmbientAmount", TypeF32, Offset(localAmbientAmount, StaticLightBlock))
        .sent(W::F32, 9),
    staticLightFlag("SmoothSpotLight", Offset(smoothSpotLight, StaticLightBlock), 10),
    staticLightFlag("DoubleSidedAmbient", Offset(doubleSidedAmbient, StaticLightBlock), 11),
    dataBlockField("LightingModelName", TypeString, Offset(lightingModelName, StaticLightBlock))
        .sent(W::TextAnyCase, 12),
    staticLightFlag("UseNormals", Offset(useNormals, StaticLightBlock), 13),
    dataBlockField("MountPoint", TypeS32, Offset(mountPoint, StaticLightBlock)).sent(W::S32, 14),
    dataBlockField("MountPosition", TypeMatrixPosition, Offset(mountMatrix, StaticLightBlock)),
    dataBlockField("MountRotation", TypeMatrixRotation, Offset(mountMatrix, StaticLightBlock)),
    dataBlockWireOnly(Offset(mountMatrix, StaticLightBlock)).sent(W::Transform, 15),
};

// No field travels as a change from the default, so the list needs none.
const DataBlockFieldList StaticLightFieldList = {
    StaticLightFields, sizeof(StaticLightFields) / sizeof(StaticLightFields[0]), nullptr};

} // namespace

void kvUniversalStaticLightData::registerFields() {
    Parent::registerFields();
    declareFieldList(StaticLightFieldList);
}

void kvUniversalStaticLightData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(StaticLightFieldList, this, stream);
}

void kvUniversalStaticLightData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(StaticLightFieldList, this, stream);
}
