// InteriorSubObject: the scene part a placed interior makes of one sub-object record of a
// detail level; MirrorSubObject, a set of coplanar surfaces through which the scene renderer
// draws the scene a second time, reflected across the mirror's plane in the world. The
// renderer treats a mirror image as a portal: it marks the mirror's pixels, draws the
// reflected view into them and closes the portal by drawing the mirror surface over it.
#pragma once

#include "interior/interiorSubObjectRecord.h"
#include "math/mMatrix.h"
#include "math/mPlane.h"
#include "sceneGraph/sceneRenderImage.h"
#include "sim/sceneObject.h"

class Interior;
class InteriorInstance;
class SceneRenderPass;

class InteriorSubObject : public SceneObject {
public:
    virtual U32 getSubObjectKey() const = 0;
    virtual bool readFromStream(Stream& stream) = 0;
    virtual bool writeToStream(Stream& stream) const = 0;
    // An image to queue for the camera point (in the owner's object space), or null.
    virtual SceneRenderImage* makeRenderImage(SceneRenderPass* pass, const Point3F& camera) = 0;
    virtual bool renderDetailDependent() const = 0;
    virtual U32 getZone() const = 0;
    virtual void refreshTransforms() {}
    virtual InteriorSubObject* cloneForInstance(InteriorInstance* owner) const = 0;

    InteriorInstance* getOwner() const { return mOwner; }

protected:
    InteriorInstance* mOwner = nullptr;
};

// The image of a sub-object: drawn with the opaque images, no translucency.
struct SubObjectRenderImage : SceneRenderImage {
    SubObjectRenderImage() { sortType = Normal; }
};

class MirrorSubObject : public InteriorSubObject {
public:
    DECLARE_CONOBJECT(MirrorSubObject, InteriorSubObject);

    // A camera nearer the plane than this, or behind it, sees no reflection.
    static constexpr F32 FrontMargin = 0.005f;
    // The portal point lies this far in front of the centroid.
    static constexpr F32 PortalOffset = 0.01f;

    MirrorSubObject() = default;
    MirrorSubObject(const MirrorSubObjectRecord& fields, InteriorInstance* owner);

    U32 getSubObjectKey() const override { return MirrorSubObjectRecord::MirrorKey; }
    bool readFromStream(Stream& stream) override { return mFields.readFromStream(stream); }
    bool writeToStream(Stream& stream) const override { return mFields.writeToStream(stream); }
    SceneRenderImage* makeRenderImage(SceneRenderPass* pass, const Point3F& camera) override;
    bool renderDetailDependent() const override { return true; }
    U32 getZone() const override { return mFields.zone; }
    void refreshTransforms() override;
    InteriorSubObject* cloneForInstance(InteriorInstance* owner) const override;

    // The portal operations of the scene renderer.
    void computeSubPassModelView(U32 subPass, const Matrix44F& modelView, Matrix44F& out) override;
    void prepareSubPass(U32 subPass, const Point3F& cameraPoint) override;
    bool computeSubPassFrustum(U32 subPass, const F64* zoneWindow, F64 nearDistance,
                               F64 farDistance, F64* outWindow, S32* outViewport,
                               bool parentFlipped) override;
    void beforeSubPass(U32 subPass, SceneRenderPass* pass, SceneRenderPass* parent) override;
    void afterSubPass(U32 subPass, SceneRenderPass* pass, SceneRenderPass* parent) override;
    void subPassClipPlane(U32 subPass, F64* outPlane) override;

    const MirrorSubObjectRecord& fields() const { return mFields; }
    const Matrix44F& reflection() const { return mReflection; }
    bool reflectionValid() const { return mReflectionValid; }
    // The mirror's plane in the owner's object space and in the world (unit normals);
    // false when the owner has no such surface.
    bool objectPlane(Plane3F& plane) const;
    bool worldPlane(Plane3F& plane) const;
    // The scene zone the mirror lies in.
    U32 sceneZone() const;

private:
    const Interior* detail() const;
    Point3F objectToWorld(const Point3F& point) const;
    // Draws every mirror surface as a strip of its points.
    void drawSurfaces(const Interior& interior) const;

    MirrorSubObjectRecord mFields;
    Matrix44F mReflection;
    bool mReflectionValid = false;
};
