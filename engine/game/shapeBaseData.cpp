// ShapeBaseData: its fields, its stream to clients and its preload.
#include "game/shapeBaseData.h"

#include "console/consoleTypes.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "game/debris.h"
#include "game/explosion.h"
#include "game/shapeFileLoad.h"
#include "math/mathTypes.h"
#include "platform/platformString.h"
#include "sim/objectTypes.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <algorithm>

IMPLEMENT_CO_DATABLOCK(ShapeBaseData);
IMPLEMENT_DATABLOCK_PTR_TYPE(ShapeBaseData);

namespace {

const char* const ToonColorFields[ShapeBaseData::ToonColorCount] = {
    "toonColorOutl0", "toonColorOutl1", "toonColorOutl2", "toonColorOutl3",
    "toonColorFill",  "toonColorFillS", "toonColorFillH", "toonColorFillHS",
};
constexpr U32 WhiteOutlineColor = 3;

// A float that differs from its default: a flag, then the value.
void writeChangedFloat(BitStream* stream, F32 value, F32 standard) {
    if (stream->writeBool(value != standard)) {
        stream->write(value);
    }
}

F32 readChangedFloat(BitStream* stream, F32 standard) {
    F32 value = standard;
    if (stream->readBool()) {
        stream->read(&value);
    }
    return value;
}

bool differs(const Point3F& a, const Point3F& b) {
    return a.x != b.x || a.y != b.y || a.z != b.z;
}

StringTableEntry shapeBaseDataReadText(BitStream* stream) {
    char text[Stream::SizedStringBufferSize];
    stream->readSizedString(text);
    return internString(text, true);
}

} // namespace

ShapeBaseData* asShapeBaseData(SimObject* object) {
    if (!object || !object->getClassRep() ||
        !object->getClassRep()->isClassOrSubclassOf(ShapeBaseData::getStaticClassRep())) {
        return nullptr;
    }
    return static_cast<ShapeBaseData*>(object);
}

ShapeBaseData::ShapeBaseData() {
    for (U32 i = 0; i < ToonColorCount; ++i) {
        toonColors[i] = i == WhiteOutlineColor ? ColorF(1, 1, 1, 1) : ColorF(0, 0, 0, 1);
    }
    std::fill(mountPointNode, mountPointNode + MountPointCount, -1);
}

// The handles release the shapes.
ShapeBaseData::~ShapeBaseData() = default;

const ShapeBaseData& ShapeBaseData::defaults() {
    // Made once and never destroyed: it is no registered object.
    static const ShapeBaseData* const standard = new ShapeBaseData;
    return *standard;
}

TSShape* ShapeBaseData::shape() const {
    return static_cast<TSShape*>(mShape.getInstance());
}

