// ShapeBaseData: the datablock of every shape-based object: its shape file, render, advert,
// destruction, physics, damage, camera and usability settings, the stream that carries them
// to clients, and the preload that loads the shape and finds its named nodes.
#pragma once

#include "core/resManager.h"
#include "game/gameBaseData.h"
#include "math/mColor.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"

#include <memory>

class DebrisData;
class ExplosionData;
class TSShape;

class ShapeBaseData : public GameBaseData {
public:
    DECLARE_CONOBJECT(ShapeBaseData, GameBaseData);

    static constexpr U32 MountPointCount = 32;
    static constexpr U32 ToonColorCount = 8;
    enum ToonColor : U32 {
        ToonOutl0 = 0,
        ToonFill = 4,
        ToonFillS = 5,
        ToonFillH = 6,
        ToonFillHS = 7,
    };
    static constexpr F32 LookatOffsetPrecision = 0.01f;

    ShapeBaseData();
    ~ShapeBaseData() override;

    static void registerFields();
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;
    bool preloadResources(bool server, char* errorText, U32 errorTextSize) override;

    // The loaded shape, or null before preload (or without a shape file).
    TSShape* shape() const;
    ResourceObject* shapeResource() const { return mShape.getEntry(); }
    // The values every stream compares its floats against.
    static const ShapeBaseData& defaults();

    // Whether the shape, shrunk to 90 % about its centre, stands at the transform without
    // meeting a polygon of an interior or static shape on the server; false without a shape.
    bool checkDeployPos(const Matrix44F& transform) const;
    // The transform at position whose up axis is the surface normal.
    static Matrix44F deployTransform(const Point3F& position, const Point3F& normal);

    // Render
    StringTableEntry shapeFile = nullptr;
    StringTableEntry cloakTexture = nullptr;
    StringTableEntry cloakTextureMode1 = nullptr;
    StringTableEntry cubeMapTexture = nullptr;
    bool toonShaded = false;
    bool toonUseAmbient = true;
    S32 toonStyle = 3;
    S32 todiDadoWidth = 3;
    StringTableEntry toonLightMapTexture = nullptr;
    // Outl0..Outl3, Fill, FillS, FillH, FillHS: the order of the stream.
    ColorF toonColors[ToonColorCount];
    F32 toonMaxThicknessDist = 10000.0f;
    bool emap = false;
    // Brackenloft
    bool advert = false;
    S32 advertXComp = 1;
    S32 advertYComp = 2;
    S32 advertXFlip = 0;
    S32 advertYFlip = -1;
    bool isNPC = false;
    StringTableEntry talkToMeMsg = nullptr;
    // Destruction
    ExplosionData* explosion = nullptr;
    ExplosionData* underwaterExplosion = nullptr;
    DebrisData* debris = nullptr;
    bool renderWhenDestroyed = true;
    StringTableEntry debrisShapeName = nullptr;
    // Dynamic shadows: none while shadowOffLevel exceeds the shadow level, a generic blob
    // while shadowBlobLevel does; shadowOriginNode (-1 for none) moves the shadow with it.
    F32 shadowOffLevel = 2.0f;
    F32 shadowBlobLevel = 2.0f;
    S32 shadowOriginNode = -1;
    // Physics
    F32 mass = 1.0f;
    F32 drag = 0.0f;
    F32 density = 1.0f;
    // Damage/Energy
    F32 maxEnergy = 0.0f;
    F32 maxDamage = 1.0f;
    F32 disabledLevel = 1.0f;
    F32 destroyedLevel = 1.0f;
    F32 repairRate = 0.0033f;
    bool inheritEnergyFromMount = false;
    bool isInvincible = false;
    // Camera
    F32 cameraMaxDist = 0.0f;
    F32 cameraMinDist = 0.2f;
    Point3F cameraLookatOffset = Point3F(0.0f, 0.0f, 0.0f);
    F32 cameraDefaultFov = 90.0f;
    F32 cameraMinFov = 5.0f;
    F32 cameraMaxFov = 120.0f;
    bool firstPersonOnly = false;
    bool useEyePoint = false;
    bool observeThroughObject = false;
    // Misc
    bool aiAvoidThis = false;
    bool computeCRC = false;
    // Usability
    bool interruptible = false;
    StringTableEntry playerAnimReach = nullptr;
    StringTableEntry playerAnimActivate = nullptr;
    F32 activateRange = 0.0f;

    // Filled by preload (node indices -1 when absent) or set by derived datablocks.
    U32 mShapeCrc = 0;
    S32 eyeNode = -1;
    S32 handNode = -1;
    S32 cameraNode = -1;
    S32 extraNode = -1;
    S32 mountPointNode[MountPointCount];
    S32 damageSequence = -1;
    S32 destroyedSequence = -1;
    // Ids of the destruction datablocks known before the datablocks themselves.
    SimObjectId explosionId = 0;
    SimObjectId underwaterExplosionId = 0;
    SimObjectId debrisId = 0;

    // The debris shape loaded by a client's preload; null without one.
    ResourceObject* debrisShapeEntry() const { return mDebrisShape.getEntry(); }
    // The debris a destruction's pieces fly as: debris, or else one of default values made
    // on first need and kept with this datablock.
    DebrisData* debrisForPieces();

private:
    void resolveDestructionBlocks();
    bool loadDebrisShape(char* errorText, U32 errorTextSize, bool& result);
    bool loadShape(bool server, char* errorText, U32 errorTextSize);
    void findNodes();

    ResourceHandle mShape;
    ResourceHandle mDebrisShape;
    std::unique_ptr<DebrisData> mDefaultDebris;
};

DECLARE_DATABLOCK_PTR_TYPE(ShapeBaseData);

// The object as a ShapeBaseData, or null when it is none (or null).
ShapeBaseData* asShapeBaseData(SimObject* object);
