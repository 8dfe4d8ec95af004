// Player: the avatar of a member of the world, a shape-based object bound to a PlayerData
// that moves, animates through its action and arm threads and wears catalogue items.
//
// Files: player.cpp (state, lifecycle, datablock, control object and control state, move
// states, catalogue-item queries), playerAnimation*.cpp (action, arm, idle and move-map
// animation, play by name and locks, footsteps, hit location), playerSocial*.cpp (relations,
// presence, gender and genre, roles, exemptions), playerChat*.cpp (proximity chat),
// playerPacking*.cpp (the ghost update and the worn list), playerBlend*.cpp (bone-blend
// slots: script control, timing, solvers, look-at and point-at),
// playerMove.cpp (move input), playerPhysics*.cpp (contact, working set, position step,
// collision primitives, move-change tracker), playerTick.cpp (tick, blend, frame drivers),
// playerTransform.cpp, playerGroundAlign.cpp, playerHeadControl.cpp (placement, eye, ground
// tilt, head turn and node aiming), playerLanding.cpp (the landing sound).
#pragma once

#include "collision/boxConvex.h"
#include "console/simObjectPtr.h"
#include "core/bitRunMemo.h"
#include "core/vector.h"
#include "game/avatarFacts.h"
#include "game/moveManager.h"
#include "game/playerChat.h"
#include "game/playerSocial.h"
#include "game/shapeBase.h"
#include "gui/messageVector.h"
#include "math/mBox.h"
#include "math/mPoint.h"

class AudioProfile;
class DecalData;
class ParticleEmitterData;
struct RayHitInfo;
class PlayerData;
struct Collision;
class StringMap;
class TSAnimThread;

class Player : public ShapeBase, public AvatarFacts {
public:
    DECLARE_CONOBJECT(Player, ShapeBase);

    // Ghost-update bits; the avatar takes every bit from ShapeBase::NextFreeMask up.
    enum PlayerMask : U32 {
        ActionMask = 0x00400000,
        MoveMask = 0x00800000,
        ImpactMask = 0x01000000,
        StyleMask = 0x02000000,
        RolesUpdateMask = 0x04000000,
        AnimationMask = 0x08000000,
        SocialMask = 0x10000000,
        ChatLineMask = 0x20000000,
        ChatPreviewMask = 0x40000000,
        ActiveSkusMask = 0x80000000,
        NextFreeMask = 0,
    };
    // The update bit of the lagging flag.
    static constexpr U32 LaggingMask = SocialMask;
    // The position jumped rather than moved.
    static constexpr U32 NoWarpMask = 0x80;

    // What the avatar collides with, and what it gathers around it on each side.
    static constexpr U32 CollisionMask = 0x181601C;
    static constexpr U32 ServerWorkingSetMask = 0x191E03C;
    static constexpr U32 ClientWorkingSetMask = CollisionMask;

    // Move states; any other value stops input.
    enum ActionState : S32 { NullState = 0, MoveState = 1, RecoverState = 2 };

    // An action index meaning none (the 10-bit encoding reserves it), and a name that is
    // not in the action list.
    static constexpr S32 NoAnimation = 1023;
    static constexpr S32 BadAnimationId = 999999999;
    static constexpr U32 MoveAnimationCount = 8;
    static constexpr U32 SplashEmitterCount = 3;
    static constexpr U32 BlendSlotCount = 30;
    static constexpr F32 DefaultTransitionTime = 0.25f;
    // Ticks an avatar added in a sitting action holds it before it may be replaced.
    static constexpr S32 SittingHoldTicks = 416;
    // Control-state field widths.
    static constexpr U32 MoveStateBits = 3;
    static constexpr U32 RecoverTicksBits = 7;
    static constexpr U32 JumpDelayBits = 7;
    static constexpr U32 ContactTimerBits = 4;
    static constexpr U32 ControlGhostBits = 14;

    // The end-of-tick state clients interpolate back from and predict with.
    struct StateDelta {
        Point3F position = Point3F(0.0f, 0.0f, 100.0f);
        Point3F rotation = Point3F(0.0f, 0.0f, 0.0f);
        Point3F head = Point3F(0.0f, 0.0f, 0.0f);
        // Tick start minus tick end; the rotation's z wrapped into [-pi, pi].
        Point3F positionVector = Point3F(0.0f, 0.0f, 0.0f);
        Point3F rotationVector = Point3F(0.0f, 0.0f, 0.0f);
        Point3F headVector = Point3F(0.0f, 0.0f, 0.0f);
        S32 warpTicks = 0;
        Point3F warpOffset = Point3F(0.0f, 0.0f, 0.0f);
        Point3F warpRotation = Point3F(0.0f, 0.0f, 0.0f);
        S32 moveCount = 0;
    };

