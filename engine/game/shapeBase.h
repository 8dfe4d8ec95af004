// ShapeBase: the base of the world objects that show a shape of their own (avatars, items,
// vehicles, static shapes): a game object bound to a ShapeBaseData, with its instance of the
// datablock's shape, damage and energy, four script threads, two sound slots, two image
// slots, mounting, cloaking and fading, and the ghost state that carries them to clients.
#pragma once

#include "collision/convex.h"
#include "dgl/textureHandle.h"
#include "game/gameBase.h"
#include "game/moveManager.h"
#include "game/sceneDetail.h"
#include "game/shapeBaseData.h"
#include "game/shapeImage.h"
#include "sceneGraph/lightManager.h"
#include "sceneGraph/sceneRenderImage.h"

#include <memory>

class ShapeShadow;
class AudioProfile;
class ParticleEmitter;
class SceneRenderPass;
class ShapeBase;
class SkuItem;
class TSAnimThread;
class TSShapeInstance;

// The queued draw of one mounted image slot of a shape object.
struct ShapeImageRenderImage : SceneRenderImage {
    ShapeBase* shapeBase = nullptr;
    U32 index = 0;
};

class ShapeBase : public GameBase {
public:
    DECLARE_CONOBJECT(ShapeBase, GameBase);

    // Ghost-update bits; those below NameMask are NetObject's and GameBase's.
    enum ShapeBaseMask : U32 {
        NameMask = 0x20,
        DamageMask = 0x40,
        MountedMask = 0x100,
        CloakMask = 0x200,
        UnusedMask = 0x400, // sends nothing of its own; counted in the misc group
        MediaMask = 0x800,
        SkinMask = 0x1000,
        MeshMask = 0x2000,
        SoundMask0 = 0x4000,
        SoundMask1 = 0x8000,
        ThreadMask0 = 0x10000,
        ThreadMask1 = 0x20000,
        ThreadMask2 = 0x40000,
        ThreadMask3 = 0x80000,
        ImageMask0 = 0x100000,
        ImageMask1 = 0x200000,
        AnyMask = 0x3FFF60,
        ThreadMasks = 0xF0000,
        SoundMasks = 0xC000,
        ImageMasks = 0x300000,
        MiscMasks = 0x3E20,
        NextFreeMask = 0x400000,
    };

    static constexpr U32 MaxScriptThreads = 4;
    static constexpr U32 MaxSoundThreads = 2;
    static constexpr U32 MaxMountedImages = 2;
    static constexpr U32 MaxTriggerKeys = MoveCommand::TriggerCount;
    static constexpr U32 MountNodeBits = 5;
    static constexpr U32 MountGhostBits = 14;
    static constexpr U32 DamageBits = 6;
    static constexpr U32 DamageStateBits = 2;
    static constexpr U32 DamageDirectionBits = 8;
    static constexpr U32 SequenceBits = 6;
    static constexpr S32 MaxSequenceIndex = 62;
    static constexpr U32 ThreadStateBits = 2;
    static constexpr U32 PausePositionBits = 4;
    static constexpr U32 CloakModeBits = 3;
    static constexpr U32 FadeTimeBits = 16;
    static constexpr U32 SkinCountBits = 7;
    static constexpr U32 MeshBits = 8;
    static constexpr U32 ControlStateScratchBytes = 1500;
    static constexpr F32 TickSeconds = 0.032f;
    // The camera priority of an object the viewer rides or is.
    static constexpr F32 ViewerPriority = 10.0f;
    static constexpr F32 DefaultVisibleDistance = 1000.0f;
    // How long the server lets a sound that does not loop play before clients stop it.
    static constexpr U32 SoundTimeoutMs = 500;
    // How long a collision with one object is remembered; no new callback comes meanwhile.
    static constexpr U32 CollisionMemoryMs = 250;

    enum DamageState : U32 { Enabled = 0, Disabled = 1, Destroyed = 2, DamageStateCount = 3 };

    static constexpr U32 MaxMeshCategories = 12;
    // The mount node whose position AI repairers aim at.
    static constexpr U32 AIRepairMountNode = 31;
    // Meshes of one kind that replace one another: the name indices of the shape's objects
    // whose name after its first "." starts with the category name and a ".".
    struct MeshCategory {
        StringTableEntry name = nullptr;
        Vector<S32> nameIndices;
    };

