// Scene objects of the scene-object and container tests: boxes that answer rays and emit
// their polygons, objects with a fixed hit, and zone managers standing in for the scene
// root and interiors.
#pragma once

#include "collision/abstractPolyList.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/sceneObject.h"

// A solid box: its object box is its geometry.
class BoxObject : public SceneObject {
public:
    explicit BoxObject(const Box3F& box = Box3F({-1, -1, -1}, {1, 1, 1}),
                       U32 typeMask = StaticObjectType) {
        setObjBox(box);
        setTypeMask(typeMask);
        recomputeWorldBox();
        applyRenderTransform(mObjToWorld);
    }

    bool testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override {
        ++rayTests;
        if (fixedHit >= 0.0f) {
            info->object = this;
            info->t = fixedHit;
            return true;
        }
        return testRayBox(start, end, info);
    }
    bool emitPolygons(AbstractPolyList* list, const Box3F& box, const Point3F& sphereCenter,
                      F32 sphereRadius) override {
        list->setCurrentObject(this);
        list->applyObjectTransform(getTransform(), getScale());
        list->emitBox(getObjBox());
        return true;
    }

    void makeGhost() { setNetFlags(IsGhost); }
    void moveTo(const Point3F& position) { setPosition(position); }

    U32 rayTests = 0;
    // When 0 or more, every ray hits at this fraction.
    F32 fixedHit = -1.0f;
};

// A zone manager of count zones over its box: an object it overlaps is filed in its first
// zone; askOuter says whether managers further out are asked too.
class ZoneManagerObject : public BoxObject {
public:
    ZoneManagerObject(const Box3F& box, U32 count, bool askOuter)
        : BoxObject(box), mCount(count), mAskOuter(askOuter) {}

    bool attachToSceneGraph(SceneGraph* graph) override {
        const bool attached = SceneObject::attachToSceneGraph(graph);
        graph->claimZoneRange(this, mCount);
        return attached;
    }
    void detachFromSceneGraph() override {
        if (getSceneGraph()) {
            getSceneGraph()->releaseZoneRange(this);
        }
        SceneObject::detachFromSceneGraph();
    }
    bool findOverlappingZones(SceneObject* object, U32* zones, U32& count) override {
        ++zoneQueries;
        count = 0;
        for (U32 i = 0; i < reportedZones && i < mCount; ++i) {
            zones[count++] = U32(zoneRangeStart()) + i;
        }
        return mAskOuter && !getWorldBox().containsBox(object->getWorldBox());
    }

    U32 zoneQueries = 0;
    U32 reportedZones = 1;

private:
    U32 mCount;
    bool mAskOuter;
};