    // The full-body action animation.
    struct ActionAnimation {
        S32 action = NoAnimation;
        TSAnimThread* thread = nullptr;
        S32 delayTicks = 0;
        bool forward = true;
        bool firstPerson = false;
        bool waitForEnd = false;
        bool holdAtEnd = false;
        bool animateOnServer = false;
        bool atEnd = false;
        F32 transitionTime = DefaultTransitionTime;
        // Start offset into the sequence; negative for none.
        F32 prerollMs = 0.0f;
    };
    struct ArmAnimation {
        S32 action = NoAnimation;
        TSAnimThread* thread = nullptr;
    };
    // One bone-blend slot: its extra thread, the position it keeps, and what the ghost
    // update carries of it.
    struct BlendSlot {
        TSAnimThread* thread = nullptr;
        F32 position = 0.0f;
        bool doAnim = false;
        bool cancel = false;
        bool transition = false;
        bool stopFinding = false;
        bool isReplacement = false;
        S32 cancelState = 0;
        F32 modRate = 1.0f;
        F32 modScale = 1.0f;
        F32 targetPosition = 0.0f;
        F32 defaultPosition = 0.0f;
        // Milliseconds; 0 while not started.
        F32 startTime = 0.0f;
        F32 attackTime = 0.0f;
        F32 decayTime = 0.0f;
        F32 attackRate = 0.0f;
        F32 decayRate = 0.0f;
        F32 holdPosition = 1.0f;
        F32 blendRate = 1.0f;
        F32 blendScale = 0.5f;
        F32 blendOffset = 0.5f;
        S32 targetBlendRate = 1;
        S32 targetBlendScale = 1;
        S32 targetBlendOffset = 1;
        S32 flavor = 0;
        StringTableEntry baseName = nullptr;
        StringTableEntry sequenceName = nullptr;
    };
    // What getBoneBlendValue answers for a slot outside 0..29.
    static constexpr F32 NoBlendSlotValue = -11111.0f;
    // The last contact search, which a same-process client ghost may take over.
    struct ContactRecord {
        bool valid = false;
        bool run = false;
        bool jump = false;
        Point3F normal = Point3F(0.0f, 0.0f, 1.0f);
    };
    // Lock flags of the play-by-name and lock interface.
    enum LockFlag : U32 { PlayingByName = 1u << 0, AnimationLocked = 1u << 1 };

    Player();
    ~Player() override;

    static void registerFields();
    static void registerGlobals();
    static bool setGravityModField(ConsoleObject* object, const char* data);
    static const char* getGravityModField(ConsoleObject* object, const char* data);

    // ---- Overrides ----
    bool isClassPlayer() const override { return true; }
    bool onAdd() override;
    void onRemove() override;
    void onDeleteNotify(SimObject* object) override;
    U32 nextFreeMask() const override { return NextFreeMask; }
    Point3F linearMomentum() override;
    void setLinearMomentum(const Point3F& momentum) override;
    F32 displacementMass() override;
    void onScaleChanged() override;
    bool onNewDataBlock(GameBaseData* dataBlock) override;
    void tickWithMove(const MoveCommand* move, U32 tickNumber) override;
    void blendTicks(F32 fraction) override;
    void advanceFrame(F32 seconds) override;
    Point3F getVelocity() const override { return mVelocity; }
    // Position and yaw of the matrix; the ghosts see a jump, not a move.
    void setTransform(const Matrix44F& transform) override;
    void setVelocity(const Point3F& velocity) override;
    // The impulse changes the velocity by impulse / mass; the point is not used.
    void applyImpulse(const Point3F& position, const Point3F& impulse) override;
    // The displacement walked as a position step at the current speed.
    bool displaceBy(const Point3F& displacement) override;
    // The avatar's box as one convex, its box as polygons, and the ray test on its box.
    void collectConvexes(const Box3F& query, Convex* querier) override;
    bool emitPolygons(AbstractPolyList* list, const Box3F& box, const Point3F& sphereCenter,
                      F32 sphereRadius) override;
    bool testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override;
    void writeControlState(GameConnection* connection, BitStream* stream) override;
    void readControlState(GameConnection* connection, BitStream* stream) override;
    void onCloakChanged() override { mMoveMapDirty = true; }
    void onImageRecoil(U32 slot, U32 recoil) override;
    void refreshDamageThread() override;
    void refreshDestroyedThread() override;
    void setControllingClient(GameConnection* connection) override;
    ShapeBase* getControlObject() override { return mControlObject.getObject(); }
    void setControlObject(ShapeBase* object) override;
    bool amPlayerWearingDrawerSkuInSkus(const Vector<S32>& skus,
                                        StringTableEntry drawer) override;
    // Drawing (playerRender.cpp): nothing while the camera stands inside the avatar's box;
    // the body, its shadow and debug drawings; the mounted images.
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    void drawShape(SceneRenderPass* pass, SceneRenderImage* image) override;
    void prepareDetail(SceneRenderPass* pass, SceneRenderImage* image) override;

    // ---- Virtual operations introduced here, in their fixed order ----
    // One move's input on velocity, rotation and jumping.
    virtual void applyMoveInput(const MoveCommand* move);
    virtual bool setArmThread(S32 action);
    virtual void setActionThread(S32 action, bool forward, bool hold, bool wait,
                                 bool firstPerson, bool force, F32 transitionTime,
                                 F32 prerollMs);
    virtual void updateActionThread();
    virtual void pickIdleAnimation();
    // Fills a move for a bot; an avatar has none.
    virtual bool computeAutonomousMove(MoveCommand* move) { return false; }

    // ---- State ----
    PlayerData* playerData() const { return mPlayerData; }
    const StateDelta& delta() const { return mDelta; }
    const Point3F& getRotation() const { return mRotation; }
    const Point3F& getHeadRotation() const { return mHeadRotation; }
    // The head's pitch in radians, positive looking down.
    F32 getHeadPitch() const override { return mHeadRotation.x; }
    S32 getMoveState() const { return mMoveState; }
    S32 recoverTicks() const { return mRecoverTicks; }
    S32 jumpDelay() const { return mJumpDelay; }
    S32 contactTimer() const { return mContactTimer; }
    bool isSitting() const { return mSitting; }
    bool isTimingOut() const { return mTimingOut; }
    bool isInMissionArea() const { return mInMissionArea; }
    const Box3F& scaledBox() const { return mScaledBox; }
    const Box3F& workingSetBox() const { return mWorkingSetBox; }
    const ActionAnimation& actionAnimation() const { return mActionAnimation; }
    const ArmAnimation& armAnimation() const { return mArmAnimation; }
    TSAnimThread* recoilThread() const { return mRecoilThread; }
    S32 sittingHoldTicks() const { return mSittingHoldTicks; }
    F32 getForwardSpeedScale() const { return mForwardSpeedScale; }

