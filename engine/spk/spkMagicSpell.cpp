// spkMagicSpell: start-up from castSpell, the constraints it binds, the phase machine the
// server runs in ticks and clients in frames, its missile, impacts, callbacks and the script
// methods.
#include "spk/spkMagicSpell.h"

#include "spk/spkEffectWrapperData.h"
#include "spk/spkMagicMissile.h"
#include "spk/spkPhrase.h"

#include "audio/openAL.h"
#include "console/callStack.h"
#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "console/sim.h"
#include "console/simEvent.h"
#include "console/simGroup.h"
#include "core/log.h"
#include "game/gameConnection.h"
#include "game/shapeBase.h"
#include "platform/platformString.h"
#include "sim/container.h"
#include "terrain/waterBlock.h"

#include <algorithm>
#include <cstdio>

// Runs one cast of a spell, from castSpell to its deletion. The server steps a state machine in
// ticks and clients step their own in frames; events set flags through raise, which also marks
// them for sending, and the next step turns flags into a state change. Leaving a state stops its
// phrase, entering one starts the next phrases and calls the script. The missile is made when
// casting begins, launched at delivery, and reports back through impactNotify, which leads to the
// linger state. Constraints must be set up before the spell is ghosted, so startup is finished in
// a queued event.
IMPLEMENT_CO_NETOBJECT(spkMagicSpell);

namespace {

const StringTableEntry CasterName = internString("caster");
const StringTableEntry TargetName = internString("target");
const StringTableEntry MissileName = internString("missile");
const StringTableEntry ImpactedObjectName = internString("impactedObject");
const StringTableEntry SpkMagicSpellCameraName = internString("camera");
const StringTableEntry SpkMagicSpellListenerName = internString("listener");
const StringTableEntry ImpactPointName = internString("impactPoint");

const Point3F Up(0.0f, 0.0f, 1.0f);

// Deletion goes through the event queue because the spell can ask for it from within its own step,
// which still uses the object.
class SpkMagicSpellObjectDeleteEvent : public SimEvent {
public:
    void process(SimObject* target) override { target->deleteSelf(); }
};

// The queue hands over a plain SimObject, so the type is checked before startup goes on.
class SpellFinishStartupEvent : public SimEvent {
public:
    void process(SimObject* target) override {
        if (spkMagicSpell* spell = dynamic_cast<spkMagicSpell*>(target)) {
            spell->finishStartup();
        }
    }
};

using Con::IdText;
using Con::NumberText;
using Con::PointText;

// Whether a water block of the server scene holds the point.
bool isUnderwaterOnServer(const Point3F& point) {
    return WaterBlock::anyHoldsPoint(Container::serverContainer(), point);
}

// The point starts at the origin, which is what callers get if OpenAL writes nothing, for instance
// on an error.
Point3F listenerPosition() {
    Point3F listener(0.0f, 0.0f, 0.0f);
    gOpenAL.alGetListener3f(AL_POSITION, &listener.x, &listener.y, &listener.z);
    return listener;
}

} // namespace

// ---- Creation and removal

spkMagicSpell::spkMagicSpell() {
    // Keeps the spell from being sent to clients for now. initConstraints sets both properties on
    // the server once the constraints are ready.
    clearNetFlags(Ghostable | ScopeAlways);
    setNetFlags(NonCacheable);
    // NullId marks a constraint that was not bound; updateViewPoints relies on it to skip the
    // camera or listener.
    for (spkConstraintId& id : mNamedIds) {
        id = spkConstraintMgr::NullId;
    }
    for (F32& factor : mPhaseFactors) {
        factor = 1.0f;
    }
    // The built-in names are defined here, so they are known before initConstraints adds the
    // definitions gathered from the datablock.
    for (StringTableEntry name : {CasterName, TargetName, MissileName, ImpactedObjectName}) {
        mConstraintMgr->defineConstraint(spkConstraintMgr::PredefObject, name);
    }
    for (StringTableEntry name :
         {SpkMagicSpellCameraName, SpkMagicSpellListenerName, ImpactPointName}) {
        mConstraintMgr->defineConstraint(spkConstraintMgr::PredefPoint, name);
    }
}

spkMagicSpell::spkMagicSpell(ShapeBase* caster, SceneObject* target) : spkMagicSpell() {
    setCaster(caster);
    setTarget(target);
}

// After onRemove the phrase slots are empty and the missile is gone, so this does its work just
// for a spell that is destroyed without having been removed.
spkMagicSpell::~spkMagicSpell() {
    for (std::unique_ptr<spkPhrase>& phrase : mPhrases) {
        if (phrase) {
            phrase->interrupt(mElapsed);
        }
    }
    dropMissile(true);
}

// The phrases and the missile go with the spell, while what they use still exists.
void spkMagicSpell::onRemove() {
    for (std::unique_ptr<spkPhrase>& phrase : mPhrases) {
        if (phrase) {
            phrase->interrupt(mElapsed);
            // The phrase is released right after its interrupt, so no later call can update it.
            phrase.reset();
        }
    }
    dropMissile(true);
    Parent::onRemove();
}

