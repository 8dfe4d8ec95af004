// ShapeBaseData: its fields, its stream to clients and its preload.
#include "game/shapeBaseData.h"

#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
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

// Binds the datablock's members to one table of fields that serves both the console and the
// network: registerFields declares the table, while packToStream and unpackFromStream walk the
// same table, so the two ends agree on order and format. Preloading comes afterwards and turns
// names and ids into usable objects. On a client it first resolves the destruction datablocks and
// the debris shape; then, on either side, it loads the main shape, prepares its collision details
// and looks up its nodes. Those last steps read the loaded shape, so their order matters, and a
// datablock with no shape file stops before them.
IMPLEMENT_CO_DATABLOCK(ShapeBaseData);
IMPLEMENT_DATABLOCK_PTR_TYPE(ShapeBaseData);

namespace {

// Indexed like toonColors and the ToonColor enumerators: the four outlines take 0 to 3 and the
// fills start at 4. Reordering the names would attach console fields to the wrong colours.
const char* const ToonColorFields[ShapeBaseData::ToonColorCount] = {
    "toonColorOutl0", "toonColorOutl1", "toonColorOutl2", "toonColorOutl3",
    "toonColorFill",  "toonColorFillS", "toonColorFillH", "toonColorFillHS",
};
constexpr U32 WhiteOutlineColor = 3;

} // namespace

// The class check comes before the static_cast because the cast itself verifies nothing.
// Subclasses of ShapeBaseData pass as well; an object without a class rep gives null.
ShapeBaseData* asShapeBaseData(SimObject* object) {
    if (!object || !object->getClassRep() ||
        !object->getClassRep()->isClassOrSubclassOf(ShapeBaseData::getStaticClassRep())) {
        return nullptr;
    }
    return static_cast<ShapeBaseData*>(object);
}

ShapeBaseData::ShapeBaseData() {
    // The colours start opaque black except index 3, the last outline, which starts opaque white.
    for (U32 i = 0; i < ToonColorCount; ++i) {
        toonColors[i] = i == WhiteOutlineColor ? ColorF(1, 1, 1, 1) : ColorF(0, 0, 0, 1);
    }
    // The array has no initialiser in the class, so it is filled here; -1 marks a mount point
    // without a node until findNodes runs.
    std::fill(mountPointNode, mountPointNode + MountPointCount, -1);
}

// The handles release the shapes.
ShapeBaseData::~ShapeBaseData() = default;

const ShapeBaseData& ShapeBaseData::defaults() {
    // Made once and never destroyed: it is no registered object.
    static const ShapeBaseData* const standard = new ShapeBaseData;
    return *standard;
}

// The cast is unchecked and relies on mShape holding nothing but a shape, which loadShape sees to.
TSShape* ShapeBaseData::shape() const {
    return static_cast<TSShape*>(mShape.getInstance());
}

// ---- Fields ---------------------------------------------------------------------------------
//
// Registration follows the list; the stream follows the steps: the shape's CRC behind
// computeCRC, the texts, the toon block behind toonShaded, the advert block behind advert,
// the floats as changes from a new datablock, the flags and the use texts.

