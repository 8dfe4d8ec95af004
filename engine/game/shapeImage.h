// ShapeBaseImageData: the datablock of an image a shape object carries in one of its two
// image slots (a tool, a weapon, a held item): its shape, where it mounts, its mass and
// light, its shell casings, and a machine of up to 31 named states that the slot runs.
#pragma once

#include "core/resManager.h"
#include "game/gameBaseData.h"
#include "math/mColor.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"

class AudioProfile;
class DebrisData;
class ParticleEmitterData;
class ProjectileData;
class TSShape;

class ShapeBaseImageData : public GameBaseData {
public:
    DECLARE_CONOBJECT(ShapeBaseImageData, GameBaseData);

    static constexpr U32 MaxStates = 31;
    static constexpr U32 StateIndexBits = 5;
    static constexpr U32 StateEnumBits = 3;
    static constexpr U32 SequenceIndexBits = 16;
    static constexpr U32 LightTypeBits = 2;
    static constexpr U32 LightColorBits = 7;
    // The part of a long sequence name that names its flash sequence.
    static constexpr U32 FlashNameLength = 100;

    enum LightType : S32 { NoLight = 0, ConstantLight = 1, PulsingLight = 2, WeaponFireLight = 3 };
    enum LoadedState : S32 { IgnoreLoaded = 0, Loaded = 1, Empty = 2 };
    enum SpinState : S32 { IgnoreSpin = 0, StopSpin = 1, SpinUp = 2, SpinDown = 3, FullSpeed = 4 };
    enum RecoilState : S32 { NoRecoil = 0, LightRecoil = 1, MediumRecoil = 2, HeavyRecoil = 3 };

    // One state of the machine; transitions are state indices, -1 for none.
    struct StateData {
        StringTableEntry name = nullptr;
        struct Transitions {
            S32 loaded[2] = {-1, -1};  // not loaded, loaded
            S32 ammo[2] = {-1, -1};    // no ammo, ammo
            S32 target[2] = {-1, -1};  // no target, target
            S32 trigger[2] = {-1, -1}; // up, down
            S32 wet[2] = {-1, -1};     // not wet, wet
            S32 timeout = -1;
        } transition;
        bool ignoreLoadedForReady = false;
        bool fire = false;
        bool ejectShell = false;
        bool allowImageChange = true;
        bool scaleAnimation = true;
        bool direction = true;
        bool waitForTimeout = true;
        F32 timeoutValue = 0.0f;
        F32 energyDrain = 0.0f;
        S32 loaded = IgnoreLoaded;
        S32 spin = IgnoreSpin;
        S32 recoil = NoRecoil;
        bool flashSequence = false;
        S32 sequence = -1;
        S32 sequenceVis = -1;
        StringTableEntry script = nullptr;
        ParticleEmitterData* emitter = nullptr;
        AudioProfile* sound = nullptr;
        F32 emitterTime = 0.0f;
        S32 emitterNode = -1;
        // Ids received from the server, resolved by preload.
        SimObjectId emitterId = 0;
        SimObjectId soundId = 0;
    };

    ShapeBaseImageData();
    ~ShapeBaseImageData() override;

    static void registerFields();
    bool onAdd() override;
    bool preloadResources(bool server, char* errorText, U32 errorTextSize) override;
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;

    // The first state named name (any case); -1 for no name, 0 (logged) for no such state.
    S32 lookupState(const char* name) const;
    // The loaded shape, or null before preload.
    TSShape* shape() const;
    ResourceObject* shapeResource() const { return mShape.getEntry(); }

    bool emap = false;
    StringTableEntry shapeFile = nullptr;
    ProjectileData* projectile = nullptr;
    bool cloakable = true;
    S32 mountPoint = 0;
    Matrix44F mountOffset;
    Matrix44F eyeOffset;
    bool correctMuzzleVector = true;
    bool firstPerson = true;
    F32 mass = 0.0f;
    bool usesEnergy = false;
    F32 minEnergy = 2.0f;
    bool accuFire = false;
    // How an image in a slot lights its surroundings.
    S32 lightType = NoLight;
    ColorF lightColor = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
    S32 lightTime = 1000;
    F32 lightRadius = 10.0f;
    DebrisData* casing = nullptr;
    Point3F shellExitDir;
    F32 shellExitVariance = 20.0f;
    F32 shellVelocity = 1.0f;
    bool computeCRC = false;

    // The script's per-state arrays; onAdd builds the states from them.
    StringTableEntry stateName[MaxStates] = {};
    StringTableEntry stateTransitionLoaded[MaxStates] = {};
    StringTableEntry stateTransitionNotLoaded[MaxStates] = {};
    StringTableEntry stateTransitionAmmo[MaxStates] = {};
    StringTableEntry stateTransitionNoAmmo[MaxStates] = {};
    StringTableEntry stateTransitionTarget[MaxStates] = {};
    StringTableEntry stateTransitionNoTarget[MaxStates] = {};
    StringTableEntry stateTransitionWet[MaxStates] = {};
    StringTableEntry stateTransitionNotWet[MaxStates] = {};
    StringTableEntry stateTransitionTriggerUp[MaxStates] = {};
    StringTableEntry stateTransitionTriggerDown[MaxStates] = {};
    StringTableEntry stateTransitionTimeout[MaxStates] = {};
    F32 stateTimeoutValue[MaxStates] = {};
    bool stateWaitForTimeout[MaxStates];
    bool stateFire[MaxStates] = {};
    bool stateEjectShell[MaxStates] = {};
    F32 stateEnergyDrain[MaxStates] = {};
    bool stateAllowImageChange[MaxStates];
    bool stateDirection[MaxStates];
    S32 stateLoaded[MaxStates] = {};
    S32 stateSpin[MaxStates] = {};
    S32 stateRecoil[MaxStates] = {};
    StringTableEntry stateSequence[MaxStates] = {};
    bool stateSequenceRandomFlash[MaxStates] = {};
    AudioProfile* stateSound[MaxStates] = {};
    StringTableEntry stateScript[MaxStates] = {};
    ParticleEmitterData* stateEmitter[MaxStates] = {};
    F32 stateEmitterTime[MaxStates] = {};
    StringTableEntry stateEmitterNode[MaxStates] = {};
    bool stateIgnoreLoadedForReady[MaxStates] = {};

    // Built by onAdd and preload.
    StateData state[MaxStates];
    S32 fireState = -1;
    bool useEyeOffset = false;
    U32 mShapeCrc = 0;
    S32 retractNode = -1;
    S32 muzzleNode = -1;
    S32 ejectNode = -1;
    Matrix44F mountTransform;
    S32 ambientSequence = -1;
    S32 spinSequence = -1;
    bool isAnimated = false;
    bool hasFlash = false;
    // Ids received from the server, resolved by preload.
    SimObjectId projectileId = 0;
    SimObjectId casingId = 0;

private:
    void buildStates();
    void findFireState();
    void resolveReceivedBlocks();
    bool loadShape(bool server, char* errorText, U32 errorTextSize);
    void computeMountTransform();
    void resolveSequences();

    ResourceHandle mShape;
};

DECLARE_DATABLOCK_PTR_TYPE(ShapeBaseImageData);

// The object as a ShapeBaseImageData, or null when it is none (or null).
ShapeBaseImageData* asShapeBaseImageData(SimObject* object);
