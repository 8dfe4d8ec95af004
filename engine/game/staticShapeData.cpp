// StaticShapeData: fields and the datablock stream.
#include "game/staticShapeData.h"

#include "console/consoleTypes.h"
#include "core/bitStream.h"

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