// A datablock of another type leaves mSpellData null and is refused. Much of the code below
// therefore tests mSpellData before using it.
bool spkMagicSpell::onNewDataBlock(GameBaseData* dataBlock) {
    mSpellData = dynamic_cast<spkMagicSpellData*>(dataBlock);
    return mSpellData && Parent::onNewDataBlock(dataBlock);
}

// Watch and tick order belong together and are released for the old caster before the new one is
// taken. Ticking after the caster lets the spell see where the caster has moved in the same tick.
// Null is allowed and just lets go.
void spkMagicSpell::setCaster(ShapeBase* caster) {
    if (mCaster) {
        removeDeleteWatch(mCaster);
        clearTickAfter();
    }
    mCaster = caster;
    if (mCaster) {
        addDeleteWatch(mCaster);
        tickAfter(mCaster);
    }
}

void spkMagicSpell::setTarget(SceneObject* target) {
    if (mTarget) {
        removeDeleteWatch(mTarget);
    }
    mTarget = target;
    if (mTarget) {
        addDeleteWatch(mTarget);
    }
}

void spkMagicSpell::setImpactedObject(SceneObject* object) {
    if (mImpactedObject) {
        removeDeleteWatch(mImpactedObject);
    }
    mImpactedObject = object;
    if (mImpactedObject) {
        addDeleteWatch(mImpactedObject);
    }
}

// The tests are separate, not a chain, because one object can fill several roles, as when a caster
// targets itself. The scope ids are cleared along with the pointers, so the spell does not go on
// waiting for an object that is gone.
void spkMagicSpell::onDeleteNotify(SimObject* object) {
    if (object == mCaster) {
        mCaster = nullptr;
        clearTickAfter();
        mCasterScopeId = 0;
    }
    if (object == mTarget) {
        mTarget = nullptr;
        mTargetScopeId = 0;
        mTargetIsShape = false;
    }
    if (object == mImpactedObject) {
        mImpactedObject = nullptr;
        mImpactedScopeId = 0;
        mImpactedIsShape = false;
    }
    // A null missile also tells leaveState that nothing is in flight any more, so an impact may
    // have to be made up.
    if (object == mMissile) {
        mMissile = nullptr;
    }
    Parent::onDeleteNotify(object);
}

void spkMagicSpell::adoptArrivedGhost(SceneObject* object) {
    // Id 0 means that the object has none. It must not go on to the comparisons, since an unused
    // scope id is 0 too and would match.
    const U16 id = object ? object->effectId() : 0;
    if (id == 0) {
        return;
    }
    ShapeBase* shape = dynamic_cast<ShapeBase*>(object);
    // The caster has to be a ShapeBase, while target and impacted object may be any scene object.
    // One arrival can match more than one id.
    if (id == mCasterScopeId && shape) {
        setCaster(shape);
        mCasterScopeId = 0;
    }
    if (id == mTargetScopeId) {
        setTarget(object);
    }
    if (id == mImpactedScopeId) {
        setImpactedObject(object);
    }
}

spkMagicSpell* spkMagicSpell::cast(spkMagicSpellData* data, ShapeBase* caster,
                                   SceneObject* target) {
    spkMagicSpell* spell = new spkMagicSpell(caster, target);
    spell->setDataBlock(data);
    if (!spell->addToSim()) {
        Con::logError("spkMagicSpell: failed to register spell instance.");
        Sim::queueEvent(spell, new SpkMagicSpellObjectDeleteEvent, Sim::currentTime());
        return nullptr;
    }
    // Joining the group ties the spell to the cleanup of the mission. Without such a group the
    // spell simply lives until its own end.
    if (SimGroup* cleanup = dynamic_cast<SimGroup*>(Sim::lookupObject("MissionCleanup"))) {
        cleanup->addObject(spell);
    }
    // Queued for the current time, not called directly, so the rest of this function and its
    // caller run first. That gives onActivate the chance to set time factors before finishStartup
    // applies them.
    Sim::queueEvent(spell, new SpellFinishStartupEvent, Sim::currentTime());
    // The id is read before the callback, because afterwards the pointer may no longer be valid.
    // Looking the id up again yields null if the spell was deleted.
    const SimObjectId id = spell->getId();
    const IdText self(spell);
    const IdText casterId(caster);
    const IdText targetId(target);
    Con::executeObjectMethod(data, 4, "onActivate", self.text, casterId.text, targetId.text);
    // The callback may have deleted the spell.
    return dynamic_cast<spkMagicSpell*>(Sim::lookupObjectById(id));
}

void spkMagicSpell::finishStartup() {
    if (mCaster) {
        // Recorded once, at startup: a caster who enters the water later does not change this
        // condition.
        if (mCaster->isPointInWater(mCaster->getPosition())) {
            mExecConditions |= CASTER_IN_WATER;
        }
    } else {
        // A missing caster is reported but does not stop the spell. It can happen because the
        // caster may be deleted between cast and this event.
        Con::logError("spkMagicSpell::finish_startup() -- NULL caster. target = %s [%s].",
                      mTarget ? mTarget->debugString() : "(no target)",
                      Con::getCallStackString(-1, nullptr, 0));
    }
    // Folds the overall factor into the factor of each phase, so 2 overall and 0.5 for casting
    // give 1 for casting. It must happen once, since a second pass would multiply again.
    for (F32& factor : mPhaseFactors) {
        factor *= mOverallFactor;
    }
    initConstraints();
    raise(BeginCasting);
}