    struct Thread {
        enum State : U32 { Play = 0, Stop = 1, Pause = 2 };
        TSAnimThread* thread = nullptr;
        State state = Stop;
        S32 sequence = -1;
        bool atEnd = false;
        F32 position = 0.0f;
        bool forward = true;
        bool forceReplay = false;
    };
    struct Sound {
        bool play = false;
        U32 timeoutMs = 0; // server only
        AudioProfile* profile = nullptr;
        U32 handle = 0; // client only
    };
    // A particle emission an image state started: from a node of the image shape, for the
    // seconds left; the emitter reads null once it is deleted.
    struct ImageEmitter {
        S32 node = -1;
        F32 time = 0.0f;
        SimObjectPtr<ParticleEmitter> emitter;
    };
    static constexpr U32 MaxImageEmitters = 3;
    // One image slot: its image in one state of the image's machine, possibly with a
    // replacement waiting for a state that allows the change. Owns its shape instance.
    struct MountedImage {
        ShapeBaseImageData* dataBlock = nullptr;
        const ShapeBaseImageData::StateData* state = nullptr;
        // The waiting replacement (which may be none, to remove the image) when hasNextImage.
        bool hasNextImage = false;
        ShapeBaseImageData* nextImage = nullptr;
        U32 nextSkinTag = 0;
        bool nextLoaded = false;
        U32 skinTag = 0;
        bool loaded = false;
        bool ammo = false;
        bool target = false;
        bool wet = false;
        bool triggerDown = false;
        F32 delayTime = 0.0f;
        U32 fireCount = 0;
        TSShapeInstance* shapeInstance = nullptr;
        TSAnimThread* ambientThread = nullptr; // the threads: clients only
        TSAnimThread* animThread = nullptr;
        TSAnimThread* flashThread = nullptr;
        TSAnimThread* spinThread = nullptr;
        U32 soundHandle = 0;
        bool soundLooping = false;
        ImageEmitter emitters[MaxImageEmitters];
        // Each running emitter deletes itself once its particles are gone; the records
        // are cleared.
        void releaseEmitters();
        // The slot's light, submitted while the image gives one (shapeImageLights.cpp).
        LightDescription light;
        // The image's light at position (plus its mount offset) for the time since
        // stampMs; nothing while the scene's static lighting is gathered.
        void registerLight(LightManager* manager, bool lightingScene, const Point3F& position,
                           U32 stampMs);

        MountedImage() = default;
        MountedImage(const MountedImage&) = delete;
        MountedImage& operator=(const MountedImage&) = delete;
        ~MountedImage();
    };
    struct InvincibleEffect {
        F32 time = 0.0f;
        F32 totalTime = 0.0f;
        F32 speed = 0.0f;
        F32 step = 0.0f;
        F32 value = 0.0f;
        F32 fade = 0.1f;
        bool on = false;
    };

    ShapeBase();
    ~ShapeBase() override;

    static void registerFields();
    static void registerGlobals();

    // ---- Overrides ----
    bool onAdd() override;
    void onRemove() override;
    void onDeleteNotify(SimObject* object) override;
    void inspectPostApply() override;
    const char* debugString() override;
    U32 nextFreeMask() const override { return NextFreeMask; }
    F32 updatePriority(CameraScopeQuery* query, U32 updateMask, S32 skipCount) override;
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void cameraScopeQuery(NetConnection* connection, CameraScopeQuery* query) override;
    bool onNewDataBlock(GameBaseData* dataBlock) override;
    void tick(const MoveCommand* move) override;
    void advanceFrame(F32 seconds) override;
    void writeControlState(GameConnection* connection, BitStream* stream) override;
    void readControlState(GameConnection* connection, BitStream* stream) override;
    U32 getControlStateChecksum(GameConnection* connection) override;
    // Clients: the shape, its images and the selection ring, once per pass and key.
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    // Collision (shapeBaseCollision.cpp): whether the shape has a collision detail; rays
    // against the line-of-sight details (the nearest hit); the collision details' polygons
    // and convexes.
    bool hasCollisionGeometry() override;
    bool testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override;
    bool emitPolygons(AbstractPolyList* list, const Box3F& box, const Point3F& sphereCenter,
                      F32 sphereRadius) override;
    void collectConvexes(const Box3F& query, Convex* convexList) override;
    // The lights of the mounted images, at their mount points' render transforms.
    void registerLights(LightManager* manager, bool lightingScene) override;
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override;