    // Places the avatar at the position, turned by the rotation's z (yaw); a mounted one
    // sits on its mount's node instead.
    void setPosition(const Point3F& position, const Point3F& rotation);
    // The render transform; a death action tilts it to the ground. blend is the between-tick
    // blend value, or -1 on a tick (only a tick keeps the smoothed tilt).
    void setRenderPosition(const Point3F& position, const Point3F& rotation, F32 blend);

    // ---- Eye, ground alignment and head control (playerTransform.cpp, playerGroundAlign.cpp,
    // playerHeadControl.cpp) ----
    // The object (render) transform turned by the head, at the eye node.
    void getEyeTransform(Matrix44F* transform) override;
    void getRenderEyeTransform(Matrix44F* transform) override;
    // The image's muzzle, held back at whatever stands between the image's mount and its
    // node (never while dead); during a move animation it aims with the head's pitch.
    void getMuzzleTransform(U32 slot, Matrix44F* transform) override;
    void getRenderMuzzleTransform(U32 slot, Matrix44F* transform) override;
    // The mount's limits while it is the control object; else the datablock's, scaled by y.
    void cameraDistanceLimits(F32* minDistance, F32* maxDistance, Point3F* offset,
                              Matrix44F* rotation) override;
    // Stands upright at the current heading in the root animation.
    void onUnmount(ShapeBase* mount, S32 node) override;
    // A death action's root motion and the smoothed ground tilt of its render transform.
    struct RootMotion {
        F32 lastPosition = 0.0f;
        // Object space; taken by the next position step.
        Point3F displacement = Point3F(0.0f, 0.0f, 0.0f);
        Point3F normal = Point3F(0.0f, 0.0f, 1.0f);
        F32 offset = 0.0f;
    };
    const RootMotion& rootMotion() const { return mRootMotion; }
    // While a death action plays on its thread.
    bool rootMotionActive() const;
    // Each tick: the root motion of the action thread since the last tick, or the record
    // cleared.
    void updateGroundAlignment();
    // The render transform at the position tilted to the ground below; false for none.
    bool groundAlignTransform(F32 blend, const Point3F& position, F32 yaw, F32 halfWidth,
                              Matrix44F* out);
    // The head slots' hold positions toward the looked-at object, or their rests.
    void updateHeadTurn();
    // The point-at object's eye in this avatar's shape space; zero without one.
    Point3F pointAtTarget();
    // Aims a shape node at a target in shape space (localFrame: in the pelvis frame); a
    // disabled node fades back on a client.
    void modulateNode(S32 node, const Point3F& target, bool enable, bool localFrame);
    bool isNodeModulated(S32 node) const;
    bool isNodeModulatedLocally(S32 node) const;
    Point3F nodeModulationTarget(S32 node) const;
    void setNodeModulationTarget(S32 node, const Point3F& target);
    // Whether the line-of-sight test last found the avatar visible; true until tested.
    bool getHighFidelityVisible() const { return mHighFidelityVisible; }
    // The line-of-sight test from the pass's camera to the centre and corners of the box.
    bool passesOcclusionTest(SceneRenderPass* pass) override;
    // What a ray pair between the camera and a point met; the colour of the point's marker.
    enum HighFidelityCode : U8 {
        HighFidelityClear = 0,      // nothing in the way (or only the way back)
        HighFidelityNoSurface = 1,  // met something without a surface, clear way back
        HighFidelitySeeThrough = 2, // met a see-through interior surface
        HighFidelityBlocked = 3,    // met an opaque interior surface
        HighFidelityUntested = 4,
    };
    static bool tryHighFidelityIsPointVisible(const Point3F& camera, const Point3F& point,
                                              U8& code);
    static constexpr U32 HighFidelityMaxPoints = 9;
    static constexpr S32 HighFidelityRetestInterval = 10;
    // A ghost seen in the latest rendered frame; others skip their move.
    bool wasDrawnLastFrame() const;
    // The script's modulation of a node named in the shape; the server marks the update,
    // and a node it disables leaves the aimed set at once.
    void modulateNodeByName(const char* nodeName, const Point3F& target, bool enable,
                            bool localFrame);

    // ---- Movement (playerMove.cpp, playerPhysics*.cpp) and ticks (playerTick.cpp) ----
    // Moves by the velocity for seconds with collision; false when refused (pushed, or the
    // same non-zero tick again), else whether it travelled 0.001 of its starting speed.
    bool updatePosition(F32 seconds, U32 tickNumber);
    // The surface under the feet: runnable, jumpable and its normal (all false and zero
    // without one).
    void findContact(bool* runSurface, bool* jumpSurface, Point3F* normal);
    // Lifts the position onto a step within the allowance.
    bool step(Point3F* position, F32* allowance, F32 seconds);
    void updateWorkingCollisionSet();
    bool canJump() const;
    // Whether the box fits at the second position and the way from the first is clear.
    bool checkDismountPoint(const char* firstPosition, const char* secondPosition);
    const MoveCommand& lastMove() const { return mLastMove; }
    bool isFalling() const { return mFalling; }
    void setSitting(bool sitting) { mSitting = sitting; }
    void setSkating(bool skating) { mSkating = skating; }
    void setSwimming(bool swimming) { mSwimming = swimming; }
    bool isSkating() const { return mSkating; }
    bool isSwimming() const { return mSwimming; }
    F32 gravityMod() const { return mGravityModifier; }
    // Kept within [-2, 2].
    void setGravityMod(F32 mod);
    const ContactRecord& sharedContact() const { return mSharedContact; }
    bool landingSoundPending() const { return mLandingSound; }

