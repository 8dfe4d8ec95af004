// SceneObject: the base of every object placed in the world: its transform and render
// transform, object box, scale and the world boxes made from them, its membership in one
// container and in the zones of one scene graph, the operations through which queries,
// zone traversal and render passes question it, and the custom-space and inventory-nugget
// values every world object shares.
//
// Life: constructed, registered (onAdd computes the inverse transform, the boxes and the
// render transform), added to the world by its subclass (addToWorld: the container of its
// side, then its scene graph, which files it into zones). setTransform re-files a moved
// object. Removal reverses the order. Client ghosts live in the client container and graph,
// every other object in the server's.
#pragma once

#include "lighting/lightingProperties.h"
#include "math/mBox.h"
#include "math/mColor.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "console/simObjectPtr.h"
#include "sim/container.h"
#include "sim/dcObjOwner.h"
#include "sim/netObject.h"
#include "sim/objectTypes.h"
#include "sim/rayHitInfo.h"

class AbstractPolyList;
class ChunkAllocator;
class Convex;
class LightManager;
class SceneGraph;
class SceneRenderImage;
class SceneRenderPass;
struct Quat4F;
struct SceneObjectRef;
struct SplitTreeNode;

class SceneObject : public NetObject, public Container::Link, public DCObjOwner {
public:
    DECLARE_CONOBJECT(SceneObject, NetObject);

    // viewState while the object is out of view and in view.
    static constexpr S32 NotInView = 7;
    static constexpr S32 InView = 77;
    // The network mask bit the object's own state uses.
    static constexpr U32 SceneObjectMask = 0x1;

    // What the lighting add-on and the interiors answer for scene objects; they install it
    // at start-up. A missing entry answers nothing.
    struct LightingHooks {
        // The terrain light map's colour at a ray hit on a terrain block.
        bool (*sampleTerrainLightMap)(const RayHitInfo& hit, ColorF& out) = nullptr;
        // An interior's normal and alarm light-map colours at a hit on one of its surfaces.
        bool (*sampleInteriorLightMaps)(const RayHitInfo& hit, ColorF& normal,
                                        ColorF& alarm) = nullptr;
        // Whether an interior shows its alarm lighting.
        bool (*isInAlarm)(SceneObject* interior) = nullptr;
        // The add-on's default light set-up and reset around drawing an object.
        void (*setupLights)(SceneObject* object) = nullptr;
        void (*resetLights)(SceneObject* object) = nullptr;
    };
    static void setLightingHooks(const LightingHooks& hooks);
    static const LightingHooks& lightingHooks();
    // The object the client's view follows, for the dynamic-content check; the game
    // connection installs it.
    typedef SceneObject* (*ViewObjectFunction)();
    static void setViewObjectFunction(ViewObjectFunction function);
    // The marker drawings, which draw under the render pass's projection; the scene graph
    // installs them at start-up. Without them an object draws no markers.
    class Markers {
    public:
        virtual void drawSelectionMarker(SceneObject& object, SceneRenderPass* pass) const = 0;
        virtual void drawBoundingBoxes(SceneObject& object) const = 0;

    protected:
        ~Markers() = default;
    };
    static void setMarkers(const Markers* markers);

    // The cached result of sampleSceneLighting.
    struct LightingSample {
        bool valid = false;
        bool dirty = true;
        ColorF firstColor = ColorF(0.5f, 0.5f, 0.5f, 1.0f);
        ColorF secondColor = ColorF(0.5f, 0.5f, 0.5f, 1.0f);
        SimObjectPtr<SceneObject> sampledInterior;
        bool hasPrevious = false;
        ColorF previousColor = ColorF(0.5f, 0.5f, 0.5f, 1.0f);
        U32 previousTimeMs = 0;
        bool litByTerrain = false;
    };

    SceneObject();
    ~SceneObject() override;

    bool isClassSceneObject() const override { return true; }

    // ---- Overrides of SimObject and NetObject ----
    bool onAdd() override;
    void onRemove() override;
    // A server object applies edited "position", "rotation" and "scale" fields.
    void inspectPostApply() override;
    void onCustomSpaceEditorEnable() override;
    void onCustomSpaceEditorDisable() override;
    U32 nextFreeMask() const override { return SceneObjectMask << 1; }
    // In scope while linked into a container.
    bool isInScope() override { return mContainer != nullptr; }
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;

