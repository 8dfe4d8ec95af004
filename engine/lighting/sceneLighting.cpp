// The mission lighting pass and its proxies' defaults.
#include "lighting/sceneLighting.h"

#include "console/consoleCall.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "console/simEvent.h"
#include "console/simGroup.h"
#include "core/log.h"
#include "core/resManager.h"
#include "lighting/lightingUtilities.h"
#include "platform/gameInterface.h"
#include "platform/platformFileSystem.h"
#include "platform/platformString.h"
#include "platform/platformTime.h"
#include "sceneGraph/interiorNames.h"
#include "sceneGraph/lightManager.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "sim/sceneObject.h"

// One set for the whole program rather than one per pass. stepAddOnStart replaces it with fresh
// zeros, so whatever is counted during the stock stage does not reach the log.
SceneLighting::Statistics SceneLighting::smStatistics;

// A function-local static is built on the first call, so a library may fill in its entries during
// static initialisation without depending on the order of source files. The reference is writable,
// and entries may stay null; the code here tests each one before calling it.
SceneLighting::Environment& SceneLighting::environment() {
    static Environment env;
    return env;
}

// ---- Proxies ----

SceneLighting::ObjectProxy::ObjectProxy(SceneObject* object) {
    mObject = object;
}

SceneLighting::ObjectProxy::~ObjectProxy() = default;

// The crc is taken over before the body is tried, so mChunkCRC changes even when the load then
// fails. The casts trust chunkType, so a chunk marked as interior or terrain must really be of
// that class. A kind without a body succeeds on its crc alone.
bool SceneLighting::ObjectProxy::loadFromChunk(PersistInfo::PersistChunk* chunk) {
    mChunkCRC = chunk->crc;
    const Environment& env = environment();
    SceneObject* object = getObject();
    switch (chunk->chunkType) {
    case PersistInfo::PersistChunk::InteriorChunkType:
        return object && env.loadInteriorChunk &&
               env.loadInteriorChunk(object, static_cast<PersistInfo::InteriorChunk&>(*chunk));
    case PersistInfo::PersistChunk::TerrainChunkType:
        return object && env.loadTerrainChunk &&
               env.loadTerrainChunk(object, static_cast<PersistInfo::TerrainChunk&>(*chunk));
    default:
        return true;
    }
}

// Writes the word that gatherProxies got from resourceCRC, or the one a later loadFromChunk put in
// its place. An interior or terrain chunk fails when its object has been deleted or its
// environment entry is unset.
bool SceneLighting::ObjectProxy::saveToChunk(PersistInfo::PersistChunk* chunk) {
    chunk->crc = mChunkCRC;
    const Environment& env = environment();
    SceneObject* object = getObject();
    switch (chunk->chunkType) {
    case PersistInfo::PersistChunk::InteriorChunkType:
        return object && env.saveInteriorChunk &&
               env.saveInteriorChunk(object, static_cast<PersistInfo::InteriorChunk&>(*chunk));
    case PersistInfo::PersistChunk::TerrainChunkType:
        return object && env.saveTerrainChunk &&
               env.saveTerrainChunk(object, static_cast<PersistInfo::TerrainChunk&>(*chunk));
    default:
        return true;
    }
}

// ---- Events ----

// Starts the stepping of the pass it is posted to.
class SceneLightingProcessEvent : public SimEvent {
public:
    // The cast is unchecked, so this event may only be posted to a SceneLighting; light() posts it
    // to itself.
    void process(SimObject* target) override {
        static_cast<SceneLighting*>(target)->processStep(SceneLighting::StepStart, 0, 0);
    }
};

// One step: a state with its light and object index.
class kvSceneLightingProcessEvent : public SimEvent {
public:
    // Both indices travel with every event, and a state ignores the one it has no use for. They
    // are all a step needs to resume: (StepAddOnLights, 40, 2) carries on with object 2 at light
    // 40.
    kvSceneLightingProcessEvent(U32 state, S32 lightIndex, S32 objectIndex)
        : mState(state), mLightIndex(lightIndex), mObjectIndex(objectIndex) {}
    void process(SimObject* target) override {
        static_cast<SceneLighting*>(target)->processStep(mState, mLightIndex, mObjectIndex);
    }

private:
    U32 mState;
    S32 mLightIndex;
    S32 mObjectIndex;
};

