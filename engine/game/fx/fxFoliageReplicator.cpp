// fxFoliageReplicator: its fields, adding and removing, the ghost update and the script
// function that starts planting on the clients.
#include "game/fx/fxFoliageReplicator.h"

#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/sim.h"
#include "console/simSet.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"

// Exposes the replicator's settings to scripts and the editor and carries them from the server
// object to its ghosts. An edit marks the object dirty, packUpdate then writes the whole block of
// settings, and unpackUpdate reads it into a copy, applies it and refreshes the values the drawing
// depends on. Planting is started only on ghosts, either by the script function or by an update
// that arrives once mPlantOnUpdate is set. The two update methods must agree on the order and
// width of every value, since nothing in the stream identifies a field.
IMPLEMENT_CO_NETOBJECT(fxFoliageReplicator);

namespace {

constexpr const char* FoliageSetName = "fxFoliageSet";

// Gives null when no object has that name or when the object is not a SimSet, so callers check the
// result. The set is looked up on every call, and no pointer to it is kept that could outlive it.
SimSet* foliageSet() {
    return dynamic_cast<SimSet*>(Sim::lookupObject(FoliageSetName));
}

// Writes a flag as a whole byte and pairs with readByteFlag. It cannot be exchanged for writeBool
// on one side alone, or the values after it would be read from the wrong place.
void writeByteFlag(BitStream* stream, bool flag) {
    stream->write(U8(flag ? 1 : 0));
}

bool readByteFlag(BitStream* stream) {
    U8 byte = 0;
    stream->read(&byte);
    return byte != 0;
}

} // namespace

fxFoliageReplicator::fxFoliageReplicator() {
    addTypeMask(StaticObjectType | StaticTSObjectType | StaticRenderedObjectType);
    setNetFlags(Ghostable | ScopeAlways);
    // foliageFile is the one member of fxFoliageState without an initialiser, so it has to be
    // given an entry before anything reads it.
    foliageFile = internString("", true);
}

fxFoliageReplicator::~fxFoliageReplicator() = default;

