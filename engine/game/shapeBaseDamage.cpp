// ShapeBase: damage, repair, the damage state, damage flash and white-out, the invincible
// effect, cloaking and fades.
#include "game/shapeBase.h"

#include <algorithm>
#include <cmath>

void ShapeBase::setDamageLevel(F32 damage) {
    if (mShapeData && mShapeData->isInvincible) {
        return;
    }
    const F32 ceiling = mShapeData ? mShapeData->maxDamage : 1.0f;
    const F32 held = std::min(std::max(damage, 0.0f), ceiling);
    if (held == mDamage) {
        return;
    }
    mDamage = held;
    markDirty(DamageMask);
    refreshDamageThread();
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

void ShapeBase::setDamageState(DamageState state) {
    if (state >= DamageStateCount || state == mDamageState) {
        return;
    }
    mDamageState = state;
    markDirty(DamageMask);
    refreshDestroyedThread();
}

void ShapeBase::setDamageDirection(const Point3F& direction) {
    const F32 length = std::sqrt(mDot(direction, direction));
    if (length > 0.0f) {
        mDamageDir = direction * (1.0f / length);
    }
}

void ShapeBase::setDamageFlash(F32 amount) {
    mDamageFlash = std::min(std::max(amount, 0.0f), 1.0f);
}

void ShapeBase::setWhiteOut(F32 amount) {
    mWhiteOut = std::min(std::max(amount, 0.0f), 1.5f);
}

void ShapeBase::setInvincibleMode(F32 time, F32 speed) {
    mInvincible.time = time;
    mInvincible.totalTime = time;
    mInvincible.speed = speed;
    mInvincible.on = time > 0.0f;
    if (!isGhost()) {
        markDirty(MediaMask);
    }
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