    // ---- Move states ----
    void setState(S32 state, S32 ticks = 0);
    void updateState();
    const char* getStateName();
    // Server: the test against the object named "MissionArea" and its callbacks.
    void checkMissionArea();

    // ---- Catalogue items worn ----
    // Whether the sku number is among the worn catalogue items.
    bool hasActiveSKU(S32 sku) const override;
    // How many of the numbers are worn.
    S32 countActiveSKUs(const Vector<S32>& skus) const;
    // At most 32 numbers of the text, counted as countActiveSKUs does.
    S32 hasActiveSKUs(const char* list) const;
    bool removeActiveSKU(S32 sku);
    // The numbers joined by single spaces, in a buffer of the console's return area.
    const char* getActiveSKUsString() const;
    const Vector<S32>& activeSKUs() const { return mActiveSKUs; }

    // Sets the flag its connection raises while its client seems to be timing out; a
    // change marks the lagging bit. False when the flag was already so.
    bool setLagging(bool lagging);
    bool isLagging() const { return mLagging; }
    // The member's name as a tagged-string id; 0 for none.
    U32 getNameTag() const { return mNameTag; }
    void setNameTag(U32 tag) { mNameTag = tag; }

    // ---- Animation (playerAnimation*.cpp) ----
    // The action of a move-table entry (0..7) for the gender, genre and cloak; 1023 none.
    S32 getMappedMoveAnimation(S32 index);
    // The move-table entry an action fills, or 1023.
    S32 moveIndexOfAction(S32 action);
    void dumpMoveAnimationMap();
    bool playActionByName(const char* name, bool hold, bool wait, bool firstPerson,
                          F32 transitionTime, F32 prerollMs);
    // The action of the name after the animation map's remapping; 0 when not found.
    S32 findActionByName(const char* name);
    // The first action from index 1 on whose name is the name, ignoring case; 1023 none.
    S32 searchActionFrom1(const char* name) const;
    // The current action's name; empty for none.
    const char* currentActionName() const;
    // The action of the name ("!" first: any first letter); BadAnimationId when none.
    S32 findAnimationIndex(const char* name);
    // The action's sequence duration in seconds; 0 when the name names none.
    F32 getAnimationDuration(const char* name);
    bool isAnimationCyclic(const char* name);
    // The effects pack's play: a play id, or 0 when the index names no sequence.
    U32 playAnimation(S32 index, F32 startPosition, F32 timeScale, F32 transitionTime,
                      bool hold, bool wait);
    void animationDone(U32 playId, bool interrupted);
    U32 lockAnimation();
    void unlockAnimation(U32 lockId, bool force);
    bool isAnimationLocked() const { return (mLockFlags & AnimationLocked) != 0; }
    U32 lockFlags() const { return mLockFlags; }
    // Runs the timing of the animation threads by dt seconds.
    void tickAnimation(F32 seconds);
    // The action and recoil threads.
    void advanceAnimationThreads(F32 seconds);
    // The six bones Pelvis to Head follow the first-person view or not.
    void updateFirstPersonBones(bool firstPersonView);
    // "zone sub-zone" of a world point, in the console's return area.
    const char* getDamageLocation(const Point3F& worldPoint);
    // Client: a footstep of the left (0) or right (1) foot.
    void playFootstep(U32 foot);
    // The sound type of the surface under the foot (-1 for one without); NoFootstepSurface
    // when nothing is within reach.
    static constexpr S32 NoFootstepSurface = -2;
    S32 footstepSurface(U32 foot);
    bool castFootRay(U32 foot, RayHitInfo& hit);
    // A dust puff of the emitter datablock at a footstep's hit, in the material's colours;
    // the emitter deletes itself once its particles have died.
    void emitFootPuff(ParticleEmitterData* data, const RayHitInfo& hit);
    // A footprint of the decal datablock at a footstep's hit, at that scale.
    void placeFootprint(DecalData* data, const RayHitInfo& hit, F32 scale);
    // The footstep sound of a foot on a surface sound type, at a water coverage; the
    // underwater step also brings the bubbles. Nulls for none.
    struct FootstepSounds {
        AudioProfile* step = nullptr;
        AudioProfile* bubbles = nullptr;
    };
    static FootstepSounds footstepSounds(const PlayerData& data, U32 foot, S32 soundType,
                                         F32 waterCoverage);
    // Client, each frame: the bubble and breath loops while fully under water.
    void updateWaterSounds();
    // Client, each frame: a splash where a steep, fast fall since the last frame crossed
    // into water.
    void checkSplash();
    // The splash sound for the speed, and a Splash of the datablock's at the point.
    void playSplash(const Point3F& point, F32 speed);
    // Client, each frame: the bubble trail after a splash and the wake at the surface.
    void updateSplashEmitters(F32 dt);
    F32 bubbleTimer() const { return mBubbleTimer; }
    const Point3F& wakePoint() const { return mWakePoint; }
    // Client: where a ray down the avatar's height meets the surface of water; the last
    // answer while the avatar's height has not changed. False when no water is met.
    bool findWaterSurface(Point3F* surface);
    // Client: the sound of a hard landing on the surface below, out of water only.
    void playLandingSound();
    // The datablock's sound (PlayerData::SoundIndex) a landing plays here, or NoLandingSound.
    static constexpr S32 NoLandingSound = -1;
    S32 landingSound();
    // What the landing sound's ray stops at: terrain, interiors and vehicles.
    static constexpr U32 LandingMask = 0x1000C;
    // What a footstep ray stops at: terrain, interiors, water and vehicles.
    static constexpr U32 FootstepMask = 0x1000C | 0x10;
    void setCycleIdles(bool cycle) { mCycleIdles = cycle; }
    // The letters of the gender and genre indices; 0 for none or out of the lists.
    char genderLetter() const;
    char genreLetter() const;
    const char* idleName() const { return mIdleName; }

