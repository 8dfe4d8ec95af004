// Model, static-shape, light, mooring and projectile adapters.
#include "spk/spkEA_Objects.h"

#include "spk/spkChoreographer.h"
#include "spk/spkConstraint.h"
#include "spk/spkProjectile.h"
#include "spk/spkResidueMgr.h"
#include "spk/spkStaticShape.h"

#include "console/callbackText.h"
#include "core/log.h"
#include "game/shapeBase.h"
#include "ts/tsShapeInstance.h"


namespace {

// Gives an object an adapter made its datablock and registers it; on failure logs the
// message and deletes it.
template <class T> bool addOrDelete(T*& object, GameBaseData* data, const char* message) {
    // The datablock must be accepted before registration is tried; if it is refused, addToSim is
    // not called. Either failure clears the caller's pointer, so later updates and the destructor
    // treat the object as absent.
    if (object->setDataBlock(data) && object->addToSim()) {
        return true;
    }
    Con::logError("%s", message);
    delete object;
    object = nullptr;
    return false;
}

// The name a ghost of the effect's object registers as a constraint source; empty for none.
StringTableEntry ghostSourceName(const spkEffectWrapperData* data) {
    // Both the flag and a non-empty name are needed. Callers test the first character of the
    // result rather than comparing pointers.
    if (data->ghostIsConstraintSrc && data->effectName && data->effectName[0]) {
        return data->effectName;
    }
    return internString("");
}

} // namespace

// ---- Model ----

spkEA_Model::~spkEA_Model() {
    // A model still held at destruction is deleted at once; only releaseEffectObject can leave it
    // behind as a residue.
    if (mModel) {
        removeDeleteWatch(mModel);
        mModel->deleteSelf();
    }
}

void spkEA_Model::bindEffectData(SimDataBlock* effect) {
    mModelData = dynamic_cast<spkModelData*>(effect);
}

bool spkEA_Model::ea_start() {
    if (!mModelData) {
        Con::logError("spkEA_Model::ea_start() -- missing or incompatible datablock.");
        return false;
    }
    return true;
}

bool spkEA_Model::ea_update(F32) {
    if (!mCreated) {
        // Set before the attempt, so a failed model is not tried again each update and one deleted
        // from outside is not replaced.
        mCreated = true;
        mModel = new spkModel;
        if (!addOrDelete(mModel, mModelData,
                         "spkEA_Model::ea_update() -- effect failed to register.")) {
            return false;
        }
        addDeleteWatch(mModel);
        // The rate is fixed at creation: a rateFactor of 1 with a propagated time factor of 2
        // gives 0.5, and later changes to either are not followed.
        mModel->setRateFactor(mData->rateFactor / propagatedTimeFactor());
        mModel->sortPriority = mData->sortPriority;
    }
    if (!mModel) {
        return true;
    }
    // The datablock's fadeFactor caps the wrapper's fade: 0.8 at a fade of 0.5 shows 0.4. Without
    // fades, a factor of 1 or more leaves the model's own fadeValue untouched.
    if (fadesEnabled()) {
        mModel->fadeValue = mData->fadeFactor * fadeValue();
    } else if (mData->fadeFactor < 1.0f) {
        mModel->fadeValue = mData->fadeFactor;
    }
    mModel->setTransform(lastOrientation());
    mModel->setScale(lastScale());
    return true;
}

void spkEA_Model::releaseEffectObject(bool) {
    if (!mModel) {
        return;
    }
    // The wrapper stops watching before it gives the model up, because from here on the model
    // belongs to the residue manager or is being deleted.
    removeDeleteWatch(mModel);
    // Only a residue manager that keeps residues takes the model; otherwise it goes now.
    if (isInScope() && residueLifetime() > 0.0f && spkResidueMgr::instance() &&
        spkResidueMgr::smLimit > 0) {
        spkResidueMgr::addModelResidue(residueLifetime(), residueFade(), mModel);
    } else {
        mModel->deleteSelf();
    }
    mModel = nullptr;
}

