// spkChoreographerData: fields and stream.
#include "spk/spkChoreographerData.h"

#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "core/bitStream.h"

// Describes three datablock fields in one table that serves script registration, packing and
// unpacking alike, so that the three cannot drift apart.
IMPLEMENT_CO_DATABLOCK(spkChoreographerData);
IMPLEMENT_DATABLOCK_PTR_TYPE(spkChoreographerData);

namespace {

typedef DataBlockField::Wire W;

// Adding, removing or reordering an entry changes the stream, so server and client need the same
// table. The wire kind must suit the member: one byte for each number, and a byte for the bool.
const DataBlockField SpkChoreographerDataFields[] = {
    dataBlockFieldSent("ranking", TypeS8, Offset(ranking, spkChoreographerData), W::Byte, 1),
    dataBlockFieldSent("levelOfDetail", TypeS8, Offset(levelOfDetail, spkChoreographerData),
                       W::Byte, 2),
    dataBlockFieldSent("execOnNewClients", TypeBool, Offset(execOnNewClients, spkChoreographerData),
                       W::BoolByte, 3),
};

const DataBlockFieldList SpkChoreographerDataFieldList =
    dataBlockFieldList(SpkChoreographerDataFields);

} // namespace

void spkChoreographerData::registerFields() {
    Parent::registerFields();
    declareFieldList(SpkChoreographerDataFieldList);
}

void spkChoreographerData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(SpkChoreographerDataFieldList, this, stream);
}

// The parent's part is read first because packToStream writes it first.
void spkChoreographerData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(SpkChoreographerDataFieldList, this, stream);
}