void ShapeBaseData::registerFields() {
    Parent::registerFields();
    beginFieldGroup("Render");
    declareScalarField("shapeFile", TypeFilename, Offset(shapeFile, ShapeBaseData));
    declareScalarField("cloakTexture", TypeFilename, Offset(cloakTexture, ShapeBaseData));
    declareScalarField("cloakTextureMode1", TypeFilename,
                       Offset(cloakTextureMode1, ShapeBaseData));
    declareScalarField("cubeMapTexture", TypeFilename, Offset(cubeMapTexture, ShapeBaseData));
    declareScalarField("toonShaded", TypeBool, Offset(toonShaded, ShapeBaseData));
    declareScalarField("toonUseAmbient", TypeBool, Offset(toonUseAmbient, ShapeBaseData));
    declareScalarField("toonStyle", TypeS32, Offset(toonStyle, ShapeBaseData));
    declareScalarField("todiDadoWidth", TypeS32, Offset(todiDadoWidth, ShapeBaseData));
    declareScalarField("toonLightMapTexture", TypeFilename,
                       Offset(toonLightMapTexture, ShapeBaseData));
    for (U32 i = 0; i < ToonColorCount; ++i) {
        declareScalarField(ToonColorFields[i], TypeColorF,
                           Offset(toonColors, ShapeBaseData) + i * sizeof(ColorF));
    }
    declareScalarField("toonMaxThicknessDist", TypeF32,
                       Offset(toonMaxThicknessDist, ShapeBaseData));
    declareScalarField("emap", TypeBool, Offset(emap, ShapeBaseData));
    endFieldGroup("Render");

    beginFieldGroup("Brackenloft");
    declareScalarField("advert", TypeBool, Offset(advert, ShapeBaseData));
    declareScalarField("advertXComp", TypeS32, Offset(advertXComp, ShapeBaseData));
    declareScalarField("advertYComp", TypeS32, Offset(advertYComp, ShapeBaseData));
    declareScalarField("advertXFlip", TypeS32, Offset(advertXFlip, ShapeBaseData));
    declareScalarField("advertYFlip", TypeS32, Offset(advertYFlip, ShapeBaseData));
    declareScalarField("isNPC", TypeBool, Offset(isNPC, ShapeBaseData));
    declareScalarField("talkToMeMsg", TypeString, Offset(talkToMeMsg, ShapeBaseData));
    endFieldGroup("Brackenloft");

    beginFieldGroup("Destruction",
                    "Parameters related to the destruction effects of this object.");
    declareScalarField("explosion", TypeExplosionDataPtr, Offset(explosion, ShapeBaseData));
    declareScalarField("underwaterExplosion", TypeExplosionDataPtr,
                       Offset(underwaterExplosion, ShapeBaseData));
    declareScalarField("debris", TypeDebrisDataPtr, Offset(debris, ShapeBaseData));
    declareScalarField("renderWhenDestroyed", TypeBool,
                       Offset(renderWhenDestroyed, ShapeBaseData));
    declareScalarField("debrisShapeName", TypeFilename, Offset(debrisShapeName, ShapeBaseData));
    endFieldGroup("Destruction");

    beginFieldGroup("Physics");
    declareScalarField("mass", TypeF32, Offset(mass, ShapeBaseData));
    declareScalarField("drag", TypeF32, Offset(drag, ShapeBaseData));
    declareScalarField("density", TypeF32, Offset(density, ShapeBaseData));
    endFieldGroup("Physics");

    beginFieldGroup("Damage/Energy");
    declareScalarField("maxEnergy", TypeF32, Offset(maxEnergy, ShapeBaseData));
    declareScalarField("maxDamage", TypeF32, Offset(maxDamage, ShapeBaseData));
    declareScalarField("disabledLevel", TypeF32, Offset(disabledLevel, ShapeBaseData));
    declareScalarField("destroyedLevel", TypeF32, Offset(destroyedLevel, ShapeBaseData));
    declareScalarField("repairRate", TypeF32, Offset(repairRate, ShapeBaseData));
    declareScalarField("inheritEnergyFromMount", TypeBool,
                       Offset(inheritEnergyFromMount, ShapeBaseData));
    declareScalarField("isInvincible", TypeBool, Offset(isInvincible, ShapeBaseData));
    endFieldGroup("Damage/Energy");

    beginFieldGroup("Camera");
    declareScalarField("cameraMaxDist", TypeF32, Offset(cameraMaxDist, ShapeBaseData));
    declareScalarField("cameraMinDist", TypeF32, Offset(cameraMinDist, ShapeBaseData));
    declareScalarField("cameraLookatOffset", TypePoint3F,
                       Offset(cameraLookatOffset, ShapeBaseData));
    declareScalarField("cameraDefaultFov", TypeF32, Offset(cameraDefaultFov, ShapeBaseData));
    declareScalarField("cameraMinFov", TypeF32, Offset(cameraMinFov, ShapeBaseData));
    declareScalarField("cameraMaxFov", TypeF32, Offset(cameraMaxFov, ShapeBaseData));
    declareScalarField("firstPersonOnly", TypeBool, Offset(firstPersonOnly, ShapeBaseData));
    declareScalarField("useEyePoint", TypeBool, Offset(useEyePoint, ShapeBaseData));
    declareScalarField("observeThroughObject", TypeBool,
                       Offset(observeThroughObject, ShapeBaseData));
    endFieldGroup("Camera");

    beginFieldGroup("Misc");
    declareScalarField("aiAvoidThis", TypeBool, Offset(aiAvoidThis, ShapeBaseData));
    declareScalarField("computeCRC", TypeBool, Offset(computeCRC, ShapeBaseData));
    endFieldGroup("Misc");

    beginFieldGroup("Usability");
    declareScalarField("interruptible", TypeBool, Offset(interruptible, ShapeBaseData));
    declareScalarField("playerAnimReach", TypeString, Offset(playerAnimReach, ShapeBaseData));
    declareScalarField("playerAnimActivate", TypeString,
                       Offset(playerAnimActivate, ShapeBaseData));
    declareScalarField("activateRange", TypeF32, Offset(activateRange, ShapeBaseData));
    endFieldGroup("Usability");
}

// ---- Stream -------------------------------------------------------------------------------