namespace {

typedef ShapeBaseData D;
typedef DataBlockField::Wire W;

// These three steps are named because each is used twice: as the field's own place in the stream
// and as the gate that other entries name in behind(). Each gate has a lower step than the entries
// behind it, so the reader knows the flag before it reaches them.
constexpr U8 ComputeCrcStep = 1;
constexpr U8 ToonShadedStep = 7;
constexpr U8 AdvertStep = 21;

// The toon colours are fields of their own, one per element, sent behind toonShaded.
DataBlockField toonColorField(U32 index, U8 step) {
    // The offset steps through the array one ColorF at a time, so index 4 addresses toonColors[4],
    // the element named toonColorFill. The calls in the table pair index i with step 12 + i, which
    // fills steps 12 to 19.
    return dataBlockField(ToonColorFields[index], TypeColorF,
                          Offset(toonColors, D) + index * sizeof(ColorF))
        .sent(W::Color, step)
        .behind(ToonShadedStep);
}

// Steps 1 to 46 are each used once, and a new streamed field needs a step of its own. Entries
// without sent(), such as maxDamage or explosion, are console fields that have no place in this
// stream. The position in the list does not set the stream order: emap is listed with the render
// fields but has step 39.
const DataBlockField ShapeBaseFields[] = {
    dataBlockGroup("Render"),
    dataBlockField("shapeFile", TypeFilename, Offset(shapeFile, D)).sent(W::Text, 3),
    dataBlockField("cloakTexture", TypeFilename, Offset(cloakTexture, D)).sent(W::Text, 5),
    dataBlockField("cloakTextureMode1", TypeFilename, Offset(cloakTextureMode1, D))
        .sent(W::Text, 6),
    dataBlockField("cubeMapTexture", TypeFilename, Offset(cubeMapTexture, D)).sent(W::Text, 4),
    dataBlockField("toonShaded", TypeBool, Offset(toonShaded, D)).sent(W::Bool, ToonShadedStep),
    dataBlockField("toonUseAmbient", TypeBool, Offset(toonUseAmbient, D))
        .sent(W::Bool, 8)
        .behind(ToonShadedStep),
    dataBlockField("toonStyle", TypeS32, Offset(toonStyle, D))
        .sent(W::S32, 10)
        .behind(ToonShadedStep),
    dataBlockField("todiDadoWidth", TypeS32, Offset(todiDadoWidth, D))
        .sent(W::S32, 11)
        .behind(ToonShadedStep),
    dataBlockField("toonLightMapTexture", TypeFilename, Offset(toonLightMapTexture, D))
        .sent(W::Text, 9)
        .behind(ToonShadedStep),
    toonColorField(0, 12),
    toonColorField(1, 13),
    toonColorField(2, 14),
    toonColorField(3, 15),
    toonColorField(4, 16),
    toonColorField(5, 17),
    toonColorField(6, 18),
    toonColorField(7, 19),
    dataBlockField("toonMaxThicknessDist", TypeF32, Offset(toonMaxThicknessDist, D))
        .sent(W::F32, 20)
        .behind(ToonShadedStep),
    dataBlockField("emap", TypeBool, Offset(emap, D)).sent(W::Bool, 39),
    dataBlockGroupEnd("Render"),

    dataBlockGroup("Brackenloft"),
    dataBlockField("advert", TypeBool, Offset(advert, D)).sent(W::Bool, AdvertStep),
    dataBlockField("advertXComp", TypeS32, Offset(advertXComp, D))
        .sent(W::S32, 22)
        .behind(AdvertStep),
    dataBlockField("advertYComp", TypeS32, Offset(advertYComp, D))
        .sent(W::S32, 23)
        .behind(AdvertStep),
    dataBlockField("advertXFlip", TypeS32, Offset(advertXFlip, D))
        .sent(W::S32, 24)
        .behind(AdvertStep),
    dataBlockField("advertYFlip", TypeS32, Offset(advertYFlip, D))
        .sent(W::S32, 25)
        .behind(AdvertStep),
    dataBlockField("isNPC", TypeBool, Offset(isNPC, D)).sent(W::Bool, 26),
    dataBlockField("talkToMeMsg", TypeString, Offset(talkToMeMsg, D)).sent(W::Text, 27),
    dataBlockGroupEnd("Brackenloft"),

    dataBlockGroup("Destruction", "Parameters related to the destruction effects of this object."),
    dataBlockField("explosion", TypeExplosionDataPtr, Offset(explosion, D)),
    dataBlockField("underwaterExplosion", TypeExplosionDataPtr, Offset(underwaterExplosion, D)),
    dataBlockField("debris", TypeDebrisDataPtr, Offset(debris, D)),
    dataBlockField("renderWhenDestroyed", TypeBool, Offset(renderWhenDestroyed, D))
        .sent(W::Bool, 40),
    dataBlockField("debrisShapeName", TypeFilename, Offset(debrisShapeName, D)),
    dataBlockGroupEnd("Destruction"),

    dataBlockGroup("Physics"),
    dataBlockField("mass", TypeF32, Offset(mass, D)).sent(W::F32, 28).whenChanged(),
    dataBlockField("drag", TypeF32, Offset(drag, D)).sent(W::F32, 29).whenChanged(),
    dataBlockField("density", TypeF32, Offset(density, D)).sent(W::F32, 30).whenChanged(),
    dataBlockGroupEnd("Physics"),

    dataBlockGroup("Damage/Energy"),
    dataBlockField("maxEnergy", TypeF32, Offset(maxEnergy, D)).sent(W::F32, 31).whenChanged(),
    dataBlockField("maxDamage", TypeF32, Offset(maxDamage, D)),
    dataBlockField("disabledLevel", TypeF32, Offset(disabledLevel, D)),
    dataBlockField("destroyedLevel", TypeF32, Offset(destroyedLevel, D)),
    dataBlockField("repairRate", TypeF32, Offset(repairRate, D)),
    dataBlockField("inheritEnergyFromMount", TypeBool, Offset(inheritEnergyFromMount, D)),
    dataBlockField("isInvincible", TypeBool, Offset(isInvincible, D)),
    dataBlockGroupEnd("Damage/Energy"),

    dataBlockGroup("Camera"),
    dataBlockField("cameraMaxDist", TypeF32, Offset(cameraMaxDist, D))
        .sent(W::F32, 32)
        .whenChanged(),
    dataBlockField("cameraMinDist", TypeF32, Offset(cameraMinDist, D))
        .sent(W::F32, 33)
        .whenChanged(),
    dataBlockField("cameraLookatOffset", TypePoint3F, Offset(cameraLookatOffset, D))
        .sent(W::PackedPoint, 34)
        .whenChanged()
        .atPrecision(D::LookatOffsetPrecision),
    dataBlockField("cameraDefaultFov", TypeF32, Offset(cameraDefaultFov, D))
        .sent(W::F32, 35)
        .whenChanged(),
    dataBlockField("cameraMinFov", TypeF32, Offset(cameraMinFov, D)).sent(W::F32, 36).whenChanged(),
    dataBlockField("cameraMaxFov", TypeF32, Offset(cameraMaxFov, D)).sent(W::F32, 37).whenChanged(),
    dataBlockField("firstPersonOnly", TypeBool, Offset(firstPersonOnly, D)).sent(W::Bool, 41),
    dataBlockField("useEyePoint", TypeBool, Offset(useEyePoint, D)).sent(W::Bool, 42),
    dataBlockField("observeThroughObject", TypeBool, Offset(observeThroughObject, D))
        .sent(W::Bool, 38),
    dataBlockGroupEnd("Camera"),

    dataBlockGroup("Misc"),
    dataBlockField("aiAvoidThis", TypeBool, Offset(aiAvoidThis, D)),
    dataBlockField("computeCRC", TypeBool, Offset(computeCRC, D)).sent(W::Bool, ComputeCrcStep),
    dataBlockGroupEnd("Misc"),

    dataBlockGroup("Usability"),
    dataBlockField("interruptible", TypeBool, Offset(interruptible, D)).sent(W::Bool, 43),
    dataBlockField("playerAnimReach", TypeString, Offset(playerAnimReach, D)).sent(W::Text, 44),
    dataBlockField("playerAnimActivate", TypeString, Offset(playerAnimActivate, D))
        .sent(W::Text, 45),
    dataBlockField("activateRange", TypeF32, Offset(activateRange, D)).sent(W::F32, 46),
    dataBlockGroupEnd("Usability"),

    dataBlockWireOnly(Offset(mShapeCrc, D)).sent(W::U32, 2).behind(ComputeCrcStep),
};

// The list holds this function rather than a pointer to the defaults, so building the table during
// static initialisation does not construct a datablock.
const void* shapeBaseDefaults() {
    return &ShapeBaseData::defaults();
}

// The count is computed from the array, so an entry added to the table is picked up by
// registration and by both stream directions.
const DataBlockFieldList ShapeBaseFieldList = {
    ShapeBaseFields, sizeof(ShapeBaseFields) / sizeof(ShapeBaseFields[0]), shapeBaseDefaults};

} // namespace

