// Scene objects of the convex and sweep tests: solid boxes that hand out box convexes to
// query convexes and emit their faces, and single triangles.
#pragma once

#include "collision/abstractPolyList.h"
#include "collision/boxConvex.h"
#include "sim/sceneObject.h"

#include <memory>

namespace ConvexTest {

inline Matrix44F placement(const Point3F& position, const Matrix44F& rotation = Matrix44F()) {
    Matrix44F transform = rotation;
    transform.setColumn(3, position);
    return transform;
}

// A solid box that adds one BoxConvex per querier (an OrthoBoxConvex when ortho is set).
class BoxObject : public SceneObject {
public:
    explicit BoxObject(const Box3F& box, bool ortho = false) : mOrtho(ortho) {
        setObjBox(box);
        setTypeMask(StaticObjectType);
        recomputeWorldBox();
    }
    ~BoxObject() override { mConvexRing.destroyChain(); }

    void collectConvexes(const Box3F& query, Convex* querier) override {
        ++collectCalls;
        mConvexRing.purgeOrphans();
        if (!query.overlapsBox(getWorldBox()) || querier->findInWorkingSet(this, BoxConvexType)) {
            return;
        }
        BoxConvex* convex = mOrtho ? new OrthoBoxConvex : new BoxConvex;
        convex->setOwner(this);
        convex->setFromBox(getObjBox());
        mConvexRing.enlist(convex);
        querier->pairWith(convex);
    }
    bool emitPolygons(AbstractPolyList* list, const Box3F& box, const Point3F& sphereCenter,
                      F32 sphereRadius) override {
        list->setCurrentObject(this);
        list->applyObjectTransform(getTransform(), getScale());
        list->emitBox(getObjBox());
        return true;
    }

    void place(const Point3F& position, const Matrix44F& rotation = Matrix44F()) {
        setTransform(placement(position, rotation));
    }
    // The convexes of this object's ring.
    U32 convexCount() const {
        U32 count = 0;
        for (Convex* convex = mConvexRing.ringNext(); convex != &mConvexRing;
             convex = convex->ringNext()) {
            ++count;
        }
        return count;
    }

    U32 collectCalls = 0;

private:
    bool mOrtho;
    Convex mConvexRing;
};

// A mover: a box whose own query convex gathers what lies near it.
class Mover {
public:
    explicit Mover(const Box3F& box) : object(box) {
        convex.setOwner(&object);
        convex.setFromBox(box);
    }

    BoxObject object;
    BoxConvex convex;
};

} // namespace ConvexTest