// ---- The pass ----

namespace {

const char* const RuleLine = "//-----------------------------------------------";

// Splits the lights between the two stages: vector lights belong to the stock stage, these two
// types to the add-on's. A light of another type is gathered and counted in the progress but
// lights nothing.
bool isAddOnLight(const LightDescription* light) {
    return light->type == LightDescription::KVStaticPoint ||
           light->type == LightDescription::KVStaticSpot;
}

// Reads the preference afresh on each call, which lets completeLighting notice a change made while
// the pass ran. An unset variable counts as false.
bool vertexLightingPreference() {
    return Con::getVariableBool("$pref::Interior::VertexLighting", false);
}

// Accepts null and answers false, which logObjectLine relies on when a proxy's object has been
// deleted.
bool isInteriorObject(const SceneObject* object) {
    return object && (object->getTypeMask() & InteriorObjectType) != 0;
}

F32 secondsSince(U32 startMs) {
    return F32(getRealMilliseconds() - startMs) * 0.001f;
}

void repaintCanvas() {
    if (SceneLighting::environment().repaintCanvas) {
        SceneLighting::environment().repaintCanvas();
    }
}

} // namespace

IMPLEMENT_CONOBJECT(SceneLighting);

SceneLighting* SceneLighting::smLighting = nullptr;
char SceneLighting::smCallback[256] = {};
U32 SceneLighting::smMissionCRC = 0xFFFFFFFFu;
bool SceneLighting::smVertexLightingAtStart = false;
F32 SceneLighting::smLightingProgress = 0.0f;
bool SceneLighting::smVariablesBound = false;

// Records the preference before any lighting is done, for completeLighting to compare with at the
// end. The console variable is bound to a static, so one binding serves every later pass.
SceneLighting::SceneLighting() {
    smVertexLightingAtStart = vertexLightingPreference();
    if (!smVariablesBound) {
        smVariablesBound = true;
        Con::bindNativeVariable("SceneLighting::lightingProgress", TypeF32, &smLightingProgress);
        registerRelightFilterVariables();
    }
}

// mCurrentObjects holds the same pointers as mProxies and must not be deleted as well. The
// comparison matters when the callback of a finished pass has started another: smLighting then
// points to the new pass and has to stay.
SceneLighting::~SceneLighting() {
    for (ObjectProxy* proxy : mProxies) {
        delete proxy;
    }
    mProxies.clear();
    if (smLighting == this) {
        smLighting = nullptr;
    }
}

// The exclusive-or makes the word change with either the file version or the mission. Mission CRC
// 0x1234 gives 0x1234 ^ 0x11 = 0x1225.
U32 SceneLighting::missionChunkCRC() {
    return PersistInfo::FileVersion ^ smMissionCRC;
}

