// InteriorInstance: one building placed in the world, the interior resource named by
// "interiorFile" as a scene object that the server ghosts to every client. Per detail level
// it keeps its own running lights, sub-object clones, material lists and light-map set, and
// it replicates its placement, alarm mode, switched lights and sounds.
#pragma once

#include "audio/audioEnvironment.h"
#include "audio/audioProfile.h"
#include "collision/convex.h"
#include "core/resManager.h"
#include "core/vector.h"
#include "interior/interiorLights.h"
#include "interior/interiorSubObject.h"
#include "sim/sceneObject.h"
#include "sim/taggedStringTable.h"

#include <map>
#include <memory>

class GBitmap;
class Interior;
class SceneRenderPass;
struct LightDescription;
struct SceneRenderImage;
class InteriorTrans;
class MaterialList;
class InteriorTriggerRecord;

// The instance preferences, bound as script variables at class registration.
struct InteriorPreferences {
    S32 lightUpdatePeriod = 66; // milliseconds between light animation steps
    bool showEnvironmentMaps = true;
    bool dynamicLights = true;
    bool vertexLighting = false;
    bool texturedFog = false;
    bool lockArrays = true;
    F32 detailAdjust = 1.0f;
    StringTableEntry swatchTextureFolder = "";
};

class InteriorInstance : public SceneObject {
public:
    DECLARE_CONOBJECT(InteriorInstance, SceneObject);

    // Update-mask bits; light group b uses bit b (3 to 10).
    enum UpdateMask : U32 {
        InitMask = 0x2,
        TransformMask = 0x4,
        AlarmMask = 0x8,
        TextureSwapMask = 0x1000,
        AudioMask = 0x2000,
        SkuMask = 0x4000,
    };
    static constexpr S32 FirstLightBit = 3;
    static constexpr S32 LastLightBit = 10;
    static constexpr U32 MaxFileNameLength = 255;
    static constexpr U32 SkuCountBits = 6;
    static constexpr U32 SkuIndexBits = 16;
    static constexpr const char* ClientCommandRefusal =
        "InteriorInstance: client objects may not receive console commands.  Ignored";

    // Pictures of every light map of every detail level, as read again from the file.
    using LightMapPictures = Vector<Vector<std::unique_ptr<GBitmap>>>;

    InteriorInstance();
    ~InteriorInstance() override;

    bool onAdd() override;
    void onRemove() override;
    U32 getKindCode() const override { return 0x8000; }
    static void registerFields();
    static void registerGlobals();
    // The editor's hooks: the sounds before a change, and the bits a change sends.
    void inspectPreApply() override;
    void inspectPostApply() override;
    // The connection text, then "-" and the file's name (its whole path when the last
    // component is shorter than two characters), or "no-file-name".
    const char* debugString() override;

    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void setTransform(const Matrix44F& transform) override;
    bool attachToSceneGraph(SceneGraph* graph) override;
    void detachFromSceneGraph() override;

    // The Interior of a detail level; null without a loaded resource or beyond the count.
    Interior* detailInterior(U32 level) const;
    U32 detailCount() const;
    // Zones of detail level 0.
    U32 zoneCount() const;

