// SceneGraph: one side's scene objects organised into numbered zones. Zone managers (the
// scene root with zone 0, the outdoors; interiors; zone boxes) claim ranges of zone
// numbers, and every attached object is filed into the zones its world box overlaps, at
// most 128. Zone numbers are never reused. The client graph renders the camera's view
// through its zones and owns the fog settings and the 64 x 64 fog texture; the server
// graph uses the same zones to scope objects for a connection.
//
// Scene objects reach their graph through this header, which names them only.
#pragma once

#include "core/vector.h"
#include "dgl/textureHandle.h"
#include "math/mColor.h"
#include "math/mPoint.h"
#include "platform/types.h"

#include <memory>

class GBitmap;
class LightManager;
class NetConnection;
class SceneAntiPortal;
class SceneObject;
class SceneRenderPass;
class SceneSky;
class SceneTerrain;

// A layer of fog between two heights.
struct FogVolume {
    F32 visibleDistance = 0.0f;
    F32 minHeight = 0.0f;
    F32 maxHeight = 0.0f;
    F32 percentage = 0.0f;
    ColorF color;
};

// One filing of an object in one zone: threaded through the zone's list and the object's
// chain.
struct SceneObjectRef {
    SceneObject* object = nullptr;
    SceneObjectRef* nextInZone = nullptr;
    SceneObjectRef* prevInZone = nullptr; // null when first in its zone
    SceneObjectRef* nextOfObject = nullptr;
    S32 zone = -1; // -1 while free
};

class SceneGraph {
public:
    static constexpr U32 MaxZonesPerObject = 128;
    static constexpr U32 RefsPerBlock = 4096;
    static constexpr U32 MaxFogVolumes = 3;
    static constexpr U32 FogTextureSize = 64;

    explicit SceneGraph(bool isClient);
    ~SceneGraph();
    SceneGraph(const SceneGraph&) = delete;
    SceneGraph& operator=(const SceneGraph&) = delete;

    bool isClient() const { return mIsClient; }

    // The object files itself into zones, or claims its zones when it manages some.
    void attachObject(SceneObject* object);
    // Nothing when the object is not attached to this graph.
    void detachObject(SceneObject* object);
    // Files the object into its zones; a zone manager also re-files the objects of this
    // side that overlap it.
    void addToZones(SceneObject* object);
    void removeFromZones(SceneObject* object);
    // The next count zone numbers become the manager's.
    void claimZoneRange(SceneObject* manager, U32 count);
    void releaseZoneRange(SceneObject* manager);

    U32 zoneCount() const { return mZoneCount; }
    // The first filing in a zone, or null; follow nextInZone.
    SceneObjectRef* firstInZone(U32 zone) const;
    // The manager of a zone, or null once released.
    SceneObject* zoneManager(U32 zone) const;

    // The innermost zone containing the point, and its manager.
    void locateZone(const Point3F& point, SceneObject*& manager, U32& zone);
    // Marks every networked object within sight of the point in scope for the connection.
    void scopeForConnection(const Point3F& viewPoint, F32 visibleDistance,
                            NetConnection* connection);

    // Renders the current GL view (client graph).
    void renderView(U32 typeMask);
    // The scene traversal of one pass from a manager and zone.
    void walkZones(SceneRenderPass* pass, SceneObject* manager, U32 zone, U32 depth, U32 typeMask);

    // The sky attached to this graph, or null.
    SceneSky* getSky() const;
    void setVisibleDistance(F32 distance);
    F32 getVisibleDistance() const { return mVisibleDistance; }
    void setFogDistance(F32 distance);
    F32 getFogDistance() const { return mFogDistance; }
    void setFogColor(const ColorF& color) { mFogColor = color; }
    const ColorF& getFogColor() const { return mFogColor; }
    // Copies at most three volumes.
    void setFogVolumes(U32 count, const FogVolume* volumes);
    U32 getFogVolumeCount() const { return mFogVolumeCount; }
    void copyWaterObjects(Vector<SceneObject*>& out) const { out = mWaterObjects; }
    const Vector<SceneObject*>& antiPortals() const { return mAntiPortals; }
    SceneObject* getTerrain() const { return mTerrain; }
    LightManager* getLightManager() const { return mLightManager.get(); }
    const TextureHandle& getFogTexture() const { return mFogTexture; }
    F32 fogHeightMin() const { return mFogHeightMin; }
    F32 invFogHeightRange() const { return mInvFogHeightRange; }
    F32 invVisibleDistance() const { return mInvVisibleDistance; }
    const Point3F& cameraPosition() const { return mCameraPosition; }
    // Set by the game view around the second render for the water reflection.
    void setSecondaryRender(bool on) { mSecondaryRender = on; }
    void setCullFrontFaces(bool on) { mCullFrontFaces = on; }
    // Set by the self view around its drawing of the own avatar's surroundings.
    void setSelfViewRender(bool on) { mSelfViewRender = on; }
    bool isSelfViewRender() const { return mSelfViewRender; }
    // Set by the game view while it renders an extra pass of its view into a texture.
    void setTexturePass(bool on) { mTexturePass = on; }
    bool isTexturePass() const { return mTexturePass; }