    // ---- Virtual operations introduced here, in their fixed order ----
    virtual void onCloakChanged() {}
    virtual void onCollision(ShapeBase* object, const Point3F& relativeVelocity);
    virtual bool setImage(U32 slot, ShapeBaseImageData* image, U32 skinTag, bool loaded,
                          bool ammo, bool triggerDown, bool target);
    virtual void onImageRecoil(U32 slot, U32 recoil) {}
    // Clients: the image's casing thrown as debris from its eject node.
    virtual void ejectShellCasing(U32 slot);
    // The damage animation at damage / destroyedLevel; the destroyed one at its end while
    // Destroyed (clients re-pose the shape at once).
    virtual void refreshDamageThread();
    virtual void refreshDestroyedThread();
    // Clients: the explosion of a destruction at the object's centre, and its debris shape
    // broken into pieces that fly off around the damage direction.
    virtual void explode();
    virtual void onMount(ShapeBase* mount, S32 node);
    virtual void onUnmount(ShapeBase* mount, S32 node);
    virtual void onImpact(const Point3F& vector);
    virtual void onImpact(SceneObject* object, const Point3F& vector);
    virtual void setEnergyLevel(F32 energy);
    virtual void mountObject(ShapeBase* object, U32 node);
    virtual bool mountImage(ShapeBaseImageData* image, U32 slot, bool loaded, U32 skinTag);
    virtual bool unmountImage(U32 slot);
    virtual void getMuzzleVector(U32 slot, Point3F* vector);
    virtual void cameraDistanceLimits(F32* minDistance, F32* maxDistance, Point3F* offset,
                                      Matrix44F* rotation);
    virtual void getCameraTransform(F32* zoomPosition, Matrix44F* transform);
    virtual void getEyeTransform(Matrix44F* transform);
    virtual void getRetractionTransform(U32 slot, Matrix44F* transform);
    // The world transform of a mount point: the object's transform while the shape has no
    // mount nodes.
    virtual void getMountTransform(U32 mountPoint, Matrix44F* out);
    virtual void getMuzzleTransform(U32 slot, Matrix44F* transform);
    virtual void getImageTransform(U32 slot, Matrix44F* transform);
    virtual void getImageTransform(U32 slot, S32 node, Matrix44F* transform);
    virtual void getImageTransform(U32 slot, StringTableEntry nodeName, Matrix44F* transform);
    // The node of the image mounted in slot named nodeName; -1 without one.
    S32 findImageNode(U32 slot, const char* nodeName) const;
    // The transform of that node: node -1 is the image's own transform, and an empty (or
    // unknown) slot gives the shape's transform.
    void getImageNodeTransform(U32 slot, S32 node, Matrix44F* transform);
    // The muzzle transform's translation.
    void getMuzzlePoint(U32 slot, Point3F* point);
    // The unit vector from the muzzle to what the eye looks at (at least 6 units ahead);
    // false when the muzzle is at that point.
    bool getCorrectedAim(const Matrix44F& muzzle, Point3F* vector);
    virtual void getRenderRetractionTransform(U32 slot, Matrix44F* transform);
    virtual void getRenderMountTransform(U32 mountPoint, Matrix44F* transform);
    virtual void getRenderMuzzleTransform(U32 slot, Matrix44F* transform);
    virtual void getRenderImageTransform(U32 slot, Matrix44F* transform);
    virtual void getRenderImageTransform(U32 slot, S32 node, Matrix44F* transform);
    virtual void getRenderImageTransform(U32 slot, StringTableEntry nodeName,
                                         Matrix44F* transform);
    virtual void getRenderMuzzleVector(U32 slot, Point3F* vector);
    virtual void getRenderMuzzlePoint(U32 slot, Point3F* point);
    virtual void getRenderEyeTransform(Matrix44F* transform);
    virtual F32 getDamageFlash() const { return mDamageFlash; }
    virtual void setDamageFlash(F32 amount);
    virtual F32 getWhiteOut() const { return mWhiteOut; }
    virtual void setWhiteOut(F32 amount);
    virtual F32 getInvincibleEffect() const { return mInvincible.value; }
    virtual void setInvincibleMode(F32 time, F32 speed);
    // Clients, each frame while the effect is on: the pulse, off when its time has run.
    virtual void updateInvincibleEffect(F32 seconds);
    virtual void setVelocity(const Point3F& velocity) {}
    virtual void applyImpulse(const Point3F& position, const Point3F& impulse) {}
    virtual void setControllingClient(GameConnection* connection);
    // A controlled object stops ticking on its own and is ticked after its controller.
    virtual void setControllingObject(ShapeBase* object);
    virtual ShapeBase* getControlObject() { return nullptr; }
    virtual void setControlObject(ShapeBase* object) {}
    virtual F32 getCameraFov() { return mCameraFov; }
    virtual F32 getDefaultCameraFov();
    virtual void setCameraFov(F32 degrees);
    virtual bool isValidCameraFov(F32 degrees);
    // Draws a slot's image instance at the slot's render image transform.
    virtual void prepareDetail(SceneRenderPass* pass, SceneRenderImage* image);
    // Draws the shape instance (a null pass: no fog, no environment map).
    virtual void drawShape(SceneRenderPass* pass, SceneRenderImage* image);
    // Darkens the terrain and interiors under the shape for each shadow-casting light.
    virtual void drawShadow(F32 distance, F32 fade);
    // The shape, its mounted images, its riders and its own parts into the shadow's mask,
    // then uploaded.
    void renderIntoShadowMask(ShapeShadow& shadow, F32 projectedSize);
    // Parts a class draws beside the shape and its images (a vehicle's tires), in the mask.
    virtual void renderPartsIntoShadowMask(ShapeShadow& shadow, F32 projectedSize) {}
    virtual void afterRenderImagesQueued() {}
    // A hidden object leaves the world (container and scene graph); shown, it rejoins.
    virtual void setHidden(bool hidden);
    // Shows the item's meshes on this shape and sets its textures as skins.
    virtual void applySkuMeshAndTexture(SkuItem* item);
    // With apply set, the registered object's script "applySkuBadge" with the item's sku
    // number ("0" for none).
    virtual void applySkuBadge(SkuItem* item, bool apply);
    virtual bool amPlayerWearingDrawerSkuInSkus(const Vector<S32>& skus,
                                                StringTableEntry drawer) {
        return false;
    }
    virtual bool forceTranslucentRender() { return false; }

