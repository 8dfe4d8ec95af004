// spkEffectron and its datablock: the effect list, start-up, the state machine that runs
// the phrase, the ghost updates with the late-join rule, and the script interface.
#include "spk/spkEffectron.h"

#include "spk/spkEffectWrapperData.h"
#include "spk/spkPhrase.h"

#include "audio/openAL.h"
#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "console/sim.h"
#include "console/simEvent.h"
#include "console/simGroup.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "game/gameConnection.h"
#include "platform/platformString.h"

#include <algorithm>

// Plays a datablock's list of effects as one phrase, on the server and on each client's ghost. The
// server steps in fixed ticks and a ghost by frame time, and both go through process(), which
// moves the state from Inactive through Active and Cleanup to Done. Requests and progress travel
// as event flags: raise() sets them and marks them for sending, and a ghost's own state machine
// reacts to what it receives. Constraints must be initialised before the phrase starts, which is
// why start-up is finished by a queued event and a ghost without constraint data waits.
IMPLEMENT_CO_DATABLOCK(spkEffectronData);
IMPLEMENT_DATABLOCK_PTR_TYPE(spkEffectronData);
IMPLEMENT_CO_NETOBJECT(spkEffectron);

namespace {

// Length of the fixed server step; the server's life clock counts these rather than measured time.
constexpr F32 TickSeconds = 0.032f;
// The constructor defines constraints under these two names and a ghost later fills them under the
// same names, so both places must use these constants.
const StringTableEntry CameraName = internString("camera");
const StringTableEntry ListenerName = internString("listener");

// The static_cast relies on this event being queued on a spkEffectron alone, as start() does.
class EffectronFinishStartupEvent : public SimEvent {
public:
    void process(SimObject* target) override {
        static_cast<spkEffectron*>(target)->finishStartup();
    }
};

// Deletion goes through an event because it is decided inside the object's own process() call,
// which still uses its members after enter() returns.
class ObjectDeleteEvent : public SimEvent {
public:
    void process(SimObject* target) override { target->deleteSelf(); }
};

} // namespace

// ---- Datablock

namespace {

typedef DataBlockField::Wire W;

// The numbers 1 to 3 are stream steps. addEffect has none: it is a way for scripts to append to
// effectList.
const DataBlockField SpkEffectronDataFields[] = {
    dataBlockField("duration", TypeF32, Offset(duration, spkEffectronData)).sent(W::F32, 1),
    dataBlockField("numLoops", TypeS32, Offset(numLoops, spkEffectronData)).sent(W::S32, 2),
    spkEffectList::listField(Offset(effectList, spkEffectronData), 3),
    dataBlockField("addEffect", TypespkEffectWrapperDataPtr, Offset(mAddEffect, spkEffectronData))
        .setBy(&spkEffectronData::setAddEffect),
};

const DataBlockFieldList SpkEffectronDataFieldList = dataBlockFieldList(SpkEffectronDataFields);

} // namespace

void spkEffectronData::registerFields() {
    Parent::registerFields();
    declareFieldList(SpkEffectronDataFieldList);
}

// Acts as an append rather than an assignment, so a datablock body may set addEffect once per
// effect. It returns false on both paths, and a failed lookup leaves the list as it was.
bool spkEffectronData::setAddEffect(ConsoleObject* object, const char* data) {
    spkEffectronData* self = static_cast<spkEffectronData*>(object);
    if (spkEffectWrapperData* effect =
            dynamic_cast<spkEffectWrapperData*>(Sim::lookupObject(data))) {
        self->addEffect(effect);
    } else {
        Con::logError("spkEffectronData::addEffect() -- failed to find spkEffectWrapperData "
                      "[%s].",
                      data);
    }
    return false;
}

bool spkEffectronData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    // The outcome is not looked at here, so preload succeeds once the parent's part has.
    effectList.resolveIds("spkEffectronData::preload()", nullptr);
    return true;
}

// The parent's data goes first, then the shared field list; unpackFromStream has to keep the same
// order or every later value is misread.
void spkEffectronData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(SpkEffectronDataFieldList, this, stream);
}

void spkEffectronData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(SpkEffectronDataFieldList, this, stream);
}

ConsoleMethod(spkEffectronData, reset, void, 2, 2, "()") {
    object->reset();
}

ConsoleMethod(spkEffectronData, addEffect, void, 3, 3, "(effect)") {
    spkEffectWrapperData* effect = dynamic_cast<spkEffectWrapperData*>(Sim::lookupObject(argv[2]));
    if (!effect) {
        Con::logError("spkEffectronData::addEffect() -- failed to find spkEffectWrapperData "
                      "[%s].",
                      argv[2]);
        return;
    }
    object->addEffect(effect);
}