    // ---- Network state (playerPacking*.cpp) ----
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    // With a control object other than its mount, the avatar and its mount are in scope
    // and the control object answers the query.
    void cameraScopeQuery(NetConnection* connection, CameraScopeQuery* query) override;
    // Raises the client callbacks of what the last update brought, in their fixed order.
    void cleanDirtyUnpackMasks() override;
    // The worn list becomes the numbers without duplicates, ascending, at most 63; the
    // server marks it and calls "activeSkusCallback", a client dresses its shape (showing
    // the badge only for a list from the network).
    void setActiveSKUs(const Vector<S32>& skus, bool fromNetwork);
    // The numbers of a text separated by spaces.
    void setActiveSKUsString(const char* text);
    // The number of ticks a received correction of distance is spread over, given the sum
    // of the new and the previous speed; 0 places the ghost at once.
    static S32 warpTicksFor(F32 distance, F32 speedSum);

    // ---- Social state (playerSocial*.cpp) ----
    const PlayerSocialState& social() const { return mSocial; }
    U32 zoneExemptionsMask() const override { return mSocial.exemptionsMask; }
    bool isInBuddyList(SimObjectId id) const;
    bool isInIgnoreList(SimObjectId id) const;
    // Id 0 is refused with a warning; the other avatar, when the id names one, is marked.
    void addBuddy(SimObjectId id);
    void removeBuddy(SimObjectId id);
    void addIgnore(SimObjectId id);
    void removeIgnore(SimObjectId id);
    // The buddies that list this avatar as a buddy too, in a script return buffer.
    const char* getFriends();
    void dumpBuddies();
    void dumpIgnores();
    void setBuddy(bool on);
    void setAmFave(bool on);
    void setIgnore(bool on) { mSocial.isIgnore = on; }
    void setAFK(bool away);
    void setTimingOut(bool timingOut);
    // "\x01" and a live tag's id names that tagged string; other texts are interned.
    void setAwayMessage(const char* text);
    const char* getAwayMessage() const;
    void setTyping(bool on) { mSocial.typing = on; }
    void setGender(const char* text);
    void setGenre(const char* text);
    // One-letter texts; empty for none.
    const char* getGenderLetter() const;
    const char* getGenreLetter() const;
    // The mask in any base ("0x", leading 0 or decimal).
    void setRolesMask(const char* text);
    bool rolesPermissionCheckNoWarn(const char* permission) const;
    // The check with its security lines; a server refusal is also a "cheaters" log line.
    bool checkPermission(const char* permission);
    void setExemptionsMask(U32 mask);
    void setExemption(S32 bit, bool on);
    bool getExemption(S32 bit) const;
    void setShowOnRadar(bool on);
    void setCanHandleMusicRequest(bool on);
    void setHalloweenFootprint(bool on);
    void setAffinityLevel(S32 level) { mSocial.affinityLevel = level; }
    void setDisplayPoints(S32 points) { mSocial.displayPoints = points; }
    void setProximityValue(F32 value) { mSocial.proximityValue = value; }
    // Held to [0, 1].
    void setForwardSpeedScale(F32 scale);
    // The script's setter: setGravityMod with an error outside [-2, 2], and the social bit.
    void setGravityMod2(F32 value);

    // ---- Look-at and point-at (playerBlendSlots.cpp) ----
    // The id is kept; a shape object it names is watched and ticked before this avatar.
    void setLookAtObject(SimObjectId id);
    // The same for the point-at object, with the index of the named node (-1 absent).
    void setPointAtObject(SimObjectId id, const char* nodeName);
    SceneObject* lookAtObject() const { return mLookAtObject.getObject(); }
    ShapeBase* pointAtObject() const { return mPointAtObject.getObject(); }
    S32 pointAtNode() const { return mPointAtNode; }

