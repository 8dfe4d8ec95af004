// The collision test tool: script switches for collision tests run around the camera each
// frame, their results drawn after the world. Every switch is off by default, and then a
// frame costs one test.
//
// collide places a box at the camera and asks every object of the client container to emit
// its polygons into a clipping list, a swept (extruded) list and a depth-sort list, or to
// cut a cell volume with its splitting-plane tree; render draws what the tests found.
#pragma once

#include "collision/cellVolume.h"
#include "collision/clippedPolyList.h"
#include "collision/contactList.h"
#include "collision/depthSortList.h"
#include "collision/extrudedPolyList.h"
#include "collision/planeHull.h"
#include "core/chunkAllocator.h"
#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "platform/types.h"

class SceneObject;

class CollisionTestTool {
public:
    static constexpr S32 TreeBlockBytes = 16376;

    CollisionTestTool();

    // Binds the switches to "Collision::boxSize", "Collision::testPolytope",
    // "Collision::testClippedPolyList", "Collision::testExtrudedPolyList",
    // "Collision::testDepthSortList", "Collision::depthSort", "Collision::depthRender" and
    // "Collision::renderAlways".
    static void registerVariables();
    // The one tool of the process.
    static CollisionTestTool& instance();

    // Runs the switched-on tests around the camera transform over the client container.
    void collide(const Matrix44F& camera);
    // The tests over the given objects (collide's own walk, and tests).
    void collideWith(const Matrix44F& camera, SceneObject* const* objects, U32 count);
    // Draws the results; true when the caller should draw the wire cube of half size
    // smBoxSize at drawCentre() (the game's one wire-cube routine draws it).
    bool render();

    const Point3F& drawCentre() const { return mDrawCentre; }
    const CellVolume& cellVolume() const { return mCellVolume; }
    const ClippedPolyList& clippedList() const { return mClippedList; }
    const ContactList& contacts() const { return mContacts; }
    const DepthSortList& depthSortList() const { return mDepthSortList; }
    const Box3F& testBox() const { return mTestBox; }
    F32 testSphereRadius() const { return mTestSphereRadius; }

    static F32 smBoxSize; // half size of the test box
    static bool smTestPolytope;
    static bool smTestClippedPolyList;
    static bool smTestExtrudedPolyList;
    static bool smTestDepthSortList;
    static bool smDepthSort;
    static bool smDepthRender;
    static bool smRenderAlways;

private:
    static bool anyTestOn();
    void prepare(const Matrix44F& camera);
    void testObject(SceneObject* object);

    Box3F mTestBox;
    Point3F mTestSphereCentre;
    F32 mTestSphereRadius = 0.0f;
    Point3F mDrawCentre;
    Box3F mDepthSortBox;
    Point3F mDepthSortSphereCentre;
    F32 mDepthSortSphereRadius = 0.0f;
    Point3F mDepthSortSize;
    ChunkAllocator mTreeAllocator;
    CellVolume mCellVolume;
    ClippedPolyList mClippedList;
    DepthSortList mDepthSortList;
    ContactList mContacts;
    PlaneHull mPlaneHull;
    Point3F mSweep;
    ExtrudedPolyList mExtrudedList;
};
