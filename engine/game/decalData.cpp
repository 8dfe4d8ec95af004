// DecalData: fields, preferences, the datablock stream and the preload's checks.
#include "game/decalData.h"

#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "game/decalManager.h"

#include <cstdio>

IMPLEMENT_CO_DATABLOCK(DecalData);
IMPLEMENT_DATABLOCK_PTR_TYPE(DecalData);

bool DecalData::smDecalsOn = true;
S32 DecalData::smMaxNumDecals = 256;
S32 DecalData::smDecalTimeout = 5000;

DecalData::DecalData() : lifeSpan(smDecalTimeout) {}

DecalData* asDecalData(SimObject* object) {
    if (!object || !object->getClassRep() ||
        !object->getClassRep()->isClassOrSubclassOf(DecalData::getStaticClassRep())) {
        return nullptr;
    }
    return static_cast<DecalData*>(object);
}

void DecalData::registerFields() {
    Parent::registerFields();
    declareScalarField("sizeX", TypeF32, Offset(sizeX, DecalData));
    declareScalarField("sizeY", TypeF32, Offset(sizeY, DecalData));
    declareScalarField("textureName", TypeFilename, Offset(textureName, DecalData));
    declareScalarField("SelfIlluminated", TypeBool, Offset(selfIlluminated, DecalData));
    declareScalarField("LifeSpan", TypeS32, Offset(lifeSpan, DecalData));
}

void DecalData::registerGlobals() {
    Parent::registerGlobals();
    Con::bindNativeVariable("pref::decalsOn", TypeBool, &smDecalsOn);
    Con::bindNativeVariable("pref::Decal::maxNumDecals", TypeS32, &smMaxNumDecals);
    Con::bindNativeVariable("pref::Decal::decalTimeout", TypeS32, &smDecalTimeout);
}

// Live decals of a deleted datablock go with it.
void DecalData::onRemove() {
    if (DecalManager* manager = DecalManager::instance()) {
        manager->removeDecalsOf(this);
    }
    Parent::onRemove();
}

void DecalData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    stream->write(sizeX);
    stream->write(sizeY);
    stream->writeSizedString(textureName);
    stream->writeBoolByte(selfIlluminated);
    stream->write(lifeSpan);
}

void DecalData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    stream->read(&sizeX);
    stream->read(&sizeY);
    char text[Stream::SizedStringBufferSize];
    stream->readSizedString(text);
    textureName = internString(text, true);
    stream->readBoolByte(&selfIlluminated);
    stream->read(&lifeSpan);
}

bool DecalData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    if (sizeX < 0.0f) {
        Con::logWarning("DecalData::preload: sizeX < 0");
        sizeX = 0.0f;
    }
    if (sizeY < 0.0f) {
        sizeY = 0.0f;
    }
    if (!textureName || !textureName[0]) {
        std::snprintf(errorText, errorTextSize, "No texture name for decal!");
        return false;
    }
    if (!server) {
        texture.set(textureName, KindMesh);
    }
    return true;
}