    // The fog texture of the pass's camera: haze and volume fog by height (rows) and
    // distance (columns), or with each fog band's colour.
    void makeFogTexture(SceneRenderPass* pass);
    void makeColouredFogTexture(SceneRenderPass* pass);

    // Game start and exit: both graphs with their scene roots, in that order.
    static void createGameGraphs();
    static void deleteGameGraphs();

    // Set for exactly the first rendered frame while "$pref::TS::skipFirstFog" is on; the
    // shape renderer reads it.
    static bool smSkipFirstFogFrame;

private:
    struct ZoneManagerEntry {
        SceneObject* manager;
        U32 firstZone;
        U32 zoneCount;
    };
    struct Zone {
        SceneObject* manager;
        SceneObjectRef* head;
    };

    void fileIntoZones(SceneObject* object);
    // The manager's one zone; false (reported) when it is filed in other than one.
    bool containingZone(SceneObject* manager, U32& zone, bool traversalRoot);
    void reportZoneMembership(SceneObject* manager);
    void updateVisibilityStates();
    void renderPassTree(SceneRenderPass* pass);
    // The fog texture's bitmap, made and registered on first use.
    GBitmap* fogBitmap();
    // Sends the fog bitmap to its texture when it differs from what was sent last: a
    // texture the renderer may still be drawing with waits for that drawing to end.
    void uploadFogTexture(GBitmap* bitmap);
    // Rebuilds the per-column haze and ratio tables when dirty; false without a terrain.
    bool prepareFogColumns(SceneRenderPass* pass, F32& rowHeight);
    void prepareCandidate(SceneRenderPass* pass, SceneObject* object, U32 key);
    bool isHiddenByTerrain(SceneRenderPass* pass, SceneObject* object);
    void openPortalPasses(SceneRenderPass* pass, U32 depth, U32 typeMask);
    // Files again every other object of this side that overlaps the manager.
    void refileAround(SceneObject* manager);
    SceneObjectRef* takeRef();
    void freeRef(SceneObjectRef* ref);
    void unlinkFromZone(SceneObjectRef* ref);

    bool mIsClient;
    U32 mZoneCount = 0;
    Vector<U8> mZoneScopeStates;
    SceneObjectRef* mFreeRefs = nullptr;
    Vector<SceneObjectRef*> mRefBlocks;
    Vector<ZoneManagerEntry> mZoneManagers;
    Vector<Zone*> mZones;

    TextureHandle mFogTexture;
    TextureHandle mFogTextureCopy;
    Vector<U8> mFogUploaded; // the texels last sent; empty before the first
    bool mSecondaryRender = false;
    bool mCullFrontFaces = false;
    bool mSelfViewRender = false;
    bool mTexturePass = false;
    bool mFogDirty = true;
    F32 mInvVisibleDistance = 0.0f;
    F32 mFogHeightMin = 0.0f;
    F32 mInvFogHeightRange = 0.0f;
    Point3F mCameraPosition;
    U32 mFogVolumeCount = 0;
    FogVolume mFogVolumes[MaxFogVolumes];
    F32 mFogDistance = 250.0f;
    F32 mVisibleDistance = 500.0f;
    ColorF mFogColor = ColorF(128.0f, 128.0f, 128.0f, 1.0f);
    std::unique_ptr<LightManager> mLightManager;
    SceneObject* mSky = nullptr;
    SceneObject* mTerrain = nullptr;
    Vector<SceneObject*> mWaterObjects;
    Vector<SceneObject*> mAntiPortals;
    // Per column of the fog texture: the haze and the distance ratio to the next column.
    F32 mFogHaze[FogTextureSize];
    F32 mFogRatio[FogTextureSize];
};

// The process-wide graphs; null until game start makes them.
extern SceneGraph* gClientSceneGraph;
extern SceneGraph* gServerSceneGraph;
