// StaticShapeData: fields, the datablock stream and the damage sequences of the shape.
#include "game/staticShapeData.h"

#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "core/stringTable.h"
#include "ts/tsShape.h"

// Describes two datablock fields in one table that serves registration, packing and unpacking, so
// the three cannot drift apart. Both stream methods let the parent go first, which keeps writer
// and reader in step. Once the parent has preloaded its part, preloadResources looks up the two
// damage sequences by name.
IMPLEMENT_CO_DATABLOCK(StaticShapeData);
IMPLEMENT_CO_DATABLOCK(ScopeAlwaysShapeData);

StaticShapeData::StaticShapeData() = default;

namespace {

typedef StaticShapeData Static;
typedef DataBlockField::Wire W;

// shadowDetailLevel and fullShadowDetailLevel are not in this table, so it neither registers nor
// sends them.
const DataBlockField StaticShapeFields[] = {
    dataBlockField("noIndividualDamage", TypeBool, Offset(noIndividualDamage, Static))
        .sent(W::Bool, 1),
    dataBlockField("dynamicType", TypeS32, Offset(dynamicType, Static)).sent(W::S32, 2),
};

// No field travels as a change from the default, so the list needs none.
const DataBlockFieldList StaticShapeFieldList = {
    StaticShapeFields, sizeof(StaticShapeFields) / sizeof(StaticShapeFields[0]), nullptr};

} // namespace

void StaticShapeData::registerFields() {
    Parent::registerFields();
    declareFieldList(StaticShapeFieldList);
}

void StaticShapeData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(StaticShapeFieldList, this, stream);
}

void StaticShapeData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(StaticShapeFieldList, this, stream);
}

bool StaticShapeData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    // Without a loaded shape the lookup is skipped, both indices keep their earlier values and the
    // preload still succeeds.
    if (const TSShape* loaded = shape()) {
        damageSequence = loaded->sequenceIndexByName(internString(DamageSequenceName));
        destroyedSequence = loaded->sequenceIndexByName(internString(DestroyedSequenceName));
    }
    return true;
}
