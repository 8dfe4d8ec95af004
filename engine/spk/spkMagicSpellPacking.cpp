// spkMagicSpell's ghost update: the initial, state, sync, launch and impact blocks, the
// caster and target references of the constraint information, and the late start of a
// client that joins while the spell runs.
#include "spk/spkMagicSpell.h"

#include "spk/spkMagicMissile.h"
#include "spk/spkPhrase.h"

#include "core/bitStream.h"
#include "core/log.h"
#include "game/gameConnection.h"
#include "game/shapeBase.h"
#include "sim/netConnection.h"

#include <algorithm>

namespace {

// Carries a running spell from the server to its ghosts. packUpdate writes five blocks, each
// behind a bit that tells whether it is there, and unpackUpdate must read them in the same order
// and widths. Objects travel as a ghost index when the client has the ghost, else as a scope id
// that the client keeps for later. The client follows the event flags rather than the server's
// state byte. If its initial update came without constraint information, it waits in LATE_STATE
// until a sync update brings it, and lateStart then picks the phase to join.
constexpr U32 SpkMagicSpellPackingGhostIndexBits = 15;
constexpr U32 SpkMagicSpellPackingScopeIdBits = 14;

// A read can fail in two ways: the stream ran short, or a packet error has been recorded, for
// instance by a parent's unpacking.
bool failed(BitStream* stream) {
    return stream->hasError() || NetConnection::getPacketError()[0];
}

// Null and objects that are not shapes count as not enabled.
bool isEnabledShape(const SceneObject* object) {
    const ShapeBase* shape = dynamic_cast<const ShapeBase*>(object);
    return shape && shape->getDamageState() == ShapeBase::Enabled;
}

F32 validFactor(F32 factor) {
    return factor > 0.0f ? factor : 1.0f; // also for NaN
}

// A received time in seconds, held to 0 .. a day (NaN is 0): a late start fast-forwards its
// phrases by it.
F32 validSeconds(F32 seconds) {
    constexpr F32 MaxSeconds = 86400.0f;
    return seconds > 0.0f ? std::min(seconds, MaxSeconds) : 0.0f;
}

} // namespace

F32 spkMagicSpell::phaseElapsed() const {
    // Stays -1 in states without a phase of their own, such as waiting for a late start; those,
    // and a phase without a phrase, report 0.
    S32 phase = -1;
    if (mState == CASTING_STATE) {
        phase = spkMagicSpellData::CastingPhase;
    } else if (mState == DELIVERY_STATE) {
        phase = spkMagicSpellData::DeliveryPhase;
    } else if (mState == LINGER_STATE) {
        phase = spkMagicSpellData::LingerPhase;
    }
    const spkPhrase* phrase = phase >= 0 ? mPhrases[phase].get() : nullptr;
    return phrase ? phrase->elapsed(mElapsed) : 0.0f;
}

// ---- Writing

void spkMagicSpell::packObjectRef(NetConnection* connection, BitStream* stream, SceneObject* object,
                                  bool withShapeFlag) {
    // A null object costs one bit. A ghost takes 2 bits and the index, 17 in all; a scope id takes
    // 3 bits, the id and perhaps the shape flag, at most 18. An object with neither is sent as 1,
    // 0, 0, which the reader takes for no object.
    if (!stream->writeBool(object != nullptr)) {
        return;
    }
    const S32 index = connection ? connection->getGhostIndex(object) : -1;
    if (stream->writeBool(index != -1)) {
        stream->writeUnsigned(U32(index), SpkMagicSpellPackingGhostIndexBits);
    } else if (stream->writeBool(object->effectId() != 0)) {
        stream->writeUnsigned(object->effectId(), SpkMagicSpellPackingScopeIdBits);
        // With only an id, the client cannot tell what kind of object will turn up, so the flag
        // tells it. The caster needs none, being always a shape.
        if (withShapeFlag) {
            stream->writeBool(dynamic_cast<ShapeBase*>(object) != nullptr);
        }
    }
}

void spkMagicSpell::packConstraintInfo(NetConnection* connection, BitStream* stream) {
    // Caster, target, then the parent's part: readConstraintInfo relies on this order and on the
    // same flag arguments.
    packObjectRef(connection, stream, mCaster, false);
    packObjectRef(connection, stream, mTarget, true);
    Parent::packConstraintInfo(connection, stream);
}