    // ---- State ----
    ShapeBaseData* shapeData() const { return mShapeData; }
    // The object's view of its shape; null while it has none.
    TSShapeInstance* getShapeInstance() const { return mShapeInstance; }
    // The direction the shape's shadow falls in, smoothed between samples.
    ShapeShadowState& shadowState() { return mShadowState; }
    F32 getDamageLevel() const { return mDamage; }
    // Damage over the datablock's maximum; 0 without a maximum.
    F32 getDamagePercent() const;
    DamageState getDamageState() const { return mDamageState; }
    // "Enabled", "Disabled" or "Destroyed".
    static const char* damageStateName(DamageState state);
    const Point3F& getDamageDirection() const { return mDamageDir; }
    // The energy the object uses: its mount's when the datablock inherits it (0 unmounted).
    F32 getEnergyLevel() const;
    F32 getRechargeRate() const { return mRechargeRate; }
    void setRechargeRate(F32 rate) { mRechargeRate = rate; }
    // Damage repaired per tick; never below 0.
    void setRepairRate(F32 rate) { mRepairRate = rate > 0.0f ? rate : 0.0f; }
    F32 getRepairRate() const { return mRepairRate; }
    bool getTriggerState(U32 trigger) const { return mTrigger[trigger]; }
    const Thread& scriptThread(U32 index) const { return mScriptThread[index]; }
    const Sound& soundSlot(U32 index) const { return mSoundThread[index]; }
    const MountedImage& getImageStruct(U32 slot) const { return mMountedImages[slot]; }
    ShapeBase* getObjectMount() const { return mMount.object; }
    S32 getMountNode() const { return mMount.node; }
    // Whether object is this one or rides on it, at any depth.
    bool carries(const ShapeBase* object) const;
    // This object and what it rides on are left out of collision queries until resumed.
    void suspendCollisionWithMount();
    void resumeCollisionWithMount();
    // Detaches the object when it rides on this one.
    void unmountObject(ShapeBase* object);
    // Detaches this object from what it rides on.
    void unmount();
    // The riders, newest first: count, the index-th (null past the end), its node (-1 past
    // the end), and the first rider on a node (null when none).
    S32 getMountedObjectCount() const;
    ShapeBase* getMountedObject(S32 index) const;
    S32 getMountedObjectNode(S32 index) const;
    ShapeBase* getMountNodeObject(S32 node) const;
    // Energy over the datablock's maximum; 0 without a maximum.
    F32 getEnergyPercent() const;
    void setChatTarget(bool target) { mChatTarget = target; }
    bool isChatTarget() const { return mChatTarget; }
    bool isCloaked() const { return mCloaked; }
    U32 cloakMode() const { return mCloakMode; }
    F32 cloakLevel() const { return mCloakLevel; }
    bool isFading() const { return mFading; }
    bool isFadeOut() const { return mFadeOut; }
    F32 fadeValue() const { return mFadeValue; }
    F32 fadeTime() const { return mFadeTime; }
    bool isHidden() const { return mHidden; }
    bool hasControllingClient() const { return mHasControllingClient; }
    // A client sees this object in first person when its connection drives it with the
    // camera at the eye; the server always does.
    bool isFirstPersonView() const;
    // The connection's camera looks from this object's eye when it rides on it.
    bool usesEyePoint() const;
    ShapeBase* getControllingObject() const { return mControllingObject; }
    GameConnection* getControllingClient() const { return mControllingClient; }
    U32 shapeNameTag() const { return mShapeNameTag; }
    StringTableEntry cubeMapTexture() const { return mCubeMapName; }
    bool usesEmap() const { return mEmap; }
    const Vector<S32>& visibleMeshes() const { return mVisibleMeshes; }
    U32 skinHash() const { return mSkinHash; }
    const TextureHandle& cubeMap() const { return mCubeMap; }
    const TextureHandle& cloakTextureHandle(U32 mode) const { return mCloakTextures[mode]; }
    const TextureHandle& toonLightMap() const { return mToonLightMap; }