    // ---- Bone-blend slots (playerBlendSlotControl.cpp); slots outside 0..29 are ignored ----
    const BlendSlot* blendSlot(S32 index) const;
    void assignBoneBlendAnimation(S32 index, const char* name);
    struct BlendConfig {
        const char* baseName = nullptr;
        S32 flavor = 0;
        F32 defaultPosition = 0.0f;
        F32 attackTime = 0.0f;
        F32 decayTime = 0.0f;
        F32 attackRate = 0.0f;
        F32 decayRate = 0.0f;
        bool isReplacement = false;
        F32 holdPosition = 1.0f;
    };
    void configBoneBlendAnimation(S32 index, const BlendConfig& config);
    void triggerBoneBlendAnimation(S32 index, bool play, bool transition);
    void setBoneBlendPosition(S32 index, F32 value);
    void setBlendTargetValue(S32 index, F32 value);
    F32 getBoneBlendValue(S32 index) const;
    enum BlendModulation { BlendRate, BlendScale, BlendOffset };
    // The avatar-wide percentages the modulating slots follow.
    void setBlendModulation(BlendModulation which, S32 percent);
    S32 blendModulation(BlendModulation which) const { return mBlendPercent[which]; }
    void setBlendModulationByIndex(S32 index, BlendModulation which, S32 value);
    // The duration of the slot's sequence in milliseconds; 0 without one.
    F32 getBlendDuration(S32 index) const;
    void dumpBlendState(S32 index) const;
    // The slots' timing for dt seconds; on the server a one-shot slot ends once its
    // sequence's duration has passed since it started.
    void advanceBlendSlots(F32 seconds);
    // The action, threads, sequences, spine bones and every slot, at info level.
    void dumpAnimationState();
    void setTalkingStart(S32 index, F32 startMs);
    void setFaceObject(bool on, bool variant);
    void setDanceWith(bool on);
    void blendSetArmActive(bool on);
    bool isArmActive() const { return mArmActive; }
    bool isFacing() const { return mFaceObject; }
    bool isDancing() const { return mDanceWith; }
    // Rest values of the head slots from -1..1.
    void lookLeftRight(F32 value);
    void lookUpDown(F32 value);

    // ---- Proximity chat (playerChat*.cpp) ----
    static constexpr U32 MaxChatLines = 6;
    // Appends the line, keeps the newest six and marks the chat-line bit.
    void sayChatLine(const char* text, PChatLineType type, S32 extra);
    void pchatSayReally(const char* text, const char* typeName, S32 extra);
    // Client, each tick: every received line through "PChatProcessIncomingLine"; the
    // answers that are not empty become chat lines. Returns how many did.
    S32 processIncomingChat();
    // Keeps the first 127 characters.
    void setChatPreview(const char* text);
    // "Player::PChat::rangeRadial" and "Player::PChat::rangeAngular": for the chat scripts.
    static F32 smPChatRangeRadial;
    static F32 smPChatRangeAngular;
    const MessageVector& chatLines() const { return mChatLines; }
    const MessageVector& incomingLines() const { return mIncomingLines; }

    // Globals: "Player::minWarpTicks", "Player::maxWarpTicks", "Player::maxPredictionTicks",
    // "pref::Player::renderMyPlayer", "pref::Player::renderMyItems",
    // "Pref::LOD::LODPlayerDetailShadowThreshold".
    static F32 smMinWarpTicks;
    static S32 smMaxWarpTicks;
    static S32 smMaxPredictionTicks;
    static bool smRenderMyPlayer;
    static bool smRenderMyItems;
    static F32 smDetailShadowThreshold;
    static S32 smHighFidelityCullMask;
    static S32 smHighFidelityShowPoints;
    static bool smHighFidelityLatchCameraPos;
    // The next play or lock id; ids only grow.
    static U32 smNextAnimationId;

protected:
    // The move-table entries remapped per gender, genre and cloak.
    void rebuildMoveMap();
    // The animation map "animationMap<gender><genre>" of the current letters.
    void lookUpAnimationMap();
    F32 prerollStart(S32 sequence, F32 prerollMs) const;
    void handleSkuTriggers();
    bool actionHasEnded();
    void matchSpeed();
    void varyIdleName();
    S32 pickMoveAnimation(S32 candidate);
    // The action's name after the animation map's remapping.
    const char* remapAnimationName(const char* name) const;
    bool isSittingAction() const;
    bool isDeathAction() const;
    void restartActionAfterAdd(const ActionAnimation& saved);
    void bindArmThread(PlayerData* previous);
    void bindRecoilThread();
    void readControlObject(GameConnection* connection, BitStream* stream);
    void createSplashEmitters();
    void deleteSplashEmitters();
    // Whether the object leads back to this avatar through its control objects.
    bool controlChainReaches(ShapeBase* object);

