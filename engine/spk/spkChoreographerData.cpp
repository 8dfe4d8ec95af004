// spkChoreographerData: fields and stream.
#include "spk/spkChoreographerData.h"

#include "console/consoleTypes.h"
#include "core/bitStream.h"

IMPLEMENT_CO_DATABLOCK(spkChoreographerData);
IMPLEMENT_DATABLOCK_PTR_TYPE(spkChoreographerData);

void spkChoreographerData::registerFields() {
    Parent::registerFields();
    typedef spkChoreographerData P;
    declareScalarField("ranking", TypeS8, Offset(ranking, P));
    declareScalarField("levelOfDetail", TypeS8, Offset(levelOfDetail, P));
    declareScalarField("execOnNewClients", TypeBool, Offset(execOnNewClients, P));
}

void spkChoreographerData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    stream->write(ranking);
    stream->write(levelOfDetail);
    stream->write(U8(execOnNewClients ? 1 : 0));
}

void spkChoreographerData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    U8 exec = 0;
    stream->read(&ranking);
    stream->read(&levelOfDetail);
    stream->read(&exec);
    execOnNewClients = exec != 0;
}