    // ---- Space queries (interiorInstanceQueries.cpp), world data in, detail level 0 ----
    // The scene zone holding the point; 0 outside or in solid space.
    U32 getPointZone(const Point3F& point) const;
    // The scene zones (at most 128) the object's box reaches; true when it reaches the
    // outside too. Nothing, and true, when the instance does not manage zones.
    bool getOverlappingZones(SceneObject* object, U32* zones, U32& count);
    // Copies the zones seen from the point into flags (one per scene zone); whether the
    // outside is seen.
    bool scopeZonesFromPoint(const Point3F& point, U8* flags);
    // How far inside the building a world point is: 0 outside, 1 fully inside, falling off
    // towards the openings to the outside. Always true.
    bool getPointInsideScale(const Point3F& point, F32* scale) const;
    // Pairs querier with a convex of every hull near box (the vehicle hulls for a vehicle
    // when the level has them), making only those it does not hold yet.
    void buildConvex(const Box3F& box, Convex* querier);
    bool buildPolyList(AbstractPolyList* list, const Box3F& box);
    // The segment in object space; the hit normal comes back in world space, unit length.
    bool castRay(const Point3F& start, const Point3F& end, RayHitInfo* hit);
    // The normal and alarm vertex colours at a hit on a surface (the hit point is turned
    // into object space); both stay as they were when no triangle of the surface holds it.
    void sampleVertexLighting(RayHitInfo& hit, ColorF& alarm, ColorF& normal);
    // Makes interiors answer the scene objects' lighting samples: the vertex colours under a
    // hit and whether the interior shows its alarm lighting. Called at game start.
    static void installLightingHooks();

    void collectConvexes(const Box3F& query, Convex* convexList) override;
    bool emitPolygons(AbstractPolyList* list, const Box3F& box, const Point3F& sphereCenter,
                      F32 sphereRadius) override;
    bool testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override;
    bool findOverlappingZones(SceneObject* object, U32* zones, U32& count) override;
    U32 zoneOfPoint(const Point3F& point) override;
    bool scopeZones(const Point3F& viewPoint, F32 visibleDistance, U8* zoneStates) override;
    // Reads the resource's file again for the pictures of its light maps; false (logged)
    // when the file is missing or cannot be read.
    bool readLightMaps(LightMapPictures& pictures) const;

    // "interiorFile", or null when none is set.
    StringTableEntry interiorFile() const { return mInteriorFile; }
    S32 forcedDetailLevel() const { return mForcedDetailLevel; }
    // Logs the name, type, duration and state count of detail level 0's triggerable lights.
    void echoTriggerableLights() const;

    // ---- Entities and doors (interior/interiorEntityHooks.h) ----
    // Server: the file's game entities into the instance's group, and per moving part a
    // group "<name>_g" with its path, markers, triggers and PathedInterior, through the
    // maker the game installs. Nothing without a loaded resource or a maker; every call
    // makes a new set.
    void createEntitiesAndDoors();
    // The instance transform with its translation moved by the rotated, scaled offset.
    void childTransform(const InteriorTriggerRecord& record, Matrix44F& out) const;
    // An interior-space point scaled and carried into the world.
    Point3F placedPoint(const Point3F& interiorPoint) const;

    // Takes the mode when detail level 0 has an alarm state; the server marks it dirty.
    void setAlarmMode(bool on);
    // Shows the texture of the new name wherever a material is named by the original
    // (any case); on the server the pair is kept and replicated. An empty new name stands
    // for the original.
    void setTargetTexture(const char* original, const char* replacement);
    bool inAlarmState() const { return mAlarmMode; }

    // ---- Catalogue-item texture swaps (interiorSkuSwap.cpp) ----
    // The sku pairs (base, active, ...) checked against the catalogue: an odd last entry,
    // a repeated base, unknown skus and entries past 63 are dropped (logged). The server
    // replicates the list; a client swaps the textures of the pairs that changed.
    void setActiveSkus(const Vector<S32>& skus);
    // The pairs as decimal numbers separated by spaces.
    void setActiveSkuPairsString(const char* text);
    // Restores the base textures of the previous pairs whose base is gone and shows the
    // active textures of the new pairs.
    void applySkuPairs(const Vector<S32>& pairs, const Vector<S32>& previous);
    const Vector<S32>& activeSkuPairs() const { return mSkuPairs; }
    const char* activeSkuPairsText() const;
    // Skus as decimal numbers separated by single spaces, as a script result.
    static const char* skuListText(const Vector<S32>& skus);
    // Shows a skin picture in place of "base" + the part of its file name from the first
    // '_' (skins/wall_red.png replaces base_red).
    void setSkinName(const char* name);
    // A finished dynamic-content download is shown as a skin.
    void onDownloadReady(const char* localFileName) override;
    // Every material name of every level (client only).
    void getBaseTextureNames(Vector<StringTableEntry>& names) const;
    // The skus whose items own the materials' textures, gathered once.
    const Vector<S32>& getBaseSkuList();
    // After a whole update: the sku pairs it brought are applied, then "onGotSKUs".
    void cleanDirtyUnpackMasks() override;

