// SceneGraph traversals: locating the zone of a point, scoping objects for a connection and
// walking the zones of a render pass (candidates, culling, preparation, mirror passes).
#include "sceneGraph/sceneGraph.h"

#include "core/log.h"
#include "dgl/viewGL.h"
#include "math/mathBackend.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/interiorNames.h"
#include "sceneGraph/kvUtil.h"
#include "sceneGraph/sceneEnvironment.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sim/container.h"
#include "sim/netConnection.h"
#include "sim/sceneObject.h"

#include <cmath>
#include <set>
#include <unordered_map>

namespace {

// One process-wide key for render traversals and connection scoping: both stamp
// lastRenderKey, so the two never see each other's stamps as their own.
U32 gSceneKey = 0;

// Zero is skipped when the counter wraps, so an object stamped 0 never matches a key in use.
U32 nextSceneKey() {
    if (++gSceneKey == 0) {
        ++gSceneKey;
    }
    return gSceneKey;
}

// Managers already reported for belonging to other than one zone, for the whole run.
std::set<SimObjectId>& reportedManagers() {
    static std::set<SimObjectId> reported;
    return reported;
}

const char* const TraversalRootError =
    "Error, must have one and only one zone to be a traversal root.  %s has %d";

} // namespace

void SceneGraph::reportZoneMembership(SceneObject* manager) {
    // The insert fails for an id already in the set, which limits each manager to one report even
    // though locateZone meets it again on every call.
    if (!reportedManagers().insert(manager->getId()).second) {
        return;
    }
    const char* const message =
        "ZoneManagers are only allowed to belong to one and only one zone! %s ID = %d %s";
    if (const char* file = InteriorNames::fileOf(manager)) {
        Con::logError(message, manager->isGhost() ? "client" : "server", S32(manager->getId()),
                      file);
        return;
    }
    Con::logError(message, "server", 0, "Not an interiorInstance!");
}

// A manager filed in exactly one zone gives that zone. Otherwise a traversal root is logged and
// falls back to the first zone in its chain, while other callers get false without a message. The
// zone argument is written only when the result is true.
bool SceneGraph::containingZone(SceneObject* manager, U32& zone, bool traversalRoot) {
    if (manager->mZoneRefCount == 1 && manager->mZoneRefs) {
        zone = U32(manager->mZoneRefs->zone);
        return true;
    }
    if (traversalRoot) {
        const char* name = manager->getObjectName();
        Con::logError(TraversalRootError, name ? name : "", S32(manager->mZoneRefCount));
        if (manager->mZoneRefs) {
            zone = U32(manager->mZoneRefs->zone);
            return true;
        }
    }
    return false;
}

// ---- Locating ------------------------------------------------------------------------------

void SceneGraph::locateZone(const Point3F& point, SceneObject*& manager, U32& zone) {
    // Without managers the result is a null manager and zone 0, so callers test the manager before
    // using either.
    manager = mZoneManagers.empty() ? nullptr : mZoneManagers[0].manager;
    zone = 0;
    // Each find moves one manager inward; more finds than managers means a cycle.
    for (U32 steps = 0; steps < mZoneManagers.size(); ++steps) {
        bool found = false;
        // Entry 0 is the starting manager, so the search for an inner one begins at 1. After each
        // find it starts over with the new zone. For a point in zone 6 of a building outdoors, the
        // first round moves from zone 0 to 6, the second looks for managers filed in zone 6, and a
        // round that finds none ends the search.
        for (U32 i = 1; i < mZoneManagers.size() && !found; ++i) {
            SceneObject* candidate = mZoneManagers[i].manager;
            if (candidate == manager) {
                continue;
            }
            // A wrong zone count is reported but does not rule the manager out. One filed in
            // several zones can still be entered if the current zone is among them.
            if (candidate->mZoneRefCount != 1) {
                reportZoneMembership(candidate);
            }
            if (candidate->mZoneRefCount == 0) {
                continue;
            }
            bool inCurrent = false;
            for (SceneObjectRef* ref = candidate->mZoneRefs; ref; ref = ref->nextOfObject) {
                inCurrent = inCurrent || U32(ref->zone) == zone;
            }
            if (!inCurrent) {
                continue;
            }
            const U32 inner = candidate->zoneOfPoint(point);
            // Zone 0 is the outdoors, so a manager answering 0 does not contain the point. The
            // other two tests keep a number without a live zone from being used as an index or a
            // result.
            if (inner != 0 && inner < mZoneCount && mZones[inner]) {
                manager = candidate;
                zone = inner;
                found = true;
            }
        }
        if (!found) {
            return;
        }
    }
}

