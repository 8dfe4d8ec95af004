// The collision test tool: its switches, the tests of each frame and their drawing.
#include "collision/collisionTest.h"

#include "collision/splitTreeNode.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "core/vector.h"
#include "math/mathBackend.h"
#include "platform/glEntryTable.h"
#include "sim/container.h"
#include "sim/sceneObject.h"

// Runs collision queries around the camera and draws what they gathered, under switches that are
// also console variables. collide gathers the client container's objects and hands them to
// collideWith, which calls prepare to rebuild the query shapes and empty the lists in use, then
// passes each object to testObject. render draws what the last such pass left behind, so it
// belongs after collide.
F32 CollisionTestTool::smBoxSize = 2.0f;
bool CollisionTestTool::smTestPolytope = false;
bool CollisionTestTool::smTestClippedPolyList = false;
bool CollisionTestTool::smTestExtrudedPolyList = false;
bool CollisionTestTool::smTestDepthSortList = false;
bool CollisionTestTool::smDepthSort = false;
bool CollisionTestTool::smDepthRender = false;
bool CollisionTestTool::smRenderAlways = false;

namespace {

// The box size is a half extent: at 2 the test box is 4 wide and the sphere's radius is 3.
constexpr F32 SphereScale = 1.5f;
constexpr F32 SweepLength = 3.0f;
// Half of the x and z of DepthSortSize; the two should change together.
constexpr F32 DepthHalfWidth = 2.5f;
const Point3F DepthSortSize(5.0f, 20.0f, 5.0f);

// Choosing d as minus the dot product makes the plane's distance zero at the point. Normal (-1, 0,
// 0) through x = -2 gives d = -2, so x = 0 measures -2 and x = -3 measures 1.
Plane3F planeThroughPoint(const Point3F& normal, const Point3F& point) {
    return Plane3F(normal.x, normal.y, normal.z,
                   -(normal.x * point.x + normal.y * point.y + normal.z * point.z));
}

void collectObject(SceneObject* object, void* objects) {
    static_cast<Vector<SceneObject*>*>(objects)->pushBack(object);
}

} // namespace

CollisionTestTool::CollisionTestTool() : mTreeAllocator(TreeBlockBytes) {}

CollisionTestTool& CollisionTestTool::instance() {
    static CollisionTestTool tool;
    return tool;
}

// Each type constant has to match the static behind the address beside it.
void CollisionTestTool::registerVariables() {
    Con::bindNativeVariable("Collision::boxSize", TypeF32, &smBoxSize);
    Con::bindNativeVariable("Collision::testPolytope", TypeBool, &smTestPolytope);
    Con::bindNativeVariable("Collision::testClippedPolyList", TypeBool, &smTestClippedPolyList);
    Con::bindNativeVariable("Collision::testExtrudedPolyList", TypeBool, &smTestExtrudedPolyList);
    Con::bindNativeVariable("Collision::testDepthSortList", TypeBool, &smTestDepthSortList);
    Con::bindNativeVariable("Collision::depthSort", TypeBool, &smDepthSort);
    Con::bindNativeVariable("Collision::depthRender", TypeBool, &smDepthRender);
    Con::bindNativeVariable("Collision::renderAlways", TypeBool, &smRenderAlways);
}

// The depth sort, depth render and render always switches only affect drawing, so they start no
// test by themselves.
bool CollisionTestTool::anyTestOn() {
    return smTestPolytope || smTestClippedPolyList || smTestExtrudedPolyList || smTestDepthSortList;
}

void CollisionTestTool::collide(const Matrix44F& camera) {
    if (!anyTestOn()) {
        return;
    }
    // The walk collects first: an object asked for polygons may not change the container.
    Vector<SceneObject*> objects;
    // The mask has all bits set, so no type of object is singled out.
    Container::clientContainer().visitObjectsOfType(~0u, collectObject, &objects);
    collideWith(camera, objects.data(), objects.size());
}

void CollisionTestTool::collideWith(const Matrix44F& camera, SceneObject* const* objects,
                                    U32 count) {
    // Checked here as well, since a caller can come in directly with its own objects.
    if (!anyTestOn()) {
        return;
    }
    prepare(camera);
    mDrawCentre = mTestSphereCentre;
    for (U32 i = 0; i < count; ++i) {
        testObject(objects[i]);
    }
    if (smTestExtrudedPolyList) {
        // Done once after the loop, because all the objects feed the same extruded list.
        mExtrudedList.pullBackContactTime();
    }
}