    // ---- Movement steps ----
    // Entries of the move-animation table the movement starts and cancels.
    static constexpr U32 RunAnimation = 1;
    static constexpr U32 JumpAnimation = 5;
    static constexpr U32 StandJumpAnimation = 6;
    // Whether the current action is one of the move-table entries first..last.
    bool isMovingAction(U32 first, U32 last);
    // One tick of look input.
    void applyLook(const MoveCommand* move);
    // The move vector in world space and the speed it asks for.
    void desiredMotion(const MoveCommand* move, Point3F* moveVector, F32* maxSpeed);
    void applyRunForce(const Point3F& normal, const Point3F& moveVector, F32 maxSpeed,
                       Point3F* acceleration);
    void applyAirControl(const Point3F& moveVector, F32 maxSpeed, Point3F* acceleration);
    void applyJump(const MoveCommand* move, bool jumpSurface, const Point3F& moveVector,
                   Point3F* acceleration);
    void applyResistance(bool runSurface);
    void updateLiquidState(const MoveCommand* move);
    void pushAvatars(const Vector<Player*>& avatars, F32 seconds, U32 tickNumber, Point3F* end,
                     Point3F* position);
    // Recovery and the landing sound of a contact met at speed.
    void applyImpact(const Collision& contact, F32 speed);
    void rememberShapeContact(SceneObject* object);
    // The move-change tracker: marks the move bit while position or rotation changes.
    void trackMoveChanges();
    // The move bit, on the server.
    void markMoved();
    // The same-process server avatar of this ghost, whose contact it may use.
    Player* contactSharingCounterpart() const;
    // The working-set mask of the avatar's side.
    U32 workingSetMask() const { return isGhost() ? ClientWorkingSetMask : ServerWorkingSetMask; }
    bool isDead() const { return mDamageState != Enabled; }
    // The muzzle of either transform (render or object).
    void muzzleTransform(U32 slot, bool render, Matrix44F* transform);
    // A client ghost driven by this client's connection.
    bool isControlledHere() const;
    // ---- Drawing (playerRender.cpp) ----
    // The member's own avatar while the connection's view is first person.
    bool isMineInFirstPerson() const;
    void drawBody(SceneRenderPass* pass, F32 distance, F32 fog);
    bool applyCloak();
    bool applyToonColours(SceneRenderPass* pass, F32 distance);
    ColorF toonFill();
    U32 sumReachingLights(ColorF& sum);
    void drawHighFidelityPoints();
    void drawRenderAxes();
    // ---- Social state and chat ----
    // Marks the bits on a server object; a client's changes stay local.
    void markServerDirty(U32 bits);
    static void markPlayerDirty(SimObjectId id, U32 bits);
    void dumpRelationList(const Vector<SimObjectId>& list, const char* title,
                          const char* empty, const char* entry);
    void onStyleChanged();
    // The animation map of the current letters, the move map to be rebuilt.
    void refreshStyle();
    void replayLastNamedAnimation();
    // Takes over the reference the caller holds; the old one is released.
    void setAwayMessageTag(U32 tag);
    void receiveChatLine(const char* text, PChatLineType type);

    // ---- Network state ----
    void packModes(BitStream* stream);
    void packAnimation(NetConnection* connection, U32 mask, BitStream* stream);
    void packSocial(NetConnection* connection, U32 mask, bool initial, BitStream* stream);
    void packChat(NetConnection* connection, U32 mask, bool initial, BitStream* stream);
    void packNewestChatLine(bool inRange, BitStream* stream);
    void packActiveSkus(BitStream* stream);
    void packActions(U32 mask, bool initial, BitStream* stream);
    void packRoles(NetConnection* connection, BitStream* stream);
    void packMove(U32 mask, BitStream* stream);
    // The move part after the position, the same for every receiver.
    void packMotion(bool warp, BitStream* stream) const;
    U32 shapeNodeCount() const;
    void unpackModes(BitStream* stream);
    bool unpackAnimation(NetConnection* connection, BitStream* stream);
    bool unpackSocial(NetConnection* connection, BitStream* stream);
    bool unpackChat(BitStream* stream);
    void unpackActiveSkus(BitStream* stream);
    bool unpackActions(BitStream* stream);
    void applyReceivedAction(const ActionAnimation& received, F32 position);
    void unpackStyle(BitStream* stream);
    void unpackMove(BitStream* stream);
    void smoothToward(const Point3F& position, F32 yaw, F32 previousSpeed);
    void placeAt(const Point3F& position, F32 yaw);

    // ---- Bone-blend slots, look-at and point-at (playerBlendSlots.cpp) ----
    // The slots' construction values.
    void initBlendSlots();
    BlendSlot* editableBlendSlot(S32 index);
    // Timing (playerBlendTiming.cpp): the server's one-shot ends, a client's frame.
    void advanceServerBlendSlots(F32 seconds, F32 nowMs);
    void advanceClientBlendSlots(F32 seconds, F32 nowMs);
    // The head slots approach their hold values by the seconds since the last frame.
    void advanceHeadSlots(F32 nowMs);
    void advanceLoopSlot(F32 nowMs);
    void driveBlendThreads(F32 seconds);
    // The slot's thread at the slot's value, advanced by seconds.
    void showBlendValue(BlendSlot& slot, F32 seconds);
    bool anyGeneralSlotInTransition() const;
    const char* blendShapeName() const;
    // After a received update of the slots: each slot's rule at once (playerBlendTiming.cpp).
    void evaluateReceivedBlendSlots();
    // Solvers (playerBlendSolvers.cpp).
    bool lookAtEyes(Point3F* own, Point3F* other, Point3F* forward);
    void solveFaceObject();
    void solveDance(F32 nowMs);
    void resetSlotToDefault(U32 index);
    // After each pack and unpack of the slots while facing or dancing.
    void resetFaceSlots();
    void resetDanceSlots();
    void applyReceivedBlendSlots();
    // The general slots' sequences again after a gender or genre change.
    void reassignBlendSlots();
    void assignBlendSequence(U32 index);
    void setLookAtReference(ShapeBase* object);
    void setPointAtReference(ShapeBase* object, bool initial);

    PlayerData* mPlayerData = nullptr;