// The callback depends on how far the start gets. On a dedicated server, without registration or
// without a connection, this returns false and calls nothing. Once light() has been tried, a false
// result goes through endPass, so the script hears of a loaded cache or a failed attempt too.
bool SceneLighting::lightScene(const char* callback, U32 flags) {
    Con::logDebugIn(Con::LogSystem::Render, "SceneLighting::lightScene(%s, %u)",
                    callback ? callback : "", flags);
    const GameInterface* application = GameInterface::existing();
    if (application && application->isDedicated()) {
        Con::logErrorIn(Con::LogSystem::Initialization,
                        "NoDisplay is set, but SceneLighting::lightScene was called");
        return false;
    }
    if (smLighting) {
        Con::logError("SceneLighting:: forcing restart of lighting!");
        // The replaced pass is deleted without endPass, so its callback does not run and its
        // results are not saved.
        smLighting->deleteSelf();
    }
    SceneLighting* lighting = new SceneLighting;
    // Events can only be queued for a registered object. If registration fails, plain delete is
    // right, whereas the failure below must use deleteSelf because the object is registered by
    // then.
    if (!lighting->addToSim()) {
        Con::logError("SceneLighting:: Unable to register SceneLighting object!");
        delete lighting;
        return false;
    }
    SimGroup* group = nullptr;
    U32 missionCRC = 0;
    const Environment& env = environment();
    if (!env.gameConnection || !env.gameConnection(&group, &missionCRC)) {
        Con::logError("SceneLighting:: no game connection");
        lighting->deleteSelf();
        return false;
    }
    // Set only after the connection is found, so isLighting() stays false on the earlier failures,
    // and before light(), so proxies can already reach the pass through running().
    smLighting = lighting;
    // Membership ties the pass to the connection: deleting the group can take the pass with it,
    // which endPass allows for.
    if (group) {
        group->addObject(lighting);
    }
    smLightingProgress = 0.0f;
    formatBuffer(smCallback, sizeof(smCallback), "%s", callback ? callback : "");
    // Must be set before light(), since missionChunkCRC() has to answer for this mission while the
    // cache file is tried.
    smMissionCRC = missionCRC;
    if (env.purgeGLTextures) {
        env.purgeGLTextures();
    }
    if (!lighting->light(flags)) {
        lighting->endPass();
        return false;
    }
    return true;
}

// Collects the objects first and builds proxies afterwards, so no proxy work runs inside the
// container's visit. The order found becomes the lighting order and the order of chunks in the
// cache. False means nothing can be lit.
bool SceneLighting::gatherProxies() {
    struct Found {
        std::vector<SceneObject*> objects;
    } found;
    Container::clientContainer().visitObjectsOfType(
        InteriorObjectType | TerrainObjectType,
        [](SceneObject* object, void* user) {
            static_cast<Found*>(user)->objects.push_back(object);
        },
        &found);
    const Environment& env = environment();
    for (SceneObject* object : found.objects) {
        if (!object) {
            Con::logError("Null object in SceneLighting::light()");
            continue;
        }
        ObjectProxy* proxy = nullptr;
        // The visit asks for interiors and terrains only, so whatever is not an interior is taken
        // as terrain here.
        if (isInteriorObject(object)) {
            proxy = env.createInteriorProxy ? env.createInteriorProxy(object) : nullptr;
        } else if (env.createTerrainProxy) {
            proxy = env.createTerrainProxy(object);
        }
        if (!proxy) {
            continue;
        }
        // Zero is reserved for failure. The word is kept in the proxy because saveToChunk writes
        // it later.
        proxy->mChunkCRC = proxy->resourceCRC();
        if (proxy->mChunkCRC == 0) {
            Con::logError("Failed to calculate validation info for object.  Skipped.  %s",
                          object->debugString());
            delete proxy;
            continue;
        }
        if (!proxy->loadResources()) {
            Con::logWarning("Failed to load resources for object.  %s", object->debugString());
            delete proxy;
            continue;
        }
        mProxies.push_back(proxy);
    }
    return !mProxies.empty();
}