    // The datablock's mount callback with (object, mount object, node); servers only.
    void callMountScript(const char* method, ShapeBase* mount, S32 node);
    // Servers: the datablock's script method with the object's id and the texts given
    // (those after the first null are left out).
    void callDataBlockScript(const char* method, const char* a, const char* b = nullptr,
                             const char* c = nullptr);

    // ---- Collisions met while moving, reported once the move is done ----
    // One entry per object, kept CollisionMemoryMs of simulation time; a meeting while it
    // lasts changes nothing. Expired entries of other objects are dropped on the way.
    void rememberCollision(ShapeBase* object, const Point3F& relativeVelocity);
    // For each entry made now: onCollision of this object, then of the other with the same
    // velocity. Ends when a callback deletes this object.
    void fireCollisionCallbacks();
    // The drag and the physical zones' gravity factor and force where the object stands
    // now; water coverage stays 0 until water is measured.
    void updateWaterCoverage();
    // A water block of this object's side (client or server) holds the point; lava and
    // quicksand do not count.
    bool isPointInWater(const Point3F& point) const;

    // ---- Operations the behaviour of the later groups fills in ----
    void setDamageLevel(F32 damage);
    // Amounts of 0 or less change nothing; repair waits in a reserve capped at the damage.
    void applyDamage(F32 amount);
    void applyRepair(F32 amount);
    // Servers call "onEnabled", "onDisabled" or "onDestroyed" with the old state's name;
    // from Enabled, Destroyed passes through Disabled. Outside Enabled, energy and the
    // repair reserve are 0.
    void setDamageState(DamageState state);
    // The state named, ignoring case; false for other names.
    bool setDamageState(const char* name);
    void setDamageDirection(const Point3F& direction);
    void setCloakState(bool cloaked, U32 mode);
    // A fade of seconds (held to at most 1 s on the wire) after a delay.
    void startFade(F32 seconds, F32 delaySeconds, bool fadeOut);
    void setShapeName(const char* name);
    // The shown name, or null without one.
    const char* getShapeName() const;
    // Sets a thread's sequence; sequences beyond MaxSequenceIndex or the shape are refused.
    // A sequence already playing stays as it is unless forced; force makes clients restart
    // it even when they have it.
    bool setThreadSequence(U32 slot, S32 sequence, bool reset, bool force = false);
    // False without a sequence or when already playing (stopped, for stopThread).
    bool playThread(U32 slot);
    bool stopThread(U32 slot);
    // False without a sequence, or when already paused and position is 0.
    bool pauseThread(U32 slot, F32 position);
    bool setThreadDir(U32 slot, bool forward);
    // A null profile, or the one already playing in the slot, changes nothing.
    bool startSound(U32 slot, AudioProfile* profile);
    bool stopSound(U32 slot);
    void setVisibleMeshes(const Vector<S32>& meshes);
    // Hides the instance's objects that the visible-mesh list leaves out.
    void applyMeshVisibility();
    // Shows or hides the named object ("*": every object); unknown names change nothing.
    void meshOn(const char* name);
    void meshOff(const char* name);
    // Whether the object of that name index is shown by the visible-mesh list.
    bool isMeshVisible(S32 nameIndex) const;
    // The category names (at most MaxMeshCategories kept); the table is filled from the
    // shape on its next use.
    void setMeshCategoryNames(const Vector<StringTableEntry>& names);
    // The category whose name starts the text (for a mesh name, its text after the first
    // "."); null, logged, when none does.
    const MeshCategory* GetMeshCatList(const char* categoryName) const;
    const MeshCategory* GetMeshCatListFromMeshName(const char* meshName) const;
    // Shows the mesh and hides the others of its category.
    void useMesh(const char* meshName);
    // useMesh with a random mesh of the category; "*": of every category.
    void useMeshRandom(const char* categoryName);
    // Dresses the shape in the items of the sku numbers (numbers without an item are
    // skipped) after hiding every catalogue mesh; the badge is cleared unless a worn item
    // of drawer "badges" is among them. Badges reach the script only with applyBadge.
    void applySkuList(const Vector<S32>& skus, bool applyBadge);
    void applySku(S32 sku, bool applyBadge);
    void setSkinName(const char* name);
    // Image slots (slot 0 or 1; callers check). The machine runs on the next tick, or at
    // once for a trigger change.
    void setImageState(U32 slot, U32 newState, bool force = false);
    void updateImageState(U32 slot, F32 seconds);
    void setImageTrigger(U32 slot, bool down);
    bool getImageTrigger(U32 slot) const;
    void setImageAmmo(U32 slot, bool ammo);
    bool getImageAmmo(U32 slot) const;
    void setImageLoaded(U32 slot, bool loaded);
    bool getImageLoaded(U32 slot) const;
    void setImageWetState(U32 slot, bool wet);
    ShapeBaseImageData* getMountedImage(U32 slot) const { return mMountedImages[slot].dataBlock; }
    ShapeBaseImageData* getPendingImage(U32 slot) const;
    bool isImageFiring(U32 slot) const;
    bool isImageMounted(const ShapeBaseImageData* image) const;
    S32 getMountSlot(const ShapeBaseImageData* image) const;
    StringTableEntry getImageState(U32 slot) const;
    U32 getImageSkinTag(U32 slot) const;
    S32 getImageFireState(U32 slot) const;
    S32 getNodeIndex(U32 slot, StringTableEntry nodeName) const;
    // Calls method on the slot's image datablock; false when the call deleted this object.
    bool scriptImageCallback(U32 slot, const char* method);
    // The datablock's mass and that of the mounted images.
    void updateMass();
    F32 getMass() const { return mMass; }
    void resetImageSlot(U32 slot);
    // Clients: the image's threads, its state's sound following the object and the
    // emissions of its states.
    void updateImageAnimation(U32 slot, F32 seconds);
    // Clients: the emission of the state, or a longer one of the same emitter and node.
    void startImageEmitter(MountedImage& image, const ShapeBaseImageData::StateData& state);

