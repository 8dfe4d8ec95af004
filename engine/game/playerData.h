// PlayerData: the datablock of a kind of avatar: movement, jumping and look limits, box
// proportions, footstep, water and impact sounds, footprint decals and dust puffs, splash
// behaviour, and the gender and genre letters, part-shape folder and sequence list from
// which the avatar's shape and animations are assembled.
#pragma once

#include "game/playerShapeAssembly.h"
#include "game/shapeBaseData.h"
#include "math/mColor.h"
#include "math/mPoint.h"

class AudioProfile;
class DecalData;
class ParticleEmitterData;
class SplashData;

class PlayerData : public ShapeBaseData {
public:
    DECLARE_CONOBJECT(PlayerData, ShapeBaseData);

    static constexpr U32 SoundCount = 18;
    static constexpr U32 SplashEmitterCount = 3;
    static constexpr U32 BoneCount = 10;
    static constexpr U32 RecoilCount = 3;
    static constexpr U32 TableActionCount = 8;
    static constexpr U32 MaxActions = 1023;
    static constexpr S32 MaxDelay = 127;

    // The sounds' places in sound[].
    enum SoundIndex : U32 {
        FootSound0 = 0,
        FootSound1 = 1,
        FootSound2 = 2,
        FootSound3 = 3,
        FootShallowSound = 4,
        FootWadingSound = 5,
        FootUnderwaterSound = 6,
        FootBubblesSound = 7,
        MovingBubblesSound = 8,
        WaterBreathSound = 9,
        ImpactSoftSound = 10,
        ImpactHardSound = 11,
        ImpactMetalSound = 12,
        ImpactSnowSound = 13,
        ImpactWaterEasySound = 14,
        ImpactWaterMediumSound = 15,
        ImpactWaterHardSound = 16,
        ExitingWaterSound = 17,
    };

    struct ActionAnimation {
        StringTableEntry name = nullptr;
        S32 sequence = -1;
        Point3F dir = Point3F(0.0f, 0.0f, 0.0f);
        F32 speed = 0.0f;
        bool velocityScale = false;
        bool death = false;
    };

    PlayerData();
    ~PlayerData() override;

    static void registerFields();
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;
    bool preloadResources(bool server, char* errorText, U32 errorTextSize) override;

    // The names and directions of the eight table actions, root first.
    static const char* tableActionName(U32 index);
    static Point3F tableActionDirection(U32 index);

    // Whether the sequence is that of one of the eight table actions.
    bool isTableSequence(S32 sequence) const;

    // The shape assembly steps of preload, over the datablock's lists.
    bool loadPartShapes(const char* folder);
    bool readSequenceFile(const char* fileName);
    void expandSequenceList();
    bool importSequences(TSShape& shape, char* errorText);

