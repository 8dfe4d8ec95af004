// spkMooringData: fields and stream.
#include "spk/spkMooring.h"

#include "console/consoleTypes.h"
#include "core/bitStream.h"

IMPLEMENT_CO_DATABLOCK(spkMooringData);
IMPLEMENT_DATABLOCK_PTR_TYPE(spkMooringData);

void spkMooringData::registerFields() {
    typedef spkMooringData D;
    Parent::registerFields();
    declareScalarField("displayAxisMarker", TypeBool, Offset(displayAxisMarker, D));
    declareScalarField("trackPosOnly", TypeBool, Offset(trackPosOnly, D));
    declareScalarField("networking", TypeS8, Offset(networking, D));
}

void spkMooringData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    stream->writeBoolByte(displayAxisMarker);
    stream->writeBoolByte(trackPosOnly);
    stream->write(networking);
}

void spkMooringData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    stream->readBoolByte(&displayAxisMarker);
    stream->readBoolByte(&trackPosOnly);
    stream->read(&networking);
}
