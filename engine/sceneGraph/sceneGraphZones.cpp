// SceneGraph zones: attaching objects, zone ranges of zone managers and the filing of
// objects into the zones their world boxes overlap.
#include "sceneGraph/sceneGraph.h"

#include "core/log.h"
#include "platform/platformMemory.h"
#include "sceneGraph/lightManager.h"
#include "sceneGraph/sceneEnvironment.h"
#include "sim/container.h"
#include "sim/sceneObject.h"

// Links objects to the zones their world boxes overlap through pooled SceneObjectRef nodes, each
// sitting in two chains at once: its zone's (nextInZone, prevInZone) and its object's
// (nextOfObject). Zone managers append ranges to mZones, and filing an object asks them from
// newest to oldest which zones it touches. Claiming or releasing a range, or adding an object that
// holds one, files the objects around that manager again. Both chains and mZoneRefCount have to
// change together.
SceneGraph* gClientSceneGraph = nullptr;
SceneGraph* gServerSceneGraph = nullptr;

SceneGraph::SceneGraph(bool isClient)
    : mIsClient(isClient), mLightManager(std::make_unique<LightManager>()) {
    for (U32 i = 0; i < FogTextureSize; ++i) {
        mFogHaze[i] = 0.0f;
        mFogRatio[i] = 0.0f;
    }
    // Taking one ref and handing it straight back allocates the first block now, so the first
    // filing finds a stocked free list.
    freeRef(takeRef());
}

SceneGraph::~SceneGraph() {
    // Slots of released ranges are null, which delete accepts. Refs are freed with their blocks,
    // never singly, so an object still holding mZoneRefs afterwards would point into freed memory.
    for (Zone* zone : mZones) {
        delete zone;
    }
    for (SceneObjectRef* block : mRefBlocks) {
        delete[] block;
    }
}

SceneObjectRef* SceneGraph::takeRef() {
    if (!mFreeRefs) {
        SceneObjectRef* block = new SceneObjectRef[RefsPerBlock];
        // nextOfObject doubles as the free-list link. The loop stops one short: in a block of 4 it
        // links 0 to 1, 1 to 2 and 2 to 3, and ref 3 ends the list.
        for (U32 i = 0; i + 1 < RefsPerBlock; ++i) {
            block[i].nextOfObject = block + i + 1;
        }
        mRefBlocks.pushBack(block);
        mFreeRefs = block;
    }
    SceneObjectRef* ref = mFreeRefs;
    mFreeRefs = ref->nextOfObject;
    ref->nextOfObject = nullptr;
    return ref;
}

// Wipes the ref before reusing nextOfObject as the free link, so the caller must have unlinked it
// from both chains and saved its successor.
void SceneGraph::freeRef(SceneObjectRef* ref) {
    *ref = SceneObjectRef();
    ref->nextOfObject = mFreeRefs;
    mFreeRefs = ref;
}

// Mends the zone's chain only; the object's chain is left to the caller. A ref without a
// predecessor is the head, so the zone itself must be repointed.
void SceneGraph::unlinkFromZone(SceneObjectRef* ref) {
    if (ref->prevInZone) {
        ref->prevInZone->nextInZone = ref->nextInZone;
    } else if (mZones[U32(ref->zone)]) {
        mZones[U32(ref->zone)]->head = ref->nextInZone;
    }
    if (ref->nextInZone) {
        ref->nextInZone->prevInZone = ref->prevInZone;
    }
}

SceneObjectRef* SceneGraph::firstInZone(U32 zone) const {
    return zone < mZones.size() && mZones[zone] ? mZones[zone]->head : nullptr;
}

SceneObject* SceneGraph::zoneManager(U32 zone) const {
    return zone < mZones.size() && mZones[zone] ? mZones[zone]->manager : nullptr;
}

namespace {
void eraseObject(Vector<SceneObject*>& list, SceneObject* object) {
    for (U32 i = 0; i < list.size(); ++i) {
        if (list[i] == object) {
            list.eraseAt(i);
            return;
        }
    }
}
} // namespace

void SceneGraph::attachObject(SceneObject* object) {
    const U32 type = object->getTypeMask();
    if (type & TerrainObjectType) {
        mTerrain = object;
    }
    if ((type & EnvironmentObjectType) && dynamic_cast<SceneSky*>(object)) {
        mSky = object;
    }
    if (type & WaterObjectType) {
        mWaterObjects.pushBack(object);
    }
    if (type & AntiPortalObjectType) {
        mAntiPortals.pushBack(object);
    }
    object->attachToSceneGraph(this);
}

SceneSky* SceneGraph::getSky() const {
    return dynamic_cast<SceneSky*>(mSky);
}

void SceneGraph::detachObject(SceneObject* object) {
    if (object->mSceneGraph != this) {
        return;
    }
    // The slot is cleared only while it still holds this object: detaching a terrain that a later
    // one has replaced leaves the newer one in place.
    if (mTerrain == object) {
        mTerrain = nullptr;
    }
    if (mSky == object) {
        mSky = nullptr;
    }
    eraseObject(mWaterObjects, object);
    eraseObject(mAntiPortals, object);
    object->detachFromSceneGraph();
}

void SceneGraph::addToZones(SceneObject* object) {
    fileIntoZones(object);
    // A range start of -1 marks an object without zones of its own. For a manager, its box decides
    // how its neighbours are filed, so they are filed again too.
    if (object->mZoneRangeStart != -1) {
        refileAround(object);
    }
}

