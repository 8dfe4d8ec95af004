// ShapeBase: damage, repair, the damage state and its callbacks, the damage and destroyed
// animations, energy, damage flash and white-out, the invincible effect, cloaking and fades.
#include "game/shapeBase.h"

#include "console/callbackText.h"
#include "console/simObjectPtr.h"
#include "platform/platformString.h"
#include "ts/tsShapeInstance.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const DamageStateNames[ShapeBase::DamageStateCount] = {"Enabled", "Disabled",
                                                                   "Destroyed"};
const char* const DamageStateCallbacks[ShapeBase::DamageStateCount] = {"onEnabled", "onDisabled",
                                                                       "onDestroyed"};

// The invincible effect turns when its value comes within this of its floor or ceiling.
constexpr F32 InvincibleFloor = 0.05f;
constexpr F32 InvincibleCeilingPerFade = 0.3f;

} // namespace

const char* ShapeBase::damageStateName(DamageState state) {
    return state < DamageStateCount ? DamageStateNames[state] : "";
}

void ShapeBase::setDamageLevel(F32 damage) {
    if (mShapeData && mShapeData->isInvincible) {
        return;
    }
    const F32 ceiling = mShapeData ? mShapeData->maxDamage : 1.0f;
    const F32 held = std::min(std::max(damage, 0.0f), ceiling);
    if (held == mDamage) {
        return;
    }
    const F32 before = mDamage;
    mDamage = held;
    SimObjectPtr<ShapeBase> self(this);
    refreshDamageThread(); // may change the damage state, whose callbacks may delete us
    if (!self.isNull()) {
        reportDamageChange(before);
    }
}

// Servers: the change goes to clients and to the datablock's "onDamage".
void ShapeBase::reportDamageChange(F32 before) {
    if (isGhost()) {
        return;
    }
    markDirty(DamageMask);
    const Con::NumberText change{mDamage - before, "%f"};
    callDataBlockScript("onDamage", change.text);
}

void ShapeBase::applyDamage(F32 amount) {
    if (amount > 0.0f) {
        setDamageLevel(mDamage + amount);
    }
}

void ShapeBase::applyRepair(F32 amount) {
    if (amount > 0.0f) {
        mRepairReserve = std::min(mRepairReserve + amount, mDamage);
    }
}

// Enabled straight to Destroyed passes through Disabled first; each callback names the
// state the object was in before the call that made it.
void ShapeBase::setDamageState(DamageState state) {
    if (state >= DamageStateCount || state == mDamageState) {
        return;
    }
    const DamageState before = mDamageState;
    if (!isGhost()) {
        markDirty(DamageMask);
        if (state == Destroyed && before == Enabled) {
            SimObjectPtr<ShapeBase> self(this);
            setDamageState(Disabled);
            if (self.isNull()) {
                return; // "onDisabled" deleted the object
            }
        }
    }
    mDamageState = state;
    if (state != Enabled) {
        mRepairReserve = 0.0f;
        mEnergy = 0.0f;
    }
    const bool calls = !isGhost() && (state != Disabled || before == Enabled);
    SimObjectPtr<ShapeBase> self(this);
    if (calls) {
        callDataBlockScript(DamageStateCallbacks[state], DamageStateNames[before]);
    }
    if (!self.isNull()) {
        refreshDestroyedThread();
        refreshDamageThread();
    }
}

bool ShapeBase::setDamageState(const char* name) {
    for (U32 state = 0; state < DamageStateCount; ++state) {
        if (stringCompareNoCase(name, DamageStateNames[state]) == 0) {
            setDamageState(DamageState(state));
            return true;
        }
    }
    return false;
}

void ShapeBase::setDamageDirection(const Point3F& direction) {
    const F32 length = std::sqrt(mDot(direction, direction));
    if (length > 0.0f) {
        mDamageDir = direction * (1.0f / length);
    }
}

// The damage animation runs to its end at destroyedLevel; once destroyed at that level the
// destroyed animation takes over and the damage one rests at its start.
void ShapeBase::refreshDamageThread() {
    if (!mDamageThread || !mShapeInstance || !mShapeData) {
        return;
    }
    const F32 level = mShapeData->destroyedLevel;
    F32 position = mDamageState == Destroyed ? 0.0f : 1.0f;
    if (mDamage < level) {
        position = mDamage / level;
    }
    mShapeInstance->setThreadPosition(mDamageThread, position);
}

void ShapeBase::refreshDestroyedThread() {
    if (!mDestroyedThread || !mShapeInstance) {
        return;
    }
    const F32 target = mDamageState == Destroyed ? 1.0f : 0.0f;
    if (mShapeInstance->threadPosition(mDestroyedThread) == target) {
        return;
    }
    mShapeInstance->setThreadPosition(mDestroyedThread, target);
    if (isGhost()) {
        mShapeInstance->reapplyCurrentDetail();
    }
}

// ---- Energy -------------------------------------------------------------------------------