void spkMagicSpell::initConstraints() {
    // Works once. Without a datablock it returns before setting the flag, so a later call can
    // still do the setup.
    if (mConstraintsReady || !mSpellData) {
        return;
    }
    mConstraintsReady = true;
    std::vector<spkConstraintSpec> definitions;
    mSpellData->gatherConstraintDefs(definitions);
    const bool server = !isGhost();
    mConstraintMgr->initConstraintDefs(definitions, server);
    if (server) {
        if (!mCaster) {
            Con::logError("spkMagicSpell::init_constraints() -- NULL caster. target = %s [%s].",
                          mTarget ? mTarget->debugString() : "(no target)",
                          Con::getCallStackString(-1, nullptr, 0));
        }
        mNamedIds[CasterId] = mConstraintMgr->setReferenceObject(CasterName, mCaster);
        mNamedIds[TargetId] = mConstraintMgr->setReferenceObject(TargetName, mTarget);
        // Clients need ghosts of these objects to attach effects to. Objects that are scope-always
        // are sent anyway and need no entry.
        for (SceneObject* object : {static_cast<SceneObject*>(mCaster), mTarget}) {
            if (object && object->isGhostable() && !object->isScopeAlways()) {
                mConstraintMgr->addScopeableObject(object);
            }
        }
    } else {
        // On a client the caster's ghost may arrive after the spell. If just its scope id is
        // known, the constraint is bound to that id; with neither object nor id it is bound to
        // null. The target below is treated alike.
        mNamedIds[CasterId] =
            mCaster || !mCasterScopeId
                ? mConstraintMgr->setReferenceObject(CasterName, mCaster)
                : mConstraintMgr->setReferenceObjectByScopeId(CasterName, mCasterScopeId, true);
        mNamedIds[TargetId] = mTarget || !mTargetScopeId
                                  ? mConstraintMgr->setReferenceObject(TargetName, mTarget)
                                  : mConstraintMgr->setReferenceObjectByScopeId(
                                        TargetName, mTargetScopeId, mTargetIsShape);
        GameConnection* connection = GameConnection::getConnectionToServer();
        Matrix44F view;
        // If no camera is available at this moment, the id stays NullId and updateViewPoints
        // leaves the camera constraint alone.
        if (connection && connection->getControlCameraTransform(0.0f, &view)) {
            Point3F position;
            view.getColumn(3, position);
            mNamedIds[CameraId] =
                mConstraintMgr->setReferencePoint(SpkMagicSpellCameraName, position);
        }
        mNamedIds[ListenerId] =
            mConstraintMgr->setReferencePoint(SpkMagicSpellListenerName, listenerPosition());
    }
    mConstraintMgr->adjustProcessOrdering(this);
    if (server) {
        // The last step on the server: from here on the spell may be sent, and by now the
        // constraints are bound.
        setNetFlags(Ghostable);
        setScopeAlways();
    }
}

// ---- Events

void spkMagicSpell::raise(U32 event) {
    // The row tells a skipped stage from an interrupted spell, and the column is the state counted
    // from CASTING_STATE. This needs casting, delivery and linger to be consecutive values in that
    // order.
    static const U16 StageFlags[2][3] = {
        {CastingSkipped, DeliverySkipped, LingerSkipped},
        {CastingInterrupted, DeliveryInterrupted, LingerInterrupted},
    };
    U32 mask = StateMask;
    switch (event) {
    case BeginCasting:
        mEventFlags |= CastingBegun;
        break;
    case SignalLaunch:
        mEventFlags |= LaunchSignalled;
        mask |= LaunchMask;
        break;
    case Impact:
        mEventFlags |= Impacted;
        mask |= ImpactMask;
        break;
    case EndLinger:
        mEventFlags |= LingerEnded;
        break;
    case Deactivate:
        mEventFlags |= Deactivated;
        break;
    case InterruptStage:
    case InterruptSpell:
        // An interrupt before casting or after linger sets no flag. In delivery, InterruptSpell
        // picks row 1, column 1, which is DeliveryInterrupted, and InterruptStage picks
        // DeliverySkipped.
        if (mState >= CASTING_STATE && mState <= LINGER_STATE) {
            mEventFlags |= StageFlags[event == InterruptSpell][mState - CASTING_STATE];
        }
        break;
    default:
        // An unknown event changes nothing and sends nothing.
        return;
    }
    markDirty(mask);
}

bool spkMagicSpell::setTimeFactor(const char* phrase, F32 factor) {
    // Zero and negative factors fall back to 1, and so does a value that is not a number, because
    // the comparison fails for it.
    const F32 value = factor > 0.0f ? factor : 1.0f;
    // A null phrase means the overall factor, the form a script uses when it passes just a number.
    if (!phrase || stringCompareNoCase(phrase, "overall") == 0) {
        mOverallFactor = value;
        return true;
    }
    for (U32 i = 0; i < spkMagicSpellData::PhaseCount; ++i) {
        if (stringCompareNoCase(phrase, spkMagicSpellData::phaseName(i)) == 0) {
            mPhaseFactors[i] = value;
            return true;
        }
    }
    return false;
}

// ---- The phase machine