// The names are what scripts and saved objects use, while the offsets lead into the fxFoliageState
// base. A new setting needs an entry here, a member with a default in that struct, and a matching
// write and read at the same position in packUpdate and unpackUpdate.
void fxFoliageReplicator::registerFields() {
    Parent::registerFields();
    typedef fxFoliageReplicator S;
    beginFieldGroup("Debugging");
    declareScalarField("UseDebugInfo", TypeBool, Offset(useDebugInfo, S));
    declareScalarField("DebugBoxHeight", TypeF32, Offset(debugBoxHeight, S));
    declareScalarField("HideFoliage", TypeBool, Offset(hideFoliage, S));
    declareScalarField("ShowPlacementArea", TypeBool, Offset(showPlacementArea, S));
    declareScalarField("PlacementAreaHeight", TypeS32, Offset(placementAreaHeight, S));
    declareScalarField("PlacementColour", TypeColorF, Offset(placementColour, S));
    endFieldGroup("Debugging");
    beginFieldGroup("Media");
    declareScalarField("Seed", TypeS32, Offset(seed, S));
    declareScalarField("FoliageFile", TypeFilename, Offset(foliageFile, S));
    declareScalarField("FoliageCount", TypeS32, Offset(foliageCount, S));
    declareScalarField("FoliageRetries", TypeS32, Offset(foliageRetries, S));
    endFieldGroup("Media");
    beginFieldGroup("Area");
    declareScalarField("InnerRadiusX", TypeS32, Offset(innerRadiusX, S));
    declareScalarField("InnerRadiusY", TypeS32, Offset(innerRadiusY, S));
    declareScalarField("OuterRadiusX", TypeS32, Offset(outerRadiusX, S));
    declareScalarField("OuterRadiusY", TypeS32, Offset(outerRadiusY, S));
    endFieldGroup("Area");
    beginFieldGroup("Dimensions");
    declareScalarField("MinWidth", TypeF32, Offset(minWidth, S));
    declareScalarField("MaxWidth", TypeF32, Offset(maxWidth, S));
    declareScalarField("MinHeight", TypeF32, Offset(minHeight, S));
    declareScalarField("MaxHeight", TypeF32, Offset(maxHeight, S));
    declareScalarField("FixAspectRatio", TypeBool, Offset(fixAspectRatio, S));
    declareScalarField("FixSizeToMax", TypeBool, Offset(fixSizeToMax, S));
    declareScalarField("OffsetZ", TypeF32, Offset(offsetZ, S));
    declareScalarField("RandomFlip", TypeBool, Offset(randomFlip, S));
    endFieldGroup("Dimensions");
    beginFieldGroup("Culling");
    declareScalarField("UseCulling", TypeBool, Offset(useCulling, S));
    declareScalarField("CullResolution", TypeS32, Offset(cullResolution, S));
    declareScalarField("ViewDistance", TypeF32, Offset(viewDistance, S));
    declareScalarField("ViewClosest", TypeF32, Offset(viewClosest, S));
    declareScalarField("FadeInRegion", TypeF32, Offset(fadeInRegion, S));
    declareScalarField("FadeOutRegion", TypeF32, Offset(fadeOutRegion, S));
    declareScalarField("AlphaCutoff", TypeF32, Offset(alphaCutoff, S));
    declareScalarField("GroundAlpha", TypeF32, Offset(groundAlpha, S));
    endFieldGroup("Culling");
    beginFieldGroup("Animation");
    declareScalarField("SwayOn", TypeBool, Offset(swayOn, S));
    declareScalarField("SwaySync", TypeBool, Offset(swaySync, S));
    declareScalarField("SwayMagSide", TypeF32, Offset(swayMagSide, S));
    declareScalarField("SwayMagFront", TypeF32, Offset(swayMagFront, S));
    declareScalarField("MinSwayTime", TypeF32, Offset(minSwayTime, S));
    declareScalarField("MaxSwayTime", TypeF32, Offset(maxSwayTime, S));
    endFieldGroup("Animation");
    beginFieldGroup("Lighting");
    declareScalarField("LightOn", TypeBool, Offset(lightOn, S));
    declareScalarField("LightSync", TypeBool, Offset(lightSync, S));
    declareScalarField("MinLuminance", TypeF32, Offset(minLuminance, S));
    declareScalarField("MaxLuminance", TypeF32, Offset(maxLuminance, S));
    declareScalarField("LightTime", TypeF32, Offset(lightTime, S));
    endFieldGroup("Lighting");
    beginFieldGroup("Restrictions");
    declareScalarField("AllowOnTerrain", TypeBool, Offset(allowOnTerrain, S));
    declareScalarField("AllowOnInteriors", TypeBool, Offset(allowOnInteriors, S));
    declareScalarField("AllowOnStatics", TypeBool, Offset(allowOnStatics, S));
    declareScalarField("AllowOnWater", TypeBool, Offset(allowOnWater, S));
    declareScalarField("AllowWaterSurface", TypeBool, Offset(allowWaterSurface, S));
    declareScalarField("AllowedTerrainSlope", TypeS32, Offset(allowedTerrainSlope, S));
    endFieldGroup("Restrictions");
}

// ---- Life -------------------------------------------------------------------------------

bool fxFoliageReplicator::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    // The scripts make the set before any replicator; without it the object still works.
    if (SimSet* set = foliageSet()) {
        set->addObject(this);
    }
    // A unit box centred on the object gives it valid bounds to start with. It has to be set
    // before the world box is computed from it and before the object enters the world.
    setObjBox(Box3F(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)));
    recomputeWorldBox();
    applyRenderTransform(getTransform());
    addToWorld();
    mInScene = true;
    if (isGhost()) {
        bindTexture();
        // A ghost added while the editor is active plants on its next full update, without waiting
        // for StartFoliageReplication. Otherwise the flag stays false until startClientFoliage
        // sets it.
        if (isEditorActive()) {
            mPlantOnUpdate = true;
        }
    }
    return true;
}

