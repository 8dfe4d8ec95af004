// The wheeled vehicle's datablocks: WheeledVehicleTire (a kind of tire: shape, friction and
// the stiffness of its deformation model), WheeledVehicleSpring (a kind of suspension
// spring) and WheeledVehicleData (sounds, tire dust, wheel speed, engine and brakes, and the
// hubs each side finds in the vehicle's shape at preload). Tires and springs are given per
// wheel by script, so one vehicle datablock may carry different ones on different wheels.
#pragma once

#include "console/dataBlockPtrType.h"
#include "core/resManager.h"
#include "game/vehicles/vehicleData.h"

class TSShape;

class WheeledVehicleTire : public SimDataBlock {
public:
    DECLARE_CONOBJECT(WheeledVehicleTire, SimDataBlock);

    static void registerFields();
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;
    // Loads the shape and takes the radius from its bounds; no shape keeps the radius.
    bool preloadResources(bool server, char* errorText, U32 errorTextSize) override;
    TSShape* shape() const;
    ResourceObject* shapeResource() const { return mShape.getEntry(); }

    StringTableEntry shapeFile = nullptr;
    // Not read by the physics; script is expected to set it.
    F32 mass = 1.0f;
    F32 radius = 0.6f;
    F32 staticFriction = 1.0f;
    F32 kineticFriction = 0.5f;
    F32 restitution = 1.0f;
    F32 lateralForce = 10.0f;
    F32 lateralDamping = 1.0f;
    F32 lateralRelaxation = 1.0f;
    F32 longitudinalForce = 10.0f;
    F32 longitudinalDamping = 1.0f;
    F32 longitudinalRelaxation = 1.0f;

private:
    ResourceHandle mShape;
};

class WheeledVehicleSpring : public SimDataBlock {
public:
    DECLARE_CONOBJECT(WheeledVehicleSpring, SimDataBlock);

    static void registerFields();
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;

    F32 length = 1.0f;
    F32 force = 10.0f;
    F32 damping = 1.0f;
    F32 antiSwayForce = 1.0f;
};

class WheeledVehicleData : public VehicleData {
public:
    DECLARE_CONOBJECT(WheeledVehicleData, VehicleData);

    static constexpr U32 MaxWheels = 8;
    enum Sound : U32 {
        JetSound = 0,
        EngineSound = 1,
        SquealSound = 2,
        WheelImpactSound = 3,
        SoundCount = 4,
    };

    // A hub found in the shape.
    struct Wheel {
        S32 opposite = -1;
        Point3F pos = Point3F(0.0f, 0.0f, 0.0f);
        S32 springNode = -1;
        S32 springSequence = -1;
        F32 springLength = 0.0f;
    };

    WheeledVehicleData();
    static void registerFields();
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;
    bool preloadResources(bool server, char* errorText, U32 errorTextSize) override;
    // Pairs the wheel with the first earlier one within 0.5 in y, taking its position
    // mirrored in x; true when a partner was found.
    bool mirrorWheel(Wheel* wheel);

    AudioProfile* sound[SoundCount] = {};
    SimObjectId soundId[SoundCount] = {};
    ParticleEmitterData* tireEmitter = nullptr;
    SimObjectId tireEmitterId = 0;
    F32 maxWheelSpeed = 40.0f;
    F32 engineTorque = 1.0f;
    F32 engineBrake = 1.0f;
    F32 brakeTorque = 1.0f;
    // Filled by preload on each side.
    Wheel wheel[MaxWheels];
    S32 wheelCount = 0;
    S32 steeringSequence = -1;
    S32 brakeLightSequence = -1;
};

DECLARE_DATABLOCK_PTR_TYPE(WheeledVehicleTire);
DECLARE_DATABLOCK_PTR_TYPE(WheeledVehicleSpring);
DECLARE_DATABLOCK_PTR_TYPE(WheeledVehicleData);