void spkMagicSpell::tick(const MoveCommand* move) {
    Parent::tick(move);
    // Only the server steps here, and only in ticks without a move command. Ghosts step in
    // advanceFrame, so no copy advances its clock in both places.
    if (!move && !isGhost()) {
        step(TickSeconds);
    }
}

void spkMagicSpell::advanceFrame(F32 seconds) {
    Parent::advanceFrame(seconds);
    if (isGhost()) {
        step(seconds);
    }
}

// The order matters: the clock first, then the state, then the constraints, and the phrases last,
// so that effects see the positions of this step. At most one state change happens in a step, so
// even an interrupted spell passes through cleanup before it is done.
void spkMagicSpell::step(F32 dt) {
    mElapsed += dt;
    const U8 next = isGhost() ? nextClientState() : nextServerState();
    if (next != mState) {
        changeState(next, mElapsed);
    }
    // Before casting there is nothing to sample or to update, but the clock has already moved on;
    // enterCasting resets it on the server.
    if (mState == INACTIVE_STATE) {
        return;
    }
    if (isGhost()) {
        updateViewPoints();
    }
    mConstraintMgr->sample(dt, Sim::currentTime());
    for (std::unique_ptr<spkPhrase>& phrase : mPhrases) {
        if (phrase) {
            phrase->update(dt, mElapsed);
        }
    }
}

void spkMagicSpell::checkMovementInterrupt() {
    // A speed equal to the limit does not interrupt; it has to be exceeded.
    if (!mSpellData->allowMovementInterrupts || !mCaster ||
        !(mCaster->getVelocity().length() > mSpellData->movementInterruptSpeed)) {
        return;
    }
    // A caster that no client controls is interrupted without a message.
    if (GameConnection* client = mCaster->getControllingClient()) {
        const IdText clientId(client);
        Con::executeFunction(3, "DisplayScreenMessage", clientId.text, "SPELL INTERRUPTED.");
    }
    raise(InterruptSpell);
}

U8 spkMagicSpell::nextServerState() {
    switch (mState) {
    case INACTIVE_STATE:
        return (mEventFlags & CastingBegun) ? U8(CASTING_STATE) : mState;
    case CASTING_STATE:
        if (mSpellData) {
            // Comes before the flag tests, so that movement takes effect in the same step.
            checkMovementInterrupt();
        }
        // An interrupt takes precedence over a skip, and both come before the natural end of the
        // phrase. phaseDone is asked last because it can start another loop, which would be wrong
        // in a stage that is about to end.
        if (mEventFlags & CastingInterrupted) {
            return CLEANUP_STATE;
        }
        if (mEventFlags & (CastingSkipped | LaunchSignalled)) {
            return DELIVERY_STATE;
        }
        return phaseDone() ? U8(DELIVERY_STATE) : mState;
    case DELIVERY_STATE:
        if (mEventFlags & DeliveryInterrupted) {
            return CLEANUP_STATE;
        }
        if (mEventFlags & (DeliverySkipped | Impacted)) {
            return LINGER_STATE;
        }
        return phaseDone() ? U8(LINGER_STATE) : mState;
    case LINGER_STATE:
        if (mEventFlags & (LingerInterrupted | LingerSkipped | LingerEnded)) {
            return CLEANUP_STATE;
        }
        return phaseDone() ? U8(CLEANUP_STATE) : mState;
    case CLEANUP_STATE:
        // The spell is not done until the effects of its phrases are gone, including those of
        // launch and impact.
        return everyPhraseIdle() ? U8(DONE_STATE) : mState;
    default:
        return mState;
    }
}

U8 spkMagicSpell::nextClientState() {
    switch (mState) {
    case CASTING_STATE:
        if (mEventFlags & CastingInterrupted) {
            return CLEANUP_STATE;
        }
        if (mEventFlags & CastingSkipped) {
            return DELIVERY_STATE;
        }
        // Such a spell waits in casting for the server's signal, however long its own phrase
        // takes. Other spells let the client end the casting by its own clock.
        if (mSpellData && mSpellData->launchOnServerSignal) {
            return (mEventFlags & LaunchSignalled) ? U8(DELIVERY_STATE) : mState;
        }
        return phaseDone() ? U8(DELIVERY_STATE) : mState;
    case DELIVERY_STATE:
        if (mEventFlags & DeliveryInterrupted) {
            return CLEANUP_STATE;
        }
        if (mEventFlags & (DeliverySkipped | Impacted)) {
            return LINGER_STATE;
        }
        phaseDone(); // loops the phrase; the server decides the end of delivery
        return mState;
    case INACTIVE_STATE:
    case LINGER_STATE:
    case CLEANUP_STATE:
        // These states depend on flags and phrases that a client has as well, so both sides share
        // the rules.
        return nextServerState();
    default:
        return mState;
    }
}

// The current phase's phrase is done when it has expired and refuses another loop; an
// expired phrase with loops left starts its next loop here.
bool spkMagicSpell::phaseDone() {
    U32 phase;
    switch (mState) {
    case CASTING_STATE:
        phase = spkMagicSpellData::CastingPhase;
        break;
    case DELIVERY_STATE:
        phase = spkMagicSpellData::DeliveryPhase;
        break;
    case LINGER_STATE:
        phase = spkMagicSpellData::LingerPhase;
        break;
    default:
        return true;
    }
    spkPhrase* phrase = mPhrases[phase].get();
    // A phase without a phrase counts as done. nextLoop is called just after expiry, and its
    // success means that the phase goes on, so this function is not a mere query.
    return !phrase || (phrase->isExpired(mElapsed) && !phrase->nextLoop(mElapsed));
}