void SceneGraph::removeFromZones(SceneObject* object) {
    SceneObjectRef* ref = object->mZoneRefs;
    while (ref) {
        SceneObjectRef* next = ref->nextOfObject;
        unlinkFromZone(ref);
        freeRef(ref);
        ref = next;
    }
    object->mZoneRefs = nullptr;
    object->mZoneRefCount = 0;
}

void SceneGraph::fileIntoZones(SceneObject* object) {
    // Dropping the old refs first lets a moved object be filed again without duplicates.
    removeFromZones(object);
    const Box3F& box = object->getWorldBox();
    U32 found[MaxZonesPerObject];
    U32 total = 0;
    bool overflowed = false;
    for (U32 i = mZoneManagers.size(); i-- > 0;) {
        SceneObject* manager = mZoneManagers[i].manager;
        const Box3F& managerBox = manager->getWorldBox();
        // A manager is not filed into its own zones, and an object whose box encloses the
        // manager's whole box is not filed into that manager's zones either.
        if (manager == object || !managerBox.overlapsBox(box) || box.containsBox(managerBox)) {
            continue;
        }
        U32 zones[MaxZonesPerObject];
        U32 count = 0;
        const bool askOuter = manager->findOverlappingZones(object, zones, count);
        // Zones beyond the capacity are dropped. With room for 4, three zones from one manager and
        // two from the next keep four, lose one and log a single warning.
        for (U32 k = 0; k < count && k < MaxZonesPerObject; ++k) {
            if (total < MaxZonesPerObject) {
                found[total++] = zones[k];
            } else {
                overflowed = true;
            }
        }
        if (!askOuter) {
            break;
        }
    }
    if (overflowed) {
        Con::logWarning("Zone Overflow!  Object will NOT render correctly.  Copying out as many "
                        "as possible");
    }
    object->mZoneRefCount = total;
    for (U32 k = 0; k < total; ++k) {
        SceneObjectRef* ref = takeRef();
        ref->object = object;
        ref->zone = S32(found[k]);
        Zone* zone = mZones[found[k]];
        ref->nextInZone = zone->head;
        if (zone->head) {
            zone->head->prevInZone = ref;
        }
        zone->head = ref;
        ref->nextOfObject = object->mZoneRefs;
        object->mZoneRefs = ref;
    }
}

namespace {
struct RefileGathering {
    SceneGraph* graph;
    SceneObject* manager;
    Vector<SceneObject*>* objects;
};

void collectForRefile(SceneObject* object, void* user) {
    RefileGathering* gathering = static_cast<RefileGathering*>(user);
    if (object != gathering->manager && object->getSceneGraph() == gathering->graph) {
        gathering->objects->pushBack(object);
    }
}
} // namespace

void SceneGraph::refileAround(SceneObject* manager) {
    // Collected first: filing must not run inside the container's query.
    Vector<SceneObject*> objects;
    RefileGathering gathering{this, manager, &objects};
    Container& container = mIsClient ? Container::clientContainer() : Container::serverContainer();
    container.visitObjectsInBox(manager->getWorldBox(), ~0u, collectForRefile, &gathering);
    for (SceneObject* object : objects) {
        fileIntoZones(object);
    }
}

void SceneGraph::claimZoneRange(SceneObject* manager, U32 count) {
    // New zones take the indices from mZoneCount upwards: with 1 zone present and a count of 3,
    // the range is 1 to 3 and mZoneCount becomes 4.
    mZoneScopeStates.setSize(mZoneCount + count);
    for (U32 i = 0; i < count; ++i) {
        mZones.pushBack(new Zone{manager, nullptr});
    }
    mZoneManagers.pushBack({manager, mZoneCount, count});
    manager->mZoneRangeStart = S32(mZoneCount);
    mZoneCount += count;
    refileAround(manager);
}

void SceneGraph::releaseZoneRange(SceneObject* manager) {
    U32 entry = 0;
    while (entry < mZoneManagers.size() && mZoneManagers[entry].manager != manager) {
        ++entry;
    }
    if (entry == mZoneManagers.size()) {
        return;
    }
    const ZoneManagerEntry released = mZoneManagers[entry];
    for (U32 zone = released.firstZone; zone < released.firstZone + released.zoneCount; ++zone) {
        while (SceneObjectRef* ref = mZones[zone]->head) {
            // prevInZone of the next ref is not mended, because this loop empties the whole zone
            // and reads only the head.
            mZones[zone]->head = ref->nextInZone;
            SceneObject* object = ref->object;
            // Out of its object's chain as well.
            SceneObjectRef** link = &object->mZoneRefs;
            while (*link != ref) {
                link = &(*link)->nextOfObject;
            }
            *link = ref->nextOfObject;
            --object->mZoneRefCount;
            freeRef(ref);
        }
        delete mZones[zone];
        // The slot stays as null and mZoneCount is not lowered, so the indices of other managers'
        // zones remain valid.
        mZones[zone] = nullptr;
    }
    // The entry has to go before the refiling below, or fileIntoZones would ask this manager again
    // and get zones that are already deleted.
    mZoneManagers.eraseAt(entry);
    manager->mZoneRangeStart = -1;
    if (entry != 0) {
        refileAround(manager);
    }
}