void spkEA_Model::setObjectScope(bool inScope) {
    if (mModel) {
        mModel->visible = inScope;
    }
}

// Without a model the output is left as it was, so the caller must set a fallback value first.
void spkEA_Model::boxCenter(Point3F& out) {
    if (mModel) {
        out = mModel->getWorldBox().center();
    }
}

// The shape comes from the datablock and is available before the model exists; the instance below
// needs the live model and is null until the first update has made it.
TSShape* spkEA_Model::effectShape() {
    return mModelData ? mModelData->shape() : nullptr;
}

TSShapeInstance* spkEA_Model::effectShapeInstance() {
    return mModel ? mModel->shapeInstance() : nullptr;
}

void spkEA_Model::onDeleteNotify(SimObject* object) {
    if (object == mModel) {
        mModel = nullptr;
    }
    spkEffectWrapper::onDeleteNotify(object);
}

// ---- Static shape ----

spkEA_StaticShape::~spkEA_StaticShape() {
    deleteShape();
}

void spkEA_StaticShape::bindEffectData(SimDataBlock* effect) {
    mShapeData = dynamic_cast<StaticShapeData*>(effect);
}

bool spkEA_StaticShape::ea_start() {
    if (!mShapeData) {
        Con::logError("spkEA_StaticShape::ea_start() -- missing or incompatible datablock.");
        return false;
    }
    // The shape fades itself.
    setFadesEnabled(false);
    return true;
}

bool spkEA_StaticShape::ea_update(F32) {
    if (!mCreated) {
        mCreated = true;
        mShape = new spkStaticShape;
        StringTableEntry name = ghostSourceName(mData);
        // The source is set before registration, so the shape already carries its choreographer id
        // and name when it joins the simulation. With no name or no choreographer it is not a
        // source at all.
        if (name[0] && choreographer()) {
            mShape->setConstraintSource(choreographer()->choreographerId(), name);
        }
        if (!addOrDelete(mShape, mShapeData,
                         "spkEA_StaticShape::ea_update() -- effect failed to register.")) {
            return false;
        }
        addDeleteWatch(mShape);
        // Since ea_start turned the wrapper's fades off, the shape is told once to fade in and
        // runs the fade itself.
        if (fadeIn() > 0.0f) {
            mShape->startFade(fadeIn(), 0.0f, false);
        }
    }
    if (!mShape) {
        return true;
    }
    // The flag keeps startFade from being called again on every later update, which would restart
    // the fade. With a fade-out starting at 4 seconds, an update at exactly 4.0 still waits and
    // one at 4.03 starts it.
    if (!mFadingOut && fadeOutStart() < elapsed()) {
        mFadingOut = true;
        if (fadeOut() > 0.0f) {
            mShape->startFade(fadeOut(), 0.0f, true);
        }
    }
    mShape->setTransform(lastOrientation());
    mShape->setScale(lastScale());
    return true;
}

void spkEA_StaticShape::releaseEffectObject(bool) {
    deleteShape();
}

void spkEA_StaticShape::deleteShape() {
    if (!mShape) {
        return;
    }
    // Dropping the watch first keeps this deletion from coming back through onDeleteNotify.
    removeDeleteWatch(mShape);
    mShape->deleteSelf();
    mShape = nullptr;
}

void spkEA_StaticShape::setObjectScope(bool inScope) {
    if (mShape) {
        mShape->visible = inScope;
    }
}

TSShape* spkEA_StaticShape::effectShape() {
    return mShapeData ? mShapeData->shape() : nullptr;
}

TSShapeInstance* spkEA_StaticShape::effectShapeInstance() {
    return mShape ? mShape->getShapeInstance() : nullptr;
}

