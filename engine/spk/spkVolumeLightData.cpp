// spkVolumeLightData: fields and stream.
#include "spk/spkVolumeLightData.h"

#include "spk/spkDataStream.h"

#include "console/consoleTypes.h"
#include "core/bitStream.h"

IMPLEMENT_CO_DATABLOCK(spkVolumeLightData);

void spkVolumeLightData::registerFields() {
    typedef spkVolumeLightData D;
    Parent::registerFields();
    declareScalarField("Texture", TypeFilename, Offset(texture, D));
    declareScalarField("lpDistance", TypeF32, Offset(lpDistance, D));
    declareScalarField("ShootDistance", TypeF32, Offset(shootDistance, D));
    declareScalarField("Xextent", TypeF32, Offset(xExtent, D));
    declareScalarField("Yextent", TypeF32, Offset(yExtent, D));
    declareScalarField("SubdivideU", TypeS32, Offset(subdivideU, D));
    declareScalarField("SubdivideV", TypeS32, Offset(subdivideV, D));
    declareScalarField("FootColour", TypeColorF, Offset(footColour, D));
    declareScalarField("TailColour", TypeColorF, Offset(tailColour, D));
}

void spkVolumeLightData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    spkWriteText(stream, texture);
    stream->write(lpDistance);
    stream->write(shootDistance);
    stream->write(xExtent);
    stream->write(yExtent);
    stream->write(subdivideU);
    stream->write(subdivideV);
    stream->writeColorF(footColour);
    stream->writeColorF(tailColour);
}

void spkVolumeLightData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    texture = spkReadText(stream);
    stream->read(&lpDistance);
    stream->read(&shootDistance);
    stream->read(&xExtent);
    stream->read(&yExtent);
    stream->read(&subdivideU);
    stream->read(&subdivideV);
    stream->readColorF(&footColour);
    stream->readColorF(&tailColour);
}
