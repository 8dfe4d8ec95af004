// WheeledVehicle: the car-like vehicle: up to eight wheels hanging from springs at the hubs
// of its shape, each with the tire and spring script gives it. Every sub-step a ray per
// wheel finds the ground, springs, dampers and anti-sway bars push the body, wheel spin
// turns into traction through a tire deformation model within a friction circle, and the
// engine and brakes act on the spin. Clients animate springs, steering and brake lights,
// throw tire dust and play engine, squeal and jet sounds.
// Files: wheeledVehicle.cpp (life, wheels, script methods, replication),
// wheeledVehiclePhysics.cpp (the move, the wheel rays, the force model),
// wheeledVehicleFrame.cpp (the client frame), wheeledVehicleRender.cpp (render images, the
// tires drawn and the shadow).
#pragma once

#include "game/vehicles/vehicle.h"
#include "game/vehicles/wheeledVehicleData.h"

#include <memory>

class ShapeInstanceDetail;
class TSAnimThread;
class TSShapeInstance;

class WheeledVehicle : public Vehicle {
public:
    DECLARE_CONOBJECT(WheeledVehicle, Vehicle);

    static constexpr U32 WheelMask = 0x1000000;
    static constexpr U32 NextFreeMask = 0x2000000;
    // Terrain, interiors, static shapes, avatars, vehicles, vehicle blockers and static TS
    // objects.
    static constexpr U32 CollisionMask = 0x103600C;
    static constexpr U32 MaxWheels = WheeledVehicleData::MaxWheels;

    struct Wheel {
        WheeledVehicleTire* tire = nullptr;
        WheeledVehicleSpring* spring = nullptr;
        WheeledVehicleData::Wheel* data = nullptr;
        F32 extension = 1.0f;
        F32 avel = 0.0f;
        F32 apos = 0.0f;
        F32 Dy = 0.0f;
        F32 Dx = 0.0f;
        bool surfaceContact = false;
        Point3F surfaceNormal;
        U32 surfaceMaterial = 0;
        Point3F surfacePoint;
        SceneObject* surfaceObject = nullptr;
        std::unique_ptr<TSShapeInstance> shapeInstance;
        // The tire shape's detail, chosen with the body's.
        std::unique_ptr<ShapeInstanceDetail> detail;
        TSAnimThread* springThread = nullptr;
        F32 steering = 0.0f;
        bool powered = true;
        bool slipping = false;
        F32 torqueScale = 0.0f;
        F32 slip = 0.0f;
        ParticleEmitter* emitter = nullptr;

        bool isComplete() const { return tire && spring; }
    };

    WheeledVehicle();
    ~WheeledVehicle() override;

    bool onAdd() override;
    void onRemove() override;
    U32 nextFreeMask() const override { return NextFreeMask; }
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    bool emitPolygons(AbstractPolyList* list, const Box3F& box, const Point3F& sphereCenter,
                      F32 sphereRadius) override;
    bool onNewDataBlock(GameBaseData* dataBlock) override;
    void advanceFrame(F32 seconds) override;
    void writeControlState(GameConnection* connection, BitStream* stream) override;
    void readControlState(GameConnection* connection, BitStream* stream) override;
    // ---- wheeledVehicleRender.cpp ----
    // Once per pass: the details of the body, the tires and the images, then the images and
    // the body queued as every shape queues them.
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    // The vehicle, then each tire at its hub, steered, spun and turned outward.
    void drawShape(SceneRenderPass* pass, SceneRenderImage* image) override;
    // One shadow along the scene's shape-shadow direction, tires included.
    void drawShadow(F32 distance, F32 fade) override;
    void renderPartsIntoShadowMask(ShapeShadow& shadow, F32 projectedSize) override;
    // Where a tire is drawn, in the vehicle's space: at the hub lowered by the spring's
    // travel, steered about z, spun about x, and turned to face outward.
    Matrix44F wheelTransform(const Wheel& wheel) const;

    void applyMove(const MoveCommand* move) override;
    void updateForces(F32 dt) override;
    U32 getCollisionMask() const override { return CollisionMask; }

    // The script methods' work; false (with the warning) for a bad index.
    bool setWheelSteering(S32 index, F32 factor);
    bool setWheelPowered(S32 index, bool powered);
    bool setWheelTire(S32 index, WheeledVehicleTire* tire);
    bool setWheelSpring(S32 index, WheeledVehicleSpring* spring);
    S32 getWheelCount() const;

    WheeledVehicleData* wheeledData() const { return mWheeledData; }
    const Wheel& wheel(U32 index) const { return mWheels[index]; }
    Wheel& wheel(U32 index) { return mWheels[index]; }
    bool isBraking() const { return mBraking; }

protected:
    // ---- wheeledVehiclePhysics.cpp ----
    void extendWheels();

    // ---- wheeledVehicleFrame.cpp ----
    void updateSquealSound(F32 level);
    void updateEngineSound(F32 level);
    void updateJetSound();
    void updateWheelThreads();
    void updateWheelParticles(F32 dt);

    // A bad index logs the method's warning.
    bool validWheel(S32 index, const char* method) const;
    void resetWheels();
    void rebuildTireShape(Wheel& wheel);
    void stopSounds();

    WheeledVehicleData* mWheeledData = nullptr;
    Wheel mWheels[MaxWheels];
    bool mBraking = false;
    TSAnimThread* mTailLightThread = nullptr;
    TSAnimThread* mSteeringThread = nullptr;
    U32 mJetSound = 0;
    U32 mEngineSound = 0;
    U32 mSquealSound = 0;
};