void spkEA_StaticShape::onDeleteNotify(SimObject* object) {
    if (object == mShape) {
        mShape = nullptr;
    }
    spkEffectWrapper::onDeleteNotify(object);
}

// ---- Light ----

spkEA_Light::~spkEA_Light() {
    deleteLight();
}

void spkEA_Light::bindEffectData(SimDataBlock* effect) {
    mLightData = dynamic_cast<spkLightData*>(effect);
}

bool spkEA_Light::ea_start() {
    if (!mLightData) {
        Con::logError("spkEA_Light::ea_start() -- missing or incompatible datablock.");
        return false;
    }
    return true;
}

bool spkEA_Light::ea_update(F32) {
    if (!mCreated) {
        mCreated = true;
        mLight = new spkLight;
        if (!addOrDelete(mLight, mLightData,
                         "spkEA_Light::ea_update() -- effect failed to register.")) {
            return false;
        }
        addDeleteWatch(mLight);
        // Scale.x serves as the brightness. Without fades it is read only here, at creation; with
        // fades it is multiplied in anew each update, so a fade of 0.25 at scale.x 2 gives 0.5.
        mLight->intensityFactor = lastScale().x;
    }
    if (!mLight) {
        return true;
    }
    if (fadesEnabled()) {
        mLight->intensityFactor = fadeValue() * lastScale().x;
    }
    mLight->setTransform(lastOrientation());
    return true;
}

void spkEA_Light::releaseEffectObject(bool) {
    deleteLight();
}

void spkEA_Light::deleteLight() {
    if (!mLight) {
        return;
    }
    removeDeleteWatch(mLight);
    mLight->deleteSelf();
    mLight = nullptr;
}

// Only an existing light is switched; before the first update and after release the call does
// nothing.
void spkEA_Light::setObjectScope(bool inScope) {
    if (mLight) {
        mLight->visible = inScope;
    }
}

// Forgets a light deleted by someone else, so that later updates skip it and deleteLight does not
// touch freed memory. The base class is told in either case.
void spkEA_Light::onDeleteNotify(SimObject* object) {
    if (object == mLight) {
        mLight = nullptr;
    }
    spkEffectWrapper::onDeleteNotify(object);
}

// ---- Mooring ----

spkEA_Mooring::~spkEA_Mooring() {
    if (mMooring) {
        removeDeleteWatch(mMooring);
        mMooring->deleteSelf();
    }
}

void spkEA_Mooring::bindEffectData(SimDataBlock* effect) {
    mMooringData = dynamic_cast<spkMooringData*>(effect);
}

bool spkEA_Mooring::ea_start() {
    if (!mMooringData) {
        Con::logError("spkEA_Mooring::ea_start() -- missing or incompatible datablock.");
        return false;
    }
    return true;
}

bool spkEA_Mooring::ea_update(F32) {
    if (!mCreated) {
        mCreated = true;
        StringTableEntry name = ghostSourceName(mData);
        // The id is passed only together with a usable name; otherwise it is 0. Both go in through
        // the constructor, so they are fixed before the mooring is registered.
        const U32 id = name[0] && choreographer() ? choreographer()->choreographerId() : 0;
        mMooring = new spkMooring(mMooringData->networking, id, name);
        if (!addOrDelete(mMooring, mMooringData,
                         "spkEA_Mooring::ea_update() -- effect failed to register.")) {
            return false;
        }
        addDeleteWatch(mMooring);
    }
    // Only the transform is passed on; the wrapper's scale and fade have no effect on a mooring.
    if (mMooring) {
        mMooring->setTransform(lastOrientation());
    }
    return true;
}

void spkEA_Mooring::onDeleteNotify(SimObject* object) {
    if (object == mMooring) {
        mMooring = nullptr;
    }
    spkEffectWrapper::onDeleteNotify(object);
}

namespace {

const spkMooringData* mooringDataOf(const spkEffectWrapperData* data) {
    return dynamic_cast<const spkMooringData*>(data->effect);
}

} // namespace