// ---- Scoping -------------------------------------------------------------------------------

namespace {

// Objects that are always in scope are left out here, as distance and zones do not decide for
// them.
bool scopable(SceneObject* object) {
    return object->isGhostable() && !object->isScopeAlways();
}

} // namespace

// Works in three stages: outward from the viewer's zone through the containing managers, then over
// the remaining managers whose containing zone was reached, and last over the objects filed in
// each zone whose state is 1. The key stamped on each object keeps one filed in several zones from
// being handled twice.
void SceneGraph::scopeForConnection(const Point3F& viewPoint, F32 visibleDistance,
                                    NetConnection* connection) {
    SceneObject* manager = nullptr;
    U32 zone = 0;
    locateZone(viewPoint, manager, zone);
    if (!manager) {
        return;
    }
    mZoneScopeStates.setSize(mZoneCount);
    for (U32 i = 0; i < mZoneScopeStates.size(); ++i) {
        mZoneScopeStates[i] = 0;
    }
    const U32 key = nextSceneKey();
    // Taken after setSize, which may move the storage. The scopeZones calls write through this
    // pointer, and the loops below read the states back.
    U8* states = mZoneScopeStates.begin();

    // The step limit ends the walk if managers contain each other in a loop.
    for (U32 steps = 0; manager && steps <= mZoneManagers.size(); ++steps) {
        if (scopable(manager)) {
            connection->scopeObject(manager);
        }
        // The stamp makes the later stages pass over this manager, which has already been put in
        // scope if it qualifies.
        manager->mLastRenderKey = key;
        // False means the view does not lead out of this manager, so whatever contains it is not
        // visited from here.
        if (!manager->scopeZones(viewPoint, visibleDistance, states)) {
            break;
        }
        U32 outer = 0;
        if (!containingZone(manager, outer, true)) {
            break;
        }
        manager = zoneManager(outer);
    }
    for (U32 i = 1; i < mZoneManagers.size(); ++i) {
        SceneObject* other = mZoneManagers[i].manager;
        U32 outer = 0;
        // Skips managers handled on the way out, those not filed in exactly one zone, and those
        // whose containing zone was not reached. The index is checked before the state is read.
        if (other->mLastRenderKey == key || !containingZone(other, outer, false) ||
            outer >= mZoneScopeStates.size() || states[outer] != 1) {
            continue;
        }
        other->mLastRenderKey = key;
        other->scopeZones(viewPoint, visibleDistance, states);
    }
    const F32 visibleSquared = visibleDistance * visibleDistance;
    for (U32 z = 0; z < mZoneCount; ++z) {
        if (states[z] != 1) {
            continue;
        }
        for (SceneObjectRef* ref = firstInZone(z); ref; ref = ref->nextInZone) {
            SceneObject* object = ref->object;
            if (object->mLastRenderKey == key) {
                continue;
            }
            // Stamped before the tests, so an object that fails them is not tested again from
            // another zone.
            object->mLastRenderKey = key;
            if (!scopable(object)) {
                continue;
            }
            const F32 distanceSquared =
                (object->getWorldSphereCenter() - viewPoint).lengthSquared();
            const F32 limit = object->maxScopeDistance();
            // A limit of 0.00001 or less counts as no limit.
            const bool withinLimit = limit <= 0.00001f || distanceSquared < limit;
            // The squared comparison settles most near objects without a square root. Otherwise
            // the sphere's near edge decides: with a visible distance of 500, a centre at 520 and
            // a radius of 30, the edge is at 490 and the object is in sight.
            const bool inSight =
                distanceSquared < visibleSquared ||
                std::sqrt(distanceSquared) - object->getWorldSphereRadius() < visibleDistance;
            if (withinLimit && inSight) {
                connection->scopeObject(object);
            }
        }
    }
}

// ---- The render traversal ------------------------------------------------------------------