void ShapeBaseData::packToon(BitStream* stream) {
    stream->writeBool(toonUseAmbient);
    stream->writeSizedString(toonLightMapTexture);
    stream->write(toonStyle);
    stream->write(todiDadoWidth);
    for (const ColorF& color : toonColors) {
        stream->writeColorF(color);
    }
    stream->write(toonMaxThicknessDist);
}

void ShapeBaseData::unpackToon(BitStream* stream) {
    toonUseAmbient = stream->readBool();
    toonLightMapTexture = shapeBaseDataReadText(stream);
    stream->read(&toonStyle);
    stream->read(&todiDadoWidth);
    for (ColorF& color : toonColors) {
        stream->readColorF(&color);
    }
    stream->read(&toonMaxThicknessDist);
}

void ShapeBaseData::packFloats(BitStream* stream) {
    const ShapeBaseData& standard = defaults();
    writeChangedFloat(stream, mass, standard.mass);
    writeChangedFloat(stream, drag, standard.drag);
    writeChangedFloat(stream, density, standard.density);
    writeChangedFloat(stream, maxEnergy, standard.maxEnergy);
    writeChangedFloat(stream, cameraMaxDist, standard.cameraMaxDist);
    writeChangedFloat(stream, cameraMinDist, standard.cameraMinDist);
    if (stream->writeBool(differs(cameraLookatOffset, standard.cameraLookatOffset))) {
        stream->writePackedPoint(cameraLookatOffset, LookatOffsetPrecision);
    }
    // The server's datablock keeps the clamped value, so both sides agree.
    cameraDefaultFov = std::min(std::max(cameraDefaultFov, cameraMinFov), cameraMaxFov);
    writeChangedFloat(stream, cameraDefaultFov, standard.cameraDefaultFov);
    writeChangedFloat(stream, cameraMinFov, standard.cameraMinFov);
    writeChangedFloat(stream, cameraMaxFov, standard.cameraMaxFov);
}

void ShapeBaseData::unpackFloats(BitStream* stream) {
    const ShapeBaseData& standard = defaults();
    mass = readChangedFloat(stream, standard.mass);
    drag = readChangedFloat(stream, standard.drag);
    density = readChangedFloat(stream, standard.density);
    maxEnergy = readChangedFloat(stream, standard.maxEnergy);
    cameraMaxDist = readChangedFloat(stream, standard.cameraMaxDist);
    cameraMinDist = readChangedFloat(stream, standard.cameraMinDist);
    cameraLookatOffset = standard.cameraLookatOffset;
    if (stream->readBool()) {
        stream->readPackedPoint(cameraLookatOffset, LookatOffsetPrecision);
    }
    cameraDefaultFov = readChangedFloat(stream, standard.cameraDefaultFov);
    cameraMinFov = readChangedFloat(stream, standard.cameraMinFov);
    cameraMaxFov = readChangedFloat(stream, standard.cameraMaxFov);
}

void ShapeBaseData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    if (stream->writeBool(computeCRC)) {
        stream->write(mShapeCrc);
    }
    stream->writeSizedString(shapeFile);
    stream->writeSizedString(cubeMapTexture);
    stream->writeSizedString(cloakTexture);
    stream->writeSizedString(cloakTextureMode1);
    if (stream->writeBool(toonShaded)) {
        packToon(stream);
    }
    if (stream->writeBool(advert)) {
        stream->write(advertXComp);
        stream->write(advertYComp);
        stream->write(advertXFlip);
        stream->write(advertYFlip);
    }
    stream->writeBool(isNPC);
    stream->writeSizedString(talkToMeMsg);
    packFloats(stream);
    stream->writeBool(observeThroughObject);
    stream->writeBool(emap);
    stream->writeBool(renderWhenDestroyed);
    stream->writeBool(firstPersonOnly);
    stream->writeBool(useEyePoint);
    stream->writeBool(interruptible);
    stream->writeSizedString(playerAnimReach);
    stream->writeSizedString(playerAnimActivate);
    stream->write(activateRange);
}

void ShapeBaseData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    computeCRC = stream->readBool();
    if (computeCRC) {
        stream->read(&mShapeCrc);
    }
    shapeFile = shapeBaseDataReadText(stream);
    cubeMapTexture = shapeBaseDataReadText(stream);
    cloakTexture = shapeBaseDataReadText(stream);
    cloakTextureMode1 = shapeBaseDataReadText(stream);
    toonShaded = stream->readBool();
    if (toonShaded) {
        unpackToon(stream);
    }
    advert = stream->readBool();
    if (advert) {
        stream->read(&advertXComp);
        stream->read(&advertYComp);
        stream->read(&advertXFlip);
        stream->read(&advertYFlip);
        mTypeMask |= AdvertObjectType;
    } else {
        mTypeMask &= ~U32(AdvertObjectType);
    }
    isNPC = stream->readBool();
    talkToMeMsg = shapeBaseDataReadText(stream);
    unpackFloats(stream);
    observeThroughObject = stream->readBool();
    emap = stream->readBool();
    renderWhenDestroyed = stream->readBool();
    firstPersonOnly = stream->readBool();
    useEyePoint = stream->readBool();
    interruptible = stream->readBool();
    playerAnimReach = shapeBaseDataReadText(stream);
    playerAnimActivate = shapeBaseDataReadText(stream);
    stream->read(&activateRange);
}