// This and runsOnClient are exact opposites, so a mooring runs on one side and not on both. An
// effect that is not mooring data counts as server-side, where ea_start then logs the error.
bool spkEA_MooringDesc::runsOnServer(const spkEffectWrapperData* data) const {
    const spkMooringData* mooring = mooringDataOf(data);
    return !mooring || (mooring->networking & CLIENT_ONLY) == 0;
}

bool spkEA_MooringDesc::runsOnClient(const spkEffectWrapperData* data) const {
    const spkMooringData* mooring = mooringDataOf(data);
    return mooring && (mooring->networking & CLIENT_ONLY) != 0;
}

// ---- Projectile ----

bool spkLaunchProjectile(spkEffectWrapper* wrapper, spkProjectile* projectile, ProjectileData* data,
                         const char* failureMessage) {
    spkConstraint* position = wrapper->positionConstraint();
    // The object behind the position constraint becomes the projectile's source. It is null when
    // there is no constraint or its object is not a ShapeBase.
    ShapeBase* source = position ? dynamic_cast<ShapeBase*>(position->getSceneObject()) : nullptr;
    // The direction runs from the wrapper's position to its aim point: from (0,0,0) to (0,10,0)
    // with a muzzle velocity of 50 gives (0,50,0). If the two points coincide, normalising is
    // skipped and the projectile starts with no velocity.
    Point3F velocity = wrapper->lastAimPosition() - wrapper->lastPosition();
    if (velocity.lengthSquared() > 0.0f) {
        velocity.normalize();
    }
    projectile->init(wrapper->lastPosition(), velocity * data->muzzleVelocity, source);
    if (!projectile->addToSim()) {
        Con::logError("%s", failureMessage);
        // This function takes over the projectile: it is deleted here on failure and left to the
        // simulation on success, so a caller must not delete it in either case.
        delete projectile;
        return false;
    }
    // The owner is the choreographer's object id written as text, or 0 without one. It is stored
    // in the spkOwner field after registration, once the launch has succeeded.
    const Con::IdText owner(S32(wrapper->choreographer() ? wrapper->choreographer()->getId() : 0));
    projectile->setFieldByName(internString("spkOwner"), nullptr, owner.text);
    return true;
}

spkEA_Projectile::~spkEA_Projectile() {
    dropProjectile();
}

void spkEA_Projectile::bindEffectData(SimDataBlock* effect) {
    mProjectileData = dynamic_cast<ProjectileData*>(effect);
}

bool spkEA_Projectile::ea_start() {
    if (!mProjectileData) {
        Con::logError("spkEA_Projectile::ea_start() -- missing or incompatible datablock.");
        return false;
    }
    mProjectile = new spkProjectile;
    mProjectile->setDataBlock(mProjectileData);
    return true;
}

bool spkEA_Projectile::ea_update(F32) {
    if (mLaunched) {
        return true;
    }
    // One attempt per run: if the first update is out of scope, the projectile is not launched
    // later and waits for dropProjectile.
    mLaunched = true;
    if (!mProjectile || !isInScope()) {
        return true;
    }
    spkProjectile* projectile = mProjectile;
    // Registered or deleted, it is no longer the adapter's.
    mProjectile = nullptr;
    return spkLaunchProjectile(this, projectile, mProjectileData,
                               "spkEA_Projectile::ea_update() -- effect failed to register.");
}

void spkEA_Projectile::releaseEffectObject(bool) {
    dropProjectile();
    // Cleared so that another ea_start, which makes a new projectile, can be followed by another
    // launch.
    mLaunched = false;
}

void spkEA_Projectile::dropProjectile() {
    // Made at start but never launched: nothing else will delete it.
    delete mProjectile;
    // Cleared because the destructor calls this again after a release and must not delete the
    // projectile twice.
    mProjectile = nullptr;
}