void ShapeBaseData::registerFields() {
    Parent::registerFields();
    declareFieldList(ShapeBaseFieldList);
}

// ---- Stream -------------------------------------------------------------------------------

void ShapeBaseData::packToStream(BitStream* stream) {
    // The parent's part goes first, and unpackFromStream reads it first; the two must stay in step
    // or every later field is misread.
    Parent::packToStream(stream);
    // The server's datablock keeps the clamped value, so both sides agree.
    cameraDefaultFov = std::min(std::max(cameraDefaultFov, cameraMinFov), cameraMaxFov);
    // The clamp has to precede this call for the clamped value to be the one sent. With the
    // default limits of 5 and 120, a field of view of 150 goes out as 120.
    packDataBlockFields(ShapeBaseFieldList, this, stream);
}

void ShapeBaseData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(ShapeBaseFieldList, this, stream);
    // The advert bit is derived from the field just read, so this must follow the unpacking. The
    // other branch clears the bit, so a datablock unpacked again with advert off does not keep it.
    if (advert) {
        mTypeMask |= AdvertObjectType;
    } else {
        mTypeMask &= ~U32(AdvertObjectType);
    }
}

// ---- Preload ------------------------------------------------------------------------------

void ShapeBaseData::resolveDestructionBlocks() {
    // An id is looked up only while the pointer is still null, so a pointer already set wins and a
    // repeated preload does no new lookup. Id 0 means there is none.
    if (!explosion && explosionId != 0) {
        explosion = asExplosionData(Sim::lookupObjectById(explosionId));
        // A failed lookup is logged and leaves the pointer null, but does not stop the preload,
        // because this method reports nothing to its caller.
        if (!explosion) {
            Con::logError("ShapeBaseData::preload: Invalid packet, bad datablockId(explosion): "
                          "0x%x",
                          explosionId);
        }
    }
    if (!underwaterExplosion && underwaterExplosionId != 0) {
        underwaterExplosion = asExplosionData(Sim::lookupObjectById(underwaterExplosionId));
        if (!underwaterExplosion) {
            Con::logError("ShapeBaseData::preload: Invalid packet, bad "
                          "datablockId(underwaterExplosion): 0x%x",
                          underwaterExplosionId);
        }
    }
    if (!debris && debrisId != 0) {
        // When the lookup finds nothing, debris stays null and debrisForPieces falls back to its
        // default block.
        debris = asDebrisData(Sim::lookupObjectById(debrisId));
    }
}

