// StaticShapeData: the datablock of placed scenery shapes; it adds type-mask bits to its
// objects, lets them draw shadows and shows damage through the shape's sequences named
// "Damage" and "Destroyed". ScopeAlwaysShapeData is the same for shapes every client
// receives.
#pragma once

#include "game/shapeBaseData.h"

class StaticShapeData : public ShapeBaseData {
public:
    DECLARE_CONOBJECT(StaticShapeData, ShapeBaseData);

    // Only these bits of dynamicType reach an object's type mask.
    static constexpr U32 DynamicTypeBits = 0x40ffffff;
    static constexpr F32 ShadowDetail = 0.01f;
    static constexpr F32 FullShadowDetail = 0.4f;

    // The sequences the damage level and the Destroyed state pose.
    static constexpr const char* DamageSequenceName = "Damage";
    static constexpr const char* DestroyedSequenceName = "Destroyed";

    StaticShapeData();
    static void registerFields();
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;
    // The shape's damage and destroyed sequences (-1 when it has none), on both sides.
    bool preloadResources(bool server, char* errorText, U32 errorTextSize) override;

    bool noIndividualDamage = false;
    S32 dynamicType = 0;
    // The "$Pref::shadows" levels from which a shadow, and a full-size one, is drawn.
    F32 shadowDetailLevel = ShadowDetail;
    F32 fullShadowDetailLevel = FullShadowDetail;
};

class ScopeAlwaysShapeData : public StaticShapeData {
public:
    DECLARE_CONOBJECT(ScopeAlwaysShapeData, StaticShapeData);
};