    // ---- Virtual operations introduced here, in their fixed order ----
    virtual void suspendCollision() { ++mCollisionOffCount; }
    // Returns the new count; a count of 0 stays 0.
    virtual U32 resumeCollision();
    virtual bool hasCollisionGeometry() { return false; }
    virtual bool acceptsDisplacement() { return false; }
    virtual Point3F linearMomentum() { return Point3F(); }
    virtual void setLinearMomentum(const Point3F& momentum) {}
    virtual F32 displacementMass() { return 1.0f; }
    virtual bool displaceBy(const Point3F& displacement) { return false; }
    virtual void setTransform(const Matrix44F& transform);
    virtual void setScale(const Point3F& scale);
    virtual void applyRenderTransform(const Matrix44F& transform);
    virtual void collectConvexes(const Box3F& query, Convex* convexList) {}
    virtual bool emitPolygons(AbstractPolyList* list, const Box3F& box, const Point3F& sphereCenter,
                              F32 sphereRadius) {
        return false;
    }
    virtual SplitTreeNode* buildCollisionTree(ChunkAllocator* allocator, const Box3F& box) {
        return nullptr;
    }
    // The segment in object space, already divided by the scale.
    virtual bool testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) {
        return false;
    }
    virtual bool testRayBox(const Point3F& start, const Point3F& end, RayHitInfo* info);
    virtual F32 editorGridSpacing() { return 0.0f; }
    // Zone managers override these two; others report a fatal error.
    virtual bool findOverlappingZones(SceneObject* object, U32* zones, U32& count);
    virtual U32 zoneOfPoint(const Point3F& point);
    virtual bool scopeZones(const Point3F& viewPoint, F32 visibleDistance, U8* zoneStates) {
        return true;
    }
    virtual void renderImage(SceneRenderPass* pass, SceneRenderImage* image) {}
    // The wavy ring around a selected object and the wire boxes of worldBox and the object
    // box, drawn by the installed Markers.
    virtual void renderSelectionMarker(SceneRenderPass* pass, SceneRenderImage* image);
    virtual void renderBoundingBoxes(SceneRenderPass* pass, SceneRenderImage* image);
    virtual bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                                   bool modifyBaseState) {
        return false;
    }
    virtual bool passesRenderFilter(SceneRenderPass* pass) { return true; }
    // A candidate of the traversal that passed the frustum test may still be hidden from the
    // camera (avatars test their line of sight).
    virtual bool passesOcclusionTest(SceneRenderPass* pass) { return true; }
    virtual bool attachToSceneGraph(SceneGraph* graph);
    virtual void detachFromSceneGraph();
    virtual void onScaleChanged() {}
    // The sub-pass hooks of objects that open their own render pass; others report a
    // fatal error.
    virtual void computeSubPassModelView(U32 subPass, const Matrix44F& modelView, Matrix44F& out);
    virtual void prepareSubPass(U32 subPass, const Point3F& cameraPoint);
    virtual bool computeSubPassFrustum(U32 subPass, const F64* zoneWindow, F64 nearDistance,
                                       F64 farDistance, F64* outWindow, S32* outViewport,
                                       bool parentFlipped);
    virtual void beforeSubPass(U32 subPass, SceneRenderPass* pass, SceneRenderPass* parent);
    virtual void afterSubPass(U32 subPass, SceneRenderPass* pass, SceneRenderPass* parent);
    virtual void subPassClipPlane(U32 subPass, F64* outPlane);
    virtual void setupLights();
    virtual void resetLights();
    // The scene light at the object; false, with the last colour, when nothing was found.
    virtual bool sampleSceneLighting(ColorF& out);
    virtual void setHighlighted(S32 value) { mHighlighted = value; }
    virtual S32 getHighlighted() { return mHighlighted; }
    virtual void setSelected(S32 value) { mSelected = value; }
    virtual S32 getSelected() { return mSelected; }
    virtual void setInventoryNuggetID(S32 id) { mInventoryNuggetID = id; }
    virtual S32 getInventoryNuggetID() { return mInventoryNuggetID; }
    virtual void setInventoryNuggetSKU(S32 sku) { mInventoryNuggetSKU = sku; }
    virtual S32 getInventoryNuggetSKU() { return mInventoryNuggetSKU; }
    virtual void setInventoryNuggetIsOwned(bool owned) { mInventoryNuggetIsOwned = owned; }
    virtual bool getInventoryNuggetIsOwned() { return mInventoryNuggetIsOwned; }
    virtual void setInventoryNuggetFreeRotate(bool on) { mInventoryNuggetFreeRotate = on; }
    virtual bool getInventoryNuggetFreeRotate() { return mInventoryNuggetFreeRotate; }
    // Starts a waiting dynamic-content download once a ghost comes into view near the viewer.
    virtual void onBecameVisible();
    virtual void onBecameHidden() {}

    // ---- World membership ----
    // A client ghost joins the client container and scene graph, any other object the
    // server's.
    void addToWorld();
    void removeFromWorld();
    void onRemoveFromScene();

    // ---- Transforms and boxes ----
    void recomputeWorldBox();
    void recomputeRenderWorldBox();
    const Matrix44F& getTransform() const { return mObjToWorld; }
    const Matrix44F& getWorldTransform() const { return mWorldToObj; }
    const Matrix44F& getRenderTransform() const { return mRenderObjToWorld; }
    const Matrix44F& getRenderWorldTransform() const { return mRenderWorldToObj; }
    Point3F getPosition() const;
    Point3F renderPosition() const;
    void setPosition(const Point3F& position);
    // The transform of the rotation and position, through this class's own setTransform,
    // so that an override (a rigid body's, which resets the body) is not entered.
    void setPositionRotation(const Point3F& position, const Quat4F& rotation);
    const Point3F& getScale() const { return mObjScale; }
    const Box3F& getObjBox() const { return mObjBox; }
    const Box3F& getScaledObjBox() const { return mScaledObjBox; }
    const Box3F& getWorldBox() const { return mWorldBox; }
    const Point3F& getWorldSphereCenter() const { return mWorldSphereCenter; }
    F32 getWorldSphereRadius() const { return mWorldSphereRadius; }
    const Box3F& getRenderWorldBox() const { return mRenderWorldBox; }
    // Whether this object's scaled object box and other's, each placed by its own
    // transform, intersect.
    bool objBoxesOverlap(const SceneObject& other) const;
    // The box around a world box carried into object space and divided by the scale: what
    // a collision query covers of the object box.
    Box3F worldBoxInObjectSpace(const Box3F& worldBox) const;
    // Whether the viewer (the object the view follows) is near enough to start a download:
    // its world box centre inside this world box, or the centres closer than sqrt(1000).
    bool isViewerNear(const SceneObject& viewer) const;

    void setTypeMask(U32 mask) { mTypeMask = mask; }
    void addTypeMask(U32 bits) { mTypeMask |= bits; }
    void removeTypeMask(U32 bits) { mTypeMask &= ~bits; }

    Container* getContainer() const { return mContainer; }
    SceneGraph* getSceneGraph() const { return mSceneGraph; }
    U32 collisionOffCount() const { return mCollisionOffCount; }
    S32 zoneRangeStart() const { return mZoneRangeStart; }
    U32 zoneRefCount() const { return mZoneRefCount; }
    // The zone of the object's index-th filing in its chain; -1 past the last.
    S32 zoneOfRef(U32 index) const;
    bool isSpaceUsable() const { return mIsSpaceUsable; }
    void setSpaceUsable(bool on) { mIsSpaceUsable = on; }
    bool usesSimpleCollision() const { return mSimpleCollision; }
    void setSimpleCollision(bool on) { mSimpleCollision = on; }
    S32 viewState() const { return mViewState; }
    bool seenThisFrame() const { return mSeenThisFrame; }
    // After a rendered frame: an object seen now comes into view, one not seen leaves it.
    void updateViewState();
    const LightingSample& lightingSample() const { return mLightingSample; }
    LightingProperties& lightingProperties() { return mLightingProperties; }

    static void registerFields();
    static void registerGlobals();

    // The global "UserPref::Spaces::ShowSelected": draw selection rings.
    static bool smShowSelected;