    // ---- Rendering ----
    // The detail level to draw: a forced level below the count, 0 with the camera inside
    // the object box, else by the projected size of the last level's bounding sphere over
    // the object's rendered zones (the last level when none is rendered). Clamps the
    // "pref::Interior::detailAdjust" preference into [0.3, 1] first.
    U32 selectDetailLevel(SceneRenderPass* pass, const Point3F& camera) const;
    // Queues the image of the chosen detail level after the zone walk from the camera's
    // zone (or startZone); steps the light animation at most once per update period.
    // Whether the outside is seen through the building.
    bool prepareRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                             bool modifyBaseState);
    // Draws a queued image: the visible surfaces of its level under the render transform.
    void renderObject(SceneRenderPass* pass, SceneRenderImage* image);
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override;
    // Redraws the light maps of the surfaces the last preparation drew whose lights changed
    // (their dirty bits), clearing the bits; hidden dirty surfaces wait.
    void uploadDirtyLightMaps(SceneRenderPass* pass, Interior& interior,
                              InstanceLightSet& lights, U32 level);
    // One surface's light-map rectangle with its lights added, its vertex colours, and the
    // upload. Nothing for a surface without light states or a light map without picture.
    void rebuildSurfaceLightMap(Interior& interior, InstanceLightSet& lights, U32 surface,
                                U32 level);
    // The frame's point lights drawn onto the level's surfaces in their reach.
    void renderDynamicLights(SceneRenderPass* pass, Interior& level);
    // The surfaces a dynamic light last reached, kept while its box stays.
    struct DynamicLightCacheEntry {
        bool valid = false;
        Box3F box;
        Vector<U32> surfaces;
        U32 age = 0; // draws with lights since the light last reached the interior
    };
    U32 dynamicLightCacheSize() const { return U32(mDynamicLightCache.size()); }
    // The per-level vertex colours made again from the placement's light maps.
    void rebuildVertexColors();
    // A level fixed by script; -1 chooses by distance.
    void setForcedDetailLevel(S32 level) { mForcedDetailLevel = level; }

    // ---- Light animation (interiorInstanceLights.cpp) ----
    void updateLights(U32 elapsedMs);
    void updateLight(U32 level, U32 light, U32 elapsedMs);
    void applyLightState(U32 level, U32 light);
    void activateLightByIndex(U32 level, U32 light);
    void deactivateLightByIndex(U32 level, U32 light);
    // The first triggerable light of that name (any case) in every detail level.
    void activateLight(const char* name);
    void deactivateLight(const char* name);
    static void addLightIntensity(U8* pixels, U32 width, U32 height, const U8* intensityMap,
                                  const ColorI& color);
    InstanceLightSet* lightSet(U32 level);
    const LightMaskAllocator* lightMaskBits() const { return mLightMaskBits.get(); }

    // ---- Per-instance parts ----
    S32 instanceLightMapHandle() const { return mInstanceLightMapHandle; }
    // The instance's clones of a detail level's sub-objects.
    const Vector<std::unique_ptr<InteriorSubObject>>& subObjects(U32 level) const {
        return mSubObjectLists[level];
    }
    // The instance's own copy of a detail level's materials (client only).
    MaterialList* materialList(U32 level) const { return mMaterialLists[level].get(); }
    // Client only: one object per translucent surface of detail level 0.
    const Vector<std::unique_ptr<InteriorTrans>>& transparentSurfaces() const {
        return mTransparentSurfaces;
    }
    Vector<ColorI>* normalVertexColors(U32 level);
    Vector<ColorI>* alarmVertexColors(U32 level);
    U32 serverFileCrc() const { return mServerFileCrc; }
    bool showTerrainInside() const { return mShowTerrainInside; }
    bool managesZones() const { return mManageZones; }
    const Vector<S32>& pendingSkuPairs() const { return mPendingSkuPairs; }

    AudioProfile* getAudioProfile() const { return mAudioProfile; }
    AudioEnvironment* getAudioEnvironment() const { return mAudioEnvironment; }

    static InteriorPreferences smPreferences;

