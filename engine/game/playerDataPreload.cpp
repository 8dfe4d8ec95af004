// PlayerData's preload: received references resolved, limits clamped, bone nodes and
// recoil sequences found, the shape assembled from part shapes and sequence files once per
// shape, and the action list with each action's ground motion over one second.
#include "audio/audioProfile.h"
#include "console/sim.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "game/decalData.h"
#include "game/particleEmitterData.h"
#include "game/playerData.h"
#include "game/splashData.h"
#include "math/mScalar.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <strings.h>

namespace {

// Turns a loaded or received PlayerData into one ready for use. preloadResources drives it: ids
// become pointers, limits are brought into range, the shared shape is stitched and given its
// sequences, and only then are nodes and sequences looked up by name. A temporary shape instance
// then plays the sequences for one second each to measure how far they carry the avatar, which
// fills actionList. The first eight entries of that list have fixed places; the shape's other
// sequences follow.
const char* const BoneNames[PlayerData::BoneCount] = {
    "Bip01 Pelvis", "Bip01 Spine",      "Bip01 Spine1",     "Bip01 Spine2",    "Bip01 Neck",
    "Bip01 Head",   "Bip01 R Clavicle", "Bip01 R UpperArm", "Bip01 R Forearm", "Bip01 Hand"};
const char* const RecoilNames[PlayerData::RecoilCount] = {"light_recoil", "medium_recoil",
                                                          "heavy_recoil"};

struct TableAction {
    const char* name;
    Point3F dir;
};
// Row i becomes actionList[i], so the order fixes the action indices. Each direction is either
// zero or one unit long, which gives a starting speed of 0 or 1; "side" points along negative x.
const TableAction TableActions[PlayerData::TableActionCount] = {
    {"root", {0, 0, 0}}, {"run", {0, 1, 0}},  {"back", {0, -1, 0}},     {"side", {-1, 0, 0}},
    {"fall", {0, 0, 0}}, {"jump", {0, 0, 0}}, {"standjump", {0, 0, 0}}, {"land", {0, 0, 0}}};

F32 length(const Point3F& p) {
    return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
}

// A received id turned into a datablock of the class; a wrong one is logged and dropped.
template <class T>
void resolve(T*& reference, SimObjectId id, T* (*cast)(SimObject*), const char* message) {
    // A reference already set wins over the id, and id 0 means none was sent. This lets the same
    // calls run on a server, where the pointers come from script.
    if (reference || id == 0) {
        return;
    }
    reference = cast(Sim::lookupObjectById(id));
    if (!reference) {
        Con::logErrorIn(Con::LogSystem::General, message, id);
    }
}

// The bit stream carries 7 bits: larger values are clamped with a line saying so.
void clampDelay(S32& delay, const char* message) {
    // A delay of 200 becomes 127, while 30 passes unchanged and without a log line.
    if (delay > PlayerData::MaxDelay) {
        delay = PlayerData::MaxDelay;
        Con::logInfo(message, PlayerData::MaxDelay);
    }
}

} // namespace

const char* PlayerData::tableActionName(U32 index) {
    // The index is not checked here; callers must keep it below TableActionCount.
    return TableActions[index].name;
}

Point3F PlayerData::tableActionDirection(U32 index) {
    return TableActions[index].dir;
}

