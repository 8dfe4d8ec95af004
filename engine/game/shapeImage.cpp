// ShapeBaseImageData: the states built from the arrays of its fields (declared in
// shapeImagePacking.cpp), and the preload that loads the image's shape and finds its nodes
// and sequences.
#include "game/shapeImage.h"

#include "audio/audioProfile.h"
#include "console/consoleTypes.h"
#include "console/sim.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "game/debris.h"
#include "game/particleEmitterData.h"
#include "game/projectile.h"
#include "game/shapeFileLoad.h"
#include "math/mQuat.h"
#include "math/mathTypes.h"
#include "platform/platformString.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsTransform.h"

#include <algorithm>
#include <cmath>

// Turns what a script or the server supplied for an image into what a slot can run with. onAdd
// builds the state machine from the per-state arrays, unless the block was received and brought
// its states ready made. preloadResources then loads the shape and writes the indices found in it
// into those same states. Order matters: muzzleNode has to be known before resolveSequences falls
// back on it, and a server must preload before it packs, since the stream carries the resolved
// indices.
IMPLEMENT_CO_DATABLOCK(ShapeBaseImageData);
IMPLEMENT_DATABLOCK_PTR_TYPE(ShapeBaseImageData);

namespace {

// The comparison is exact, so a transform that differs from the identity by mere rounding counts
// as a real one.
bool isIdentity(const Matrix44F& m) {
    const Matrix44F identity;
    return std::equal(m.m, m.m + 16, identity.m);
}

// The node's default-pose transform relative to its parent.
Matrix44F defaultNodeTransform(const TSShape& shape, S32 node) {
    Matrix44F transform;
    shape.defaultRots[U32(node)].toQuat4F().toMatrix(transform);
    transform.setColumn(3, shape.defaultTrans[U32(node)]);
    return transform;
}

S32 findName(const TSShape& shape, const char* name, bool sequence) {
    const S32 nameIndex = shape.indexOfName(internString(name));
    return sequence ? shape.indexOfSequence(nameIndex) : shape.indexOfNode(nameIndex);
}

// -1 (none) or an index of the shape's sequences.
bool isSequenceOf(S32 sequence, S32 count) {
    return sequence >= -1 && sequence < count;
}

} // namespace

ShapeBaseImageData* asShapeBaseImageData(SimObject* object) {
    // The static_cast below checks nothing itself, so the class test has to come first; a block of
    // a derived class passes it.
    if (!object || !object->getClassRep() ||
        !object->getClassRep()->isClassOrSubclassOf(ShapeBaseImageData::getStaticClassRep())) {
        return nullptr;
    }
    return static_cast<ShapeBaseImageData*>(object);
}

ShapeBaseImageData::ShapeBaseImageData() {
    shellExitDir = Point3F(1.0f, 0.0f, 1.0f) * (1.0f / std::sqrt(2.0f));
    // These three arrays have no initializer in the class. They start as true to agree with the
    // defaults of StateData; otherwise a state whose script leaves them out would be built from
    // indeterminate values.
    std::fill(stateWaitForTimeout, stateWaitForTimeout + MaxStates, true);
    std::fill(stateAllowImageChange, stateAllowImageChange + MaxStates, true);
    std::fill(stateDirection, stateDirection + MaxStates, true);
}

// The handle releases the shape.
ShapeBaseImageData::~ShapeBaseImageData() = default;

TSShape* ShapeBaseImageData::shape() const {
    return static_cast<TSShape*>(mShape.getInstance());
}

// ---- States -------------------------------------------------------------------------------

S32 ShapeBaseImageData::lookupState(const char* name) const {
    if (!name || !name[0]) {
        return -1;
    }
    // Searches stateName rather than the built states, so buildStates can resolve a transition to
    // a state it has not reached yet. Of two states with the same name the lower index wins.
    for (U32 i = 0; i < MaxStates; ++i) {
        if (stateName[i] && stringCompareNoCase(stateName[i], name) == 0) {
            return S32(i);
        }
    }
    Con::logError("ShapeBaseImageData:: Could not resolve state \"%s\" for image \"%s\"", name,
                  getObjectName() ? getObjectName() : "");
    // A misspelt target therefore leads to the first state, while an empty one gives -1 and no
    // transition.
    return 0;
}