// ---- Preload ------------------------------------------------------------------------------

void ShapeBaseData::resolveDestructionBlocks() {
    if (!explosion && explosionId != 0) {
        explosion = asExplosionData(Sim::lookupObjectById(explosionId));
        if (!explosion) {
            Con::logError("ShapeBaseData::preload: Invalid packet, bad datablockId(explosion): "
                          "0x%x", explosionId);
        }
    }
    if (!underwaterExplosion && underwaterExplosionId != 0) {
        underwaterExplosion = asExplosionData(Sim::lookupObjectById(underwaterExplosionId));
        if (!underwaterExplosion) {
            Con::logError("ShapeBaseData::preload: Invalid packet, bad "
                          "datablockId(underwaterExplosion): 0x%x", underwaterExplosionId);
        }
    }
    if (!debris && debrisId != 0) {
        debris = asDebrisData(Sim::lookupObjectById(debrisId));
    }
}

// False ends the preload; a material failure only lowers result.
DebrisData* ShapeBaseData::debrisForPieces() {
    if (debris) {
        return debris;
    }
    if (!mDefaultDebris) {
        mDefaultDebris.reset(new DebrisData);
    }
    return mDefaultDebris.get();
}

bool ShapeBaseData::loadDebrisShape(char* errorText, U32 errorTextSize, bool& result) {
    if (!debrisShapeName || !debrisShapeName[0] || mDebrisShape.getEntry()) {
        return true;
    }
    ResManager* resources = ResManager::get();
    ResourceObject* entry = resources ? resources->acquire(debrisShapeName, false, false) : nullptr;
    if (!entry || !entry->instance) {
        formatBuffer(errorText, errorTextSize, "ShapeBaseData::load: Couldn't load shape \"%s\"",
                     debrisShapeName);
        return false;
    }
    mDebrisShape.assign(entry);
    TSShape* debrisShape = static_cast<TSShape*>(entry->instance);
    if (!debrisShape->preloadMaterials()) {
        result = false;
    }
    // An instance loads the shape's materials.
    TSShapeInstance materials(entry, true);
    return true;
}

bool ShapeBaseData::loadShape(bool server, char* errorText, U32 errorTextSize) {
    const ShapeFileLoad load = loadShapeFile(shapeFile, computeCRC, server, "shapeBase", mShapeCrc,
                                             mShape, errorText, errorTextSize);
    if (load == ShapeFileLoad::Missing) {
        formatBuffer(errorText, errorTextSize, "ShapeBaseData: Couldn't load shape \"%s\"", shapeFile);
    }
    return load == ShapeFileLoad::Loaded;
}

void ShapeBaseData::findNodes() {
    const TSShape* loaded = shape();
    auto nodeNamed = [loaded](const char* name) {
        return loaded->indexOfNode(loaded->indexOfName(internString(name)));
    };
    eyeNode = nodeNamed("eye");
    handNode = nodeNamed("Bip01 R Hand");
    cameraNode = nodeNamed("cam");
    if (cameraNode == -1) {
        cameraNode = eyeNode;
    }
    for (U32 i = 0; i < MountPointCount; ++i) {
        char name[16];
        formatBuffer(name, sizeof(name), "mount%d", S32(i));
        mountPointNode[i] = nodeNamed(name);
    }
}

bool ShapeBaseData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    bool result = true;
    if (!server) {
        resolveDestructionBlocks();
        if (!loadDebrisShape(errorText, errorTextSize, result)) {
            return false;
        }
    }
    if (!shapeFile || !shapeFile[0]) {
        return result;
    }
    if (!loadShape(server, errorText, errorTextSize)) {
        return false;
    }
    shape()->findCollisionDetails(shapeFile);
    findNodes();
    const Box3F& bounds = shape()->bounds;
    cameraMaxDist = std::max(cameraMaxDist, 0.5f * (bounds.max.y - bounds.min.y));
    return result;
}