namespace {

struct CandidateGathering {
    SceneRenderPass* pass;
    const Plane3F* planes;
    F32 visibleSquared;
    Vector<SceneObject*>* candidates;
};

// Container callback of walkZones that runs the distance, fog and plane tests in turn and keeps
// what passes them all.
void gatherCandidate(SceneObject* object, void* user) {
    CandidateGathering* gathering = static_cast<CandidateGathering*>(user);
    SceneRenderPass* pass = gathering->pass;
    const Box3F& box = object->getWorldBox();
    // The distance is measured to the nearest point of the box, so a large object counts as near
    // when any part is. With the camera inside the box it is 0.
    const Point3F nearest = box.clampPoint(pass->camera());
    const F32 distanceSquared = (nearest - pass->camera()).lengthSquared();
    if (!(distanceSquared < gathering->visibleSquared)) {
        return;
    }
    if (pass->isFoggedOut(std::sqrt(distanceSquared), box.max.z, box.min.z)) {
        return;
    }
    if (!SceneRenderPass::objectBoxInside(object, object->getObjBox(), gathering->planes)) {
        return;
    }
    gathering->candidates->pushBack(object);
}

enum class Mark : U8 { Clear, InProgress, Done };

} // namespace

// Fills one pass without drawing it. The outward walk sets up zone states, the container then
// yields candidates inside the view pyramid, each is prepared after the managers of its zones, and
// the portal requests gathered on the way become child passes that are walked by this same method.
void SceneGraph::walkZones(SceneRenderPass* pass, SceneObject* manager, U32 zone, U32 depth,
                           U32 typeMask) {
    const U32 key = nextSceneKey();
    // The outward walk works on the base state, so it is saved here and restored before the far
    // corners are taken from its frustum.
    const SceneRenderPass::ZoneState savedBase = pass->baseState();

    // Outward from the start manager while its zones see out into the zone containing it.
    SceneObject* last = manager;
    U32 current = zone;
    for (U32 steps = 0; steps <= mZoneManagers.size(); ++steps) {
        // False means the view does not reach beyond this manager. It then stays in last and its
        // box bounds the candidate search.
        if (!last->queueRenderImages(pass, key, current, true)) {
            break;
        }
        U32 outer = 0;
        if (!containingZone(last, outer, true)) {
            break;
        }
        SceneObject* next = zoneManager(outer);
        if (!next) {
            break;
        }
        last = next;
        current = outer;
    }
    pass->baseState() = savedBase;

    const Point3F apex = pass->camera();
    Point3F far[4];
    pass->farCorners(pass->baseState().frustum, far);
    Plane3F planes[5];
    KVUtil::buildPyramidPlanes(apex, far, planes);
    // Starts as the single point of the camera and grows over the four far corners, which encloses
    // the whole view pyramid.
    Box3F candidateBox(apex, apex);
    for (const Point3F& corner : far) {
        candidateBox.growToIncludePoint(corner);
    }
    const Box3F& limit = last->getWorldBox();
    // Clipped to the outermost manager reached, so a view that stays inside a building searches
    // only its box. The margin of 5 comes after the clip: a pyramid from -100 to 300 within a
    // manager from 0 to 40 is searched from -5 to 45, which still catches objects on the boundary.
    candidateBox.min.keepMaximum(limit.min);
    candidateBox.max.keepMinimum(limit.max);
    candidateBox.min = candidateBox.min - Point3F(5.0f, 5.0f, 5.0f);
    candidateBox.max = candidateBox.max + Point3F(5.0f, 5.0f, 5.0f);

    Vector<SceneObject*> candidates;
    const F32 visible = pass->visibleDistance();
    CandidateGathering gathering{pass, planes, visible * visible, &candidates};
    Container& container = mIsClient ? Container::clientContainer() : Container::serverContainer();
    container.visitObjectsInBox(candidateBox, typeMask, gatherCandidate, &gathering);
    // After the visit: an occlusion test may cast rays through the same container.
    for (U32 i = 0; i < candidates.size();) {
        if (candidates[i]->passesOcclusionTest(pass)) {
            ++i;
        } else {
            // The index stays put after an erase, because the next candidate has moved into this
            // slot.
            candidates.eraseAt(i);
        }
    }
    // Water is tested against the view planes only, not by distance, fog or occlusion. One that
    // was gathered above may be added twice, but the marks below prepare it once.
    for (SceneObject* water : mWaterObjects) {
        if (SceneRenderPass::objectBoxInside(water, water->getObjBox(), planes)) {
            candidates.pushBack(water);
        }
    }

    for (SceneObject* portalObject : mAntiPortals) {
        SceneAntiPortal* portal = dynamic_cast<SceneAntiPortal*>(portalObject);
        if (!portal) {
            continue;
        }
        // The volume depends on the camera, so it is rebuilt for each pass. All portals are built
        // and active before the next loop tests any of them and switches off those not visible.
        portal->buildOcclusionVolume(pass->camera());
        portal->setActive(true);
    }
    for (SceneObject* portalObject : mAntiPortals) {
        SceneAntiPortal* portal = dynamic_cast<SceneAntiPortal*>(portalObject);
        if (portal && !pass->isObjectVisible(portalObject)) {
            portal->setActive(false);
        }
    }

    std::unordered_map<SceneObject*, Mark> marks;
    marks.reserve(candidates.size() * 2 + 8);
    // Managers first, then the object: a manager's zone states are set before its contents
    // ask about them.
    struct Preparer {
        SceneGraph* graph;
        SceneRenderPass* pass;
        U32 key;
        std::unordered_map<SceneObject*, Mark>& marks;
        void prepare(SceneObject* object) {
            // A first lookup creates the mark as Clear. InProgress stops the recursion when
            // managers are filed in each other's zones: if A leads to B and B back to A, the
            // second visit to A returns at once and B is prepared first.
            Mark& mark = marks[object];
            if (mark != Mark::Clear) {
                return;
            }
            // An object filed in no zone is marked and dropped without being prepared.
            if (object->zoneRefCount() == 0) {
                mark = Mark::Done;
                return;
            }
            mark = Mark::InProgress;
            for (SceneObjectRef* ref = object->mZoneRefs; ref; ref = ref->nextOfObject) {
                SceneObject* zoneOwner = graph->zoneManager(U32(ref->zone));
                if (zoneOwner && zoneOwner != object) {
                    // Reaches managers that are not candidates themselves, so their zone states
                    // are ready even when their own box failed a test.
                    prepare(zoneOwner);
                }
            }
            marks[object] = Mark::Done;
            graph->prepareCandidate(pass, object, key);
        }
    };
    Preparer preparer{this, pass, key, marks};
    for (SceneObject* candidate : candidates) {
        preparer.prepare(candidate);
    }

    // Ends the recursion between facing mirrors, which would otherwise go on opening passes into
    // each other.
    if (depth < SceneRenderPass::MaxPortalDepth) {
        openPortalPasses(pass, depth, typeMask);
    }
}

