// DecalData: fields, preferences, the datablock stream and the preload's checks.
#include "game/decalData.h"

#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "console/dataBlockFields.h"
#include "core/log.h"
#include "game/decalManager.h"

#include <cstdio>

// Describes one kind of decal and carries its settings from server to client through a single
// field list. The constructor takes the life span from a preference, which script or the stream
// may then replace; the preload corrects the sizes, insists on a texture name and sets the texture
// on the client. Removing the block also clears its decals from the manager.
IMPLEMENT_CO_DATABLOCK(DecalData);
IMPLEMENT_DATABLOCK_PTR_TYPE(DecalData);

bool DecalData::smDecalsOn = true;
S32 DecalData::smMaxNumDecals = 256;
S32 DecalData::smDecalTimeout = 5000;

// The timeout is copied at construction, so a later change of the preference reaches only blocks
// made afterwards.
DecalData::DecalData() : lifeSpan(smDecalTimeout) {}

// The class check must come before the static_cast, which tests nothing itself.
DecalData* asDecalData(SimObject* object) {
    if (!object || !object->getClassRep() ||
        !object->getClassRep()->isClassOrSubclassOf(DecalData::getStaticClassRep())) {
        return nullptr;
    }
    return static_cast<DecalData*>(object);
}

namespace {

typedef DecalData DecalBlock;
typedef DataBlockField::Wire W;

const DataBlockField DecalFields[] = {
    dataBlockField("sizeX", TypeF32, Offset(sizeX, DecalBlock)).sent(W::F32, 1),
    dataBlockField("sizeY", TypeF32, Offset(sizeY, DecalBlock)).sent(W::F32, 2),
    dataBlockField("textureName", TypeFilename, Offset(textureName, DecalBlock)).sent(W::Text, 3),
    dataBlockField("SelfIlluminated", TypeBool, Offset(selfIlluminated, DecalBlock))
        .sent(W::BoolByte, 4),
    dataBlockField("LifeSpan", TypeS32, Offset(lifeSpan, DecalBlock)).sent(W::S32, 5),
};

// No field travels as a change from the default, so the list needs none.
const DataBlockFieldList DecalFieldList = {DecalFields,
                                           sizeof(DecalFields) / sizeof(DecalFields[0]), nullptr};

} // namespace

void DecalData::registerFields() {
    Parent::registerFields();
    declareFieldList(DecalFieldList);
}

void DecalData::registerGlobals() {
    Parent::registerGlobals();
    Con::bindNativeVariable("pref::decalsOn", TypeBool, &smDecalsOn);
    Con::bindNativeVariable("pref::Decal::maxNumDecals", TypeS32, &smMaxNumDecals);
    Con::bindNativeVariable("pref::Decal::decalTimeout", TypeS32, &smDecalTimeout);
}

// Live decals of a deleted datablock go with it.
void DecalData::onRemove() {
    // Done before the parent's removal, while the block is still in place; without a manager there
    // are no decals to clear.
    if (DecalManager* manager = DecalManager::instance()) {
        manager->removeDecalsOf(this);
    }
    Parent::onRemove();
}

void DecalData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(DecalFieldList, this, stream);
}

void DecalData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(DecalFieldList, this, stream);
}

bool DecalData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    // A negative size is raised to 0 rather than refused, on server and client alike.
    if (sizeX < 0.0f) {
        Con::logWarning("DecalData::preload: sizeX < 0");
        sizeX = 0.0f;
    }
    if (sizeY < 0.0f) {
        sizeY = 0.0f;
    }
    // Tested ahead of the server check, so a server also refuses a block without a name, although
    // the texture is set on the client alone.
    if (!textureName || !textureName[0]) {
        std::snprintf(errorText, errorTextSize, "No texture name for decal!");
        return false;
    }
    if (!server) {
        texture.set(textureName, KindMesh);
    }
    return true;
}