// False covers both "nothing left to do", after a cache load, and "cannot run"; lightScene ends
// the pass the same way for both. Nothing is lit in this call: it only prepares and queues the
// first step.
bool SceneLighting::light(U32 flags) {
    if (!gClientSceneGraph || !gClientSceneGraph->getLightManager()) {
        return false;
    }
    mPassStart = getRealMilliseconds();
    LightManager* manager = gClientSceneGraph->getLightManager();
    // Registration has to come before getLights, because lights take on their filtered colours
    // when they register. mLights only borrows the pointers; the pass does not delete them.
    manager->registerLights(true);
    manager->getLights(mLights);
    // Without lights no proxy is built at all.
    if (mLights.empty() || !gatherProxies()) {
        return false;
    }
    // Blanks the name on failure so that no partial path is used further down.
    if (!buildLightingFileName(mLightingFile, sizeof(mLightingFile))) {
        mLightingFile[0] = '\0';
    }
    Con::logInfo("Attempting to load lighting file %s for mission %s", mLightingFile,
                 Con::getVariableValue("$Client::MissionFile"));
    if (!ResManager::isWritablePath(mLightingFile)) {
        Con::logWarning("Invalid filename '%s'.  Failed to light mission.", mLightingFile);
        return false;
    }
    // With flags 0 the cache is tried and a miss leads to relighting. LoadOnly stops at a miss.
    // ForceWritable skips the load but still needs a writable file, and ForceAlways skips both
    // tests. A force flag wins over LoadOnly: 5 (ForceAlways with LoadOnly) relights.
    if (!(flags & (ForceAlways | ForceWritable))) {
        if (loadCacheFile(mLightingFile)) {
            Con::logInfo(" Successfully loaded mission lighting file: '%s'", mLightingFile);
            if (!touchFile(mLightingFile)) {
                Con::logDebug("  Failed to touch file '%s'.  File may be read only.",
                              mLightingFile);
            }
            return false;
        }
        if (flags & LoadOnly) {
            Con::logError("Failed to load mission lighting!");
            return false;
        }
    }
    // Tested before the long work rather than after it. With ForceAlways the scene is lit
    // regardless, and a failed save is only logged in finishLighting.
    if (!(flags & ForceAlways) && !canWriteCacheFile(mLightingFile)) {
        Con::logError("SceneLighting::Light: Failed to light mission.  File '%s' cannot be "
                      "written to.",
                      mLightingFile);
        return false;
    }
    // Comes after the cache attempt, so buffers are prepared only when lighting will really be
    // done.
    for (ObjectProxy* proxy : mProxies) {
        proxy->init();
    }
    Sim::queueEvent(this, new SceneLightingProcessEvent, Sim::targetTime() + 1);
    return true;
}

// Each step posts exactly one successor or ends the pass, so a pass has a single step pending at a
// time. Repainting first shows the progress before the next step occupies the thread.
void SceneLighting::postStep(U32 state, S32 lightIndex, S32 objectIndex) {
    repaintCanvas();
    Sim::queueEvent(this, new kvSceneLightingProcessEvent(state, lightIndex, objectIndex),
                    Sim::targetTime() + 1);
}

// Progress is base plus half of done / total; a pass of no work leaves it as it is.
void SceneLighting::setProgress(U32 done, U32 total, F32 base) {
    if (total == 0) {
        return;
    }
    // Each stage fills half of the range. With base 0.5, 3 of 12 gives 0.5 + 3/24 = 0.625, and the
    // clamp keeps the result at or below base + 0.5.
    smLightingProgress = base + F32(done < total ? done : total) / F32(2 * total);
}

// The callers pass an index counted from 1. A deleted object or an interior without a file name
// gets the plain line.
void SceneLighting::logObjectLine(const char* indent, U32 index, U32 count, ObjectProxy* proxy) {
    SceneObject* object = proxy->getObject();
    const char* name = isInteriorObject(object) ? InteriorNames::fileOf(object) : nullptr;
    if (name) {
        Con::logInfo("%sLighting interior object %u of %u (%s)...", indent, index, count, name);
    } else {
        Con::logInfo("%sLighting object %u of %u...", indent, index, count);
    }
}