void SceneGraph::prepareCandidate(SceneRenderPass* pass, SceneObject* object, U32 key) {
    // The terrain test applies only to objects filed in zone 0 alone. Anything also filed in an
    // interior or zone box is queued without it, as is an object whose box reaches to -100000 or
    // beyond in x.
    const bool outdoorsOnly =
        object->mZoneRefCount == 1 && object->mZoneRefs && object->mZoneRefs->zone == 0;
    if (mTerrain && outdoorsOnly && object->getWorldBox().min.x > -100000.0f &&
        isHiddenByTerrain(pass, object)) {
        return;
    }
    object->queueRenderImages(pass, key, ~0u, false);
}

// Errs towards visible: true needs proof that the ground hides the object, and each doubtful case
// gives false.
bool SceneGraph::isHiddenByTerrain(SceneRenderPass* pass, SceneObject* object) {
    SceneTerrain* terrain = dynamic_cast<SceneTerrain*>(mTerrain);
    if (!terrain || object == mTerrain) {
        return false;
    }
    const Point3F& camera = pass->camera();
    F32 groundAtCamera = 0.0f;
    // From below the ground, or where the terrain gives no height, the test would say nothing
    // about what hides what.
    if (!terrain->heightBelow(camera, groundAtCamera) || camera.z <= groundAtCamera) {
        return false;
    }
    const Point3F extents = object->getObjBox().extents();
    // The smaller horizontal side decides: 60 by 200 is tested, 90 by 200 is not.
    if ((extents.x < extents.y ? extents.x : extents.y) > 85.0f) {
        return false;
    }
    const Box3F& box = object->getWorldBox();
    // The two diagonals of the top face stand in for the whole object, since the rest of the box
    // lies below them.
    const Point3F first[2] = {Point3F(box.min.x, box.min.y, box.max.z),
                              Point3F(box.max.x, box.max.y, box.max.z)};
    const Point3F second[2] = {Point3F(box.min.x, box.max.y, box.max.z),
                               Point3F(box.max.x, box.min.y, box.max.z)};
    for (F32 w : {0.75f, 0.5f, 0.25f}) {
        // Moves a corner along its sight line to the camera. With the camera at height 20 and a
        // corner at 40, a w of 0.5 gives a point halfway along at height 30.
        auto toward = [&](const Point3F& corner) { return camera + (corner - camera) * w; };
        const Point3F a = toward(first[0]);
        const Point3F b = toward(first[1]);
        const Point3F c = toward(second[0]);
        const Point3F d = toward(second[1]);
        F32 groundAtA = 0.0f;
        const bool aBelow = terrain->heightBelow(a, groundAtA) && a.z < groundAtA;
        // With one end below ground and no crossing, the first diagonal lies wholly under the
        // terrain. The second shares its midpoint, so without a crossing it is under too. The last
        // test asks for ground between the camera and that midpoint. One of the three distances
        // passing is enough.
        if (!terrain->segmentHitsTerrain(a, b) && aBelow && !terrain->segmentHitsTerrain(c, d) &&
            terrain->segmentHitsTerrain(camera, (c + d) * 0.5f)) {
            return true;
        }
    }
    return false;
}

