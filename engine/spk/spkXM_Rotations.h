// Modifiers that turn an effect: aiming it at its aim constraint (or only turning it
// about the vertical towards it), a random orientation drawn once per effect, and a spin
// about an axis at a set rate.
//
// Streams, after the parent's: aim aimZOnly (byte); random rotation axis (three f32),
// thetaMin, thetaMax, phiMin, phiMax (f32); spin spinAxis (three f32), spinAngle,
// spinRate (f32).
#pragma once

#include "spk/spkXM_Base.h"

class spkXM_AimData : public spkXM_WeightedBaseData {
public:
    DECLARE_CONOBJECT(spkXM_AimData, spkXM_WeightedBaseData);
    static void registerFields();
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;
    spkXM_Base* createModifier(spkEffectWrapper* wrapper, bool onServer) override;

    bool aimZOnly = false;
};

class spkXM_RandomRotData : public spkXM_BaseData {
public:
    DECLARE_CONOBJECT(spkXM_RandomRotData, spkXM_BaseData);
    static void registerFields();
    bool onAdd() override;
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;
    spkXM_Base* createModifier(spkEffectWrapper* wrapper, bool onServer) override;

    Point3F axis = Point3F(0.0f, 0.0f, 1.0f);
    F32 thetaMin = 0.0f;
    F32 thetaMax = 360.0f;
    F32 phiMin = 0.0f;
    F32 phiMax = 360.0f;
};

class spkXM_SpinData : public spkXM_WeightedBaseData {
public:
    DECLARE_CONOBJECT(spkXM_SpinData, spkXM_WeightedBaseData);
    static void registerFields();
    bool onAdd() override;
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;
    spkXM_Base* createModifier(spkEffectWrapper* wrapper, bool onServer) override;

    Point3F spinAxis = Point3F(0.0f, 0.0f, 1.0f);
    F32 spinAngle = 0.0f; // degrees
    F32 spinRate = 0.0f;  // degrees per second
};

// ZOnly: the aim point is taken at the effect's own height.
template <bool Weighted, bool ZOnly> class spkXM_AimKind : public spkXM_WeightedBase {
public:
    spkXM_AimKind(spkEffectWrapper* wrapper, spkXM_AimData* data)
        : spkXM_WeightedBase(wrapper, data) {}
    void applyModifier(F32 dt, F32 elapsed, Point3F& position, Matrix44F& orientation,
                       Point3F& aimPosition, Point3F& scale) override;

private:
    // The first aim constraint found serves for the rest of the effect.
    spkConstraint* mAim = nullptr;
};
using spkXM_Aim_fixed = spkXM_AimKind<false, false>;
using spkXM_Aim_weighted = spkXM_AimKind<true, false>;
using spkXM_Aim_fixed_z = spkXM_AimKind<false, true>;
using spkXM_Aim_weighted_z = spkXM_AimKind<true, true>;

class spkXM_RandomRot : public spkXM_Base {
public:
    spkXM_RandomRot(spkEffectWrapper* wrapper, spkXM_RandomRotData* data);
    void applyModifier(F32 dt, F32 elapsed, Point3F& position, Matrix44F& orientation,
                       Point3F& aimPosition, Point3F& scale) override;

private:
    Matrix44F mOrientation;
};

template <bool Weighted> class spkXM_SpinKind : public spkXM_WeightedBase {
public:
    spkXM_SpinKind(spkEffectWrapper* wrapper, spkXM_SpinData* data);
    void applyModifier(F32 dt, F32 elapsed, Point3F& position, Matrix44F& orientation,
                       Point3F& aimPosition, Point3F& scale) override;

private:
    Point3F mAxis;
    F32 mAngle; // radians, kept from frame to frame
    F32 mRate;  // degrees per second of the wrapper's time
};
using spkXM_Spin_fixed = spkXM_SpinKind<false>;
using spkXM_Spin_weighted = spkXM_SpinKind<true>;
