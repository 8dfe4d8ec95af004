// For the avatar tests: a level client-side surface of one type and material, hit by rays
// from above.
#pragma once

#include "sim/container.h"
#include "sim/netObject.h"
#include "sim/rayHitInfo.h"
#include "sim/sceneObject.h"

// A level surface at the height of its transform, of one type and material, in the client's
// container unless another is given.
class GroundSurface : public SceneObject {
public:
    GroundSurface(U32 type, U32 material, F32 height,
                  Container& container = Container::clientContainer())
        : mMaterial(material), mContainer(container) {
        setNetFlags(NetObject::IsGhost);
        addTypeMask(type);
        setObjBox(Box3F(Point3F(-50, -50, -1), Point3F(50, 50, 1)));
        Matrix44F transform;
        transform.setColumn(3, Point3F(0, 0, height));
        setTransform(transform);
        mContainer.linkObject(this);
    }
    ~GroundSurface() override { mContainer.unlinkObject(this); }
    bool testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override {
        if (start.z < 0.0f || end.z > 0.0f || start.z == end.z) {
            return false;
        }
        info->t = start.z / (start.z - end.z);
        info->normal = Point3F(0, 0, 1);
        info->object = this;
        info->material = mMaterial;
        return true;
    }

private:
    U32 mMaterial;
    Container& mContainer;
};
