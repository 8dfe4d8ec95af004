// InteriorInstance: the placed building's resource, fields, per-detail state, zone range
// and alarm mode.
#include "interior/interiorInstance.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "console/simEvent.h"
#include "console/simSet.h"
#include "core/log.h"
#include "dgl/materialList.h"
#include "interior/interior.h"
#include "interior/interiorLMManager.h"
#include "interior/interiorRes.h"
#include "interior/interiorSafePath.h"
#include "interior/interiorTrans.h"
#include "platform/platformString.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"

#include <cstring>

// Takes a placed building from its script fields into the world and out again. onAdd loads and
// checks the file, then sizes or fills the state kept per detail level, which other methods index
// by level. The levels themselves belong to the resource and are reached through detailInterior
// and detailCount, which give null and 0 when no interior resource is held, so onRemove lets go of
// the resource last. Ghosts alone carry light maps, material lists and translucent surfaces; the
// server marks changes of transform and alarm mode dirty.
IMPLEMENT_CO_NETOBJECT(InteriorInstance);

// One set for all instances. registerGlobals binds the console variables to its members, so a
// script change affects every interior.
InteriorPreferences InteriorInstance::smPreferences;

InteriorInstance::InteriorInstance() {
    setTypeMask(StaticObjectType | InteriorObjectType | StaticRenderedObjectType |
                StaticShadowCasterObjectType);
    setNetFlags(Ghostable | ScopeAlways);
    mBaseSkuCache.pushBack(-1);
}

// Defined here because destroying the owned MaterialList and InteriorTrans objects needs their
// complete types.
InteriorInstance::~InteriorInstance() = default;

void InteriorInstance::registerFields() {
    Parent::registerFields();
    beginFieldGroup("Media");
    declareScalarField("interiorFile", TypeFilename, Offset(mInteriorFile, InteriorInstance));
    endFieldGroup("Media");
    beginFieldGroup("Audio");
    declareScalarField("audioProfile", TypeAudioProfilePtr,
                       Offset(mAudioProfile, InteriorInstance));
    declareScalarField("audioEnvironment", TypeAudioEnvironmentPtr,
                       Offset(mAudioEnvironment, InteriorInstance));
    endFieldGroup("Audio");
    beginFieldGroup("Misc");
    declareScalarField("showTerrainInside", TypeBool,
                       Offset(mShowTerrainInside, InteriorInstance));
    declareScalarField("managezones", TypeBool, Offset(mManageZones, InteriorInstance));
    declareAccessorField("skuPairs", TypeString, Offset(mSkuPairsText, InteriorInstance),
                         setSkuPairsField, getSkuPairsField);
    endFieldGroup("Misc");
}

void InteriorInstance::registerGlobals() {
    Parent::registerGlobals();
    InteriorPreferences& p = smPreferences;
    Con::bindNativeVariable("pref::Interior::LightUpdatePeriod", TypeS32, &p.lightUpdatePeriod);
    Con::bindNativeVariable("pref::Interior::ShowEnvironmentMaps", TypeBool,
                            &p.showEnvironmentMaps);
    Con::bindNativeVariable("pref::Interior::DynamicLights", TypeBool, &p.dynamicLights);
    Con::bindNativeVariable("pref::Interior::VertexLighting", TypeBool, &p.vertexLighting);
    Con::bindNativeVariable("pref::Interior::TexturedFog", TypeBool, &p.texturedFog);
    Con::bindNativeVariable("pref::Interior::lockArrays", TypeBool, &p.lockArrays);
    Con::bindNativeVariable("pref::Interior::detailAdjust", TypeF32, &p.detailAdjust);
    Con::bindNativeVariable("pref::Interior::swatchTextureFolder", TypeString,
                            &p.swatchTextureFolder);
}