// False ends the preload; a material failure only lowers result.
DebrisData* ShapeBaseData::debrisForPieces() {
    if (debris) {
        return debris;
    }
    // The default block is made once and reused by later calls. The unique_ptr owns it, so callers
    // must not delete the result or keep it beyond this datablock.
    if (!mDefaultDebris) {
        mDefaultDebris.reset(new DebrisData);
    }
    return mDefaultDebris.get();
}

bool ShapeBaseData::loadDebrisShape(char* errorText, U32 errorTextSize, bool& result) {
    // Having no debris shape is a success, and so is having one from an earlier preload, which is
    // not acquired again.
    if (!debrisShapeName || !debrisShapeName[0] || mDebrisShape.getEntry()) {
        return true;
    }
    ResManager* resources = ResManager::get();
    ResourceObject* entry = resources ? resources->acquire(debrisShapeName, false, false) : nullptr;
    // A missing resource manager gives a null entry and so ends in the same error as a file that
    // cannot be loaded.
    if (!entry || !entry->instance) {
        formatBuffer(errorText, errorTextSize, "ShapeBaseData::load: Couldn't load shape \"%s\"",
                     debrisShapeName);
        return false;
    }
    mDebrisShape.assign(entry);
    TSShape* debrisShape = static_cast<TSShape*>(entry->instance);
    if (!debrisShape->preloadMaterials()) {
        // The flag is only lowered here, never raised, and loading continues: preloadResources
        // carries it to its end and returns it even if the main shape loads.
        result = false;
    }
    // An instance loads the shape's materials.
    TSShapeInstance materials(entry, true);
    return true;
}

bool ShapeBaseData::loadShape(bool server, char* errorText, U32 errorTextSize) {
    const ShapeFileLoad load = loadShapeFile(shapeFile, computeCRC, server, "shapeBase", mShapeCrc,
                                             mShape, errorText, errorTextSize);
    // Only Missing gets its message here. Any other result but Loaded also returns false, with
    // errorText as loadShapeFile left it.
    if (load == ShapeFileLoad::Missing) {
        formatBuffer(errorText, errorTextSize, "ShapeBaseData: Couldn't load shape \"%s\"",
                     shapeFile);
    }
    return load == ShapeFileLoad::Loaded;
}

// Needs a loaded shape, since the pointer is used unchecked. Each name is turned into the shape's
// name index and that into a node index, with -1 for a node the shape lacks.
void ShapeBaseData::findNodes() {
    const TSShape* loaded = shape();
    auto nodeNamed = [loaded](const char* name) {
        return loaded->indexOfNode(loaded->indexOfName(internString(name)));
    };
    eyeNode = nodeNamed("eye");
    handNode = nodeNamed("Bip01 R Hand");
    cameraNode = nodeNamed("cam");
    // The camera falls back to the eye, so the eye has to be looked up first. If the shape has
    // neither node, cameraNode stays -1.
    if (cameraNode == -1) {
        cameraNode = eyeNode;
    }
    for (U32 i = 0; i < MountPointCount; ++i) {
        // The longest name is mount31, seven characters and a terminator, which fits. Raising
        // MountPointCount also needs the shape's nodes to follow the mountN pattern from 0.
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
    // The server skips this block, so there the destruction pointers stay as the fields set them
    // and no debris shape is loaded.
    if (!server) {
        resolveDestructionBlocks();
        if (!loadDebrisShape(errorText, errorTextSize, result)) {
            return false;
        }
    }
    // Without a shape file the preload ends here with the result so far; shape() stays null and
    // the node indices keep their earlier values.
    if (!shapeFile || !shapeFile[0]) {
        return result;
    }
    if (!loadShape(server, errorText, errorTextSize)) {
        return false;
    }
    shape()->findCollisionDetails(shapeFile);
    findNodes();
    const Box3F& bounds = shape()->bounds;
    // The distance is raised to at least half the shape's extent along y and never lowered. Bounds
    // from -3 to 5 give 4, so a setting of 2 becomes 4 while a setting of 10 stays.
    cameraMaxDist = std::max(cameraMaxDist, 0.5f * (bounds.max.y - bounds.min.y));
    return result;
}
