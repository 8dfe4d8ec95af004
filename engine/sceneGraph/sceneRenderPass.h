// SceneRenderPass: one render of the scene from one camera: frustum, viewport and matrices,
// the per-zone visibility state, the fog model, the environment map, and the lists of
// render images objects queue during the zone traversal. Drawn in a fixed order: opaque
// images by sort type then texture, the type-6 and type-7 lists, plane- and point-sorted
// translucent images back to front through a small BSP, then the other translucent ones.
// Mirrors open child passes, drawn before their parent.
#pragma once

#include "core/vector.h"
#include "dgl/textureHandle.h"
#include "math/mBox.h"
#include "math/mColor.h"
#include "math/mMatrix.h"
#include "math/mPlane.h"
#include "math/mPoint.h"
#include "platform/types.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRenderImage.h"

class SceneObject;

class SceneRenderPass {
public:
    // Nesting of mirror passes stops at this depth.
    static constexpr U32 MaxPortalDepth = 4;
    static constexpr U32 LeafIndex = 0xFFFFFFFFu;

    struct ZoneState {
        bool render = false;
        F64 frustum[4] = {0, 0, 0, 0};  // left, right, bottom, top
        S32 viewport[4] = {0, 0, 0, 0}; // x, y, width, height
        bool clipPlanesValid = false;
        Plane3F clipPlanes[5];
    };

    struct FogBand {
        bool isFog = false;
        F32 height = 0.0f;
        F32 factor = 0.0f; // fog per unit of distance; 0 for a clear band
        ColorF color;
    };

    struct FogContribution {
        ColorF color;
        F32 amount = 0.0f;
    };

    struct PortalRequest {
        SceneObject* object = nullptr;
        S32 value = 0;
        U32 zoneStateIndex = 0;
        Point3F cameraPoint;
        bool flip = false;
    };

    // Node indices are 32-bit: a wide tree of split plane images passes 65,535 nodes.
    struct BspNode {
        Plane3F plane;
        SceneRenderImage* leafImages = nullptr;
        U32 front = LeafIndex;
        U32 back = LeafIndex;
        SceneRenderImage* nodeImage = nullptr;
    };

    struct Setup {
        U32 zoneCount = 0;
        F64 frustum[4] = {-1, 1, -1, 1};
        F64 nearPlane = 1.0;
        F64 farPlane = 100.0;
        S32 viewport[4] = {0, 0, 1, 1};
        Point3F camera;
        Matrix44F worldToCamera;
        Matrix44F cameraToWorld;
        F32 visibleDistance = 500.0f;
        F32 fogDistance = 250.0f;
        F32 visibleDistanceMod = 1.0f;
        ColorF fogColor;
        U32 fogVolumeCount = 0;
        const FogVolume* fogVolumes = nullptr;
        TextureHandle environmentMap;
    };

    SceneRenderPass(SceneRenderPass* parent, const Setup& setup);
    ~SceneRenderPass();
    SceneRenderPass(const SceneRenderPass&) = delete;
    SceneRenderPass& operator=(const SceneRenderPass&) = delete;

    // The pass owns the image from here on.
    void queueImage(SceneRenderImage* image);
    // poly[0] = the point of the object's box nearest to the camera.
    void setImageSortPoint(SceneObject* object, SceneRenderImage* image);

    bool isObjectVisible(SceneObject* object);
    // The four far corners of a frustum window of this pass, in world space.
    void farCorners(const F64 window[4], Point3F out[4]) const;
    // Whether a box in the object's space, scaled and placed by its render transform, lies
    // wholly behind none of the five planes.
    static bool objectBoxInside(SceneObject* object, const Box3F& box, const Plane3F planes[5]);
    // A box in the object's space against the planes of the object's visible zones.
    bool isBoxVisible(SceneObject* object, const Box3F& box);

    // ---- Fog ----
    F32 hazeAt(F32 distance) const;
    F32 fogAmount(F32 distance, F32 heightDifference) const;
    F32 volumeFog(F32 distance, F32 heightDifference) const;
    // Each fog band crossed, nearest first; at most maxEntries.
    U32 fogBandContributions(F32 distance, F32 heightDifference, FogContribution* entries,
                             U32 maxEntries) const;
    // True when a candidate at that distance, with that top and bottom height, is lost in
    // the fog.
    bool isFoggedOut(F32 distance, F32 top, F32 bottom) const;

