// ExplosionData and Explosion: the client-side effect played where something blows up or
// hits. The creator gives the explosion its datablock and transform, places it and
// registers it; it then runs by itself and deletes itself.
#pragma once

#include "game/gameBase.h"

class ExplosionData : public GameBaseData {
public:
    DECLARE_CONOBJECT(ExplosionData, GameBaseData);
};

DECLARE_DATABLOCK_PTR_TYPE(ExplosionData);

// The object as a ExplosionData, or null when it is none (or null).
ExplosionData* asExplosionData(SimObject* object);

class Explosion : public GameBase {
public:
    DECLARE_CONOBJECT(Explosion, GameBase);

    Explosion();

    bool onAdd() override;
    bool onNewDataBlock(GameBaseData* dataBlock) override;

    // Before registration: the position (the rotation kept), the surface normal and the
    // strength.
    void placeAt(const Point3F& position, const Point3F& normal, F32 strength = 1.0f);

    ExplosionData* explosionData() const { return mExplosionData; }
    const Point3F& normal() const { return mNormal; }

private:
    ExplosionData* mExplosionData = nullptr;
    Point3F mNormal = Point3F(0.0f, 0.0f, 1.0f);
    F32 mStrength = 1.0f;
    F32 mFogAmount = 0.0f;
};
