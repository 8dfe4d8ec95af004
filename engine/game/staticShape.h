// StaticShape: placed scenery that physics does not move (props, machines, screens, the
// game stations): a shape with a powered and an on switch for scripts, its own transform
// and scale in the ghost update, and its lighting record. ScopeAlwaysShape is one that
// every client always receives.
#pragma once

#include "game/shapeBase.h"
#include "game/staticShapeData.h"

class StaticShape : public ShapeBase {
public:
    DECLARE_CONOBJECT(StaticShape, ShapeBase);

    enum StaticShapeMask : U32 {
        PositionMask = 0x400000, // transform and scale
        LightingMask = 0x800000,
        NextFreeMask = 0x1000000,
    };

    StaticShape();
    ~StaticShape() override;

    static void registerFields();
    static void registerGlobals();

    bool isClassStaticShape() const override { return true; }
    bool onAdd() override;
    bool onNewDataBlock(GameBaseData* dataBlock) override;
    void onUnmount(ShapeBase* mount, S32 node) override;
    // On the server a new transform (or scale, which sets the transform again) is sent to
    // the ghosts: editors, scripts and the inspector move placed shapes this way.
    void setTransform(const Matrix44F& transform) override;
    void tick(const MoveCommand* move) override;
    void blendTicks(F32 fraction) override;
    U32 nextFreeMask() const override { return NextFreeMask; }
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    // Lit from the lighting record rather than by the default of scene objects.
    void setupLights() override;
    void resetLights() override;

    StaticShapeData* staticData() const { return mStaticData; }
    // The server's powered state; clients never know it.
    bool getPoweredState() const { return isServerObject() && mPoweredState; }
    // Only the server's state changes; it travels with the next update sent anyway.
    void setPoweredState(bool powered);
    bool getAmOn() const { return mAmOn; }
    // On the server the whole state is sent again.
    void setAmOn(bool on);

protected:
    // The parent's fields, then the "Lighting" group of the lighting record.
    static void registerShapeLightingFields();

private:
    StaticShapeData* mStaticData = nullptr;
    bool mPoweredState = false;
    bool mAmOn = true;
};

class ScopeAlwaysShape : public StaticShape {
public:
    DECLARE_CONOBJECT(ScopeAlwaysShape, StaticShape);

    ScopeAlwaysShape();
    static void registerFields();
    static void registerGlobals();
};