bool InteriorInstance::onAdd() {
    const char* file = mInteriorFile ? mInteriorFile : "";
    Con::logInfo("Adding interior: %s", file);
    mInteriorRes.release();
    ResManager* manager = ResManager::get();
    // A refused path leaves the handle empty and so ends in the same error as a file that fails to
    // load.
    if (manager && isSafeRelativePath(file)) {
        mInteriorRes.assign(manager->acquire(file, false, true));
    }
    // A file without detail levels has nothing to place or collide with.
    if (!dynamic_cast<InteriorResource*>(mInteriorRes.getInstance()) || detailCount() == 0) {
        mInteriorRes.release();
        Con::logError("Unable to load interior: %s", file);
        NetConnection::setPacketError("Unable to load interior: %s", file);
        return false;
    }
    const ResourceObject* entry = mInteriorRes.getEntry();
    // The server instance records the CRC of the file it loaded, and a ghost compares its own copy
    // with that value. mServerFileCrc must therefore be set on a ghost before onAdd runs, or the
    // add is refused.
    if (isGhost()) {
        if (entry->crc != mServerFileCrc) {
            NetConnection::setPacketError(
                "Local interior file '%s' does not match version on server.", file);
            mInteriorRes.release();
            return false;
        }
        for (U32 level = 0; level < detailCount(); ++level) {
            detailInterior(level)->prepForRendering(entry->path);
        }
    } else {
        mServerFileCrc = entry->crc;
    }
    if (!Parent::onAdd()) {
        return false;
    }
    // One empty colour list per level, so that normalVertexColors and alarmVertexColors return a
    // list for each valid level even before it is filled.
    mNormalVertexColors.clear();
    mNormalVertexColors.setSize(detailCount());
    mAlarmVertexColors.clear();
    mAlarmVertexColors.setSize(detailCount());
    mLoadedFileName = mInteriorFile;
    // The object box comes from level 0 alone, whichever level is drawn later. It has to be set
    // before the world box is computed from it.
    setObjBox(detailInterior(0)->boundingBox);
    recomputeWorldBox();
    applyRenderTransform(mObjToWorld);
    if (SimSet* lights = Sim::lightSet()) {
        lights->addObject(this);
    }
    buildLightSets();
    // Each level numbers its triggerable lights from 0, so the key joins level and light; light 0
    // of level 0 and light 0 of level 1 are separate keys.
    mLightMaskBits.reset(new LightMaskAllocator(FirstLightBit, LastLightBit));
    for (U32 level = 0; level < detailCount(); ++level) {
        const Interior& interior = *detailInterior(level);
        for (U32 i = 0; i < interior.triggerableLightCount; ++i) {
            mLightMaskBits->addKey(LightMaskAllocator::keyOf(level, i));
        }
    }
    mSubObjectLists.clear();
    mSubObjectLists.setSize(detailCount());
    for (U32 level = 0; level < detailCount(); ++level) {
        for (const std::unique_ptr<InteriorSubObjectRecord>& record :
             detailInterior(level)->subObjects) {
            // The records belong to the resource, so the instance takes its own clones and owns
            // them through the unique_ptr.
            mSubObjectLists[level].pushBack(
                std::unique_ptr<InteriorSubObject>(record->cloneForInstance(this)));
            mSubObjectLists[level].last()->refreshTransforms();
        }
    }
    if (isGhost()) {
        mLastLightUpdateTime = Sim::currentTime();
        registerLightMaps();
        createTransparentSurfaces();
    }
    // Comes after the per-level state is built, so nothing that finds the interior through the
    // world meets it half set up.
    addToWorld();
    return true;
}

// Per detail level: a light-map set (none for a level that never joined the registry), the
// instance's own material list, and the ambient lights switched on.
void InteriorInstance::registerLightMaps() {
    // One mInstanceLightMapHandle serves all the levels: its address goes to each addInstance
    // call, and onRemove passes the same value back for each level.
    for (U32 level = 0; level < detailCount(); ++level) {
        Interior& interior = *detailInterior(level);
        if (interior.lightMapHandle != Interior::NoLightMapHandle) {
            InteriorLMManager::addInstance(interior.lightMapHandle, &mInstanceLightMapHandle,
                                           this);
            if (NetObject::isEditorActive()) {
                InteriorLMManager::shareInteriorTextures(interior.lightMapHandle,
                                                         mInstanceLightMapHandle);
                InteriorLMManager::refreshTextures(interior.lightMapHandle);
            }
        }
        // A level without materials still gets an empty list, so that the position in
        // mMaterialLists matches the level.
        mMaterialLists.pushBack(std::unique_ptr<MaterialList>(
            interior.materialList ? new MaterialList(*interior.materialList) : new MaterialList));
        // Triggerable lights stand first in animatedLights and are left alone here. With 5 lights
        // of which 2 are triggerable, lights 2, 3 and 4 are switched on.
        for (U32 i = interior.triggerableLightCount; i < interior.animatedLights.size(); ++i) {
            activateLightByIndex(level, i);
        }
    }
}