void ShapeBaseImageData::buildStates() {
    for (U32 i = 0; i < MaxStates; ++i) {
        StateData& s = state[i];
        // Starting from a fresh record puts back the values no array supplies, such as the -1 of
        // sequence and emitterNode that resolveSequences relies on. In the pairs below, element 0
        // is the state for the condition being false and element 1 for true.
        s = StateData();
        s.name = stateName[i];
        s.transition.loaded[0] = lookupState(stateTransitionNotLoaded[i]);
        s.transition.loaded[1] = lookupState(stateTransitionLoaded[i]);
        s.transition.ammo[0] = lookupState(stateTransitionNoAmmo[i]);
        s.transition.ammo[1] = lookupState(stateTransitionAmmo[i]);
        s.transition.target[0] = lookupState(stateTransitionNoTarget[i]);
        s.transition.target[1] = lookupState(stateTransitionTarget[i]);
        s.transition.wet[0] = lookupState(stateTransitionNotWet[i]);
        s.transition.wet[1] = lookupState(stateTransitionWet[i]);
        s.transition.trigger[0] = lookupState(stateTransitionTriggerUp[i]);
        s.transition.trigger[1] = lookupState(stateTransitionTriggerDown[i]);
        s.transition.timeout = lookupState(stateTransitionTimeout[i]);
        s.ignoreLoadedForReady = stateIgnoreLoadedForReady[i];
        s.fire = stateFire[i];
        s.ejectShell = stateEjectShell[i];
        s.allowImageChange = stateAllowImageChange[i];
        s.direction = stateDirection[i];
        s.waitForTimeout = stateWaitForTimeout[i];
        s.timeoutValue = stateTimeoutValue[i];
        s.energyDrain = stateEnergyDrain[i];
        s.loaded = stateLoaded[i];
        s.spin = stateSpin[i];
        s.recoil = stateRecoil[i];
        s.script = stateScript[i];
        s.emitter = stateEmitter[i];
        s.sound = stateSound[i];
        s.emitterTime = stateEmitterTime[i];
    }
}

// The index is not sent, but the fire flags are, so server and client both derive it here once the
// states are in place. With several fire states the lowest index is taken, with none it stays -1.
void ShapeBaseImageData::findFireState() {
    fireState = -1;
    for (U32 i = 0; i < MaxStates; ++i) {
        if (state[i].fire) {
            fireState = S32(i);
            return;
        }
    }
}

bool ShapeBaseImageData::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    // A datablock from the network keeps the states it received.
    if (!isPacked()) {
        buildStates();
    }
    findFireState();
    return true;
}

// ---- Preload ------------------------------------------------------------------------------

void ShapeBaseImageData::resolveReceivedBlocks() {
    // Unpacking leaves just ids, which are looked up here, at preload. An id of 0 means that none
    // was named, and a pointer already set is kept, so a second preload does no harm. A failed
    // lookup is logged and leaves null without failing the preload.
    if (!projectile && projectileId != 0) {
        projectile = asProjectileData(Sim::lookupObjectById(projectileId));
        if (!projectile) {
            Con::logError("Error, unable to load projectile for shapebaseimagedata");
        }
    }
    for (StateData& s : state) {
        if (!s.emitter && s.emitterId != 0) {
            s.emitter = asParticleEmitterData(Sim::lookupObjectById(s.emitterId));
            if (!s.emitter) {
                Con::logError("Error, unable to load emitter for image datablock");
            }
        }
        if (!s.sound && s.soundId != 0) {
            s.sound = AudioProfile::lookup(s.soundId);
            if (!s.sound) {
                Con::logError("Error, unable to load sound profile for image datablock");
            }
        }
    }
}

bool ShapeBaseImageData::loadShape(bool server, char* errorText, U32 errorTextSize) {
    const ShapeFileLoad load = loadShapeFile(shapeFile, computeCRC, server, "shape", mShapeCrc,
                                             mShape, errorText, errorTextSize);
    // For a wrong version loadShapeFile has already written its own text, which must not be
    // overwritten here.
    if (load == ShapeFileLoad::Missing) {
        formatBuffer(errorText, errorTextSize, "Unable to load shape: %s", shapeFile);
    }
    return load == ShapeFileLoad::Loaded;
}

// The offset from the mount node, less the image's own "mountPoint" node in its default pose.
void ShapeBaseImageData::computeMountTransform() {
    // Starting again from mountOffset keeps a repeated preload from applying the correction twice.
    // This plain offset is also the result when the shape has no "mountPoint" node or the product
    // cannot be inverted.
    mountTransform = mountOffset;
    const TSShape& loaded = *shape();
    const S32 node = findName(loaded, "mountPoint", false);
    if (node < 0) {
        return;
    }
    Matrix44F product;
    const S32 nodeCount = S32(loaded.nodes.size());
    // At most one step per node, should a damaged file link its parents in a loop.
    S32 steps = 0;
    for (S32 n = node; n >= 0 && n < nodeCount && steps < nodeCount;
         n = loaded.nodes[U32(n)].parentIndex, ++steps) {
        product.postMultiply(defaultNodeTransform(loaded, n));
    }
    // The inverse brings the image's own mount point onto the mount node. With unrotated nodes, a
    // mountPoint at (0, 1, 0) and an offset of (0, 0, 2) give a translation of (0, -1, 2).
    if (product.fullInverse()) {
        mountTransform.postMultiply(product);
    }
}

