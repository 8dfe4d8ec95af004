// spkModelData: fields, the "$MaterialFlags::" globals, the client's shape load and the
// stream.
#include "spk/spkModel.h"

#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "console/consoleVariables.h"
#include "core/bitStream.h"
#include "platform/platformString.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

// Serves scripts and the network from a single field table: registerFields declares its entries to
// scripts, while packToStream and unpackFromStream run the same list after the parent's data, so
// writer and reader agree on the layout. An entry without a sent call, such as
// customAmbientLightingWhenOff, is set by scripts but does not travel. On the client,
// preloadResources turns the shapeFile text into a held resource, and shape() reads the loaded
// shape from it.
IMPLEMENT_CO_DATABLOCK(spkModelData);
IMPLEMENT_DATABLOCK_PTR_TYPE(spkModelData);

namespace {

// The shape material flags scripts give to the two material-flag fields.
struct MaterialFlagName {
    const char* name;
    U32 value;
};
// The values are bit masks to be combined with a bitwise or. The last entry is itself a
// combination: 0x20000000, 0x40000000 and 0x80000000 together make 0xE0000000.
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

namespace {

typedef DataBlockField::Wire W;

// The number given to sent is separate from an entry's place in the table: receiveLMLighting
// stands between 11 and 12 but carries 16. A new sent entry needs a number of its own, and both
// ends must be built with the same table.
const DataBlockField SpkModelDataFields[] = {
    dataBlockField("shapeFile", TypeFilename, Offset(shapeFile, spkModelData)).sent(W::Text, 1),
    dataBlockField("sequence", TypeFilename, Offset(sequence, spkModelData)).sent(W::Text, 2),
    dataBlockField("sequenceRate", TypeF32, Offset(sequenceRate, spkModelData)).sent(W::F32, 3),
    dataBlockField("alphaMult", TypeF32, Offset(alphaMult, spkModelData)).sent(W::F32, 4),
    dataBlockField("useVertexAlpha", TypeBool, Offset(useVertexAlpha, spkModelData))
        .sent(W::BoolByte, 5),
    dataBlockField("forceOnMaterialFlags", TypeS32, Offset(forceOnMaterialFlags, spkModelData))
        .sent(W::S32, 6),
    dataBlockField("forceOffMaterialFlags", TypeS32, Offset(forceOffMaterialFlags, spkModelData))
        .sent(W::S32, 7),
    dataBlockField("sequenceOffset", TypeF32, Offset(sequenceOffset, spkModelData)).sent(W::F32, 8),
    dataBlockField("textureFiltering", TypeBool, Offset(textureFiltering, spkModelData))
        .sent(W::Bool, 9),
    dataBlockField("fogMult", TypeF32, Offset(fogMult, spkModelData)).sent(W::F32, 10),
    dataBlockField("receiveSunLight", TypeBool, Offset(receiveSunLight, spkModelData))
        .sent(W::Bool, 11),
    dataBlockField("receiveLMLighting", TypeBool, Offset(receiveLMLighting, spkModelData))
        .sent(W::Bool, 16),
    dataBlockField("useAdaptiveSelfIllumination", TypeBool,
                   Offset(useAdaptiveSelfIllumination, spkModelData))
        .sent(W::Bool, 12),
    dataBlockField("useCustomAmbientLighting", TypeBool,
                   Offset(useCustomAmbientLighting, spkModelData))
        .sent(W::Bool, 13),
    dataBlockField("customAmbientSelfIllumination", TypeBool,
                   Offset(customAmbientSelfIllumination, spkModelData))
        .sent(W::Bool, 14),
    dataBlockField("customAmbientLighting", TypeColorF, Offset(customAmbientLighting, spkModelData))
        .sent(W::Color, 15),
    dataBlockField("customAmbientLightingWhenOff", TypeColorF,
                   Offset(customAmbientLightingWhenOff, spkModelData)),
};

const DataBlockFieldList SpkModelDataFieldList = dataBlockFieldList(SpkModelDataFields);

} // namespace

void spkModelData::registerFields() {
    Parent::registerFields();
    declareFieldList(SpkModelDataFieldList);
    // The fields are 32-bit signed: the high flags read as negative numbers.
    for (const MaterialFlagName& flag : MaterialFlagNames) {
        // The cast keeps the bit pattern, so masks still work: 0x80000000 reads as -2147483648 and
        // 0xE0000000 as -536870912.
        Con::setVariableInt(flag.name, S32(flag.value));
    }
}

// The cast is unchecked and relies on shapeFile naming a resource that loads as a TSShape.
TSShape* spkModelData::shape() const {
    return static_cast<TSShape*>(shapeResource.getInstance());
}

bool spkModelData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    // Nothing to load counts as success: the server does not draw, a model may have no shape file,
    // and an entry already held must not be acquired a second time.
    if (server || !shapeFile || !shapeFile[0] || shapeResource.getEntry()) {
        return true;
    }
    ResManager* resources = ResManager::get();
    // Without a resource manager the entry is null, which takes the same failure path as a shape
    // that cannot be loaded.
    ResourceObject* entry = resources ? resources->acquire(shapeFile, false, false) : nullptr;
    if (!entry || !entry->instance) {
        // An entry can come back without an instance. It has not been handed to shapeResource yet,
        // so the acquired reference is given back here.
        if (entry) {
            resources->release(entry);
        }
        formatBuffer(errorText, errorTextSize, "spkModelData::load: Couldn't load shape \"%s\"",
                     shapeFile);
        return false;
    }
    // From here shapeResource keeps the entry, so it is not released in this method, and a
    // repeated call stops at the getEntry test above.
    shapeResource.assign(entry);
    // An instance loads the shape's materials.
    TSShapeInstance materials(entry, true);
    return true;
}

void spkModelData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(SpkModelDataFieldList, this, stream);
}

void spkModelData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(SpkModelDataFieldList, this, stream);
}