U32 spkMagicSpell::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    // The parent's retry mask is returned unchanged; a missing ghost is handled by sending the
    // scope id, not by asking for another update.
    const U32 retry = Parent::packUpdate(connection, mask, stream);
    if (stream->writeBool((mask & InitialUpdateMask) != 0)) {
        stream->write(mExecConditions);
        const bool controlled =
            mCaster && connection && mCaster->getControllingClient() == connection;
        stream->writeBool(controlled);
        for (F32 factor : mPhaseFactors) {
            stream->write(factor);
        }
        GameConnection* game = dynamic_cast<GameConnection*>(connection);
        // A client that is neither zoned in nor in control of the caster gets a 0 here, which puts
        // its spell in LATE_STATE.
        if (stream->writeBool(controlled || (game && game->isZonedIn()))) {
            packConstraintInfo(connection, stream);
        }
    }
    if (stream->writeBool((mask & (StateMask | SyncMask)) != 0)) {
        stream->write(mEventFlags);
        stream->write(mState);
        stream->write(phaseElapsed());
        stream->write(mElapsed);
    }
    // Left out beside an initial block, so one update never holds the constraint information
    // twice.
    if (stream->writeBool((mask & SyncMask) && !(mask & InitialUpdateMask))) {
        packConstraintInfo(connection, stream);
    }
    if (stream->writeBool((mask & LaunchMask) && (mEventFlags & LaunchSignalled) && mMissile)) {
        const Point3F& direction = mMissile->startingDirection();
        stream->write(mMissile->startingSpeed());
        stream->writePoint3F(direction);
    }
    // Sync updates repeat the impact too, so a late client knows where it happened before its
    // linger phase starts.
    if (stream->writeBool((mask & (ImpactMask | SyncMask)) && (mEventFlags & Impacted))) {
        packObjectRef(connection, stream, mImpactedObject, true);
        for (const Point3F* p : {&mImpactPosition, &mImpactNormal}) {
            stream->write(p->x);
            stream->write(p->y);
            stream->write(p->z);
        }
        stream->write(mExecConditions);
        stream->writeBool(isEnabledShape(mCaster));
        stream->writeBool(isEnabledShape(mTarget));
        stream->writeBool(isEnabledShape(mImpactedObject));
    }
    return retry;
}

// ---- Reading

SceneObject* spkMagicSpell::readObjectRef(NetConnection* connection, BitStream* stream,
                                          bool withShapeFlag, U16& scopeId, bool& isShape) {
    // Cleared first, so the caller sees exactly one of three results: an object, a nonzero scope
    // id, or neither.
    scopeId = 0;
    isShape = false;
    if (!stream->readBool()) {
        return nullptr;
    }
    if (stream->readBool()) {
        const S32 index = S32(stream->readUnsigned(SpkMagicSpellPackingGhostIndexBits));
        // After a failed read the index means nothing and must not be looked up.
        NetObject* ghost =
            connection && !stream->hasError() ? connection->clientGhostAt(index) : nullptr;
        return dynamic_cast<SceneObject*>(ghost);
    }
    if (stream->readBool()) {
        scopeId = U16(stream->readUnsigned(SpkMagicSpellPackingScopeIdBits));
        // The flag must be tested before the read: the other way round, a caster's reference would
        // swallow a bit that was never written.
        isShape = withShapeFlag && stream->readBool();
    }
    return nullptr;
}

void spkMagicSpell::readConstraintInfo(NetConnection* connection, BitStream* stream) {
    U16 scopeId = 0;
    bool isShape = false;
    SceneObject* caster = readObjectRef(connection, stream, false, scopeId, isShape);
    // The caster must be a shape; another object is not taken.
    setCaster(dynamic_cast<ShapeBase*>(caster));
    mCasterScopeId = caster ? 0 : scopeId;
    // The same two variables serve again; readObjectRef resets them, so nothing of the caster's is
    // left in the target's result.
    SceneObject* target = readObjectRef(connection, stream, true, scopeId, isShape);
    setTarget(target);
    mTargetScopeId = target ? 0 : scopeId;
    mTargetIsShape = target ? false : isShape;
    // Only stops the reading; both callers test for failure again on return.
    if (failed(stream)) {
        return;
    }
    Parent::readConstraintInfo(connection, stream);
}

void spkMagicSpell::readImpactBlock(NetConnection* connection, BitStream* stream) {
    U16 scopeId = 0;
    bool isShape = false;
    SceneObject* impacted = readObjectRef(connection, stream, true, scopeId, isShape);
    Point3F position;
    Point3F normal;
    for (Point3F* p : {&position, &normal}) {
        stream->read(&p->x);
        stream->read(&p->y);
        stream->read(&p->z);
    }
    U32 conditions = 0;
    stream->read(&conditions);
    const bool casterAlive = stream->readBool();
    const bool targetAlive = stream->readBool();
    const bool impactedAlive = stream->readBool();
    // Everything has been read into locals up to here, so a short block leaves the earlier impact
    // data untouched.
    if (stream->hasError()) {
        return;
    }
    setImpactedObject(impacted);
    mImpactedScopeId = impacted ? 0 : scopeId;
    mImpactedIsShape = impacted ? false : isShape;
    mImpactPosition = position;
    mImpactNormal = normal;
    mExecConditions = conditions;
    const std::pair<NamedId, bool> alive[] = {
        {CasterId, casterAlive}, {TargetId, targetAlive}, {ImpactedId, impactedAlive}};
    for (const auto& [id, state] : alive) {
        // Not every named constraint need exist for this spell; those without one are passed over.
        if (spkConstraint* constraint = mConstraintMgr->getConstraint(mNamedIds[id])) {
            constraint->setLivingState(U8(state));
        }
    }
}

