// BlockGameBaseData: fields, default colours and the datablock stream.
#include "game/blockGameBaseData.h"

#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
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

namespace {

typedef BlockGameBaseData BlockGameBlock;

// The colours travel after the flicker mode as bytes, read back through ColorI's own
// conversion.
DataBlockField blockColorField(const char* name, U32 index) {
    return dataBlockField(name, TypeColorF,
                          U32(Offset(blockColor, BlockGameBlock) + index * sizeof(ColorF)))
        .sent(DataBlockField::Wire::ColorBytes, U8(2 + index));
}

// Registration follows the list; the stream sends the flicker mode, then the colours.
const DataBlockField BlockGameFields[] = {
    dataBlockGroup("BlockColors"),
    blockColorField("blockColor0", 0),
    blockColorField("blockColor1", 1),
    blockColorField("blockColor2", 2),
    blockColorField("blockColor3", 3),
    blockColorField("blockColor4", 4),
    blockColorField("blockColor5", 5),
    blockColorField("blockColor6", 6),
    blockColorField("blockColor7", 7),
    dataBlockGroupEnd("BlockColors"),
    dataBlockField("flickerMode", TypeU32, Offset(flickerMode, BlockGameBlock))
        .sent(DataBlockField::Wire::Bits, 1)
        .inBits(BlockGameBlock::FlickerModeBits),
};

static_assert(BlockGameBaseData::ColorCount == 8, "each colour has its place in the list");

// No field travels as a change from the default, so the list needs none.
const DataBlockFieldList BlockGameFieldList = {
    BlockGameFields, sizeof(BlockGameFields) / sizeof(BlockGameFields[0]), nullptr};

} // namespace

void BlockGameBaseData::registerFields() {
    Parent::registerFields();
    declareFieldList(BlockGameFieldList);
}

void BlockGameBaseData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(BlockGameFieldList, this, stream);
}

void BlockGameBaseData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(BlockGameFieldList, this, stream);
}
