// Container: the spatial index of scene objects, one for the server's objects and one for
// the client's ghosts, both built before main. It answers which objects of some types touch
// a box, which object a segment hits first, which polygons lie in a box and which objects
// lie within a radius of a point.
//
// The grid covers x and y only: 128 x 128 bins of 8 units, repeating every 1024 units, so
// an object far away shares bins with one at the same position modulo 1024. An object
// covering the whole grid on both axes goes on the overflow list, which every query tests.
// Bin-reference nodes come from blocks of 4096 threaded on a free list. One query counter,
// shared by both containers, stamps each visited object, so queries must not nest.
#pragma once

#include "console/simObjectPtr.h"
#include "core/vector.h"
#include "math/mBox.h"
#include "math/mPoint.h"
#include "platform/types.h"

class AbstractPolyList;
class SceneObject;
struct RayHitInfo;

class Container {
public:
    static constexpr U32 BinsPerAxis = 128;
    static constexpr F32 BinSize = 8.0f;
    static constexpr F32 WorldSize = 1024.0f;
    static constexpr U32 NodesPerBlock = 4096;

    // Threads an object into its container's list of all objects; an unlinked link points
    // to itself both ways.
    struct Link {
        Link* next;
        Link* prev;
        Link() : next(this), prev(this) {}
        Link(const Link&) : next(this), prev(this) {}
        Link& operator=(const Link&) { return *this; }
        bool isLinked() const { return next != this; }
        void linkAfter(Link* at);
        void unlink();
    };

    // One filing of an object in one bin; a bin's record and the overflow list's are
    // sentinels of the same shape.
    struct BinNode {
        SceneObject* object = nullptr;
        BinNode* next = nullptr;
        BinNode* prev = nullptr;
        BinNode* nextOfObject = nullptr;
    };

    typedef void (*ObjectCallback)(SceneObject* object, void* user);

    Container();
    ~Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    bool linkObject(SceneObject* object);
    bool unlinkObject(SceneObject* object);
    // After a world box change: files the object again when its bin numbers changed.
    void refileIfMoved(SceneObject* object);

    // Every object of the mask whose world box overlaps the box (touching counts).
    void visitObjectsInBox(const Box3F& box, U32 mask, ObjectCallback callback, void* user);
    // Every linked object of the mask, newest first.
    void visitObjectsOfType(U32 mask, ObjectCallback callback, void* user);
    // The nearest hit of the segment through the objects' testRay; the smallest t wins and
    // a later hit at an equal t does not replace an earlier one.
    bool rayCast(const Point3F& start, const Point3F& end, U32 mask, RayHitInfo* info);
    // As rayCast against the objects' boxes (testRayBox), over every linked object.
    bool castRayBoxes(const Point3F& start, const Point3F& end, U32 mask, RayHitInfo* info);
    // Lets every object of the mask in the box emit its polygons into the list (or calls
    // callback for each); true when the list holds a polygon afterwards.
    bool gatherPolygons(const Box3F& box, U32 mask, AbstractPolyList* list, ObjectCallback callback,
                        void* user);

    // The radius search: objects of the mask whose world box lies within radius of
    // center, nearest (by world box centre) first.
    void startRadiusSearch(const Point3F& center, F32 radius, U32 mask);
    // The id of the next result still alive; 0 at the end.
    SimObjectId nextSearchResult();
    // From the centre to the current result's world box centre; 0 without one.
    F32 searchCurrentDistance();
    // That distance less the smallest world box extent, never below 0.
    F32 searchCurrentRadiusDistance();

    // The bin numbers covering [min, max] on one axis; last may pass 127 when the range
    // wraps, and the range never holds more than 128 bins.
    static void binRangeOf(F32 min, F32 max, U32& first, U32& last);

    static Container& serverContainer();
    static Container& clientContainer();

private:
    struct BinRange {
        U32 xFirst, xLast, yFirst, yLast;
    };

    BinNode& binAt(U32 x, U32 y) {
        return mBins[(y % BinsPerAxis) * BinsPerAxis + x % BinsPerAxis];
    }
    BinNode* takeNode();
    void allocateNodeBlock();
    void fileIntoBins(SceneObject* object);
    void unfileFromBins(SceneObject* object);
    void fileNode(BinNode& sentinel, SceneObject* object);
    static BinRange rangeOfBox(const Box3F& box);
    void visitBin(BinNode& sentinel, const Box3F& box, U32 mask, ObjectCallback callback,
                  void* user);
    void clearSearch();

    Link mStart;
    Link mEnd;
    BinNode* mFreeNodes = nullptr;
    Vector<BinNode*> mNodeBlocks;
    BinNode* mBins = nullptr;
    BinNode mOverflow;
    Vector<SimObjectPtr<SceneObject>> mSearchResults;
    S32 mSearchIndex = -1;
    Point3F mSearchCenter;

    friend struct ContainerRayWalk;
};