// Translucent surfaces are drawn one by one after the opaque scene.
void InteriorInstance::createTransparentSurfaces() {
    // Only level 0 gets these objects. Each one is given a plain pointer to the level, which is
    // why onRemove clears them before it releases the resource.
    Interior* interior = detailInterior(0);
    for (U32 i = 0; i < interior->surfaces.size(); ++i) {
        const Interior::Surface& surface = interior->surfaces[i];
        if (surface.surfaceFlags & Interior::FlagTranslucent) {
            mTransparentSurfaces.pushBack(std::make_unique<InteriorTrans>(
                this, interior, i, interior->normalLightMapIndex[i]));
            mTransparentSurfaces.last()->setupSurface();
        }
    }
}

void InteriorInstance::onRemove() {
    // A handle of -1 means no light-map set was ever registered. This loop must run while the
    // resource is held: after the release detailCount() is 0 and no set would be removed.
    if (isGhost() && mInstanceLightMapHandle != -1) {
        for (U32 level = 0; level < detailCount(); ++level) {
            const Interior& interior = *detailInterior(level);
            if (interior.lightMapHandle != Interior::NoLightMapHandle) {
                InteriorLMManager::removeInstance(interior.lightMapHandle,
                                                  mInstanceLightMapHandle);
            }
        }
    }
    mTransparentSurfaces.clear();
    removeFromWorld();
    Parent::onRemove();
    mConvexList.destroyChain(); // its convexes point into the detail levels
    // Last, since the steps above still need the detail levels or hold pointers into them.
    mInteriorRes.release();
}

void InteriorInstance::setTransform(const Matrix44F& transform) {
    Parent::setTransform(transform);
    applyRenderTransform(transform);
    // Sub-objects and translucent surfaces keep placement state of their own, so each is refreshed
    // after the instance has its new transform.
    for (Vector<std::unique_ptr<InteriorSubObject>>& level : mSubObjectLists) {
        for (std::unique_ptr<InteriorSubObject>& subObject : level) {
            subObject->refreshTransforms();
        }
    }
    for (std::unique_ptr<InteriorTrans>& surface : mTransparentSurfaces) {
        surface->setupSurface();
    }
    if (isServerObject()) {
        markDirty(TransformMask);
    }
}

bool InteriorInstance::attachToSceneGraph(SceneGraph* graph) {
    if (!Parent::attachToSceneGraph(graph)) {
        return false;
    }
    const U32 zones = zoneCount();
    // Zone 0 is the outside and uses the zone the instance stands in, so only the others are
    // claimed: 5 zones claim 4, and zone z becomes range start + z - 1. With one zone or none
    // nothing is claimed.
    if (zones > 1) {
        // Reported only; the range is claimed all the same.
        if (zoneRefCount() != 1) {
            Con::logError(
                "There should be one and only one zone for an interior that manages zones - %s %s",
                isGhost() ? "client" : "server", mInteriorFile ? mInteriorFile : "");
        }
        graph->claimZoneRange(this, zones - 1);
    }
    return true;
}

void InteriorInstance::detachFromSceneGraph() {
    // Done before the parent detaches, while getSceneGraph() still gives the graph that holds the
    // range.
    if (zoneRangeStart() != -1 && getSceneGraph()) {
        getSceneGraph()->releaseZoneRange(this);
    }
    Parent::detachFromSceneGraph();
}

Interior* InteriorInstance::detailInterior(U32 level) const {
    const InteriorResource* resource = dynamic_cast<InteriorResource*>(mInteriorRes.getInstance());
    // Null for a level past the end as well as for a missing resource. Loops bounded by
    // detailCount() may use the result unchecked; other callers have to test it.
    return resource && level < resource->getNumDetailLevels() ? resource->getDetailLevel(level)
                                                              : nullptr;
}

U32 InteriorInstance::detailCount() const {
    const InteriorResource* resource = dynamic_cast<InteriorResource*>(mInteriorRes.getInstance());
    return resource ? resource->getNumDetailLevels() : 0;
}