bool spkMagicSpell::everyPhraseIdle() {
    for (std::unique_ptr<spkPhrase>& phrase : mPhrases) {
        if (phrase && !phrase->currentGroup().wrappers().empty()) {
            return false;
        }
    }
    return true;
}

// leaveState runs while mState is still the old state, and enterState after the change, so events
// raised from either are filed under the right stage.
void spkMagicSpell::changeState(U8 state, F32 phaseStart) {
    leaveState(mState);
    mState = state;
    enterState(state, phaseStart);
}

void spkMagicSpell::stopPhrase(U32 phase, U16 interruptFlag) {
    spkPhrase* phrase = mPhrases[phase].get();
    if (!phrase) {
        return;
    }
    // The flag passed in belongs to the stage being left and decides between a break-off and an
    // ordinary stop.
    if (mEventFlags & interruptFlag) {
        phrase->interrupt(mElapsed);
    } else {
        phrase->stop(mElapsed);
    }
}

void spkMagicSpell::leaveState(U8 state) {
    switch (state) {
    case CASTING_STATE:
        stopPhrase(spkMagicSpellData::CastingPhase, CastingInterrupted);
        // The script hears of an interrupt from the server, and just for one during casting;
        // interrupts of later stages pass without this callback.
        if (!isGhost() && (mEventFlags & CastingInterrupted) && mSpellData) {
            const IdText self(this);
            const IdText casterId(mCaster);
            Con::executeObjectMethod(mSpellData, 3, "onInterrupt", self.text, casterId.text);
        }
        break;
    case DELIVERY_STATE:
        // A client's missile goes as soon as delivery ends, whether or not it has arrived by its
        // own reckoning, since the server decides the impact.
        if (isGhost()) {
            dropMissile(true);
        }
        stopPhrase(spkMagicSpellData::DeliveryPhase, DeliveryInterrupted);
        // Without a missile in flight and without a reported impact, one is made up, so that the
        // linger state has a position and normal to use. While a missile still exists this is left
        // out.
        if (!isGhost() && !mMissile && !(mEventFlags & Impacted)) {
            substituteImpact();
        }
        break;
    case LINGER_STATE:
        stopPhrase(spkMagicSpellData::LingerPhase, LingerInterrupted);
        break;
    default:
        break;
    }
}

void spkMagicSpell::enterState(U8 state, F32 phaseStart) {
    // Without a datablock the states still change, but nothing starts. Entering cleanup has no
    // case here because it just waits for the phrases to run out.
    if (!mSpellData) {
        return;
    }
    switch (state) {
    case CASTING_STATE:
        enterCasting(phaseStart);
        break;
    case DELIVERY_STATE:
        enterDelivery(phaseStart);
        break;
    case LINGER_STATE:
        enterLinger(phaseStart);
        break;
    case DONE_STATE:
        if (!isGhost()) {
            enterDone();
        }
        break;
    default:
        break;
    }
}

void spkMagicSpell::startPhrase(U32 phase, F32 phaseStart) {
    struct Timing {
        F32 duration;
        S32 loops;
        F32 extra;
    };
    const spkMagicSpellData& data = *mSpellData;
    // One row for each phase, in the order casting, launch, delivery, impact, linger, and it must
    // match the phase numbers. Launch and impact have no duration of their own, given as -1, and
    // run one loop.
    const Timing timings[spkMagicSpellData::PhaseCount] = {
        {data.castingDur, data.numCastingLoops, data.extraCastingTime},    {-1.0f, 1, 0.0f},
        {data.deliveryDur, data.numDeliveryLoops, data.extraDeliveryTime}, {-1.0f, 1, 0.0f},
        {data.lingerDur, data.numLingerLoops, data.extraLingerTime},
    };
    // The phases with their own duration are stopped when they end; launch and impact
    // effects run out by themselves.
    const bool willStop = phase == spkMagicSpellData::CastingPhase ||
                          phase == spkMagicSpellData::DeliveryPhase ||
                          phase == spkMagicSpellData::LingerPhase;
    const Timing& timing = timings[phase];
    auto phrase = std::make_unique<spkPhrase>(!isGhost(), willStop);
    phrase->init(data.lists[phase].effects(), timing.duration, this, mPhaseFactors[phase],
                 timing.loops, timing.extra);
    // A phrase still in the slot is broken off before it is replaced, so its effects are not left
    // running.
    if (mPhrases[phase]) {
        mPhrases[phase]->interrupt(mElapsed);
    }
    mPhrases[phase] = std::move(phrase);
    // phaseStart is when the phase began and mElapsed the present moment. They are passed
    // separately because the two can differ.
    mPhrases[phase]->start(phaseStart, mElapsed);
}