    // ---- Projection ----
    void applyProjection();
    void setZoneProjection(U32 zone);
    // The union of the windows and viewports of the zones the object is visible in.
    void objectZoneExtent(SceneObject* object);

    TextureHandle getEnvironmentMap() const { return mEnvironmentMap; }
    void setOwner(SceneObject* owner, S32 value);
    void addPortalRequest(SceneObject* object, S32 value, U32 zoneStateIndex,
                          const Point3F& cameraPoint, bool flip);

    // Sorts and draws every list (children are drawn by the scene graph first).
    void render();

    // ---- State the traversal and the objects read and write ----
    ZoneState& zoneState(U32 zone) { return mZoneStates[zone]; }
    U32 zoneStateCount() const { return mZoneStates.size(); }
    ZoneState& baseState() { return mBaseState; }
    const Point3F& camera() const { return mCamera; }
    F64 nearPlane() const { return mNearPlane; }
    F64 farPlane() const { return mFarPlane; }
    F32 visibleDistance() const { return mVisibleDistance; }
    F32 fogDistance() const { return mFogDistance; }
    F32 invFogRange() const { return mInvFogRange; }
    F32 visibleDistanceMod() const { return mVisibleDistanceMod; }
    const ColorF& fogColor() const { return mFogColor; }
    const Matrix44F& worldToCamera() const { return mWorldToCamera; }
    const Matrix44F& cameraToWorld() const { return mCameraToWorld; }
    SceneRenderPass* parent() const { return mParent; }
    SceneObject* owner() const { return mOwner; }
    S32 ownerValue() const { return mOwnerValue; }
    bool mirrorFlip = false;
    bool cullFront = false;
    // An interior whose zones show the outdoor scene through them sets it while preparing.
    bool outdoorThrough = false;
    Vector<SceneRenderPass*>& children() { return mChildren; }
    Vector<PortalRequest>& portalRequests() { return mPortalRequests; }
    const Vector<FogBand>& upFogBands() const { return mUpFogBands; }
    const Vector<FogBand>& downFogBands() const { return mDownFogBands; }
    U32 bspNodeCount() const { return mBsp.size(); }
    // Queued images per list, for inspection.
    U32 opaqueCount() const { return mOpaque.size(); }
    U32 translucentCount() const;

private:
    void setupFog(const FogVolume* volumes, U32 count);
    F32 bandFog(const Vector<FogBand>& bands, F32 distance, F32 height, FogContribution* entries,
                U32 maxEntries, U32* entryCount) const;
    bool keepByBands(const Vector<FogBand>& bands, F32 haze, F32 distance, F32 nearHeight,
                     F32 farHeight) const;
    void buildZoneClipPlanes(ZoneState& state);
    void loadProjection(const F64 frustum[4], const S32 viewport[4]);

    // Drawing
    void sortLists();
    void insertIntoBsp(SceneRenderImage* image, U32 node, bool owned);
    void insertPointImage(SceneRenderImage* image);
    void drawImage(SceneRenderImage* image);
    void drawBsp(U32 node);
    void drawLeaf(SceneRenderImage* first);

    SceneRenderPass* mParent;
    Vector<BspNode> mBsp;
    Vector<ZoneState> mZoneStates;
    Vector<SceneRenderImage*> mOpaque, mPlane, mPoint, mType6, mType7, mOther;
    Vector<SceneRenderPass*> mChildren;
    Vector<PortalRequest> mPortalRequests;
    Vector<FogBand> mUpFogBands, mDownFogBands;
    ZoneState mBaseState;
    Point3F mCamera;
    F64 mNearPlane;
    F64 mFarPlane;
    F32 mVisibleDistanceMod;
    SceneObject* mOwner = nullptr;
    S32 mOwnerValue = -1;
    ColorF mFogColor;
    F32 mFogDistance;
    F32 mVisibleDistance;
    F32 mInvFogRange;
    TextureHandle mEnvironmentMap;
    Matrix44F mWorldToCamera;
    Matrix44F mCameraToWorld;
};