    // On a client: whether the object was drawn or updated in the current render frame. A
    // server object logs that the question is meaningless there and answers false.
    bool didRenderLastRender() const;
    // The world position of mount node 31; the origin when the shape has none.
    Point3F getAIRepairPoint();
    // The frame count of the client's renders; 0 before the first.
    static U32 currentRenderFrame();

    // The visible-mesh list's length when it was first set up; -1 before.
    S32 meshListInitialCount() const { return mMeshInitCount; }

    // "SB::DFDec", "SB::WODec", "pref::environmentMaps", "SB::TooManyMeshesThreshhold".
    static F32 smDamageFlashDecrease;
    static F32 smWhiteOutDecrease;
    static bool smEnvironmentMaps;
    static S32 smTooManyMeshesThreshold;

protected:
    struct MountInfo {
        ShapeBase* object = nullptr; // what this object rides on
        ShapeBase* link = nullptr;   // the next rider of that object
        S32 node = -1;
        ShapeBase* list = nullptr; // this object's riders, newest first
    };

    void releaseShapeInstance();
    // Hides every object of the shape that is a catalogue mesh.
    void hideCatalogueMeshes();
    // Whether the render-quality manager lets the shape's (the slot image's) instance draw
    // in this frame; its detail is made current again.
    bool shapeDetailAllowed();
    bool imageDetailAllowed(U32 slot);
    // The debris shape's parts thrown from the centre (shapeBaseExplode.cpp).
    void throwDebrisPieces(const Point3F& centre);
    // Whether the working list holds this object's convex of the collision detail slot.
    bool hasConvexFor(Convex* convexList, U32 hullId) const;
    // Drawing (shapeBaseRender.cpp).
    // Whether the client's control object is this object or rides on it.
    bool carriesLocalControl() const;
    void queueOwnImages(SceneRenderPass* pass, F32 distance, F32 inverseScale, bool carriesControl);
    void queueShapeImage(SceneRenderPass* pass, bool translucent);
    void queueImageOfSlot(SceneRenderPass* pass, U32 slot, bool translucent);
    U32 visibleMeshCount() const;
    // False, with at most two reports in a row, while too many meshes are visible.
    bool passesMeshGuard();
    void renderDebugMarks(SceneRenderPass* pass, SceneRenderImage* image);
    void applyEnvironmentMap(SceneRenderPass* pass, TSShapeInstance* instance);
    void applyToonShading(SceneRenderPass* pass, F32 cameraDistance);
    static void resetInstanceEffects(TSShapeInstance* instance);
    bool scaledMountNodeTransform(U32 mountPoint, bool scaleAxes, Matrix44F& out) const;
    // Image placement (shapeImageTransforms.cpp), plain or as drawn.
    void imageTransform(U32 slot, bool render, Matrix44F* out);
    void imageNodeTransform(U32 slot, S32 node, bool render, Matrix44F* out);
    void muzzleVector(U32 slot, bool render, Point3F* vector);
    bool correctsAim(U32 slot) const;
    // The camera pull-back (shapeBaseCamera.cpp): where it starts, and the distance along
    // it that the world leaves free, smoothed.
    Point3F cameraStartPoint() const;
    F32 freeCameraDistance(const Point3F& start, const Point3F& pull, const Point3F& offset);
    // Emission of a slot's running emitters (shapeImageEmitters.cpp).
    void emitFromImage(U32 slot, F32 seconds);
    void rechargeAndRepair();
    // Servers: DamageMask and "onDamage" with the change since before.
    void reportDamageChange(F32 before);
    // Whether an image slot holds an image that gives light.
    bool carriesLitImage() const;
    // One shadow of the shape falling along direction (shapeBaseShadow.cpp): placed at the
    // shape's shadow origin, prepared, its mask drawn again when due, then drawn.
    void castShadow(ShapeShadow& shadow, Point3F direction, F32 distance, F32 fade);
    // Puts each script thread that has a sequence on the current instance.
    void restartThreads();
    void updateThread(Thread& thread);
    // Moves every thread on; at the end of a sequence that does not loop, servers call
    // "onEndSequence". False when that deleted the object.
    bool advanceThreads(F32 seconds);
    bool reachedEnd(const Thread& thread) const;
    // A client thread running to its pause position: there, it pauses.
    void seekPausePosition(Thread& thread, F32 seconds);
    // Brings a sound slot up to date with its playing flag and profile.
    void updateSoundSlot(U32 slot);
    void updateSounds();
    // Clients: the slots' sounds go where the object is.
    void updateSoundPositions();
    // Servers: slots whose sound does not loop stop once their time is up.
    void timeOutSounds();
    void advanceFade(F32 seconds);
    void loadTextures();
    void loadCubeMap();
    void recomputeSkinHash();
    void initVisibleMeshes();
    void buildMeshCategories();
    const MeshCategory* findMeshCategory(const char* text) const;
    void useRandomMeshOf(const MeshCategory& category);
    void showOnlyMeshOf(const MeshCategory& category, S32 nameIndex);
    void fireTriggerCallbacks(const MoveCommand* move);
    // One entry into a state (shapeImageStates.cpp): the state to enter next without time
    // passing, or -1 when the machine rests (or this object was deleted: gone set).
    S32 enterImageState(U32 slot, U32 newState, bool force, bool& gone);
    S32 conditionTransition(const MountedImage& image) const;
    bool runImageState(U32 slot, U32 newState, bool force);
    void reenterImageState(U32 slot, const ShapeBaseImageData::StateData& s, bool& gone);
    void rewindCyclicImageAnimation(MountedImage& image);
    void runImageStateEntry(U32 slot, const ShapeBaseImageData::StateData& s, bool isFireState);
    void applyImageSpin(MountedImage& image, const ShapeBaseImageData::StateData& s,
                        const ShapeBaseImageData::StateData* oldState, F32 oldDelay);
    void startImageAnimation(MountedImage& image, const ShapeBaseImageData::StateData& s);
    void createImageThreads(MountedImage& image);