// ---- Effectron

spkEffectron::spkEffectron() {
    // Both names exist from construction on, but only a ghost gives them values, in
    // initConstraints.
    mConstraintMgr->defineConstraint(spkConstraintMgr::PredefObject, CameraName);
    mConstraintMgr->defineConstraint(spkConstraintMgr::PredefPoint, ListenerName);
}

spkEffectron::~spkEffectron() = default;

// mEffectronData is set before the parent runs, so code called from there already sees the new
// block. A block of another type leaves it null and is refused.
bool spkEffectron::onNewDataBlock(GameBaseData* dataBlock) {
    mEffectronData = dynamic_cast<spkEffectronData*>(dataBlock);
    return mEffectronData && Parent::onNewDataBlock(dataBlock);
}

// Returns a registered effectron that is still Inactive, or null when registration fails.
// onActivate runs inside this call, before the queued start-up, so the script callback sees it
// without initialised constraints.
spkEffectron* spkEffectron::start(spkEffectronData* data) {
    spkEffectron* effectron = new spkEffectron;
    effectron->setDataBlock(data);
    if (!effectron->addToSim()) {
        Con::logError("spkEffectron: failed to register effectron instance.");
        delete effectron; // never registered: nothing else refers to it
        return nullptr;
    }
    if (SimGroup* cleanup = dynamic_cast<SimGroup*>(Sim::lookupObject("MissionCleanup"))) {
        cleanup->addObject(effectron);
    }
    // Queued rather than called, which gives startEffectron time to add the extra object and
    // constraint before the definitions are gathered.
    Sim::queueEvent(effectron, new EffectronFinishStartupEvent, Sim::currentTime());
    const Con::IdText id(effectron);
    Con::executeObjectMethod(data, 2, "onActivate", id.text);
    return effectron;
}

// Constraints come first because Activated is what lets process() enter Active.
void spkEffectron::finishStartup() {
    initConstraints();
    raise(Activated);
}

// Flags are only added here, not cleared, so a request stays visible until process() reaches a
// state that looks at it.
void spkEffectron::raise(U8 flag) {
    mEventFlags |= flag;
    markDirty(StateMask);
}

// The state does not change in this call. If Activated is also pending, the next step still enters
// Active and the one after that moves to Cleanup.
void spkEffectron::interrupt() {
    raise(Interrupted);
}

void spkEffectron::initConstraints() {
    // Runs once. Without a datablock it returns with mConstraintsReady still false, so a later
    // call can do the work.
    if (mConstraintsReady || !mEffectronData) {
        return;
    }
    std::vector<spkConstraintSpec> definitions;
    mEffectronData->effectList.gatherConstraintDefs(definitions);
    mConstraintMgr->initConstraintDefs(definitions, !isGhost());
    // Camera and listener belong to a client's view and sound, so the server leaves them unset.
    if (isGhost()) {
        GameConnection* server = GameConnection::getConnectionToServer();
        if (server && server->viewObject()) {
            mConstraintMgr->setReferenceObject(CameraName, server->viewObject());
        }
        Point3F listener(0.0f, 0.0f, 0.0f);
        gOpenAL.alGetListener3f(AL_POSITION, &listener.x, &listener.y, &listener.z);
        mListenerId = mConstraintMgr->setReferencePoint(ListenerName, listener);
    }
    mConstraintMgr->adjustProcessOrdering(this);
    mConstraintsReady = true;
    // Done last, so this call does not bring clients into scope before the constraints are set up.
    if (!isGhost()) {
        setScopeAlways();
    }
}

// The listener moves, so its point is refreshed on each running step. The id check skips ghosts
// whose listener has not been set yet.
void spkEffectron::updateListener() {
    if (!isGhost() || mListenerId == spkConstraintMgr::NullId) {
        return;
    }
    Point3F listener(0.0f, 0.0f, 0.0f);
    gOpenAL.alGetListener3f(AL_POSITION, &listener.x, &listener.y, &listener.z);
    mConstraintMgr->setReferencePoint(ListenerName, listener);
}

void spkEffectron::tick(const MoveCommand* move) {
    Parent::tick(move);
    // Ghosts are left out because advanceFrame() steps them; stepping here too would run their
    // clock twice.
    if (!move && !isGhost()) {
        process(TickSeconds);
    }
}

void spkEffectron::advanceFrame(F32 seconds) {
    Parent::advanceFrame(seconds);
    if (isGhost()) {
        process(seconds);
    }
}

