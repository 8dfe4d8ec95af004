// spkStaticShapeData: fields and stream.
#include "spk/spkStaticShape.h"

#include "spk/spkDataStream.h"

#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "math/mathTypes.h"

#include <cstddef>

IMPLEMENT_CO_DATABLOCK(spkStaticShapeData);
IMPLEMENT_DATABLOCK_PTR_TYPE(spkStaticShapeData);

// The ambient's red, green and blue are set as one point.
static_assert(offsetof(ColorF, green) == sizeof(F32) && offsetof(ColorF, blue) == 2 * sizeof(F32),
              "ColorF must start with three packed floats");

void spkStaticShapeData::registerFields() {
    typedef spkStaticShapeData D;
    Parent::registerFields();
    declareScalarField("sequence", TypeFilename, Offset(sequence, D));
    declareScalarField("ignoreSceneAmbient", TypeBool, Offset(ignoreSceneAmbient, D));
    declareScalarField("useCustomSceneAmbient", TypeBool, Offset(useCustomSceneAmbient, D));
    declareScalarField("customSceneAmbient", TypePoint3F, Offset(customSceneAmbient, D));
}

void spkStaticShapeData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    spkWriteText(stream, sequence);
    stream->writeBool(ignoreSceneAmbient);
    if (stream->writeBool(useCustomSceneAmbient)) {
        stream->writeColorF(customSceneAmbient);
    }
}

void spkStaticShapeData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    sequence = spkReadText(stream);
    ignoreSceneAmbient = stream->readBool();
    useCustomSceneAmbient = stream->readBool();
    if (useCustomSceneAmbient) {
        stream->readColorF(&customSceneAmbient);
    }
}