void spkMagicSpell::enterCasting(F32 phaseStart) {
    const U32 now = Sim::currentTime();
    if (isGhost()) {
        // Derives when casting began from the time already elapsed: at 10000 ms with 2.5 s elapsed
        // the start is 7500. If more has elapsed than the clock shows, the start is 0, since the
        // unsigned subtraction would wrap around.
        const U32 since = U32(std::max(mElapsed, 0.0f) * 1000.0f);
        mConstraintMgr->setStartTime(now > since ? now - since : 0);
    } else {
        mConstraintMgr->setStartTime(now);
        // On the server the start of casting is time zero, so the time spent waiting in the
        // inactive state does not count toward any phase.
        mElapsed = 0.0f;
        phaseStart = 0.0f;
    }
    setupConstraints();
    startPhrase(spkMagicSpellData::CastingPhase, phaseStart);
    // The missile exists from the start of casting but is not launched until enterDelivery. Server
    // and client make one each.
    if (mSpellData->missile) {
        createMissile();
    }
}

void spkMagicSpell::enterDelivery(F32 phaseStart) {
    // onLaunch is called before the launch, so a script can still prepare the missile. The test of
    // mMissile comes after it, because the callback may have removed the missile.
    if (!isGhost()) {
        const IdText self(this);
        const IdText casterId(mCaster);
        const IdText targetId(mTarget);
        const IdText missileId(mMissile);
        Con::executeObjectMethod(mSpellData, 5, "onLaunch", self.text, casterId.text, targetId.text,
                                 missileId.text);
        if (mSpellData->launchOnServerSignal) {
            raise(SignalLaunch);
        }
    }
    if (mMissile) {
        launchMissile();
    }
    startPhrase(spkMagicSpellData::LaunchPhase, phaseStart);
    startPhrase(spkMagicSpellData::DeliveryPhase, phaseStart);
}

void spkMagicSpell::enterLinger(F32 phaseStart) {
    // The impacted object is bound in order of preference: the object itself, then on a client the
    // scope id of one still to arrive, and otherwise the point of impact, so effects tied to this
    // name have a place even when nothing was hit.
    spkConstraintId& impacted = mNamedIds[ImpactedId];
    if (mImpactedObject) {
        impacted = mConstraintMgr->setReferenceObject(ImpactedObjectName, mImpactedObject);
        if (!isGhost() && mImpactedObject->isGhostable() && !mImpactedObject->isScopeAlways()) {
            mConstraintMgr->addScopeableObject(mImpactedObject);
        }
    } else if (isGhost() && mImpactedScopeId != 0) {
        impacted = mConstraintMgr->setReferenceObjectByScopeId(ImpactedObjectName, mImpactedScopeId,
                                                               mImpactedIsShape);
    } else {
        impacted =
            mConstraintMgr->setReferencePoint(ImpactedObjectName, mImpactPosition, mImpactNormal);
    }
    mConstraintMgr->setReferencePoint(ImpactPointName, mImpactPosition, mImpactNormal);
    // The missile is no longer something to follow, so the constraint lets go of it before the
    // impact effects start.
    mConstraintMgr->setReferenceObject(MissileName, nullptr);
    startPhrase(spkMagicSpellData::ImpactPhase, phaseStart);
    startPhrase(spkMagicSpellData::LingerPhase, phaseStart);
    // Comes last, when the impact and linger phrases are already running.
    if (!isGhost()) {
        const IdText self(this);
        const IdText casterId(mCaster);
        const IdText impactedId(mImpactedObject);
        const PointText position(mImpactPosition);
        const PointText normal(mImpactNormal);
        Con::executeObjectMethod(mSpellData, 6, "onImpact", self.text, casterId.text,
                                 impactedId.text, position.text, normal.text);
    }
}

// After an interrupt the spell goes 500 ms later; otherwise once its last phrase has
// ended.
void spkMagicSpell::enterDone() {
    raise(Deactivate);
    const U32 now = Sim::currentTime();
    U32 delayMs = DeleteDelayMs;
    // With the clock at 10 s and the last phrase ending at 12.5 s, the wait is 2500 ms plus the
    // fixed 500. An interrupted spell skips the first part.
    if (!(mEventFlags & (CastingInterrupted | DeliveryInterrupted | LingerInterrupted))) {
        const F32 remaining = std::max(latestPhraseEnd() - mElapsed, 0.0f);
        delayMs += U32(remaining * 1000.0f);
    }
    Sim::queueEvent(this, new SpkMagicSpellObjectDeleteEvent, now + delayMs);
    const IdText self(this);
    Con::executeObjectMethod(mSpellData, 2, "onDeactivate", self.text);
}

// An endless casting, delivery or linger phrase ends when its current effects have run
// out; every other phrase at its own end.
F32 spkMagicSpell::latestPhraseEnd() {
    const F32 durations[spkMagicSpellData::PhaseCount] = {
        mSpellData->castingDur, -1.0f, mSpellData->deliveryDur, -1.0f, mSpellData->lingerDur};
    // Starting from the present moment keeps the result from lying in the past when the phrases
    // have ended already.
    F32 end = mElapsed;
    for (U32 i = 0; i < spkMagicSpellData::PhaseCount; ++i) {
        const spkPhrase* phrase = mPhrases[i].get();
        if (!phrase) {
            continue;
        }
        const bool ownDuration = i == spkMagicSpellData::CastingPhase ||
                                 i == spkMagicSpellData::DeliveryPhase ||
                                 i == spkMagicSpellData::LingerPhase;
        // With a linger duration of -1, the clock at 10 s and a longest fade-out of 1.5 s, the end
        // is 11.5 s. A phrase with a set duration gives its own end time.
        end = std::max(end, ownDuration && durations[i] < 0.0f ? mElapsed + phrase->longestFadeOut()
                                                               : phrase->effectsEndTime());
    }
    return end;
}