void SceneGraph::openPortalPasses(SceneRenderPass* pass, U32 depth, U32 typeMask) {
    // A copy, so changes to the pass's own list while child passes are walked cannot disturb the
    // loop.
    const Vector<SceneRenderPass::PortalRequest> requests = pass->portalRequests();
    for (const SceneRenderPass::PortalRequest& request : requests) {
        SceneObject* mirror = request.object;
        if (!mirror || request.zoneStateIndex >= pass->zoneStateCount()) {
            continue;
        }
        const U32 value = U32(request.value);
        mirror->prepareSubPass(value, pass->camera());
        SceneRenderPass::Setup setup;
        mirror->computeSubPassModelView(value, pass->worldToCamera(), setup.worldToCamera);
        // False means this view has no use for the portal, and no child pass is made. The frustum
        // is derived from the one stored for the zone state the portal was seen through.
        if (!mirror->computeSubPassFrustum(value, pass->zoneState(request.zoneStateIndex).frustum,
                                           pass->nearPlane(), pass->farPlane(), setup.frustum,
                                           setup.viewport, pass->mirrorFlip)) {
            continue;
        }
        setup.cameraToWorld = setup.worldToCamera;
        MathBackend::matrixInverse(setup.cameraToWorld);
        setup.zoneCount = mZoneCount;
        setup.nearPlane = pass->nearPlane();
        setup.farPlane = pass->farPlane();
        // The viewpoint comes from the request and is not read back from the matrix as renderView
        // does. The zone lookup below uses the same point, so culling and zones agree.
        setup.camera = request.cameraPoint;
        setup.visibleDistanceMod = pass->visibleDistanceMod();
        // Starts again from the graph's stored distance and applies the inherited mod once.
        // Scaling the pass's distance would apply it twice.
        setup.visibleDistance = mVisibleDistance * setup.visibleDistanceMod;
        setup.fogDistance = mFogDistance * setup.visibleDistanceMod;
        setup.fogColor = mFogColor;
        setup.fogVolumeCount = mFogVolumeCount;
        setup.fogVolumes = mFogVolumes;
        setup.environmentMap = pass->getEnvironmentMap();
        SceneRenderPass* child = new SceneRenderPass(pass, setup);
        // Two flips cancel out: a flipping mirror seen inside a flipped pass gives an unflipped
        // child, and renderPassTree picks its culling from that.
        child->mirrorFlip = request.flip != pass->mirrorFlip;
        child->setOwner(mirror, request.value);

        glPushMatrix();
        // The GL matrix matches the child's view while its zones are walked, and the pop gives the
        // parent's view back before the next request.
        ViewGL::replaceCurrentMatrix(setup.worldToCamera);
        SceneObject* manager = nullptr;
        U32 zone = 0;
        locateZone(request.cameraPoint, manager, zone);
        if (manager) {
            walkZones(child, manager, zone, depth + 1, typeMask);
        }
        glPopMatrix();
        // Added even when no manager was found and nothing was walked, so renderPassTree still
        // makes the owner's calls before and after it.
        pass->children().pushBack(child);
    }
}