// Makes at most one transition per call. The clock advances even while Inactive or Waiting, and
// enter() decides what that elapsed time means.
void spkEffectron::process(F32 dt) {
    mLifeElapsed += dt;
    U8 next = mState;
    if (mState == Inactive && (mEventFlags & Activated)) {
        next = Active;
    } else if (mState == Active) {
        // nextLoop is asked only once the phrase has expired, and a true answer keeps the state
        // Active. Having no phrase counts as over.
        const bool over =
            !mPhrase || (mPhrase->isExpired(mLifeElapsed) && !mPhrase->nextLoop(mLifeElapsed));
        // The server raises CleanupBegun itself, so a ghost that receives it stops along with the
        // server even if its own clock has time left.
        if ((mEventFlags & (Interrupted | CleanupBegun)) || over) {
            next = Cleanup;
        }
    } else if (mState == Cleanup && (!mPhrase || mPhrase->runningCount() == 0)) {
        next = Done;
    }
    if (next != mState) {
        enter(next);
    }
    // Tested after the transition, so a phrase started above gets its first update in the same
    // call. Cleanup and Done carry on below, which keeps fades running.
    if (mState == Inactive || mState == Waiting) {
        return;
    }
    updateListener();
    // Constraints are sampled before the phrase updates, so effects use this step's positions.
    mConstraintMgr->sample(dt, Sim::currentTime());
    if (mPhrase) {
        mPhrase->update(dt, mLifeElapsed);
    }
}

void spkEffectron::enter(U8 state) {
    // This reads the old state, so it must stay ahead of the assignment below.
    if (mState == Active && mPhrase) {
        mPhrase->stop(mLifeElapsed);
    }
    mState = state;
    const U32 now = Sim::currentTime();
    if (state == Active) {
        const bool server = !isGhost();
        if (server) {
            mConstraintMgr->setStartTime(now);
            mLifeElapsed = 0.0f;
        } else {
            // A ghost works its start time back from the elapsed time: at 10000 ms with 2.5 s
            // elapsed it is 7500. If more time has passed than the clock shows, 0 is used, as the
            // unsigned subtraction would wrap.
            const U32 since = U32(std::max(mLifeElapsed, 0.0f) * 1000.0f);
            mConstraintMgr->setStartTime(now > since ? now - since : 0);
        }
        setupConstraints();
        mPhrase = std::make_unique<spkPhrase>(server, true);
        mPhrase->init(mEffectronData ? mEffectronData->effectList.effects()
                                     : std::vector<spkEffectWrapperData*>(),
                      mEffectronData ? mEffectronData->duration : 0.0f, this, mTimeFactor,
                      mEffectronData ? mEffectronData->numLoops : 1, 0.0f);
        // The arguments differ by how much has already played. With 3 s elapsed, a late joiner
        // passes 0 and 3, so those seconds count as past; any other ghost passes 3 and 3 and
        // begins at the start.
        if (server) {
            mPhrase->start(0.0f, 0.0f);
        } else if (mLateJoinPending) {
            mPhrase->start(0.0f, mLifeElapsed); // joins part way; past loops are counted
        } else {
            mPhrase->start(mLifeElapsed, mLifeElapsed);
        }
        return;
    }
    // From here on is server work: raising flags, scheduling deletion and calling the script.
    if (isGhost()) {
        return;
    }
    if (state == Cleanup) {
        raise(CleanupBegun);
    } else if (state == Done) {
        raise(DoneFlag);
        F32 end = mLifeElapsed;
        if (mPhrase) {
            // With a negative duration the end is taken as the longest fade-out counted from now,
            // instead of the effects' end time.
            end = mEffectronData && mEffectronData->duration < 0.0f
                      ? mLifeElapsed + mPhrase->longestFadeOut()
                      : mPhrase->effectsEndTime();
        }
        // With 4 s elapsed and an end at 5.5 s, 1.5 s remain and deletion comes 1500 + 500 = 2000
        // ms from now. An end already past gives 0, so the object still stays for 500 ms.
        const F32 remaining = std::max(std::max(end, mLifeElapsed) - mLifeElapsed, 0.0f);
        Sim::queueEvent(this, new ObjectDeleteEvent, now + U32(remaining * 1000.0f) + 500);
        const Con::IdText id(this);
        if (mEffectronData) {
            Con::executeObjectMethod(mEffectronData, 2, "onDeactivate", id.text);
        }
    }
}

// ---- Ghost update