bool PlayerData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    // Sounds are looked up only on a client. The effects need no such test, because resolve leaves
    // set references and zero ids alone.
    if (!server) {
        resolveReceivedSounds();
    }
    // Angles are in degrees and a steeper limit gives a smaller cosine: 80 degrees gives about
    // 0.174, and 78 about 0.208.
    runSurfaceCos = std::cos(runSurfaceAngle * Math::DegreesToRadians);
    jumpSurfaceCos = std::cos(jumpSurfaceAngle * Math::DegreesToRadians);
    // Keeps the energy required for a jump at least as large as the energy it drains: a drain of
    // 10 with a minimum of 0 raises the minimum to 10.
    if (jumpEnergyDrain > minJumpEnergy) {
        minJumpEnergy = jumpEnergyDrain;
    }
    clampDelay(recoverDelay, "PlayerData:: Recover delay exceeds range (0-%d)");
    clampDelay(jumpDelay, "PlayerData:: Jump delay exceeds range (0-%d)");

    // Holds pickupRadius between one and two times the wider horizontal side of the box. With a 1
    // by 1 box, a radius of 0 becomes 1 and a radius of 5 becomes 2, giving deltas of 0 and 1.
    const F32 reach = std::max(boundingBox.x, boundingBox.y);
    if (pickupRadius < reach) {
        pickupRadius = reach;
    } else if (pickupRadius > 2.0f * reach) {
        pickupRadius = 2.0f * reach;
    }
    // A received box may be anything: a reach that no integer holds gives no delta.
    const F32 delta = pickupRadius - reach;
    // The bound is the largest float below 2^31, beyond which the cast would be undefined. A NaN
    // fails both comparisons and so gives 0. Fractions are cut off: 0.9 gives 0.
    pickupDelta = delta >= 0.0f && delta < 2147483520.0f ? S32(delta) : 0;
    if (minJumpSpeed >= maxJumpSpeed) {
        maxJumpSpeed = minJumpSpeed + 0.1f;
    }
    resolveReceivedEffects();

    TSShape* assembled = shape();
    // A datablock without a shape still preloads successfully, but nodes, recoil sequences and
    // actions are not filled.
    if (!assembled) {
        return true;
    }
    // Assembled first, so that every datablock of the shape finds the same nodes and
    // sequences and the instance sees the stitched objects.
    if (!assembleShape(errorText, errorTextSize)) {
        return false;
    }
    for (U32 i = 0; i < BoneCount; ++i) {
        // Two lookups are chained: the text gives an index into the shape's names, and that index
        // gives the node.
        boneNode[i] = assembled->indexOfNode(assembled->indexOfName(internString(BoneNames[i])));
    }
    extraNode = boneNode[0];
    for (U32 i = 0; i < RecoilCount; ++i) {
        recoilSequence[i] = assembled->sequenceIndexByName(internString(RecoilNames[i]));
    }
    TSShapeInstance instance(assembled, false);
    for (TSShapeInstance::MeshObjectInstance& object : instance.meshObjects) {
        object.forceHidden = false;
        object.visibility = 1.0f;
    }
    buildActionList(instance);
    return true;
}

void PlayerData::resolveReceivedSounds() {
    for (U32 i = 0; i < SoundCount; ++i) {
        if (soundId[i] != 0) {
            // Unlike resolve, a nonzero id replaces a sound already held.
            sound[i] = AudioProfile::lookup(soundId[i]);
        }
    }
}

void PlayerData::resolveReceivedEffects() {
    resolve(footPuffEmitter, footPuffId, asParticleEmitterData,
            "PlayerData::preload - Invalid packet, bad datablockId(footPuffEmitter): 0x%x");
    resolve(halloweenFootPuffEmitter, halloweenFootPuffId, asParticleEmitterData,
            "PlayerData::preload - Invalid packet, bad datablockId(HalloweenfootPuffEmitter): "
            "0x%x");
    resolve(decalData, decalId, asDecalData,
            "PlayerData::preload - Invalid packet, bad datablockId(decalData): 0x%x");
    resolve(halloweenDecalDataL, halloweenDecalLId, asDecalData,
            "PlayerData::preload - Invalid packet, bad datablockId(HalloweenDecalDataL): 0x%x");
    resolve(halloweenDecalDataR, halloweenDecalRId, asDecalData,
            "PlayerData::preload - Invalid packet, bad datablockId(HalloweenDecalDataR): 0x%x");
    resolve(dustEmitter, dustId, asParticleEmitterData,
            "PlayerData::preload - Invalid packet, bad datablockId(dustEmitter): 0x%x");
    // A received splash is resolved like the emitters, so client avatars splash too.
    resolve(splash, splashId, asSplashData,
            "PlayerData::preload - Invalid packet, bad datablockId(splash): 0x%x");
    for (U32 i = 0; i < SplashEmitterCount; ++i) {
        resolve(splashEmitter[i], splashEmitterId[i], asParticleEmitterData,
                "PlayerData::onAdd - Invalid packet, bad datablockId(particle emitter): 0x%x");
    }
}

bool PlayerData::assembleShape(char* errorText, U32 errorTextSize) {
    TSShape& assembled = *shape();
    // The stitched and sequencesImported flags belong to the shape, so datablocks sharing it do
    // each step once between them. A failure returns before its flag is set, and a later preload
    // tries that step again.
    if (!assembled.stitched && shapesFolder && shapesFolder[0]) {
        bool merged = loadPartShapes(shapesFolder);
        if (merged) {
            Vector<TSShape*> list;
            for (TSShape* part : mAssembly.partShapes()) {
                list.pushBack(part);
            }
            merged = assembled.stitchPartShapes(list);
        }
        if (!merged) {
            Con::logError("failed to construct player from shapes (meshes)!");
            return false;
        }
        assembled.stitched = true;
    }
    if (!assembled.sequencesImported) {
        Con::logInfo("STARTING---PlayerData sequence load and import");
        if (sequenceFile && sequenceFile[0]) {
            // importSequences receives no buffer size, so it is given one of the size the assembly
            // defines; the copy to the caller is then cut to errorTextSize. If reading the file
            // fails, error stays empty and errorText is left untouched.
            char error[PlayerShapeAssembly::ErrorBufferSize] = "";
            if (!readSequenceFile(sequenceFile) || !importSequences(assembled, error)) {
                if (errorText && errorTextSize > 0 && error[0]) {
                    std::snprintf(errorText, errorTextSize, "%s", error);
                }
                Con::logError("failed to construct animations sequences!");
                return false;
            }
        }
        // Set even when there is no sequence file, so the shape counts as done for the datablocks
        // that follow.
        assembled.sequencesImported = true;
        Con::logInfo("ENDING-----PlayerData sequence load and import");
    }
    return true;
}