U32 InteriorInstance::zoneCount() const {
    const Interior* level = detailInterior(0);
    return level ? level->zones.size() : 0;
}

Vector<ColorI>* InteriorInstance::normalVertexColors(U32 level) {
    // The pointer leads into the member vector, so it must not be kept across onAdd or
    // rebuildVertexColors, which clear and resize that vector.
    return level < mNormalVertexColors.size() ? &mNormalVertexColors[level] : nullptr;
}

Vector<ColorI>* InteriorInstance::alarmVertexColors(U32 level) {
    return level < mAlarmVertexColors.size() ? &mAlarmVertexColors[level] : nullptr;
}

bool InteriorInstance::readLightMaps(LightMapPictures& pictures) const {
    ResourceObject* entry = mInteriorRes.getEntry();
    // Builds a second, private resource from the file entry. The bitmaps are moved out of it
    // below, which would empty the light maps of the other instances if it were done to the shared
    // one.
    std::unique_ptr<ResourceInstance> fresh(entry ? entry->construct(false) : nullptr);
    auto* resource = dynamic_cast<InteriorResource*>(fresh.get());
    if (!resource) {
        Con::logError("Unable to load interior: %s", mInteriorFile ? mInteriorFile : "");
        return false;
    }
    pictures.clear();
    pictures.setSize(resource->getNumDetailLevels());
    for (U32 level = 0; level < resource->getNumDetailLevels(); ++level) {
        for (Interior::LightMap& lightMap : resource->getDetailLevel(level)->lightMaps) {
            // Indexed by level, then by light map in the order of the file's level. The emptied
            // copy is destroyed on return.
            pictures[level].pushBack(std::move(lightMap.bitmap));
        }
    }
    return true;
}

void InteriorInstance::inspectPreApply() {
    Parent::inspectPreApply();
    // Remembers the audio fields before an edit so that inspectPostApply can tell whether they
    // changed.
    mInspectedProfile = mAudioProfile;
    mInspectedEnvironment = mAudioEnvironment;
}

void InteriorInstance::inspectPostApply() {
    Parent::inspectPostApply();
    if (mInspectedProfile != mAudioProfile || mInspectedEnvironment != mAudioEnvironment) {
        markDirty(AudioMask);
    }
    // Marked after every edit, with no comparison, unlike the audio fields.
    markDirty(TransformMask);
}

const char* InteriorInstance::debugString() {
    const char* text = Parent::debugString();
    char* buffer = debugTextBuffer();
    // The name can be appended only to text in the shared buffer; any other string from the parent
    // is returned as it is.
    if (text != buffer) {
        return text;
    }
    const char* name = "no-file-name";
    if (mInteriorFile && mInteriorFile[0]) {
        const char* slash = std::strrchr(mInteriorFile, '/');
        // Keeps the part after the last slash if it has at least two characters: "halls/main.dif"
        // gives "main.dif", while "halls/a" and "halls/" stay whole.
        name = slash && std::strlen(slash + 1) >= 2 ? slash + 1 : mInteriorFile;
    }
    const U32 length = stringLength(buffer);
    formatBuffer(buffer + length, DebugTextSize - length, "-%s", name);
    return buffer;
}

void InteriorInstance::setAlarmMode(bool on) {
    const Interior* level = detailInterior(0);
    // Level 0 decides whether the building has an alarm state at all. Setting the mode it already
    // has does nothing, so repeated calls do not mark it dirty again.
    if (level && level->hasAlarmState && on != mAlarmMode) {
        mAlarmMode = on;
        if (isServerObject()) {
            markDirty(AlarmMask);
        }
    }
}

ConsoleMethod(InteriorInstance, setAlarmMode, void, 3, 3, "obj.setAlarmMode(mode)") {
    // Script may change the mode on the server object only; a ghost logs the refusal and keeps its
    // mode.
    if (object->isGhost()) {
        Con::logError("%s", InteriorInstance::ClientCommandRefusal);
        return;
    }
    // Only "on", in any case, switches the alarm on. Any other word, "1" and "true" included,
    // switches it off.
    object->setAlarmMode(stringCompareNoCase(argv[2], "On") == 0);
}