    // ---- Transform and motion ----
    Point3F mRotation = Point3F(0.0f, 0.0f, 0.0f);
    Point3F mHeadRotation = Point3F(0.0f, 0.0f, 0.0f);
    Point3F mVelocity = Point3F(0.0f, 0.0f, 0.0f);
    S32 mMoveState = MoveState;
    S32 mRecoverTicks = 0;
    // Recovery ticks still to play the landing backwards (stand up).
    S32 mReversePending = 0;
    S32 mJumpDelay = 0;
    S32 mContactTimer = 0;
    // Ticks since the last contact with a surface the avatar can run on.
    S32 mRunContactTimer = 0;
    Point3F mJumpSurfaceNormal = Point3F(0.0f, 0.0f, 1.0f);
    bool mFalling = false;
    bool mSitting = false;
    S32 mPushNesting = 0;
    bool mTimingOut = false;
    S32 mLastPhysicsTick = 0;
    bool mInLiquid = false;
    bool mInMissionArea = true;
    Box3F mScaledBox;
    Box3F mWorkingSetBox;
    OrthoBoxConvex mConvex;
    F32 mGravityModifier = 1.0f;
    bool mSkating = false;
    bool mSwimming = false;
    bool mLandingSound = false;
    ContactRecord mSharedContact;
    // The move-change tracker's last values and countdown.
    struct MoveTracker {
        Point3F position;
        Point3F rotation;
        Point3F positionChange;
        Point3F rotationChange;
        S32 countdown = 0;
    };
    MoveTracker mTracker;
    Point3F mLastFramePosition = Point3F(0.0f, 0.0f, 0.0f);
    StateDelta mDelta;
    F32 mLastBlend = 1.0f;
    MoveCommand mLastMove;
    // What packMotion reads, byte by byte, for the memo of the bits it wrote last.
    struct MotionInputs {
        Point3F velocity;
        F32 yaw;
        F32 headPitch;
        F32 headYaw;
        F32 maxLook;
        U32 moveSteps[6];
        U8 freeLook;
        U8 triggers[MoveCommand::TriggerCount];
        U8 warp;
    };
    static_assert(sizeof(MotionInputs) == 60, "MotionInputs is compared byte by byte");
    BitRunMemo<MotionInputs, 24> mMotionBits;
    RootMotion mRootMotion;
    bool mHighFidelityVisible = true;
    Point3F mHighFidelityOffset = Point3F(0.0f, 0.0f, 0.0f); // camera to centre, last run
    Point3F mHighFidelityPoints[HighFidelityMaxPoints];
    U8 mHighFidelityCodes[HighFidelityMaxPoints] = {};
    U32 mHighFidelityPointCount = 0;
    S32 mHighFidelityCountdown = 0;
    S32 mHighFidelityInterval = HighFidelityRetestInterval;
    bool mHighFidelityCameraLatched = false;
    Point3F mHighFidelityCamera = Point3F(0.0f, 0.0f, 0.0f); // latched for the debug drawing

    // ---- Animation ----
    ActionAnimation mActionAnimation;
    ArmAnimation mArmAnimation;
    TSAnimThread* mRecoilThread = nullptr;
    BlendSlot mBlendSlots[BlendSlotCount];
    S32 mMoveMap[MoveAnimationCount];
    Point3F mMoveMapDir[MoveAnimationCount];
    F32 mMoveMapSpeed[MoveAnimationCount] = {};
    bool mMoveMapDirty = true;
    SimObjectPtr<StringMap> mAnimationMap;
    S32 mSittingHoldTicks = 0;
    char mIdleName[6] = "idl1a";
    S32 mIdleAction = 17;
    U32 mIdleChangeMs = 0;
    U32 mIdleIntervalMs = 10000;
    bool mIdleMoving = false;
    bool mCycleIdles = false;
    U32 mLockFlags = 0;
    U32 mPlayId = 0;
    U32 mLockId = 0;
    ActionAnimation mSavedAction;
    bool mHasSavedAction = false;
    StringTableEntry mLastAnimationName = nullptr;
    F32 mForwardSpeedScale = 1.0f;
    F32 mCloakScroll[2] = {0.0f, 0.0f};

    // Loops of the water sounds; 0 while silent.
    U32 mMovingBubblesHandle = 0;
    U32 mWaterBreathHandle = 0;
    // Seconds since the last splash; no splash yet counts as long ago.
    F32 mBubbleTimer = 1.0e9f;
    // Where the wake was last emitted.
    Point3F mWakePoint = Point3F(0.0f, 0.0f, 0.0f);
    // The water surface found under the avatar's height last time.
    bool mWaterSurfaceFound = false;
    Point3F mWaterSurface = Point3F(0.0f, 0.0f, 0.0f);

    // ---- Gender and genre: 1-based indices into the datablock's letter lists, 0 none ----
    S32 mGender = 0;
    S32 mGenre = 0;

    // ---- Relations ----
    SimObjectPtr<ShapeBase> mControlObject;
    SimObjectPtr<SceneObject> mLookAtObject;
    SimObjectId mLookAtObjectId = 0;
    SimObjectPtr<ShapeBase> mPointAtObject;
    SimObjectId mPointAtObjectId = 0;
    S32 mPointAtNode = -1;
    class ParticleEmitter* mSplashEmitter[SplashEmitterCount] = {};
    // The worn catalogue items' sku numbers.
    Vector<S32> mActiveSKUs;
    bool mLagging = false;
    U32 mNameTag = 0;

    // ---- Social state, chat and what the update carries of animation ----
    PlayerSocialState mSocial;
    mutable char mGenderText[2] = "";
    mutable char mGenreText[2] = "";
    // Set by bots: every id counts as a buddy.
    bool mIsBot = false;
    MessageVector mChatLines;
    MessageVector mIncomingLines;
    bool mFaceObject = false;
    bool mFaceObjectVariant = false;
    bool mDanceWith = false;
    bool mArmActive = false;
    S32 mBlendPercent[3] = {50, 50, 50};
    // A client's last head-slot and dance frames (ms; negative before the first), and
    // whether the face solver has run since the last update of the slots.
    F32 mHeadUpdateMs = -1.0f;
    F32 mDanceUpdateMs = -1.0f;
    bool mFaceSolved = false;
};
