// PathedInterior: a moving part of a building (a door, a lift), one of the sub-object
// interiors of a ".dif" file placed as its own game object by its base transform. The
// server advances its position along its group's path (milliseconds) toward a target that
// script sets, and replicates both; the position does not move the object.
//
// Ghost update, after GameBase's part, each section behind a flag:
//   initial block (mask 0x2): "interiorResource" (at most 255 characters), "interiorIndex"
//     (32 bits), the base transform (quaternion form), "baseScale" (3 f32), the path id (32)
//   path position (mask 0x40, a bound path): milliseconds in the path's time bit count
//   target (mask 0x20, a bound path): a flag for negative, then a flag for -1 (else -2),
//     or the milliseconds in the path's time bit count
// PathedInteriorData: per sound (start, sustain, stop) a flag, then its id - 3 in 12 bits.
#pragma once

#include "audio/audioProfile.h"
#include "core/resManager.h"
#include "game/gameBase.h"
#include "game/gameBaseData.h"
#include "math/mMatrix.h"

class Interior;

class PathedInteriorData : public GameBaseData {
public:
    DECLARE_CONOBJECT(PathedInteriorData, GameBaseData);

    enum Sound : U32 { StartSound = 0, SustainSound = 1, StopSound = 2, SoundCount = 3 };

    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;
    // A client resolves the received ids to sound profiles (null for any other object).
    bool preloadResources(bool server, char* errorText, U32 errorTextSize) override;
    static void registerFields();

    AudioProfile* sound[SoundCount] = {};
    SimObjectId soundId[SoundCount] = {}; // received, until the preload resolves them
};

class PathedInterior : public GameBase {
public:
    DECLARE_CONOBJECT(PathedInterior, GameBase);

    enum PathedMask : U32 {
        TargetMask = 0x20,
        PositionMask = 0x40,
    };
    static constexpr S32 NoPath = -1;
    // Targets below zero: run forward or backward for ever.
    static constexpr S32 RunForward = -1;
    static constexpr S32 RunBackward = -2;
    static constexpr S32 TickStepMs = 32;
    static constexpr U32 MaxFileNameLength = 255;

    PathedInterior();
    ~PathedInterior() override;

    bool onAdd() override;
    void onRemove() override;
    U32 getKindCode() const override { return 0x80; }
    U32 nextFreeMask() const override { return PositionMask << 1; }
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    bool emitPolygons(AbstractPolyList* list, const Box3F& box, const Point3F& sphereCenter,
                      F32 sphereRadius) override;
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override;
    bool onNewDataBlock(GameBaseData* dataBlock) override;
    // Server only: one 32 ms step of the position toward the target.
    void tick(const MoveCommand* move) override;
    static void registerFields();

    // Binds the first Path of the object's group (server, while unbound); the base
    // offset becomes the base transform's translation.
    void resolvePath();
    // Clamped into [0, the path's total time]; target and position both take it.
    void setPathPosition(S32 ms);
    // Below -2 becomes 0, above the total time the total time.
    void setTargetPosition(S32 ms);

    // Set by the creator before registration.
    void setDoorName(StringTableEntry name) { mDoorName = name; }
    void setBaseOffset(const Point3F& offset) { mBaseOffset = offset; }
    void setBaseTransform(const Matrix44F& transform) { mBaseTransform = transform; }
    void setBaseScale(const Point3F& scale) { mBaseScale = scale; }

    StringTableEntry doorName() const { return mDoorName; }
    StringTableEntry interiorResource() const { return mInteriorResource; }
    S32 interiorIndex() const { return mInteriorIndex; }
    Interior* interior() const { return mInterior; }
    PathedInteriorData* pathedData() const { return mPathedData; }
    const Point3F& baseOffset() const { return mBaseOffset; }
    const Matrix44F& baseTransform() const { return mBaseTransform; }
    const Point3F& baseScale() const { return mBaseScale; }
    S32 pathId() const { return mPathId; }
    F64 pathPosition() const { return mPathPosition; }
    S32 targetPosition() const { return mTargetPosition; }

private:
    // The path's total time from this side's path manager; 0 without one.
    U32 pathTotalTime() const;
    U32 pathTimeBits() const;
    // The placement with translation baseOffset.
    void applyBaseOffset();
    void writeInitialBlock(BitStream* stream);
    bool readInitialBlock(BitStream* stream);
    // This side's time bit count of the bound path; false, with the packet error, when the
    // path is unknown here.
    bool knownPathBits(U32& bits) const;

    PathedInteriorData* mPathedData = nullptr;
    StringTableEntry mDoorName = nullptr;
    Point3F mBaseOffset;
    ResourceHandle mInteriorRes;
    StringTableEntry mInteriorResource = nullptr;
    S32 mInteriorIndex = 0;
    Interior* mInterior = nullptr;
    Matrix44F mBaseTransform; // "basePosition" and "baseRotation" are its two views
    Point3F mBaseScale;
    S32 mPathId = NoPath;
    F64 mPathPosition = 0.0;
    S32 mTargetPosition = 0;
    SceneRenderPass* mLastRenderPass = nullptr;
    U32 mLastRenderKey = 0;
};