    // ---- Ghost update parts (shapeBasePacking.cpp) ----
    void adjustInitialMask(U32& mask);
    void packDamage(BitStream* stream);
    void packThreads(U32 mask, BitStream* stream);
    void packSounds(U32 mask, BitStream* stream);
    void packImages(NetConnection* connection, U32 mask, BitStream* stream);
    void packMisc(NetConnection* connection, U32 mask, BitStream* stream);
    U32 packMount(NetConnection* connection, U32 mask, BitStream* stream);
    bool unpackDamage(BitStream* stream);
    bool unpackThreads(BitStream* stream);
    bool unpackSounds(BitStream* stream);
    bool unpackImages(NetConnection* connection, BitStream* stream);
    bool unpackMisc(NetConnection* connection, BitStream* stream);
    bool unpackMount(NetConnection* connection, BitStream* stream);

    ShapeBaseData* mShapeData = nullptr;
    GameConnection* mControllingClient = nullptr;
    ShapeBase* mControllingObject = nullptr;
    bool mTrigger[MaxTriggerKeys] = {};
    Sound mSoundThread[MaxSoundThreads];
    Thread mScriptThread[MaxScriptThreads];
    InvincibleEffect mInvincible;
    MountedImage mMountedImages[MaxMountedImages];
    TSShapeInstance* mShapeInstance = nullptr;
    ShapeShadowState mShadowState;
    U32 mShapeNameTag = 0;
    // The server's reference on the last skin given, so that its tag stays the same.
    U32 mSkinNameTag = 0;
    F32 mEnergy = 0.0f;
    F32 mRechargeRate = 0.0f;
    F32 mMass = 1.0f;
    F32 mOneOverMass = 1.0f;
    F32 mDrag = 0.0f;
    F32 mBuoyancy = 0.0f;
    U32 mLiquidType = 0;
    F32 mLiquidHeight = 0.0f;
    F32 mWaterCoverage = 0.0f;
    Point3F mAppliedForce = Point3F(0.0f, 0.0f, 0.0f);
    F32 mGravityMod = 1.0f;
    F32 mDamageFlash = 0.0f;
    F32 mWhiteOut = 0.0f;
    U32 mLightTimeMs = 0;
    MountInfo mMount;
    Vector<S32> mVisibleMeshes;
    S32 mMeshInitCount = -1;
    Vector<MeshCategory> mMeshCategories;
    bool mMeshCategoriesBuilt = false;
    // The render frame of the last draw or update (clients).
    U32 mLastRenderFrame = 0;
    F32 mDamage = 0.0f;
    F32 mRepairRate = 0.0f;
    F32 mRepairReserve = 0.0f;
    DamageState mDamageState = Enabled;
    TSAnimThread* mDamageThread = nullptr;
    TSAnimThread* mDestroyedThread = nullptr;
    Point3F mDamageDir = Point3F(0.0f, 0.0f, 1.0f);
    bool mCloaked = false;
    U32 mCloakMode = 0;
    F32 mCloakLevel = 0.0f;
    TextureHandle mCloakTextures[2];
    TextureHandle mCubeMap;
    TextureHandle mToonLightMap;
    StringTableEntry mCubeMapName = nullptr;
    bool mEmap = false;
    bool mHidden = false;
    bool mFadeOut = true;
    bool mFading = false;
    F32 mFadeValue = 1.0f;
    F32 mFadeTime = 1.0f;
    F32 mFadeElapsedTime = 0.0f;
    F32 mFadeDelay = 0.0f;
    F32 mCameraDistance = 0.0f;
    F32 mCameraFov = 90.0f;
    bool mHasControllingClient = false;
    bool mChatTarget = false;
    U32 mSkinHash = 0;
    U32 mTooManyMeshesReports = 0;
    // The render-quality manager's views of the shape and image instances (clients).
    std::unique_ptr<ShapeInstanceDetail> mShapeDetail;
    std::unique_ptr<ShapeInstanceDetail> mImageDetails[MaxMountedImages];
    U8 mForceTranslucent = 0;
    struct RememberedCollision {
        SimObjectPtr<ShapeBase> object; // cleared once its callbacks ran
        SimObjectId id = 0;
        U32 expiryMs = 0; // simulation time
        Point3F relativeVelocity;
    };
    Vector<RememberedCollision> mCollisions;
    // The convexes this object hands to other objects' working sets.
    Convex mConvexRing;
};
