// The adapters over the pack's own effect objects: a model, a static shape, a light, a
// mooring and a projectile. Each creates its object at the first driven update (the
// projectile at start), places it every update and releases it: models may go on as
// residue, projectiles live on by themselves, the others are deleted with their effect.
#pragma once

#include "game/projectile.h"
#include "game/staticShapeData.h"
#include "spk/spkEffectAdapterDesc.h"
#include "spk/spkEffectWrapper.h"
#include "spk/spkLight.h"
#include "spk/spkModel.h"
#include "spk/spkMooring.h"

class spkProjectile;
class spkStaticShape;

class spkEA_Model : public spkEffectWrapper {
public:
    ~spkEA_Model() override;
    void bindEffectData(SimDataBlock* effect) override;
    bool ea_start() override;
    bool ea_update(F32 dt) override;
    void releaseEffectObject(bool wasStopped) override;
    void setObjectScope(bool inScope) override;
    void boxCenter(Point3F& out) override;
    TSShape* effectShape() override;
    TSShapeInstance* effectShapeInstance() override;
    void onDeleteNotify(SimObject* object) override;

    spkModel* model() const { return mModel; }

private:
    spkModelData* mModelData = nullptr;
    spkModel* mModel = nullptr;
    bool mCreated = false;
};

class spkEA_StaticShape : public spkEffectWrapper {
public:
    ~spkEA_StaticShape() override;
    void bindEffectData(SimDataBlock* effect) override;
    bool ea_start() override;
    bool ea_update(F32 dt) override;
    void releaseEffectObject(bool wasStopped) override;
    void setObjectScope(bool inScope) override;
    TSShape* effectShape() override;
    TSShapeInstance* effectShapeInstance() override;
    void onDeleteNotify(SimObject* object) override;

    spkStaticShape* shape() const { return mShape; }

private:
    void deleteShape();

    StaticShapeData* mShapeData = nullptr;
    spkStaticShape* mShape = nullptr;
    bool mCreated = false;
    bool mFadingOut = false;
};

class spkEA_Light : public spkEffectWrapper {
public:
    ~spkEA_Light() override;
    void bindEffectData(SimDataBlock* effect) override;
    bool ea_start() override;
    bool ea_update(F32 dt) override;
    void releaseEffectObject(bool wasStopped) override;
    void setObjectScope(bool inScope) override;
    void onDeleteNotify(SimObject* object) override;

    spkLight* light() const { return mLight; }

private:
    void deleteLight();

    spkLightData* mLightData = nullptr;
    spkLight* mLight = nullptr;
    bool mCreated = false;
};

class spkEA_Mooring : public spkEffectWrapper {
public:
    ~spkEA_Mooring() override;
    void bindEffectData(SimDataBlock* effect) override;
    bool ea_start() override;
    bool ea_update(F32 dt) override;
    void onDeleteNotify(SimObject* object) override;

    spkMooring* mooring() const { return mMooring; }

private:
    spkMooringData* mMooringData = nullptr;
    spkMooring* mMooring = nullptr;
    bool mCreated = false;
};

class spkEA_Projectile : public spkEffectWrapper {
public:
    ~spkEA_Projectile() override;
    void bindEffectData(SimDataBlock* effect) override;
    // Done once launched (or skipped out of scope): the projectile flies on by itself.
    bool isDone() override { return mLaunched; }
    bool ea_start() override;
    bool ea_update(F32 dt) override;
    void releaseEffectObject(bool wasStopped) override;

    // The projectile made at start, until it is launched or dropped.
    spkProjectile* pendingProjectile() const { return mProjectile; }

private:
    void dropProjectile();

    ProjectileData* mProjectileData = nullptr;
    spkProjectile* mProjectile = nullptr;
    bool mLaunched = false;
};

// Fires one projectile of the datablock from the wrapper's position toward its aim position;
// the source is the position constraint's shape. Logs and answers false when it does not
// register.
bool spkLaunchProjectile(spkEffectWrapper* wrapper, spkProjectile* projectile, ProjectileData* data,
                         const char* failureMessage);

class spkEA_ModelDesc
    : public spkExactAdapterDesc<spkModelData, spkEA_Model, spkEffectSides::Client> {};

class spkEA_StaticShapeDesc
    : public spkExactAdapterDesc<StaticShapeData, spkEA_StaticShape, spkEffectSides::Server> {};

class spkEA_LightDesc
    : public spkExactAdapterDesc<spkLightData, spkEA_Light, spkEffectSides::Client> {};

class spkEA_MooringDesc
    : public spkExactAdapterDesc<spkMooringData, spkEA_Mooring, spkEffectSides::Both> {
public:
    bool runsOnServer(const spkEffectWrapperData* data) const override;
    bool runsOnClient(const spkEffectWrapperData* data) const override;
};

class spkEA_ProjectileDesc
    : public spkExactAdapterDesc<ProjectileData, spkEA_Projectile, spkEffectSides::Server> {
public:
    bool needsExplicitStop(const spkEffectWrapperData*) const override { return false; }
};
