// spkModelData: fields, the "$MaterialFlags::" globals, the client's shape load and the
// stream.
#include "spk/spkModel.h"

#include "spk/spkDataStream.h"

#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "core/bitStream.h"
#include "platform/platformString.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

IMPLEMENT_CO_DATABLOCK(spkModelData);
IMPLEMENT_DATABLOCK_PTR_TYPE(spkModelData);

namespace {

// The shape material flags scripts give to the two material-flag fields.
struct MaterialFlagName {
    const char* name;
    U32 value;
};
const MaterialFlagName MaterialFlagNames[] = {
    {"$MaterialFlags::S_Wrap", 1},
    {"$MaterialFlags::T_Wrap", 2},
    {"$MaterialFlags::Translucent", 4},
    {"$MaterialFlags::Additive", 8},
    {"$MaterialFlags::Subtractive", 16},
    {"$MaterialFlags::SelfIlluminating", 32},
    {"$MaterialFlags::NeverEnvMap", 64},
    {"$MaterialFlags::NoMipMap", 128},
    {"$MaterialFlags::MipMap_ZeroBorder", 256},
    {"$MaterialFlags::IflMaterial", 0x08000000},
    {"$MaterialFlags::IflFrame", 0x10000000},
    {"$MaterialFlags::DetailMapOnly", 0x20000000},
    {"$MaterialFlags::BumpMapOnly", 0x40000000},
    {"$MaterialFlags::ReflectanceMapOnly", 0x80000000},
    {"$MaterialFlags::AuxiliaryMap", 0xE0000000},
};

} // namespace

spkModelData::spkModelData() = default;

spkModelData::~spkModelData() = default;

void spkModelData::registerFields() {
    typedef spkModelData D;
    Parent::registerFields();
    declareScalarField("shapeFile", TypeFilename, Offset(shapeFile, D));
    declareScalarField("sequence", TypeFilename, Offset(sequence, D));
    declareScalarField("sequenceRate", TypeF32, Offset(sequenceRate, D));
    declareScalarField("alphaMult", TypeF32, Offset(alphaMult, D));
    declareScalarField("useVertexAlpha", TypeBool, Offset(useVertexAlpha, D));
    declareScalarField("forceOnMaterialFlags", TypeS32, Offset(forceOnMaterialFlags, D));
    declareScalarField("forceOffMaterialFlags", TypeS32, Offset(forceOffMaterialFlags, D));
    declareScalarField("sequenceOffset", TypeF32, Offset(sequenceOffset, D));
    declareScalarField("textureFiltering", TypeBool, Offset(textureFiltering, D));
    declareScalarField("fogMult", TypeF32, Offset(fogMult, D));
    declareScalarField("receiveSunLight", TypeBool, Offset(receiveSunLight, D));
    declareScalarField("receiveLMLighting", TypeBool, Offset(receiveLMLighting, D));
    declareScalarField("useAdaptiveSelfIllumination", TypeBool,
                       Offset(useAdaptiveSelfIllumination, D));
    declareScalarField("useCustomAmbientLighting", TypeBool, Offset(useCustomAmbientLighting, D));
    declareScalarField("customAmbientSelfIllumination", TypeBool,
                       Offset(customAmbientSelfIllumination, D));
    declareScalarField("customAmbientLighting", TypeColorF, Offset(customAmbientLighting, D));
    declareScalarField("customAmbientLightingWhenOff", TypeColorF,
                       Offset(customAmbientLightingWhenOff, D));
    // The fields are 32-bit signed: the high flags read as negative numbers.
    for (const MaterialFlagName& flag : MaterialFlagNames) {
        Con::setVariableInt(flag.name, S32(flag.value));
    }
}

TSShape* spkModelData::shape() const {
    return static_cast<TSShape*>(shapeResource.getInstance());
}

bool spkModelData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    if (server || !shapeFile || !shapeFile[0] || shapeResource.getEntry()) {
        return true;
    }
    ResManager* resources = ResManager::get();
    ResourceObject* entry = resources ? resources->acquire(shapeFile, false, false) : nullptr;
    if (!entry || !entry->instance) {
        if (entry) {
            resources->release(entry);
        }
        formatBuffer(errorText, errorTextSize, "spkModelData::load: Couldn't load shape \"%s\"",
                     shapeFile);
        return false;
    }
    shapeResource.assign(entry);
    // An instance loads the shape's materials.
    TSShapeInstance materials(entry, true);
    return true;
}

void spkModelData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    spkWriteText(stream, shapeFile);
    spkWriteText(stream, sequence);
    stream->write(sequenceRate);
    stream->write(alphaMult);
    stream->writeBoolByte(useVertexAlpha);
    stream->write(forceOnMaterialFlags);
    stream->write(forceOffMaterialFlags);
    stream->write(sequenceOffset);
    stream->writeBool(textureFiltering);
    stream->write(fogMult);
    stream->writeBool(receiveSunLight);
    stream->writeBool(useAdaptiveSelfIllumination);
    stream->writeBool(useCustomAmbientLighting);
    stream->writeBool(customAmbientSelfIllumination);
    stream->writeColorF(customAmbientLighting);
    stream->writeBool(receiveLMLighting);
}

void spkModelData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    shapeFile = spkReadText(stream);
    sequence = spkReadText(stream);
    stream->read(&sequenceRate);
    stream->read(&alphaMult);
    stream->readBoolByte(&useVertexAlpha);
    stream->read(&forceOnMaterialFlags);
    stream->read(&forceOffMaterialFlags);
    stream->read(&sequenceOffset);
    textureFiltering = stream->readBool();
    stream->read(&fogMult);
    receiveSunLight = stream->readBool();
    useAdaptiveSelfIllumination = stream->readBool();
    useCustomAmbientLighting = stream->readBool();
    customAmbientSelfIllumination = stream->readBool();
    stream->readColorF(&customAmbientLighting);
    receiveLMLighting = stream->readBool();
}
