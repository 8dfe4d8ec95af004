// StaticShapeData: fields, the datablock stream and the damage sequences of the shape.
#include "game/staticShapeData.h"

#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "ts/tsShape.h"

IMPLEMENT_CO_DATABLOCK(StaticShapeData);
IMPLEMENT_CO_DATABLOCK(ScopeAlwaysShapeData);

StaticShapeData::StaticShapeData() = default;

void StaticShapeData::registerFields() {
    Parent::registerFields();
    declareScalarField("noIndividualDamage", TypeBool,
                       Offset(noIndividualDamage, StaticShapeData));
    declareScalarField("dynamicType", TypeS32, Offset(dynamicType, StaticShapeData));
}

void StaticShapeData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    stream->writeBool(noIndividualDamage);
    stream->write(dynamicType);
}

void StaticShapeData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    noIndividualDamage = stream->readBool();
    stream->read(&dynamicType);
}

bool StaticShapeData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    if (const TSShape* loaded = shape()) {
        damageSequence = loaded->sequenceIndexByName(internString(DamageSequenceName));
        destroyedSequence = loaded->sequenceIndexByName(internString(DestroyedSequenceName));
    }
    return true;
}