// Undoes onAdd, with the parent's part last. Only ghosts hold billboards and a texture, so only
// they release them, and they do so after leaving the world.
void fxFoliageReplicator::onRemove() {
    if (SimSet* set = foliageSet()) {
        set->dropObject(this);
    }
    removeFromWorld();
    mInScene = false;
    if (isGhost()) {
        clearFoliage();
        mTexture = TextureHandle();
    }
    Parent::onRemove();
}

void fxFoliageReplicator::inspectPostApply() {
    Parent::inspectPostApply();
    // All settings share this one mask bit, so changing a single field sends the transform and the
    // complete block again.
    markDirty(ReplicationMask);
}

void fxFoliageReplicator::bindTexture() {
    // The old handle is dropped first, so clearing the file name leaves no texture bound instead
    // of keeping the previous one.
    mTexture = TextureHandle();
    if (foliageFile && foliageFile[0]) {
        mTexture = TextureHandle(foliageFile, KindMesh, false);
    }
}

// ---- Network ----------------------------------------------------------------------------

U32 fxFoliageReplicator::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 remaining = Parent::packUpdate(connection, mask, stream);
    // The flag is written even when nothing else follows, because unpackUpdate reads it each time
    // to learn whether the block is present.
    if (!stream->writeBool((mask & ReplicationMask) != 0)) {
        return remaining;
    }
    stream->writeTransformQuat(getTransform());
    stream->writeBool(useDebugInfo);
    stream->write(debugBoxHeight);
    stream->write(seed);
    stream->write(foliageCount);
    stream->write(foliageRetries);
    // A null name is sent as an empty string, and the length is limited to MaxFileLength.
    stream->writeSizedString(foliageFile ? foliageFile : "", MaxFileLength);
    for (U32 radius : {innerRadiusX, innerRadiusY, outerRadiusX, outerRadiusY}) {
        stream->write(radius);
    }
    for (F32 value : {minWidth, maxWidth, minHeight, maxHeight}) {
        stream->write(value);
    }
    // These two flags, like randomFlip and useCulling below, travel as bytes while the other flags
    // use writeBool. unpackUpdate makes the same distinction field by field.
    writeByteFlag(stream, fixAspectRatio);
    writeByteFlag(stream, fixSizeToMax);
    stream->write(offsetZ);
    writeByteFlag(stream, randomFlip);
    writeByteFlag(stream, useCulling);
    stream->write(cullResolution);
    for (F32 value :
         {viewDistance, viewClosest, fadeInRegion, fadeOutRegion, alphaCutoff, groundAlpha}) {
        stream->write(value);
    }
    stream->writeBool(swayOn);
    stream->writeBool(swaySync);
    for (F32 value : {swayMagSide, swayMagFront, minSwayTime, maxSwayTime}) {
        stream->write(value);
    }
    stream->writeBool(lightOn);
    stream->writeBool(lightSync);
    for (F32 value : {minLuminance, maxLuminance, lightTime}) {
        stream->write(value);
    }
    for (bool flag : {allowOnTerrain, allowOnInteriors, allowOnStatics, allowOnWater,
                      allowWaterSurface}) {
        stream->writeBool(flag);
    }
    stream->write(allowedTerrainSlope);
    stream->writeBool(hideFoliage);
    stream->writeBool(showPlacementArea);
    stream->write(placementAreaHeight);
    stream->writeColorF(placementColour);
    return remaining;
}