// Sequence and node names are the server's; a client keeps the indices it received, as far
// as its copy of the shape has them.
void ShapeBaseImageData::resolveSequences() {
    const TSShape& loaded = *shape();
    const S32 sequenceCount = S32(loaded.sequences.size());
    const S32 nodeCount = S32(loaded.nodes.size());
    isAnimated = false;
    bool flash = false;
    for (U32 i = 0; i < MaxStates; ++i) {
        StateData& s = state[i];
        // The name arrays are not part of the stream, so on a client these names are null and the
        // received indices go straight to the range checks below.
        const char* sequenceName = stateSequence[i];
        if (sequenceName && sequenceName[0]) {
            s.sequence = findName(loaded, sequenceName, true);
            if (stateSequenceRandomFlash[i]) {
                char visName[FlashNameLength + 8];
                stringCopyN(visName, sequenceName, FlashNameLength);
                // Ends a name that filled all 100 characters. "fire" becomes "fire_vis", and a
                // name of 120 characters gives its first 100 plus "_vis", which fits the 108 bytes
                // with the terminator.
                visName[FlashNameLength] = '\0';
                formatBuffer(visName + stringLength(visName), 8, "_vis");
                s.sequenceVis = findName(loaded, visName, true);
                s.flashSequence = s.sequenceVis != -1;
            }
        }
        // Catches indices beyond the end, as when a client's shape has fewer sequences than the
        // server's: with 4 sequences, 3 passes while 4 is logged and becomes -1. The value -1
        // passes, as it means no sequence.
        if (!isSequenceOf(s.sequence, sequenceCount) ||
            !isSequenceOf(s.sequenceVis, sequenceCount)) {
            Con::logError("ShapeBaseImageData::preload: state %u of \"%s\" names a sequence "
                          "its shape lacks",
                          i, shapeFile);
            s.sequence = isSequenceOf(s.sequence, sequenceCount) ? s.sequence : -1;
            s.sequenceVis = isSequenceOf(s.sequenceVis, sequenceCount) ? s.sequenceVis : -1;
        }
        // A received flag may be true although the index was just dropped, so it is cleared to
        // match.
        s.flashSequence = s.flashSequence && s.sequenceVis != -1;
        isAnimated = isAnimated || s.sequence != -1;
        flash = flash || s.flashSequence;
        const char* nodeName = stateEmitterNode[i];
        if (nodeName && nodeName[0]) {
            s.emitterNode = findName(loaded, nodeName, false);
        }
        // Covers a state without a node name as well as an index the shape does not have. If the
        // shape has no muzzle node either, the emitter node ends up as that same negative index.
        if (s.emitterNode < 0 || s.emitterNode >= nodeCount) {
            s.emitterNode = muzzleNode;
        }
    }
    hasFlash = flash;
    ambientSequence = findName(loaded, "ambient", true);
    spinSequence = findName(loaded, "spin", true);
}

bool ShapeBaseImageData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    // On a server the pointers come from the script's fields, so there are no received ids to
    // resolve.
    if (!server) {
        resolveReceivedBlocks();
    }
    useEyeOffset = !isIdentity(eyeOffset);
    if (!shapeFile || !shapeFile[0]) {
        formatBuffer(errorText, errorTextSize, "Bad Datablock from server");
        return false;
    }
    if (!loadShape(server, errorText, errorTextSize)) {
        return false;
    }
    const TSShape& loaded = *shape();
    // A shape may lack these nodes; the indices are then negative and the preload still succeeds.
    ejectNode = findName(loaded, "ejectPoint", false);
    muzzleNode = findName(loaded, "muzzlePoint", false);
    retractNode = findName(loaded, "retractionPoint", false);
    computeMountTransform();
    resolveSequences();
    if (!casing && casingId != 0) {
        casing = asDebrisData(Sim::lookupObjectById(casingId));
        if (!casing) {
            Con::logError("ShapeBaseImageData::preload: Invalid packet, bad datablockId(casing): "
                          "0x%x",
                          casingId);
        }
    }
    // An instance loads the image's textures before it is first shown.
    TSShapeInstance materials(mShape.getEntry(), !server);
    return true;
}