// The stock stage goes light by light and, within a light, object by object; the add-on stage goes
// object by object and, within an object, through its lights. An index past the end is the signal
// that a loop is over, which is why the steps check ranges and pass such an index on instead of
// treating it as an error.
void SceneLighting::processStep(U32 state, S32 lightIndex, S32 objectIndex) {
    const S32 lightCount = S32(mLights.size());
    switch (state) {
    case StepStart: {
        Con::logInfo("%s", "");
        Con::logInfo("%s", RuleLine);
        Con::logInfo("Lighting with the Lumenset lighting system");
        Con::logInfo("%s", "");
        Con::logInfo("Starting scene lighting...");
        // Restarted here so that the reported seconds leave out gathering and the cache attempt.
        mPassStart = getRealMilliseconds();
        const Environment& env = environment();
        for (ObjectProxy* proxy : mProxies) {
            SceneObject* object = proxy->getObject();
            if (!object) {
                Con::logError("   SceneLighting:: missing sceneobject on light start");
            } else if (isInteriorObject(object) && env.clearLitLightMaps) {
                env.clearLitLightMaps(object);
            }
        }
        postStep(StepStockStart, 0, 0);
        return;
    }
    case StepStockStart:
        Con::logInfo("  Starting OSN based scene lighting...");
        postStep(StepStockLight, 0, 0);
        return;
    case StepStockLight:
        stepStockLight(lightIndex);
        return;
    case StepStockObject:
        stepStockObject(lightIndex, objectIndex);
        return;
    case StepStockLightDone:
        // An index in range means one light is finished; one past the end comes from
        // stepStockLight and closes the stage.
        if (lightIndex >= 0 && lightIndex < lightCount) {
            for (ObjectProxy* proxy : mCurrentObjects) {
                // The flag looks at the whole of mLights, not just vector lights. A vector light
                // at index 0 of 5 gives false here, and the proxies get true later from
                // stepAddOnObjectDone.
                proxy->finishLight(lightIndex == lightCount - 1);
            }
            postStep(StepStockLight, lightIndex + 1, 0);
            return;
        }
        // Set outright because skipped lights do not advance the progress; a mission without
        // vector lights would otherwise still be at 0.
        smLightingProgress = 0.5f;
        Con::logInfo("  OSN based scene lighting complete (%3.3f seconds)",
                     secondsSince(mPassStart));
        postStep(StepAddOnStart, 0, 0);
        return;
    case StepAddOnStart:
        stepAddOnStart();
        return;
    case StepAddOnObject:
        stepAddOnObject(objectIndex);
        return;
    case StepAddOnLights:
        stepAddOnLights(lightIndex, objectIndex);
        return;
    case StepAddOnObjectDone:
        stepAddOnObjectDone(objectIndex);
        return;
    case StepFinish:
        // Ends in endPass, which deletes this object, so no member may be touched after the call.
        finishLighting();
        return;
    default:
        Con::logError("SceneLighting::processStep: unknown state %u", state);
        // Ending the pass keeps an unknown state from leaving isLighting() true with no step
        // pending.
        finishLighting();
        return;
    }
}

void SceneLighting::stepStockLight(S32 lightIndex) {
    if (lightIndex < 0 || lightIndex >= S32(mLights.size())) {
        postStep(StepStockLightDone, lightIndex, 0);
        return;
    }
    LightDescription* light = mLights[lightIndex];
    // A light of another type costs one empty step and leaves mCurrentObjects alone.
    if (light->type != LightDescription::Vector) {
        postStep(StepStockLight, lightIndex + 1, 0);
        return;
    }
    Con::logInfo("    Lighting with light #%d (OSN vector light)...", lightIndex + 1);
    // Holds only the proxies that accept this light. If none does, stepStockObject finds index 0
    // outside an empty list and goes straight to StepStockLightDone.
    mCurrentObjects.clear();
    for (ObjectProxy* proxy : mProxies) {
        if (!proxy->getObject()) {
            Con::logError("      SceneLighting:: missing sceneobject on light start");
        } else if (proxy->prepareLight(light)) {
            mCurrentObjects.pushBack(proxy);
        }
    }
    postStep(StepStockObject, lightIndex, 0);
}

void SceneLighting::stepStockObject(S32 lightIndex, S32 objectIndex) {
    const U32 count = mCurrentObjects.size();
    if (objectIndex < 0 || U32(objectIndex) >= count || lightIndex < 0 ||
        lightIndex >= S32(mLights.size())) {
        postStep(StepStockLightDone, lightIndex, 0);
        return;
    }
    ObjectProxy* proxy = mCurrentObjects[objectIndex];
    const U32 start = getRealMilliseconds();
    logObjectLine("      ", U32(objectIndex) + 1, count, proxy);
    // The object may be deleted between steps. Its proxy stays in the list, so the indices remain
    // valid and only the work is skipped.
    if (proxy->getObject()) {
        proxy->light(mLights[lightIndex]);
    }
    const U32 lights = mLights.size();
    // Counts light by light: light index 1 of 4 with 3 objects, at object index 2, is 1 * 3 + 2 =
    // 5 of 12, which gives 5/24, about 0.21.
    setProgress(U32(lightIndex) * count + U32(objectIndex), lights * count, 0.0f);
    Con::logInfo("      Object lighting complete (%3.3f seconds)", secondsSince(start));
    postStep(StepStockObject, lightIndex, objectIndex + 1);
}

