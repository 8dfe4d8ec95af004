// spkVolumeLightData: fields and stream.
#include "spk/spkVolumeLightData.h"

#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "core/bitStream.h"

// Declares the script fields of a light shaft datablock and sends them after the parent's, with
// one table serving registration, packing and unpacking so that the three agree.
IMPLEMENT_CO_DATABLOCK(spkVolumeLightData);

namespace {

typedef DataBlockField::Wire W;

// Script names such as Xextent and FootColour differ from the members they set. The number in
// sent() gives the stream position, so adding or renumbering an entry changes the format for both
// ends.
const DataBlockField SpkVolumeLightDataFields[] = {
    dataBlockField("Texture", TypeFilename, Offset(texture, spkVolumeLightData)).sent(W::Text, 1),
    dataBlockField("lpDistance", TypeF32, Offset(lpDistance, spkVolumeLightData)).sent(W::F32, 2),
    dataBlockField("ShootDistance", TypeF32, Offset(shootDistance, spkVolumeLightData))
        .sent(W::F32, 3),
    dataBlockField("Xextent", TypeF32, Offset(xExtent, spkVolumeLightData)).sent(W::F32, 4),
    dataBlockField("Yextent", TypeF32, Offset(yExtent, spkVolumeLightData)).sent(W::F32, 5),
    dataBlockField("SubdivideU", TypeS32, Offset(subdivideU, spkVolumeLightData)).sent(W::S32, 6),
    dataBlockField("SubdivideV", TypeS32, Offset(subdivideV, spkVolumeLightData)).sent(W::S32, 7),
    dataBlockField("FootColour", TypeColorF, Offset(footColour, spkVolumeLightData))
        .sent(W::Color, 8),
    dataBlockField("TailColour", TypeColorF, Offset(tailColour, spkVolumeLightData))
        .sent(W::Color, 9),
};

const DataBlockFieldList SpkVolumeLightDataFieldList = dataBlockFieldList(SpkVolumeLightDataFields);

} // namespace

void spkVolumeLightData::registerFields() {
    Parent::registerFields();
    declareFieldList(SpkVolumeLightDataFieldList);
}

// The parent's part goes first, and unpackFromStream must read in the same order, or every later
// field would be taken from the wrong bits.
void spkVolumeLightData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(SpkVolumeLightDataFieldList, this, stream);
}

void spkVolumeLightData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(SpkVolumeLightDataFieldList, this, stream);
}
