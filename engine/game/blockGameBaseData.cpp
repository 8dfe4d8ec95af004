// BlockGameBaseData: fields, default colours and the datablock stream.
#include "game/blockGameBaseData.h"

#include "console/consoleTypes.h"
#include "core/bitStream.h"

#include <cstdio>

IMPLEMENT_CO_DATABLOCK(BlockGameBaseData);

BlockGameBaseData::BlockGameBaseData() {
    setDefaultColors();
}

void BlockGameBaseData::setDefaultColors() {
    static const ColorF Defaults[ColorCount] = {
        {0.0f, 0.9f, 1.0f, 0.05f}, {1.0f, 0.1f, 0.1f, 0.5f}, {0.1f, 1.0f, 0.1f, 0.5f},
        {0.1f, 0.1f, 1.0f, 0.5f},  {1.0f, 1.0f, 0.1f, 0.5f}, {1.0f, 0.1f, 1.0f, 0.5f},
        {0.1f, 1.0f, 1.0f, 0.5f},  {1.0f, 0.7f, 0.1f, 0.5f},
    };
    for (U32 i = 0; i < ColorCount; ++i) {
        blockColor[i] = Defaults[i];
    }
}

void BlockGameBaseData::registerFields() {
    Parent::registerFields();
    static const char* const Names[ColorCount] = {"blockColor0", "blockColor1", "blockColor2",
                                                  "blockColor3", "blockColor4", "blockColor5",
                                                  "blockColor6", "blockColor7"};
    beginFieldGroup("BlockColors");
    for (U32 i = 0; i < ColorCount; ++i) {
        declareScalarField(Names[i], TypeColorF,
                           Offset(blockColor, BlockGameBaseData) + i * sizeof(ColorF));
    }
    endFieldGroup("BlockColors");
    declareScalarField("flickerMode", TypeU32, Offset(flickerMode, BlockGameBaseData));
}

void BlockGameBaseData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    stream->writeUnsigned(flickerMode, FlickerModeBits);
    for (const ColorF& color : blockColor) {
        stream->writeColorI(color.toColorI());
    }
}

void BlockGameBaseData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    flickerMode = stream->readUnsigned(FlickerModeBits);
    for (ColorF& color : blockColor) {
        ColorI bytes;
        if (stream->readColorI(&bytes)) {
            color = bytes.toColorF();
        }
    }
}