// The test box and sphere at the camera, and each switched-on list made ready.
void CollisionTestTool::prepare(const Matrix44F& camera) {
    Point3F p;
    camera.getColumn(3, p);
    const Point3F half(smBoxSize, smBoxSize, smBoxSize);
    mTestBox = Box3F(p - half, p + half);
    mTestSphereCentre = p;
    mTestSphereRadius = SphereScale * smBoxSize;
    const Matrix44F identity;
    if (smTestPolytope) {
        // The test box is already in world space, hence the identity transform. Rebuilding also
        // discards the cells of the previous pass.
        mCellVolume.buildFromTransformedBox(identity, mTestBox);
        // Cells keep a leaf value and an object but no tree nodes, so the trees of the previous
        // pass can go.
        mTreeAllocator.freeBlocks();
    }
    if (smTestClippedPolyList) {
        mClippedList.reset();
        // reset keeps the clip planes. Without this call six more would pile up on each pass, and
        // the sixth pass would run past the limit of 32.
        mClippedList.clearClipPlanes();
        mClippedList.setCullNormal(Point3F(0.0f, 0.0f, 0.0f));
        // All six normals point out of the box, so its inside is on the negative side of each
        // plane; the negative directions go through min and the positive ones through max.
        mClippedList.addClipPlane(planeThroughPoint(Point3F(-1, 0, 0), mTestBox.min));
        mClippedList.addClipPlane(planeThroughPoint(Point3F(0, 1, 0), mTestBox.max));
        mClippedList.addClipPlane(planeThroughPoint(Point3F(1, 0, 0), mTestBox.max));
        mClippedList.addClipPlane(planeThroughPoint(Point3F(0, -1, 0), mTestBox.min));
        mClippedList.addClipPlane(planeThroughPoint(Point3F(0, 0, -1), mTestBox.min));
        mClippedList.addClipPlane(planeThroughPoint(Point3F(0, 0, 1), mTestBox.max));
    }
    if (smTestDepthSortList) {
        mDepthSortList.clear();
        mDepthSortSize = DepthSortSize;
        Matrix44F worldToView = camera;
        // The camera matrix takes view space to world space, so its inverse, made in place on the
        // copy, goes the other way.
        MathBackend::matrixInverse(worldToView);
        mDepthSortList.set(worldToView, mDepthSortSize);
        Point3F x;
        Point3F y;
        Point3F z;
        camera.getColumn(0, x);
        camera.getColumn(1, y);
        camera.getColumn(2, z);
        // The bounding box of the eight corners of the view slab ahead of the camera.
        mDepthSortBox.min = mDepthSortBox.max = p + x * -DepthHalfWidth + z * -DepthHalfWidth;
        for (U32 corner = 1; corner < 8; ++corner) {
            // The bits of corner choose the signs and the depth: corner 5 has bits 0 and 2 set,
            // which gives +2.5 along x, -2.5 along z and a depth of 20.
            const F32 sx = corner & 1 ? DepthHalfWidth : -DepthHalfWidth;
            const F32 sz = corner & 2 ? DepthHalfWidth : -DepthHalfWidth;
            const F32 depth = corner & 4 ? mDepthSortSize.y : 0.0f;
            mDepthSortBox.growToIncludePoint(p + x * sx + z * sz + y * depth);
        }
        mDepthSortSphereCentre = mDepthSortBox.center();
        // This is the full diagonal, twice the distance from the centre to a corner, so the sphere
        // holds the whole box.
        mDepthSortSphereRadius = (mDepthSortBox.max - mDepthSortBox.min).length();
    }
    if (smTestExtrudedPolyList) {
        // The hull needs the box at its starting place, so it is built before mTestBox is enlarged
        // below.
        mPlaneHull.buildFromTransformedBox(identity, mTestBox);
        Point3F forward;
        camera.getColumn(1, forward);
        mSweep = forward * SweepLength;
        mExtrudedList.sweepPolyhedron(mPlaneHull, mSweep);
        mExtrudedList.setSweepVelocity(mSweep);
        mExtrudedList.attachContactList(&mContacts);
        Box3F swept(p, p);
        swept.growToIncludePoint(p + mSweep);
        // From here mTestBox is the query box for the whole sweep, while the cell volume, clip
        // planes and hull keep the unswept one. With size 2 at the origin and a view along +y, y
        // grows from -2..2 to -2..5 and the radius from 3 to 6.
        mTestBox = Box3F(swept.min - half, swept.max + half);
        mTestSphereRadius += mSweep.length();
    }
}

void CollisionTestTool::testObject(SceneObject* object) {
    if (smTestPolytope) {
        // An object may return no tree and is then skipped. The tree's memory stays in the
        // allocator until a later prepare frees it.
        if (SplitTreeNode* root = object->buildCollisionTree(&mTreeAllocator, mTestBox)) {
            mCellVolume.intersect(object, root);
        }
    }
    if (smTestClippedPolyList) {
        object->emitPolygons(&mClippedList, mTestBox, mTestSphereCentre, mTestSphereRadius);
    }
    if (smTestExtrudedPolyList) {
        object->emitPolygons(&mExtrudedList, mTestBox, mTestSphereCentre, mTestSphereRadius);
    }
    if (smTestDepthSortList) {
        object->emitPolygons(&mDepthSortList, mDepthSortBox, mDepthSortSphereCentre,
                             mDepthSortSphereRadius);
    }
}

bool CollisionTestTool::render() {
    // Cell 0 is the starting box, so more than one cell means that a tree's leaf was reached.
    if ((smTestPolytope || smRenderAlways) && mCellVolume.cells().size() > 1) {
        mCellVolume.render();
    }
    if (smTestClippedPolyList || smRenderAlways) {
        mClippedList.debugDraw();
    }
    if (smTestExtrudedPolyList || smRenderAlways) {
        mExtrudedList.drawContacts();
        // The depth test is needed only for the swept hull, so its earlier state is put back
        // afterwards.
        GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
        glEnable(GL_DEPTH_TEST);
        mPlaneHull.drawSwept(mSweep, mContacts.time);
        if (!depthTest) {
            glDisable(GL_DEPTH_TEST);
        }
    }
    if (smTestDepthSortList || smRenderAlways) {
        // With only render always on, the list is drawn in the order it already has.
        if (smTestDepthSortList && smDepthSort) {
            mDepthSortList.sortByDepth();
        }
        mDepthSortList.debugDraw(smDepthRender);
    }
    // Cells and depth-sorted polygons do not count towards the result; only clipped polygons,
    // contacts or the render always switch make it true.
    return mClippedList.polygons().size() > 0 || mContacts.count > 0 || smRenderAlways;
}