protected:
    // The "Lighting" field group of the lighting record, for the shape classes that carry
    // it; called from their registerFields after their own fields.
    static void declareShapeLightingFields();
    // Subclasses set the object box, then recomputeWorldBox.
    void setObjBox(const Box3F& box) { mObjBox = box; }
    void markLightingDirty() { mLightingSample.dirty = true; }

    LightingSample mLightingSample;
    Container* mContainer = nullptr;
    Matrix44F mObjToWorld;
    Matrix44F mWorldToObj;
    Point3F mObjScale;
    Box3F mObjBox;
    Box3F mScaledObjBox;
    Box3F mWorldBox;
    Point3F mWorldSphereCenter;
    F32 mWorldSphereRadius = 0.0f;
    Matrix44F mRenderObjToWorld;
    Matrix44F mRenderWorldToObj;
    Box3F mRenderWorldBox;
    Point3F mRenderWorldSphereCenter;
    F32 mRenderWorldSphereRadius = 0.0f;
    SceneObjectRef* mZoneRefs = nullptr;
    Container::BinNode* mBinRefs = nullptr;
    U32 mBinRange[4];
    U32 mContainerSequenceKey = 0;
    U32 mCollisionOffCount = 0;
    SceneGraph* mSceneGraph = nullptr;
    S32 mZoneRangeStart = -1;
    U32 mZoneRefCount = 0;
    bool mIsSpaceUsable = false;
    bool mSimpleCollision = false;
    SceneRenderPass* mLastRenderPass = nullptr;
    U32 mLastRenderKey = 0;
    LightingProperties mLightingProperties;
    S32 mHighlighted = 0;
    S32 mSelected = 0;
    S32 mInventoryNuggetID = -1;
    S32 mInventoryNuggetSKU = -1;
    bool mInventoryNuggetIsOwned = false;
    bool mInventoryNuggetFreeRotate = false;
    S32 mViewState = NotInView;
    bool mSeenThisFrame = false;

private:
    friend class Container;
    friend class SceneGraph;
    friend class SceneRenderPass;
    friend struct ContainerRayWalk;

    // Files a moved or rescaled object again in its zones and its container's bins.
    void refileInWorld();
    // Casts from the render box centre down for the terrain or interior below.
    void resampleSceneLighting();
    // The colour the current sample gives, before easing toward it.
    ColorF sampledColor() const;
    void reportMissingOverride(const char* operation) const;
};