// Runs in every client step after casting has begun, because camera and listener move with the
// player. If the camera cannot be read in a frame, the constraint keeps its last position.
void spkMagicSpell::updateViewPoints() {
    if (mNamedIds[CameraId] != spkConstraintMgr::NullId) {
        GameConnection* connection = GameConnection::getConnectionToServer();
        Matrix44F view;
        if (connection && connection->getControlCameraTransform(0.0f, &view)) {
            Point3F position;
            view.getColumn(3, position);
            mConstraintMgr->setReferencePoint(SpkMagicSpellCameraName, position);
        }
    }
    if (mNamedIds[ListenerId] != spkConstraintMgr::NullId) {
        mConstraintMgr->setReferencePoint(SpkMagicSpellListenerName, listenerPosition());
    }
}

// ---- Impacts

// No missile reported: the impact is at the target's middle (a corpse's half a unit up), or
// at the origin without a target.
void spkMagicSpell::substituteImpact() {
    if (!mTarget) {
        // A cast may come without a target, and the impact is then reported with no object, so no
        // condition about something being hit is set.
        impactNotify(Point3F(0.0f, 0.0f, 0.0f), Up, nullptr);
        return;
    }
    Point3F position = mTarget->renderPosition();
    const Box3F& box = mTarget->getObjBox();
    // For a box reaching from 0 to 2 in height the point is raised by 1. This takes the object's
    // position to be at the bottom of its box.
    position.z +=
        (mTarget->getTypeMask() & CorpseObjectType) ? 0.5f : (box.max.z - box.min.z) * 0.5f;
    impactNotify(position, Up, mTarget);
}

void spkMagicSpell::impactNotify(const Point3F& position, const Point3F& normal,
                                 SceneObject* object) {
    // Clients get the impact from the server's update, so a call on a ghost is ignored and cannot
    // start the linger state early.
    if (isGhost()) {
        return;
    }
    setImpactedObject(object);
    mImpactPosition = position;
    mImpactNormal = normal;
    // Conditions are added, not replaced. Hitting the target sets both IMPACTED_SOMETHING and
    // IMPACTED_TARGET, and its type may add IMPACTED_PRIMARY.
    if (object) {
        mExecConditions |= IMPACTED_SOMETHING;
        if (object == mTarget) {
            mExecConditions |= IMPACTED_TARGET;
        }
        if (mSpellData && (object->getTypeMask() & mSpellData->primaryTargetTypes) != 0) {
            mExecConditions |= IMPACTED_PRIMARY;
        }
    }
    // With an object, its own position decides, not the point where it was hit.
    if (isUnderwaterOnServer(object ? object->getPosition() : position)) {
        mExecConditions |= IMPACT_IN_WATER;
    }
    raise(Impact);
    // The missile is forgotten but not deleted, because this call can come from the missile
    // itself.
    dropMissile(false);
}

// ---- Missile

void spkMagicSpell::createMissile() {
    // Forgets a missile left from before, so that its removal no longer concerns this spell.
    dropMissile(false);
    spkMagicMissile* missile =
        new spkMagicMissile(isGhost() ? spkMagicMissile::ClientOnly : spkMagicMissile::ServerOnly);
    if (!missile->setDataBlock(mSpellData->missile) || !missile->addToSim()) {
        Con::logError("spkMagicSpell: failed to register missile instance.");
        delete missile; // never registered: nothing else refers to it
        return;
    }
    missile->setChoreographer(this);
    mMissile = missile;
    // Without the watch, a missile deleted on its own would leave mMissile pointing at freed
    // memory; onDeleteNotify clears it.
    addDeleteWatch(mMissile);
    if (SimGroup* cleanup = dynamic_cast<SimGroup*>(Sim::lookupObject("MissionCleanup"))) {
        cleanup->addObject(mMissile);
    }
}

void spkMagicSpell::launchMissile() {
    // Bound before the launch, so effects can follow the missile from its first moment of flight.
    mConstraintMgr->setReferenceObject(MissileName, mMissile);
    mMissile->launch(mCaster, mTarget);
}

// Forgets the missile; destroy also deletes it.
void spkMagicSpell::dropMissile(bool destroy) {
    spkMagicMissile* missile = mMissile;
    if (!missile) {
        return;
    }
    // The pointer is cleared before anything else, so a call that comes back here during the
    // deletion finds nothing to do. Taking away the choreographer keeps the dying missile from
    // reporting an impact.
    mMissile = nullptr;
    removeDeleteWatch(missile);
    if (destroy) {
        missile->setChoreographer(nullptr);
        missile->deleteSelf();
    }
}

// ---- Script