void fxFoliageReplicator::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    if (!stream->readBool()) {
        return;
    }
    // Reading goes into a copy that starts from the current settings, so a broken packet cannot
    // leave the object with half of its fields changed. The transform and the file name wait in
    // locals for the same reason.
    fxFoliageState in = *this;
    Matrix44F transform;
    stream->readTransformQuat(transform);
    in.useDebugInfo = stream->readBool();
    stream->read(&in.debugBoxHeight);
    stream->read(&in.seed);
    stream->read(&in.foliageCount);
    stream->read(&in.foliageRetries);
    char file[Stream::SizedStringBufferSize];
    stream->readSizedString(file);
    for (U32* radius : {&in.innerRadiusX, &in.innerRadiusY, &in.outerRadiusX, &in.outerRadiusY}) {
        stream->read(radius);
    }
    for (F32* value : {&in.minWidth, &in.maxWidth, &in.minHeight, &in.maxHeight}) {
        stream->read(value);
    }
    in.fixAspectRatio = readByteFlag(stream);
    in.fixSizeToMax = readByteFlag(stream);
    stream->read(&in.offsetZ);
    in.randomFlip = readByteFlag(stream);
    in.useCulling = readByteFlag(stream);
    stream->read(&in.cullResolution);
    for (F32* value : {&in.viewDistance, &in.viewClosest, &in.fadeInRegion, &in.fadeOutRegion,
                       &in.alphaCutoff, &in.groundAlpha}) {
        stream->read(value);
    }
    in.swayOn = stream->readBool();
    in.swaySync = stream->readBool();
    for (F32* value : {&in.swayMagSide, &in.swayMagFront, &in.minSwayTime, &in.maxSwayTime}) {
        stream->read(value);
    }
    in.lightOn = stream->readBool();
    in.lightSync = stream->readBool();
    for (F32* value : {&in.minLuminance, &in.maxLuminance, &in.lightTime}) {
        stream->read(value);
    }
    for (bool* flag : {&in.allowOnTerrain, &in.allowOnInteriors, &in.allowOnStatics,
                       &in.allowOnWater, &in.allowWaterSurface}) {
        *flag = stream->readBool();
    }
    stream->read(&in.allowedTerrainSlope);
    in.hideFoliage = stream->readBool();
    in.showPlacementArea = stream->readBool();
    stream->read(&in.placementAreaHeight);
    stream->readColorF(&in.placementColour);
    // One check after the last read covers the whole block. On an error the settings, transform,
    // texture and planted foliage stay as they were, though the parent's part has already been
    // applied.
    if (stream->hasError()) {
        NetConnection::setPacketErrorAt(__FILE__, __LINE__);
        return;
    }
    // The copy still carries the old foliageFile, since the name was read into a separate buffer.
    // The next line must therefore follow this assignment, or the new name would be overwritten.
    static_cast<fxFoliageState&>(*this) = in;
    foliageFile = internString(file, true);
    // A zero fade length would give an infinite inverse: the fade is then a hard edge.
    mInvFadeIn = fadeInRegion > 0.0f ? 1.0f / fadeInRegion : 0.0f;
    mInvFadeOut = fadeOutRegion > 0.0f ? 1.0f / fadeOutRegion : 0.0f;
    // The transform and texture are in place before any planting below, which works from ring
    // points local to the object.
    setTransform(transform);
    bindTexture();
    mNodeBoxHeight = debugBoxHeight;
    // Once the flag is set, each later update that carries the block plants again, so edits to the
    // settings show up on the clients.
    if (mPlantOnUpdate) {
        plantFoliage();
    }
}

// ---- Script -----------------------------------------------------------------------------

void fxFoliageReplicator::startClientFoliage() {
    mPlantOnUpdate = true;
    if (isGhost()) {
        plantFoliage();
    }
}

ConsoleFunction(StartFoliageReplication, void, 1, 1, "()") {
    (void)argc;
    (void)argv;
    SimSet* set = foliageSet();
    if (!set) {
        Con::logWarning("fxFoliageReplicator - Cannot locate the 'fxFoliageSet', this is bad!");
        return;
    }
    // The walk also goes into sets nested inside this one. Where server and client share a process
    // the set can hold server objects too, so only ghosts are started. Replicators that join the
    // set after this call are not reached by it.
    for (SimSetTreeIterator it(set); it.current(); it.advance()) {
        auto* replicator = dynamic_cast<fxFoliageReplicator*>(it.current());
        if (replicator && replicator->isGhost()) {
            replicator->startClientFoliage();
        }
    }
    Con::logInfo("fxFoliageReplicator - Client Foliage Replication Startup is complete.");
}