U32 spkEffectron::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    // Each optional block below is preceded by a bool, and unpackUpdate must read the blocks in
    // exactly this order.
    const U32 retry = Parent::packUpdate(connection, mask, stream);
    if (stream->writeBool((mask & InitialUpdateMask) != 0)) {
        stream->write(mTimeFactor);
        GameConnection* game = dynamic_cast<GameConnection*>(connection);
        // A client not yet zoned in gets false here and its ghost waits; the constraints reach it
        // with a later ConstraintMask update.
        if (stream->writeBool(game && game->isZonedIn())) {
            packConstraintInfo(connection, stream);
        }
    }
    // ConstraintMask also sends the state, because a waiting ghost needs the flags and elapsed
    // time to decide whether to join.
    if (stream->writeBool((mask & (StateMask | ConstraintMask)) != 0)) {
        stream->write(mEventFlags);
        stream->write(mState);
        stream->write(mLifeElapsed);
    }
    // Left out of an initial update, which has already dealt with constraints above.
    if (stream->writeBool((mask & ConstraintMask) && !(mask & InitialUpdateMask))) {
        packConstraintInfo(connection, stream);
    }
    return retry;
}

void spkEffectron::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    auto failed = [stream]() { return stream->hasError() || NetConnection::getPacketError()[0]; };
    if (failed()) {
        return;
    }
    bool waitAfter = false;
    if (stream->readBool()) {
        F32 factor = 1.0f;
        stream->read(&factor);
        // The comparison also turns a NaN into 1, since NaN > 0 is false.
        mTimeFactor = factor > 0.0f ? factor : 1.0f;
        if (stream->readBool()) {
            readConstraintInfo(connection, stream);
            if (failed()) {
                return;
            }
            initConstraints();
        } else {
            waitAfter = true;
        }
    }
    if (stream->readBool()) {
        stream->read(&mEventFlags);
        stream->read(&mReceivedState);
        stream->read(&mReceivedElapsed);
    }
    bool lateBlock = false;
    if (stream->readBool()) {
        readConstraintInfo(connection, stream);
        if (failed()) {
            return;
        }
        initConstraints();
        lateBlock = true;
    }
    if (failed()) {
        NetConnection::setPacketError("spkEffectron::unpackUpdate: short update");
        return;
    }
    // Applied only after the whole update has been read without error, so a broken packet does not
    // put the ghost into Waiting.
    if (waitAfter) {
        mState = Waiting;
    }
    // For a ghost that is already past waiting, the constraint block is only a refresh; the
    // late-join rule below is not for it.
    if (!lateBlock || mState != Waiting) {
        return;
    }
    const bool joins = mEffectronData && mEffectronData->execOnNewClients;
    // A ghost that may not join, or arrives after the effect was interrupted or began to end, goes
    // straight to Done without creating a phrase.
    if (!joins || (mEventFlags & (CleanupBegun | DoneFlag | Interrupted))) {
        mState = Done;
    } else if (mEventFlags & Activated) {
        mLifeElapsed = mReceivedElapsed;
        // Set only around enter(), which reads it to choose the late start. The call is direct
        // because process() has no transition out of Waiting.
        mLateJoinPending = true;
        enter(Active);
        mLateJoinPending = false;
    }
}

// ---- Script

ConsoleFunction(startEffectron, S32, 2, 5, "(datablock [, constraint, name] [, extra])") {
    spkEffectronData* data = dynamic_cast<spkEffectronData*>(Sim::lookupObject(argv[1]));
    if (!data) {
        Con::logError("startEffectron() -- failed to find datablock [%s].", argv[1]);
        return 0;
    }
    // argc counts the function name. Three means datablock and extra, four means datablock,
    // constraint and name, and five means all of them; the extra object is the last argument.
    const bool hasConstraint = argc == 4 || argc == 5;
    SimObject* extra = nullptr;
    if (argc == 3 || argc == 5) {
        extra = Sim::lookupObject(argv[argc - 1]);
        if (!extra) {
            Con::logError("startEffectron() -- failed to find extra object [%s].", argv[argc - 1]);
        }
    }
    spkEffectron* effectron = spkEffectron::start(data);
    if (!effectron) {
        return 0;
    }
    if (extra) {
        effectron->setExtra(extra);
    }
    // A constraint that cannot be added is only logged: the effectron is already running its
    // start-up, and its id is still returned.
    if (hasConstraint && !effectron->addConstraint(argv[2], argv[3])) {
        Con::logError("startEffectron() -- failed to find constraint object [%s].", argv[2]);
    }
    return S32(effectron->getId());
}

ConsoleMethod(spkEffectron, setTimeFactor, void, 3, 3, "(factor)") {
    object->setTimeFactor(stringToFloat(argv[2]));
}

ConsoleMethod(spkEffectron, interrupt, void, 2, 2, "()") {
    object->interrupt();
}