// Takes every proxy whose object still exists, whether or not it accepted a light in the stock
// stage.
void SceneLighting::stepAddOnStart() {
    Con::logInfo("  Starting Lumenset based scene lighting...");
    mCurrentObjects.clear();
    for (ObjectProxy* proxy : mProxies) {
        if (proxy->getObject()) {
            mCurrentObjects.pushBack(proxy);
        } else {
            Con::logError("   SceneLighting:: missing sceneobject on light start");
        }
    }
    smStatistics = Statistics();
    // Counts terrains as well, since mCurrentObjects holds both kinds here.
    smStatistics.interiorObjectCount = S32(mCurrentObjects.size());
    postStep(StepAddOnObject, 0, 0);
}

void SceneLighting::stepAddOnObject(S32 objectIndex) {
    const U32 count = mCurrentObjects.size();
    if (objectIndex < 0 || U32(objectIndex) >= count) {
        postStep(StepAddOnObjectDone, 0, objectIndex);
        return;
    }
    ObjectProxy* proxy = mCurrentObjects[objectIndex];
    logObjectLine("    ", U32(objectIndex) + 1, count, proxy);
    if (proxy->getObject()) {
        // The proxy sees all of its add-on lights before the first light() call. Unlike in the
        // stock stage the answer is ignored, so a refused light still reaches light() later.
        for (LightDescription* light : mLights) {
            if (isAddOnLight(light)) {
                proxy->prepareLight(light);
            }
        }
    }
    // Kept in a member because lighting one object may take several steps.
    mObjectStart = getRealMilliseconds();
    postStep(StepAddOnLights, 0, objectIndex);
}

void SceneLighting::stepAddOnLights(S32 lightIndex, S32 objectIndex) {
    const U32 count = mCurrentObjects.size();
    const S32 lightCount = S32(mLights.size());
    if (objectIndex < 0 || U32(objectIndex) >= count || lightIndex < 0 ||
        lightIndex >= lightCount) {
        postStep(StepAddOnObjectDone, 0, objectIndex);
        return;
    }
    ObjectProxy* proxy = mCurrentObjects[objectIndex];
    const U32 stepStart = getRealMilliseconds();
    S32 i = lightIndex;
    // The budget is checked before each light, never during one, so a slow light can overrun it.
    // At 300 ms per light, lights start at 0 and 300 ms, the check at 600 ms stops the loop, and
    // the next step resumes at the third light.
    while (i < lightCount && getRealMilliseconds() - stepStart < AddOnStepBudgetMs) {
        if (isAddOnLight(mLights[i]) && proxy->getObject()) {
            proxy->light(mLights[i]);
        }
        // Counts object by object: object index 1 of 4 with 10 lights, at light index 5, is 15 of
        // 40, which gives 0.5 + 15/80 = 0.6875.
        setProgress(U32(objectIndex) * U32(lightCount) + U32(i), U32(lightCount) * count, 0.5f);
        ++i;
    }
    if (i >= lightCount) {
        postStep(StepAddOnObjectDone, 0, objectIndex);
    } else {
        postStep(StepAddOnLights, i, objectIndex);
    }
}

