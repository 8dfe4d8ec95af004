// Item: a shape lying in the world to be picked up or used. It falls, bounces and slides
// with simple physics of its own (gravity, buoyancy, drag, friction, elasticity, a speed
// limit), may stick to terrain and interiors, and rests until something moves it. It
// ignores one object (the one that threw or dropped it) while it leaves that object.
// Files: item.cpp (life, datablock, placement), itemPhysics.cpp (the tick's physics),
// itemPacking.cpp (the ghost update and the datablock stream), itemMethods.cpp,
// itemLight.cpp.
#pragma once

#include "collision/boxConvex.h"
#include "collision/convex.h"
#include "console/dataBlockPtrType.h"
#include "game/shapeBase.h"
#include "game/shapeBaseData.h"
#include "math/mColor.h"
#include "sceneGraph/lightManager.h"

class ItemData : public ShapeBaseData {
public:
    DECLARE_CONOBJECT(ItemData, ShapeBaseData);

    enum LightType : S32 { NoLight = 0, ConstantLight = 1, PulsingLight = 2 };

    ItemData();
    static void registerFields();
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;

    StringTableEntry pickUpName = nullptr;
    F32 friction = 0.0f;
    F32 elasticity = 0.0f;
    bool sticky = false;
    F32 gravityMod = 1.0f;
    // 0 or less: no limit.
    F32 maxVelocity = -1.0f;
    // Extra type-mask bits; only DynamicTypeBits are applied.
    S32 dynamicType = 0;
    S32 lightType = NoLight;
    ColorF lightColor = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
    S32 lightTime = 1000;
    F32 lightRadius = 10.0f;
    bool lightOnlyStatic = false;

    static constexpr U32 DynamicTypeBits = 0x48000000;
};

DECLARE_DATABLOCK_PTR_TYPE(ItemData);

class Item : public ShapeBase {
public:
    DECLARE_CONOBJECT(Item, ShapeBase);

    // Ghost-update bits beside ShapeBase's.
    static constexpr U32 NoWarpMask = 0x80;
    static constexpr U32 CollisionMask = 0x800000;
    static constexpr U32 PositionMask = 0x1000000;
    static constexpr U32 RotationMask = 0x2000000;
    static constexpr U32 RotateFlagMask = 0x4000000;
    // What items collide with: terrain, interiors, static shapes, avatars, vehicles and
    // static TS objects.
    static constexpr U32 ItemCollisionMask = 0x101600C;
    static constexpr U32 CollisionTimeoutTicks = 15;

    Item();
    ~Item() override;

    static void registerFields();
    static void registerGlobals();

    bool onAdd() override;
    void onRemove() override;
    bool onNewDataBlock(GameBaseData* dataBlock) override;
    void onDeleteNotify(SimObject* object) override;
    U32 nextFreeMask() const override { return RotateFlagMask << 1; }
    // Keeps the position; turned about z only, or not at all while rotating.
    void setTransform(const Matrix44F& transform) override;
    Point3F getVelocity() const override { return mVelocity; }
    void setVelocity(const Point3F& velocity) override;
    // Replaces the velocity with impulse / mass; the point is not used.
    void applyImpulse(const Point3F& position, const Point3F& impulse) override;
    void tick(const MoveCommand* move) override;
    void blendTicks(F32 fraction) override;
    void drawShape(SceneRenderPass* pass, SceneRenderImage* image) override;
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    // The object box, kept axis-aligned, as one convex for each querier.
    void collectConvexes(const Box3F& query, Convex* querier) override;
    // A client item's light while its type is not NoLight (and, with lightOnlyStatic, while
    // it is static): constant or pulsing, faded with the item.
    void registerLights(LightManager* manager, bool staticLighting) override;
    // The object box at the position, scaled, unrotated.
    bool emitPolygons(AbstractPolyList* list, const Box3F& box, const Point3F& sphereCenter,
                      F32 sphereRadius) override;

    // The object the item ignores, watched for deletion, for timeoutTicks ticks.
    void setCollisionTimeout(ShapeBase* object, U32 timeoutTicks = CollisionTimeoutTicks);
    ShapeBase* collisionObject() const { return mCollisionObject; }
    ItemData* itemData() const { return mItemData; }
    bool isAtRest() const { return mAtRest; }
    bool isStatic() const { return mStatic; }
    bool isRotating() const { return mRotate; }
    void setRotating(bool rotate);
    bool isCollideable() const { return mCollideable; }
    const Point3F& lastStickyPos() const { return mLastStickyPos; }
    const Point3F& lastStickyNormal() const { return mLastStickyNormal; }

    // "Item::minWarpTicks", "Item::maxWarpTicks".
    static F32 smMinWarpTicks;
    static S32 smMaxWarpTicks;

    // The interpolation record: the end of the last tick and the way back to its start.
    struct Delta {
        Point3F position = Point3F(0.0f, 0.0f, 0.0f);
        Point3F positionVector = Point3F(0.0f, 0.0f, 0.0f);
        F32 blend = 1.0f;
        S32 warpTicks = 0;
        Point3F warpOffset = Point3F(0.0f, 0.0f, 0.0f);
    };
    const Delta& delta() const { return mDelta; }

protected:
    void updateVelocity(F32 seconds);
    void updateWorkingCollisionSet(F32 seconds);
    void updatePosition(F32 seconds);
    // Off a surface of normal n met at speed into it; true when it moves.
    bool bounce(const Point3F& normal, F32 speedInto, SceneObject* object);
    void stick(const Point3F& point, const Point3F& normal);
    void leaveRest();
    // Server, after a move: collisions, a sticky landing and the liquid entered or left.
    void reportAfterMove(bool stuck);
    void reportLiquid();
    void joinLightSet();
    bool spreadCorrection(const Point3F& position, F32 oldSpeed, Matrix44F& transform);

    ItemData* mItemData = nullptr;
    bool mCollideable = false;
    bool mStatic = false;
    bool mRotate = false;
    Point3F mVelocity = Point3F(0.0f, 0.0f, 0.0f);
    bool mAtRest = true;
    S32 mAtRestCounter = 0;
    bool mInLiquid = false;
    ShapeBase* mCollisionObject = nullptr;
    U32 mCollisionTimeout = 0;
    Point3F mLastStickyPos = Point3F(0.0f, 0.0f, 0.0f);
    Point3F mLastStickyNormal = Point3F(0.0f, 0.0f, 0.0f);
    Delta mDelta;
    LightDescription mLight;
    U32 mLightStartMs = 0;
    OrthoBoxConvex mConvex;
    Box3F mWorkingQueryBox;
    bool mWorkingQueryBoxSet = false;
};