void spkMagicSpell::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    if (failed(stream)) {
        return;
    }
    bool initial = false;
    bool initialWithoutInfo = false;
    if (stream->readBool()) {
        initial = true;
        stream->read(&mExecConditions);
        mCasterControlledHere = stream->readBool();
        for (F32& factor : mPhaseFactors) {
            stream->read(&factor);
            factor = validFactor(factor);
        }
        if (stream->readBool()) {
            readConstraintInfo(connection, stream);
            if (failed(stream)) {
                return;
            }
            initConstraints();
        } else {
            initialWithoutInfo = true;
        }
    }
    U16 serverFlags = mEventFlags;
    U8 serverState = mState;
    F32 serverPhaseElapsed = 0.0f;
    F32 serverElapsed = mElapsed;
    if (stream->readBool()) {
        stream->read(&serverFlags);
        stream->read(&serverState);
        stream->read(&serverPhaseElapsed);
        stream->read(&serverElapsed);
        // Tested before the flags are stored, so half-read flags never reach the client's machine.
        if (failed(stream)) {
            NetConnection::setPacketError("spkMagicSpell::unpackUpdate: short update");
            return;
        }
        mEventFlags = serverFlags;
        serverElapsed = validSeconds(serverElapsed);
        // A phase cannot have run longer than the spell. With 5 seconds elapsed and 7 claimed for
        // the phase, the phase gets 5, and lateStart's start time comes to 0 rather than -2.
        serverPhaseElapsed = std::min(validSeconds(serverPhaseElapsed), serverElapsed);
    }
    bool sync = false;
    if (stream->readBool()) {
        readConstraintInfo(connection, stream);
        if (failed(stream)) {
            return;
        }
        initConstraints();
        sync = true;
    }
    if (stream->readBool()) {
        F32 speed = 0.0f;
        Point3F direction;
        stream->read(&speed);
        stream->readPoint3F(&direction);
        // Speed and direction are read even without a missile, to keep the stream in step for the
        // impact block.
        if (mMissile && !stream->hasError()) {
            mMissile->setStartingSpeed(speed);
            mMissile->setStartingDirection(direction);
        }
    }
    if (stream->readBool()) {
        readImpactBlock(connection, stream);
    }
    if (failed(stream)) {
        NetConnection::setPacketError("spkMagicSpell::unpackUpdate: short update");
        return;
    }
    (void)serverState; // the client runs its own machine from the flags
    if (initialWithoutInfo) {
        mState = LATE_STATE;
    }
    // The state and impact blocks have been taken in by now, which lateStart needs.
    if (sync && !initial && mState == LATE_STATE) {
        lateStart(serverFlags, serverPhaseElapsed, serverElapsed);
    }
}

// A client that joins late plays only what is left of an uninterrupted spell, from the
// phase the server is in.
void spkMagicSpell::lateStart(U16 flags, F32 phaseElapsed, F32 elapsed) {
    const U16 over =
        LingerInterrupted | DeliveryInterrupted | CastingInterrupted | Deactivated | LingerEnded;
    // Nothing is left to play when the spell is over or was broken off, or when delivery is behind
    // it and linger is skipped.
    if (!mSpellData || !mSpellData->execOnNewClients || (flags & over) ||
        ((flags & (Impacted | DeliverySkipped)) && (flags & LingerSkipped))) {
        mState = DONE_STATE;
        return;
    }
    // The spell time at which the current phase began: 12 seconds elapsed with 3 in the phase
    // gives 9.
    const F32 start = elapsed - phaseElapsed;
    mElapsed = elapsed;
    U8 state = LATE_STATE;
    // Tested from the last phase back to the first, since flags of earlier phases may still be
    // set. CastingBegun with LaunchSignalled gives delivery; with Impacted as well, linger.
    if ((flags & Impacted) ||
        ((flags & DeliverySkipped) && (flags & (LaunchSignalled | CastingSkipped)))) {
        state = LINGER_STATE;
    } else if (flags & (LaunchSignalled | CastingSkipped)) {
        state = DELIVERY_STATE;
    } else if (flags & CastingBegun) {
        state = CASTING_STATE;
    }
    // If no phase has begun, the spell stays in LATE_STATE and the next sync update tries again.
    if (state != LATE_STATE) {
        mState = state;
        enterState(state, start);
    }
}
