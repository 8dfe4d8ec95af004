// PrecipitationData: its fields, its transfer to clients and the resolution of the
// received sound profile id.
#include "game/fx/precipitationData.h"

#include "audio/audioProfile.h"
#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "core/log.h"
#include "game/gameBase.h"

IMPLEMENT_CO_DATABLOCK(PrecipitationData);
IMPLEMENT_DATABLOCK_PTR_TYPE(PrecipitationData);

PrecipitationData* asPrecipitationData(SimObject* object) {
    if (!object || !object->getClassRep() ||
        !object->getClassRep()->isClassOrSubclassOf(PrecipitationData::getStaticClassRep())) {
        return nullptr;
    }
    return static_cast<PrecipitationData*>(object);
}

// ---- Fields ---------------------------------------------------------------------------------
//
// Registration follows the list; the stream follows the steps: the sound, the textures,
// the sizes, the splash time and the billboard flag.

namespace {

typedef PrecipitationData Rain;
typedef DataBlockField::Wire W;

const DataBlockField PrecipitationFields[] = {
    dataBlockField("soundProfile", TypeAudioProfilePtr, Offset(soundProfile, Rain))
        .referenceSent(1, Offset(soundProfileId, Rain)),
    dataBlockField("dropTexture", TypeFilename, Offset(dropTexture, Rain)).sent(W::Text, 2),
    dataBlockField("splashTexture", TypeFilename, Offset(splashTexture, Rain)).sent(W::Text, 3),
    dataBlockField("dropSize", TypeF32, Offset(dropSize, Rain)).sent(W::F32, 4),
    dataBlockField("splashSize", TypeF32, Offset(splashSize, Rain)).sent(W::F32, 5),
    dataBlockField("useTrueBillboards", TypeBool, Offset(useTrueBillboards, Rain)).sent(W::Bool, 7),
    dataBlockField("splashMS", TypeS32, Offset(splashMS, Rain)).sent(W::S32, 6),
};

// No field travels as a change from the default, so the list needs none.
const DataBlockFieldList PrecipitationFieldList = {
    PrecipitationFields, sizeof(PrecipitationFields) / sizeof(PrecipitationFields[0]), nullptr};

} // namespace

void PrecipitationData::registerFields() {
    Parent::registerFields();
    declareFieldList(PrecipitationFieldList);
}

bool PrecipitationData::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    if (!soundProfile && soundProfileId != 0) {
        soundProfile = AudioProfile::lookup(soundProfileId);
        if (!soundProfile) {
            Con::logError("Error, unable to load sound profile for precipitation datablock");
        }
    }
    return true;
}

void PrecipitationData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(PrecipitationFieldList, this, stream);
}

void PrecipitationData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(PrecipitationFieldList, this, stream);
}