private:
    Point3F toObjectSpace(const Point3F& world) const;
    S32 sceneZoneOf(S32 interiorZone) const;
    // The interior zone of a scene zone of this instance's range; 0 for any other.
    S32 interiorZoneOf(U32 sceneZone) const;
    void buildLightSets();
    void registerLightMaps();
    void createTransparentSurfaces();
    static bool setSkuPairsField(ConsoleObject* object, const char* data);
    static const char* getSkuPairsField(ConsoleObject* object, const char* data);
    // Render images of the sub-object clones and of the translucent surfaces.
    void queueSubObjectImages(SceneRenderPass* pass, U32 level, bool modifyBaseState);
    void queueTransparentImages(SceneRenderPass* pass);
    // Whether the pass renders the scene zone of an interior zone (0: the object's own).
    bool zoneRendered(SceneRenderPass* pass, U32 interiorZone) const;
    bool texelsLookSmall(const Point3F& camera, const Interior& level) const;
    void lightSwitched(U32 level, U32 light);
    void writeAudio(BitStream* stream) const;
    void readAudio(BitStream* stream);
    void writeSkus(BitStream* stream) const;
    void readSkus(BitStream* stream);
    void writePlacement(BitStream* stream) const;
    void readPlacement(BitStream* stream);
    // Whether a light group has a key whose light is on: the group a late joiner needs.
    bool groupHasActiveLight(S32 bit) const;

    StringTableEntry mInteriorFile = nullptr;
    StringTableEntry mLoadedFileName = nullptr;
    ResourceHandle mInteriorRes;
    Vector<std::unique_ptr<MaterialList>> mMaterialLists;
    Vector<Vector<std::unique_ptr<InteriorSubObject>>> mSubObjectLists;
    Vector<std::unique_ptr<InteriorTrans>> mTransparentSurfaces;
    bool mShowTerrainInside = false;
    bool mManageZones = true;
    S32 mInstanceLightMapHandle = -1;
    AudioProfile* mAudioProfile = nullptr;
    AudioEnvironment* mAudioEnvironment = nullptr;
    AudioProfile* mInspectedProfile = nullptr;
    AudioEnvironment* mInspectedEnvironment = nullptr;
    U32 mServerFileCrc = 0;
    TaggedStringRef mNewTextureTag;
    TaggedStringRef mOriginalTextureTag;
    Vector<Vector<ColorI>> mNormalVertexColors;
    Vector<Vector<ColorI>> mAlarmVertexColors;
    bool mAlarmMode = false;
    Vector<InstanceLightSet> mLightSets;
    std::unique_ptr<LightMaskAllocator> mLightMaskBits;
    U32 mLastLightUpdateTime = 0;
    Vector<S32> mSkuPairs;
    Vector<S32> mPendingSkuPairs;
    Vector<S32> mBaseSkuCache;           // -1 alone: not gathered yet
    StringTableEntry mSkuPairsText = ""; // the "skuPairs" field's slot; its text is made
    S32 mForcedDetailLevel = -1;
    SceneRenderPass* mLastRenderPass = nullptr;
    std::map<const LightDescription*, DynamicLightCacheEntry> mDynamicLightCache;
    Convex mConvexList; // ring head of the hull convexes made for collision queries
};