bool PlayerData::loadPartShapes(const char* folder) {
    return mAssembly.loadPartShapes(folder, shapeFile);
}

bool PlayerData::readSequenceFile(const char* fileName) {
    return mAssembly.readSequenceFile(fileName, shapeFile, gender, genres);
}

void PlayerData::expandSequenceList() {
    mAssembly.expandSequenceList(shapeFile, gender, genres);
}

bool PlayerData::importSequences(TSShape& target, char* errorText) {
    // Works on what readSequenceFile left in mAssembly, so that call must come first.
    return mAssembly.importSequences(target, shapeFile, errorText);
}

bool PlayerData::isTableSequence(S32 sequence) const {
    // The second bound makes the answer false before the action list is built. A table action
    // whose sequence was not found holds -1, so asking about -1 can match it.
    for (U32 i = 0; i < TableActionCount && i < actionCount; ++i) {
        if (actionList[i].sequence == sequence) {
            return true;
        }
    }
    return false;
}

void PlayerData::buildActionList(TSShapeInstance& instance) {
    const TSShape& assembled = *instance.getShape();
    TSAnimThread* thread = instance.newAnimThread();
    for (U32 i = 0; i < TableActionCount; ++i) {
        ActionAnimation& action = actionList[i];
        action = ActionAnimation();
        action.name = internString(TableActions[i].name);
        action.dir = TableActions[i].dir;
        action.speed = length(action.dir);
        action.sequence = assembled.sequenceIndexByName(action.name);
        action.velocityScale = true;
        // A missing sequence keeps its slot with -1, so the later table actions do not shift.
        if (action.sequence >= 0) {
            computeGroundMotion(instance, thread, action);
        } else {
            Con::logDebug("PlayerData::preload - Unable to find named animation sequence '%s'!",
                          action.name);
        }
    }
    actionCount = TableActionCount;
    // Appends what the table did not claim. With 30 sequences and all eight table actions found,
    // 22 are added and actionCount is 30; sequences beyond MaxActions entries are left out.
    for (U32 s = 0; s < assembled.sequences.size() && actionCount < MaxActions; ++s) {
        bool inTable = false;
        for (U32 i = 0; i < TableActionCount; ++i) {
            inTable = inTable || actionList[i].sequence == S32(s);
        }
        if (inTable) {
            continue;
        }
        ActionAnimation& action = actionList[actionCount++];
        action = ActionAnimation();
        action.name = assembled.nameAt(assembled.sequences[s].nameIndex);
        action.sequence = S32(s);
        computeGroundMotion(instance, thread, action);
    }
    for (U32 i = 0; i < actionCount; ++i) {
        // The last action named "look" in any case wins; with none, lookAction keeps its earlier
        // value.
        if (actionList[i].name && strcasecmp(actionList[i].name, "look") == 0) {
            lookAction = i;
        }
    }
}

void PlayerData::computeGroundMotion(TSShapeInstance& instance, TSAnimThread* thread,
                                     ActionAnimation& action) {
    // Compares only the first five letters, so "death1" and "Death_back" both count. These get no
    // ground speed, and the return skips the measurement.
    if (action.name && strncasecmp(action.name, "death", 5) == 0) {
        action.death = true;
        action.dir = Point3F(0.0f, 0.0f, 0.0f);
        action.speed = 0.0f;
        return;
    }
    instance.assignThreadSequence(thread, action.sequence, 0.0f);
    instance.groundThread = nullptr;
    // Advancing exactly one second makes the distance covered equal to the speed per second. The
    // sequence must be assigned at its start before this, and the ground motion computed after it.
    instance.advanceThreads(1.0f);
    instance.computeGroundMotion();
    Point3F d;
    instance.groundTransform.getColumn(3, d);
    const F32 s = length(d);
    // A shift of (0, 3, 0) gives direction (0, 1, 0) and speed 3. The threshold also keeps the
    // division away from zero.
    if (s >= 0.01f) {
        action.dir = Point3F(d.x / s, d.y / s, d.z / s);
        // For a table action with a direction whose sequence stays in place, such as a "run"
        // without ground motion: the table's direction is kept with a nominal speed of 1, and
        // velocity scaling is turned off because no real speed was measured.
        action.speed = s;
    } else if (length(action.dir) > 0.01f) {
        action.speed = 1.0f;
        action.velocityScale = false;
    } else {
        action.speed = 0.0f;
    }
}
