// SceneGraph: one side's scene objects organised into numbered zones. Zone managers (the
// scene root with zone 0, the outdoors; interiors; zone boxes) claim ranges of zone
// numbers, and every attached object is filed into the zones its world box overlaps, at
// most 128. Zone numbers are never reused. Here: the two process-wide graphs, attaching,
// zone ranges and zone filing.
//
// Scene objects reach their graph through this header, which names them only.
#pragma once

#include "core/vector.h"
#include "platform/types.h"

class SceneObject;

// One filing of an object in one zone: threaded through the zone's list and the object's
// chain.
struct SceneObjectRef {
    SceneObject* object = nullptr;
    SceneObjectRef* nextInZone = nullptr;
    SceneObjectRef* prevInZone = nullptr; // null when first in its zone
    SceneObjectRef* nextOfObject = nullptr;
    S32 zone = -1; // -1 while free
};

class SceneGraph {
public:
    static constexpr U32 MaxZonesPerObject = 128;
    static constexpr U32 RefsPerBlock = 4096;

    explicit SceneGraph(bool isClient);
    ~SceneGraph();
    SceneGraph(const SceneGraph&) = delete;
    SceneGraph& operator=(const SceneGraph&) = delete;

    bool isClient() const { return mIsClient; }

    // The object files itself into zones, or claims its zones when it manages some.
    void attachObject(SceneObject* object);
    // Nothing when the object is not attached to this graph.
    void detachObject(SceneObject* object);
    // Files the object into its zones; a zone manager also re-files the objects of this
    // side that overlap it.
    void addToZones(SceneObject* object);
    void removeFromZones(SceneObject* object);
    // The next count zone numbers become the manager's.
    void claimZoneRange(SceneObject* manager, U32 count);
    void releaseZoneRange(SceneObject* manager);

    U32 zoneCount() const { return mZoneCount; }
    // The first filing in a zone, or null; follow nextInZone.
    SceneObjectRef* firstInZone(U32 zone) const;
    // The manager of a zone, or null once released.
    SceneObject* zoneManager(U32 zone) const;

    // Game start and exit.
    static void createGameGraphs();
    static void deleteGameGraphs();

private:
    struct ZoneManagerEntry {
        SceneObject* manager;
        U32 firstZone;
        U32 zoneCount;
    };
    struct Zone {
        SceneObject* manager;
        SceneObjectRef* head;
    };

    void fileIntoZones(SceneObject* object);
    // Files again every other object of this side that overlaps the manager.
    void refileAround(SceneObject* manager);
    SceneObjectRef* takeRef();
    void freeRef(SceneObjectRef* ref);
    void unlinkFromZone(SceneObjectRef* ref);

    bool mIsClient;
    U32 mZoneCount = 0;
    Vector<U8> mZoneScopeStates;
    SceneObjectRef* mFreeRefs = nullptr;
    Vector<SceneObjectRef*> mRefBlocks;
    Vector<ZoneManagerEntry> mZoneManagers;
    Vector<Zone*> mZones;
};

// The process-wide graphs; null until game start makes them.
extern SceneGraph* gClientSceneGraph;
extern SceneGraph* gServerSceneGraph;