void ShapeBase::setEnergyLevel(F32 energy) {
    if (mShapeData && mShapeData->inheritEnergyFromMount) {
        if (mMount.object) {
            mMount.object->setEnergyLevel(energy);
        }
        return;
    }
    if (mDamageState != Enabled) {
        return;
    }
    mEnergy = mShapeData ? std::min(std::max(energy, 0.0f), mShapeData->maxEnergy) : energy;
}

F32 ShapeBase::getEnergyLevel() const {
    if (mShapeData && mShapeData->inheritEnergyFromMount) {
        return mMount.object ? mMount.object->getEnergyLevel() : 0.0f;
    }
    return mEnergy;
}

F32 ShapeBase::getEnergyPercent() const {
    const ShapeBase* source = this;
    if (mShapeData && mShapeData->inheritEnergyFromMount) {
        source = mMount.object;
        if (!source) {
            return 0.0f;
        }
    }
    const F32 maximum = source->mShapeData ? source->mShapeData->maxEnergy : 0.0f;
    return maximum > 0.0f ? getEnergyLevel() / maximum : 0.0f;
}

F32 ShapeBase::getDamagePercent() const {
    const F32 maximum = mShapeData ? mShapeData->maxDamage : 0.0f;
    return maximum > 0.0f ? mDamage / maximum : 0.0f;
}

// One tick: energy recharges while Enabled; damage is repaired at the object's rate and
// from its repair reserve at the datablock's.
void ShapeBase::rechargeAndRepair() {
    if (!mShapeData) {
        return;
    }
    if (mDamageState == Enabled && !mShapeData->inheritEnergyFromMount) {
        const F32 energy =
            std::min(std::max(mEnergy + mRechargeRate, 0.0f), mShapeData->maxEnergy);
        if (energy != mEnergy) {
            setEnergyLevel(energy);
        }
    }
    if (mShapeData->isInvincible) {
        return;
    }
    const F32 before = mDamage;
    mDamage = std::min(std::max(mDamage - mRepairRate, 0.0f), mShapeData->maxDamage);
    if (mDamage < mRepairReserve) {
        mRepairReserve = mDamage;
    }
    if (mRepairReserve > 0.0f) {
        const F32 amount = std::min(mShapeData->repairRate, mRepairReserve);
        mDamage -= amount;
        mRepairReserve -= amount;
    }
    if (mDamage == before) {
        return;
    }
    SimObjectPtr<ShapeBase> self(this);
    refreshDamageThread();
    if (!self.isNull()) {
        reportDamageChange(before);
    }
}

// ---- Visual states ------------------------------------------------------------------------

void ShapeBase::setDamageFlash(F32 amount) {
    mDamageFlash = std::min(std::max(amount, 0.0f), 1.0f);
}

void ShapeBase::setWhiteOut(F32 amount) {
    mWhiteOut = std::min(std::max(amount, 0.0f), 1.5f);
}

// A client starts the pulse; the server only keeps the request.
void ShapeBase::setInvincibleMode(F32 time, F32 speed) {
    if (!isGhost()) {
        mInvincible.time = time;
        mInvincible.speed = speed;
        markDirty(MediaMask);
        return;
    }
    mInvincible.time = time;
    mInvincible.totalTime = time;
    mInvincible.speed = speed;
    mInvincible.step = speed;
    mInvincible.value = 0.0f;
    mInvincible.fade = 1.0f;
    mInvincible.on = true;
}

// The value climbs and falls by speed per frame; each new climb peaks lower, in proportion
// to the time left.
void ShapeBase::updateInvincibleEffect(F32 seconds) {
    InvincibleEffect& effect = mInvincible;
    if (effect.time <= 0.0f) {
        effect.value = 0.0f;
        effect.on = false;
        return;
    }
    if (effect.value >= effect.fade * InvincibleCeilingPerFade + InvincibleFloor &&
        effect.step > 0.0f) {
        effect.step = -effect.speed;
    } else if (effect.value <= InvincibleFloor && effect.step < 0.0f) {
        effect.step = effect.speed;
        effect.fade = effect.time / effect.totalTime;
    }
    effect.value += effect.step;
    effect.time -= seconds;
}

void ShapeBase::setCloakState(bool cloaked, U32 mode) {
    if (cloaked == mCloaked && mode == mCloakMode) {
        return;
    }
    if (!isGhost()) {
        markDirty(CloakMask);
    }
    mCloaked = cloaked;
    mCloakMode = mode;
    if (!isProperlyAdded()) {
        mCloakLevel = cloaked ? 1.0f : 0.0f;
    }
    onCloakChanged();
}

void ShapeBase::startFade(F32 seconds, F32 delaySeconds, bool fadeOut) {
    markDirty(CloakMask);
    mFadeElapsedTime = 0.0f;
    mFading = true;
    mFadeOut = fadeOut;
    mFadeTime = std::max(seconds, 0.0f);
    mFadeDelay = std::max(delaySeconds, 0.0f);
    mFadeValue = fadeOut ? 1.0f : 0.0f;
}