const char* spkMagicSpell::callScriptWithTransform(const char* method, spkConstraint* constraint,
                                                   const Matrix44F& transform,
                                                   const char* argument) {
    if (!mSpellData) {
        return "";
    }
    char text[256];
    formatTransform(transform, text, sizeof(text));
    const IdText self(this);
    const IdText casterId(mCaster);
    const IdText objectId(constraint ? constraint->getSceneObject() : nullptr);
    // The count covers the method name and the five arguments after it. A missing argument is
    // passed as empty text, so script handlers get the same number of arguments.
    return Con::executeObjectMethod(mSpellData, 6, method, self.text, casterId.text, objectId.text,
                                    text, argument ? argument : "");
}

void spkMagicSpell::reportDamage(const char* label, const char* flavor, SimObjectId targetId,
                                 F32 directDamage, U32 repeats, F32 areaDamage,
                                 F32 areaDamageRadius, const Point3F& position,
                                 F32 areaDamageImpulse) {
    if (!mSpellData) {
        return;
    }
    const IdText self(this);
    const IdText target{S32(targetId)};
    const NumberText direct{double(directDamage)};
    const NumberText count{U32(repeats)};
    const NumberText area{double(areaDamage)};
    const NumberText radius{double(areaDamageRadius)};
    const NumberText impulse{double(areaDamageImpulse)};
    const PointText where(position, "%f %f %f");
    // The script receives the position before the area values, unlike the parameter order here.
    // Existing onDamage handlers depend on this order.
    Con::executeObjectMethod(mSpellData, 11, "onDamage", self.text, label ? label : "",
                             flavor ? flavor : "", target.text, direct.text, count.text, where.text,
                             area.text, radius.text, impulse.text);
}

ConsoleFunction(castSpell, S32, 4, 5, "(spellData, caster, target [, extra])") {
    spkMagicSpellData* data = dynamic_cast<spkMagicSpellData*>(Sim::lookupObject(argv[1]));
    if (!data) {
        Con::logError("castSpell() -- failed to find spell datablock [%s].", argv[1]);
        return 0;
    }
    ShapeBase* caster = dynamic_cast<ShapeBase*>(Sim::lookupObject(argv[2]));
    // A caster is required, whereas the target may be missing: the lookup then gives null and the
    // spell is cast without one.
    if (!caster) {
        Con::logError("castSpell() -- failed to find spellcaster [%s].", argv[2]);
        return 0;
    }
    SceneObject* target = dynamic_cast<SceneObject*>(Sim::lookupObject(argv[3]));
    // The optional argument is checked for existence but not passed on, and a wrong one does not
    // stop the cast.
    if (argc == 5 && argv[4][0] && !Sim::lookupObject(argv[4])) {
        Con::logError("castSpell() -- failed to find extra object [%s].", argv[4]);
    }
    spkMagicSpell* spell = spkMagicSpell::cast(data, caster, target);
    // The result is 0 if the spell could not be registered or if onActivate deleted it at once.
    return spell ? S32(spell->getId()) : 0;
}

// Ends the current stage and lets the spell go on: casting leads to delivery and delivery to
// linger. From linger it leads to cleanup.
ConsoleMethod(spkMagicSpell, interruptStage, void, 2, 2, "()") {
    object->raise(spkMagicSpell::InterruptStage);
}

ConsoleMethod(spkMagicSpell, interruptSpellStage, void, 2, 2, "()") {
    object->raise(spkMagicSpell::InterruptStage);
}

// Ends the whole spell: casting, delivery or linger go straight to cleanup.
ConsoleMethod(spkMagicSpell, interrupt, void, 2, 2, "()") {
    object->raise(spkMagicSpell::InterruptSpell);
}

ConsoleMethod(spkMagicSpell, interruptSpell, void, 2, 2, "()") {
    object->raise(spkMagicSpell::InterruptSpell);
}

ConsoleMethod(spkMagicSpell, setTimeFactor, void, 3, 4, "([phrase,] factor)") {
    // With four arguments the third is the phrase and the last the factor; with three there is
    // just the factor, and null stands for overall. The error below needs an unknown name, so
    // phrase is not null there.
    const char* phrase = argc == 4 ? argv[2] : nullptr;
    if (!object->setTimeFactor(phrase, stringToFloat(argv[argc - 1]))) {
        Con::logError("spkMagicSpell::setTimeFactor() -- unknown spell phrase [%s].", phrase);
    }
}

namespace {
// The getters return -1 for no object, while castSpell returns 0 on failure; scripts have to test
// for the right one.
S32 idOrNone(const SimObject* object) {
    return object ? S32(object->getId()) : -1;
}
} // namespace

ConsoleMethod(spkMagicSpell, getCaster, S32, 2, 2, "()") {
    return idOrNone(object->caster());
}

ConsoleMethod(spkMagicSpell, getTarget, S32, 2, 2, "()") {
    return idOrNone(object->target());
}

// Gives -1 before casting, after the impact has been reported, and for spells without a missile.
ConsoleMethod(spkMagicSpell, getMissile, S32, 2, 2, "()") {
    return idOrNone(object->missile());
}

// Gives -1 until an impact with an object has been recorded, and again once that object is
// deleted.
ConsoleMethod(spkMagicSpell, getImpactedObject, S32, 2, 2, "()") {
    return idOrNone(object->impactedObject());
}