void SceneLighting::stepAddOnObjectDone(S32 objectIndex) {
    // As in the stock stage, an index in range closes one object and one past the end closes the
    // stage. That also covers an empty list, where index 0 is already past the end.
    if (objectIndex >= 0 && U32(objectIndex) < mCurrentObjects.size()) {
        Con::logInfo("    Object lighting complete (%3.3f seconds)", secondsSince(mObjectStart));
        ObjectProxy* proxy = mCurrentObjects[objectIndex];
        if (proxy->getObject()) {
            proxy->finishLight(true);
        }
        postStep(StepAddOnObject, 0, objectIndex + 1);
        return;
    }
    smLightingProgress = 1.0f;
    Con::logInfo("  Lumenset based scene lighting complete (%3.3f seconds)",
                 secondsSince(mPassStart));
    logStatistics();
    postStep(StepFinish, 0, 0);
}

void SceneLighting::logStatistics() {
    const Statistics& s = smStatistics;
    Con::logInfo("%s", "");
    Con::logInfo("  Lumenset lighting system stats:");
    Con::logInfo("    Interior Lexel Count:                %d", s.interiorLexelCount);
    Con::logInfo("    Interior Lexel Time:                 %f", s.interiorLexelTime);
    Con::logInfo("    Interior Object Count:               %d", s.interiorObjectCount);
    Con::logInfo("    Interior Object Included Count:      %d", s.interiorObjectIncludedCount);
    Con::logInfo("    Interior Object Illumination Count:  %d", s.interiorObjectIlluminationCount);
    Con::logInfo("    Interior Surface Included Count:     %d", s.interiorSurfaceIncludedCount);
    Con::logInfo("    Interior Surface Illumination Count: %d", s.interiorSurfaceIlluminationCount);
    Con::logInfo("    Interior Surface Illuminated Count:  %d", s.interiorSurfaceIlluminatedCount);
    Con::logInfo("    Interior Occluder Count:             %d", s.interiorOccluderCount);
    Con::logInfo("    Terrain Lexel Count:                 %d", s.terrainLexelCount);
    Con::logInfo("    Terrain Lexel Time:                  %f", s.terrainLexelTime);
}

// An unset preference counts as on. When saving is off or fails, the lighting stays in use for
// this session and the pass still ends normally.
void SceneLighting::finishLighting() {
    if (Con::getVariableBool("$pref::sceneLighting::cacheLighting", true)) {
        if (persist(mLightingFile)) {
            Con::logInfo("Successfully saved mission lighting file: '%s'", mLightingFile);
        } else {
            Con::logError("SceneLighting::light: unable to persist lighting!");
        }
    }
    Con::logInfo("Scene lighting complete (%3.3f seconds)", secondsSince(mPassStart));
    Con::logInfo("%s", RuleLine);
    Con::logInfo("%s", "");
    repaintCanvas();
    endPass();
}

// The pass counts as over before the callback runs, so the callback may start another
// pass or delete the connection; this object goes afterwards unless that took it already.
void SceneLighting::endPass() {
    // The pointer becomes null when the object is deleted. After completeLighting the raw this may
    // no longer be valid, so only self is consulted.
    SimObjectPtr<SceneLighting> self(this);
    if (smLighting == this) {
        smLighting = nullptr;
    }
    completeLighting();
    if (self) {
        self->deleteSelf();
    }
}

void SceneLighting::completeLighting() {
    const Environment& env = environment();
    // If the preference changed during the pass, textures and bitmaps are left as they are, since
    // they were prepared for the other mode.
    if (vertexLightingPreference() == smVertexLightingAtStart) {
        if (smVertexLightingAtStart) {
            if (env.destroyTextures) {
                env.destroyTextures();
            }
        } else {
            // The download must come before destroyBitmaps, which removes the pictures the
            // textures are made from.
            if (env.downloadGLTextures) {
                env.downloadGLTextures();
            }
            if (env.destroyBitmaps) {
                env.destroyBitmaps();
            }
        }
    }
    Con::logDebugIn(Con::LogSystem::Initialization, "calling sceneLighting callback from engine");
    // Also reached after a cache load or a failed start from light(), so the script cannot take
    // the call as proof that the scene was relit. The function gets its name and no further
    // arguments.
    if (smCallback[0]) {
        Con::executeFunction(1, smCallback);
    }
}