    ColorF toonColorFillAFK = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    bool renderFirstPerson = true;
    F32 obPlayerRadius = 0.2f;
    F32 obPlayerPushing = 0.2f;
    F32 obPlayerMushing = 0.15f;
    F32 pickupRadius = 0.0f;
    F32 minLookAngle = -1.4f;
    F32 maxLookAngle = 1.4f;
    F32 maxFreelookAngle = 3.0f;
    F32 maxTimeScale = 1.5f;
    F32 maxStepHeight = 1.0f;
    F32 runForce = 360.0f;
    F32 minForwardSpeed = 5.0f;
    F32 maxForwardSpeed = 10.0f;
    F32 minToMaxSpeedSecs = 2.0f;
    F32 maxBackwardSpeed = 10.0f;
    F32 maxSideSpeed = 10.0f;
    F32 maxUnderwaterForwardSpeed = 10.0f;
    F32 maxUnderwaterBackwardSpeed = 10.0f;
    F32 maxUnderwaterSideSpeed = 10.0f;
    F32 runSurfaceAngle = 80.0f;
    F32 minImpactSpeed = 25.0f;
    F32 jumpForce = 75.0f;
    F32 jumpEnergyDrain = 0.0f;
    F32 minJumpEnergy = 0.0f;
    F32 minJumpSpeed = 500.0f;
    F32 maxJumpSpeed = 1000.0f;
    F32 jumpSurfaceAngle = 78.0f;
    S32 jumpDelay = 30;
    Point3F boundingBox = Point3F(1.0f, 1.0f, 2.3f);
    F32 selfSelectBoxScale = 0.5f;
    F32 boxHeadPercentage = 0.85f;
    F32 boxTorsoPercentage = 0.55f;
    F32 boxHeadLeftPercentage = 0.0f;
    F32 boxHeadRightPercentage = 1.0f;
    F32 boxHeadBackPercentage = 0.0f;
    F32 boxHeadFrontPercentage = 1.0f;
    F32 horizMaxSpeed = 80.0f;
    F32 horizResistSpeed = 38.0f;
    F32 horizResistFactor = 1.0f;
    F32 upMaxSpeed = 80.0f;
    F32 upResistSpeed = 38.0f;
    F32 upResistFactor = 1.0f;
    F32 airControl = 0.0f;
    DecalData* decalData = nullptr;
    F32 decalOffset = 0.0f;
    DecalData* halloweenDecalDataL = nullptr;
    DecalData* halloweenDecalDataR = nullptr;
    ParticleEmitterData* halloweenFootPuffEmitter = nullptr;
    ParticleEmitterData* footPuffEmitter = nullptr;
    S32 footPuffNumParts = 15;
    F32 footPuffRadius = 0.25f;
    ParticleEmitterData* dustEmitter = nullptr;
    // FootSound0..3, FootShallowSound, FootWadingSound, FootUnderwaterSound,
    // FootBubblesSound, movingBubblesSound, waterBreathSound, impactSoftSound,
    // impactHardSound, impactMetalSound, impactSnowSound, impactWaterEasy,
    // impactWaterMedium, impactWaterHard, exitingWater: the order of the stream.
    AudioProfile* sound[SoundCount] = {};
    F32 mediumSplashSoundVelocity = 2.0f;
    F32 hardSplashSoundVelocity = 3.0f;
    F32 exitSplashSoundVelocity = 2.0f;
    SplashData* splash = nullptr;
    F32 splashVelocity = 1.0f;
    F32 splashAngle = 45.0f;
    F32 splashFreqMod = 300.0f;
    F32 splashVelEpsilon = 0.25f;
    F32 bubbleEmitTime = 0.4f;
    ParticleEmitterData* splashEmitter[SplashEmitterCount] = {};
    F32 footstepSplashHeight = 0.1f;
    F32 groundImpactMinSpeed = 10.0f;
    Point3F groundImpactShakeFreq = Point3F(10.0f, 10.0f, 10.0f);
    Point3F groundImpactShakeAmp = Point3F(20.0f, 20.0f, 20.0f);
    F32 groundImpactShakeDuration = 1.0f;
    F32 groundImpactShakeFalloff = 10.0f;
    StringTableEntry wardrobeInitFunc = nullptr;
    StringTableEntry possibleGenders = nullptr;
    StringTableEntry possibleGenres = nullptr;
    StringTableEntry gender = nullptr;
    StringTableEntry genres = nullptr;
    StringTableEntry sequenceFile = nullptr;
    StringTableEntry shapesFolder = nullptr;

    // Not script fields.
    S32 recoverDelay = 30;
    F32 recoverRunForceScale = 1.0f;
    F32 runEnergyDrain = 0.0f;
    F32 minRunEnergy = 0.0f;

    // Ids received for the references, turned into references by the client's preload.
    SimObjectId soundId[SoundCount] = {};
    SimObjectId decalId = 0;
    SimObjectId halloweenDecalLId = 0;
    SimObjectId halloweenDecalRId = 0;
    SimObjectId halloweenFootPuffId = 0;
    SimObjectId footPuffId = 0;
    SimObjectId dustId = 0;
    SimObjectId splashId = 0;
    SimObjectId splashEmitterId[SplashEmitterCount] = {};

    // Derived by preload.
    F32 runSurfaceCos = 0.0f;
    F32 jumpSurfaceCos = 0.0f;
    S32 pickupDelta = 0;
    S32 boneNode[BoneCount];
    S32 recoilSequence[RecoilCount];
    ActionAnimation actionList[MaxActions];
    U32 actionCount = 0;
    U32 lookAction = 0;

private:
    void resolveReceivedSounds();
    void resolveReceivedEffects();
    bool assembleShape(char* errorText, U32 errorTextSize);
    void buildActionList(class TSShapeInstance& instance);
    void computeGroundMotion(class TSShapeInstance& instance, class TSAnimThread* thread,
                             ActionAnimation& action);

    PlayerShapeAssembly mAssembly;
};

DECLARE_DATABLOCK_PTR_TYPE(PlayerData);

// The object as a PlayerData, or null when it is none (or null).
PlayerData* asPlayerData(SimObject* object);
