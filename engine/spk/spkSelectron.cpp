// spkSelectron and its datablock: the three effect lists, the pack's registry of datablocks
// by selection style, the phase machine run every frame, and the script interface.
#include "spk/spkSelectron.h"

#include "spk/sparkwork.h"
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
#include "core/bitStream.h"
#include "core/log.h"
#include "game/gameConnection.h"
#include "sim/container.h"
#include "platform/platformString.h"

#include <algorithm>

// Runs a selection effect on the client from script call to self-deletion. startSelectron finds a
// registered datablock by type mask and style, and start() registers a selectron and queues
// finishStartup, which sets up the constraints and raises Started. From then on advanceFrame
// drives everything: it moves the state from Inactive through Main and Deselect to Done, at most
// one step a frame, and updates the phrases that the enter methods made. Phrase times are all
// measured on mElapsed, which enterMain sets back to zero, and enterDone queues the deletion.
IMPLEMENT_CO_DATABLOCK(spkSelectronData);
IMPLEMENT_DATABLOCK_PTR_TYPE(spkSelectronData);
IMPLEMENT_CO_NETOBJECT(spkSelectron);

namespace {

const StringTableEntry SpkSelectronCameraName = internString("camera");
const StringTableEntry SpkSelectronListenerName = internString("listener");
const char* const ListNames[spkSelectronData::ListCount] = {"main", "select", "deselect"};

// The cast is unchecked, so this event may only be queued with a spkSelectron as its target.
class SelectronFinishStartupEvent : public SimEvent {
public:
    void process(SimObject* target) override {
        static_cast<spkSelectron*>(target)->finishStartup();
    }
};

class SpkSelectronObjectDeleteEvent : public SimEvent {
public:
    void process(SimObject* target) override { target->deleteSelf(); }
};

} // namespace

// ---- Datablock

spkSelectronData::~spkSelectronData() {
    // A listed datablock takes itself out of the registry before it goes, so that a later lookup
    // by style can't return a dangling pointer.
    if (mInRegistry) {
        Sparkwork::unregisterSelectronData(this);
    }
}

namespace {

typedef DataBlockField::Wire W;

// The effect lists travel after the other fields, in their order.
DataBlockField selectronList(U32 list) {
    // Lists sit side by side in the array, so the list number gives both the offset and the place
    // in the stream: SelectList (1) lies one spkEffectList past the start and travels as number
    // 10, after the plain fields 1 to 8 and the main list's 9.
    return spkEffectList::listField(
        Offset(lists, spkSelectronData) + list * sizeof(spkEffectList), U8(9 + list));
}

// The adder fields share the one mAddEffect slot, which supplies a type and an offset; the setter
// does the work. Without a sent() they stay out of the stream, where the effects travel as part of
// their lists.
DataBlockField selectronAdder(const char* name,
                              bool (*assign)(ConsoleObject* object, const char* data)) {
    return dataBlockField(name, TypespkEffectWrapperDataPtr, Offset(mAddEffect, spkSelectronData))
        .setBy(assign);
}

// The number given to sent() sets the stream order, not the position in this table:
// selectionTypeStyle (7) goes before selectionTypeMask (8). The num...Loops entries are second
// script names for the repeat members and have no sent(), so that each value travels once.
const DataBlockField SpkSelectronDataFields[] = {
    dataBlockField("mainDur", TypeF32, Offset(mainDur, spkSelectronData)).sent(W::F32, 1),
    dataBlockField("selectDur", TypeF32, Offset(selectDur, spkSelectronData)).sent(W::F32, 2),
    dataBlockField("deselectDur", TypeF32, Offset(deselectDur, spkSelectronData)).sent(W::F32, 3),
    dataBlockField("mainRepeats", TypeS32, Offset(mainRepeats, spkSelectronData)).sent(W::S32, 4),
    dataBlockField("numMainLoops", TypeS32, Offset(mainRepeats, spkSelectronData)),
    dataBlockField("selectRepeats", TypeS32, Offset(selectRepeats, spkSelectronData))
        .sent(W::S32, 5),
    dataBlockField("numSelectLoops", TypeS32, Offset(selectRepeats, spkSelectronData)),
    dataBlockField("deselectRepeats", TypeS32, Offset(deselectRepeats, spkSelectronData))
        .sent(W::S32, 6),
    dataBlockField("numDeselectLoops", TypeS32, Offset(deselectRepeats, spkSelectronData)),
    dataBlockField("selectionTypeMask", TypeS32, Offset(selectionTypeMask, spkSelectronData))
        .sent(W::U32, 8),
    dataBlockField("selectionTypeStyle", TypeS8, Offset(selectionTypeStyle, spkSelectronData))
        .sent(W::Byte, 7),
    selectronList(spkSelectronData::MainList),
    selectronList(spkSelectronData::SelectList),
    selectronList(spkSelectronData::DeselectList),
    selectronAdder("addMainEffect", &spkSelectronData::setAddEffect<spkSelectronData::MainList>),
    selectronAdder("addSelectEffect",
                   &spkSelectronData::setAddEffect<spkSelectronData::SelectList>),
    selectronAdder("addDeselectEffect",
                   &spkSelectronData::setAddEffect<spkSelectronData::DeselectList>),
};
static_assert(spkSelectronData::ListCount == 3, "the list sends three effect lists");

const DataBlockFieldList SpkSelectronDataFieldList = dataBlockFieldList(SpkSelectronDataFields);

} // namespace

void spkSelectronData::registerFields() {
    Parent::registerFields();
    declareFieldList(SpkSelectronDataFieldList);
}

template <U32 List> bool spkSelectronData::setAddEffect(ConsoleObject* object, const char* data) {
    spkSelectronData* self = static_cast<spkSelectronData*>(object);
    // The dynamic_cast turns away an object of another type as well as a name that finds nothing;
    // both end in the logged error and leave the list as it was.
    if (spkEffectWrapperData* effect =
            dynamic_cast<spkEffectWrapperData*>(Sim::lookupObject(data))) {
        self->lists[List].add(effect);
    } else {
        Con::logError("spkSelectronData::add%sEffect() -- failed to find spkEffectWrapperData "
                      "[%s].",
                      List == MainList ? "Main" : List == SelectList ? "Select" : "Deselect",
                      data);
    }
    // False on success too: the effect is already in its list, and the ordinary assignment must
    // not store it in mAddEffect.
    return false;
}

bool spkSelectronData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    // Selectrons run on the client, so a server neither resolves the effect ids nor lists the
    // datablock.
    if (server) {
        return true;
    }
    // Ids are resolved before the datablock is listed, so that a lookup through the registry finds
    // one whose effects are ready to use.
    for (U32 i = 0; i < ListCount; ++i) {
        lists[i].resolveIds("spkSelectronData::expand_fx_list()", ListNames[i]);
    }
    // Keeps a repeated preload from listing the datablock twice.
    if (!mInRegistry) {
        Sparkwork::registerSelectronData(this);
    }
    return true;
}

void spkSelectronData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(SpkSelectronDataFieldList, this, stream);
}

void spkSelectronData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(SpkSelectronDataFieldList, this, stream);
}

// Touches the effect lists alone; durations, repeats, selection fields and the registry entry stay
// as they are.
void spkSelectronData::reset() {
    for (spkEffectList& list : lists) {
        list.reset();
    }
}

void spkSelectronData::gatherConstraintDefs(std::vector<spkConstraintSpec>& definitions) const {
    for (const spkEffectList& list : lists) {
        list.gatherConstraintDefs(definitions);
    }
}

// The style must match exactly, while one shared type bit is enough: a mask of 0x6 serves an
// object of type 0x4 (0x6 & 0x4 is 0x4) but not one of type 0x8.
bool spkSelectronData::serves(U32 typeMask, U8 style) const {
    return selectionTypeStyle == style &&
           (selectionTypeMask == 0 || (selectionTypeMask & typeMask) != 0);
}

ConsoleMethod(spkSelectronData, reset, void, 2, 2, "()") {
    object->reset();
}

// ---- Selectron

spkSelectron::spkSelectron() {
    // The object is made locally and never sent, yet it has to count as a ghost because it lives
    // on the client side.
    clearNetFlags(Ghostable | ScopeAlways);
    setNetFlags(IsGhost | NonCacheable);
    // Only the names and kinds are set here; initConstraints supplies the camera object and the
    // listener position once the datablock's definitions are known.
    mConstraintMgr->defineConstraint(spkConstraintMgr::PredefObject, SpkSelectronCameraName);
    mConstraintMgr->defineConstraint(spkConstraintMgr::PredefPoint, SpkSelectronListenerName);
}

// Phrases were handed a pointer to this selectron, so they are interrupted here in the body, while
// its members still exist; the unique_ptrs free them afterwards.
spkSelectron::~spkSelectron() {
    for (std::unique_ptr<spkPhrase>& phrase : mPhrases) {
        if (phrase) {
            phrase->interrupt(mElapsed);
        }
    }
}

bool spkSelectron::onNewDataBlock(GameBaseData* dataBlock) {
    // A datablock of another type leaves mSelectronData null and is refused before the parent sees
    // it.
    mSelectronData = dynamic_cast<spkSelectronData*>(dataBlock);
    return mSelectronData && Parent::onNewDataBlock(dataBlock);
}

bool spkSelectron::onAdd() {
    // The connection is looked up first, so that without one the parent's onAdd doesn't run at
    // all.
    GameConnection* server = GameConnection::getConnectionToServer();
    if (!server || !Parent::onAdd()) {
        return false;
    }
    // It goes away with the connection.
    server->addObject(this);
    return true;
}

void spkSelectron::onRemove() {
    if (Container* container = getContainer()) {
        container->unlinkObject(this);
    }
    Parent::onRemove();
}

spkSelectron* spkSelectron::start(spkSelectronData* data) {
    spkSelectron* selectron = new spkSelectron;
    selectron->setDataBlock(data);
    if (!selectron->addToSim()) {
        Con::logError("spkSelectron: failed to register selectron instance.");
        delete selectron; // never registered: nothing else refers to it
        return nullptr;
    }
    // Start-up goes through the event queue instead of being called here, which gives
    // startSelectron time to hand over the extra object before the constraints are set up.
    Sim::queueEvent(selectron, new SelectronFinishStartupEvent, Sim::currentTime());
    const Con::IdText id(selectron);
    Con::executeObjectMethod(data, 2, "onActivate", id.text);
    return selectron;
}

void spkSelectron::finishStartup() {
    initConstraints();
    // Raised last: advanceFrame leaves Inactive on this flag, and enterMain relies on the
    // constraints being there.
    mEventFlags |= Started;
}

void spkSelectron::initConstraints() {
    // Runs once; without a datablock there are no definitions to gather, and the ready flag stays
    // down.
    if (mConstraintsReady || !mSelectronData) {
        return;
    }
    std::vector<spkConstraintSpec> definitions;
    mSelectronData->gatherConstraintDefs(definitions);
    mConstraintMgr->initConstraintDefs(definitions, false);
    GameConnection* server = GameConnection::getConnectionToServer();
    if (server && server->viewObject()) {
        mConstraintMgr->setReferenceObject(SpkSelectronCameraName, server->viewObject());
    }
    Point3F listener(0.0f, 0.0f, 0.0f);
    gOpenAL.alGetListener3f(AL_POSITION, &listener.x, &listener.y, &listener.z);
    // The id is kept as a sign that the listener point exists; while it is NullId, updateListener
    // skips the audio query.
    mListenerId = mConstraintMgr->setReferencePoint(SpkSelectronListenerName, listener);
    mConstraintMgr->adjustProcessOrdering(this);
    mConstraintsReady = true;
}

void spkSelectron::updateListener() {
    if (mListenerId == spkConstraintMgr::NullId) {
        return;
    }
    Point3F listener(0.0f, 0.0f, 0.0f);
    gOpenAL.alGetListener3f(AL_POSITION, &listener.x, &listener.y, &listener.z);
    mConstraintMgr->setReferencePoint(SpkSelectronListenerName, listener);
}

// Not a plain query: when the main phrase has expired, nextLoop may begin its next repeat, and the
// phase then goes on. A missing main phrase counts as done.
bool spkSelectron::mainPhraseDone() {
    spkPhrase* main = mPhrases[spkSelectronData::MainList].get();
    return !main || (main->isExpired(mElapsed) && !main->nextLoop(mElapsed));
}

// Looks at all three phrases, so Deselect also waits for main and select effects that are still
// fading out.
bool spkSelectron::anyEffectAlive() const {
    for (const std::unique_ptr<spkPhrase>& phrase : mPhrases) {
        if (phrase && phrase->runningCount() != 0) {
            return true;
        }
    }
    return false;
}

void spkSelectron::advanceFrame(F32 seconds) {
    Parent::advanceFrame(seconds);
    mElapsed += seconds;
    // One step a frame. The deselect phrase is therefore started and updated once before
    // anyEffectAlive is first asked about it. The stop flags are tested ahead of mainPhraseDone,
    // so a stopped selectron doesn't begin another main loop.
    U8 next = mState;
    if (mState == Inactive && (mEventFlags & Started)) {
        next = Main;
    } else if (mState == Main &&
               ((mEventFlags & (StoppedByScript | DeselectEntered)) || mainPhraseDone())) {
        next = Deselect;
    } else if (mState == Deselect && !anyEffectAlive()) {
        next = Done;
    }
    if (next != mState) {
        enter(next);
    }
    if (mState == Inactive) {
        return;
    }
    // The order matters: the listener is moved first, then the constraints are sampled, and the
    // phrases update last so that they see this frame's positions. On the frame that enters Main,
    // mElapsed is 0 again by now, so the first update runs at time 0. Done still comes through
    // here, until the delete event arrives.
    updateListener();
    mConstraintMgr->sample(seconds, Sim::currentTime());
    for (std::unique_ptr<spkPhrase>& phrase : mPhrases) {
        if (phrase) {
            phrase->update(seconds, mElapsed);
        }
    }
}

// The time factor is read here, once for each phrase, so a later change reaches only phrases made
// after it. A negative duration makes the phrase endless.
std::unique_ptr<spkPhrase> spkSelectron::makePhrase(spkSelectronData::ListKind kind,
                                                    F32 duration, S32 loops) const {
    auto phrase = std::make_unique<spkPhrase>(false, true);
    phrase->init(mSelectronData->lists[kind].effects(), duration,
                 const_cast<spkSelectron*>(this), mTimeFactor, loops, 0.0f);
    return phrase;
}

void spkSelectron::enter(U8 state) {
    // Every way out of Main passes here, so the main phrase is stopped in one place; this must
    // come before mState is overwritten, since the test needs the old state.
    spkPhrase* main = mPhrases[spkSelectronData::MainList].get();
    if (mState == Main && main) {
        main->stop(mElapsed);
    }
    mState = state;
    if (!mSelectronData) {
        return;
    }
    if (state == Main) {
        enterMain();
    } else if (state == Deselect) {
        enterDeselect();
    } else if (state == Done) {
        enterDone();
    }
}

void spkSelectron::enterMain() {
    mConstraintMgr->setStartTime(Sim::currentTime());
    // The clock restarts before the phrases are made, because they are started at time 0 and later
    // compared with mElapsed.
    mElapsed = 0.0f;
    setupConstraints();
    mPhrases[spkSelectronData::MainList] = makePhrase(
        spkSelectronData::MainList, mSelectronData->mainDur, mSelectronData->mainRepeats);
    mPhrases[spkSelectronData::MainList]->start(0.0f, 0.0f);
    // With no duration of its own, this phrase lasts until enterDeselect interrupts it.
    mPhrases[spkSelectronData::SelectList] = makePhrase(spkSelectronData::SelectList, -1.0f, 1);
    mPhrases[spkSelectronData::SelectList]->start(0.0f, 0.0f);
}

void spkSelectron::enterDeselect() {
    mPhrases[spkSelectronData::DeselectList] =
        makePhrase(spkSelectronData::DeselectList, -1.0f, 1);
    if (spkPhrase* select = mPhrases[spkSelectronData::SelectList].get()) {
        select->interrupt(mElapsed);
    }
    // Started at the current clock, not at 0, because mElapsed runs on from the main phase.
    mPhrases[spkSelectronData::DeselectList]->start(mElapsed, mElapsed);
    mEventFlags |= DeselectEntered;
}

void spkSelectron::enterDone() {
    mEventFlags |= Deactivated;
    // An endless main phrase ends when its current effects have run out; the others at
    // their own end times.
    F32 end = mElapsed;
    for (U32 i = 0; i < spkSelectronData::ListCount; ++i) {
        const spkPhrase* phrase = mPhrases[i].get();
        if (!phrase) {
            continue;
        }
        const bool endless = i == spkSelectronData::MainList && mSelectronData->mainDur < 0.0f;
        end = std::max(end, endless ? mElapsed + phrase->longestFadeOut()
                                    : phrase->effectsEndTime());
    }
    // end began at mElapsed and could only grow. With mElapsed at 10 and the last effect ending at
    // 12.5, remaining is 2.5 and the deletion falls 2500 + 500 = 3000 ms from now.
    const F32 remaining = std::max(end - mElapsed, 0.0f);
    Sim::queueEvent(this, new SpkSelectronObjectDeleteEvent,
                    Sim::currentTime() + U32(remaining * 1000.0f) + 500);
    const Con::IdText id(this);
    // The callback runs on entering Done, so the id it receives still names a live selectron; the
    // deletion is at least half a second away.
    Con::executeObjectMethod(mSelectronData, 2, "onDeactivate", id.text);
}

// ---- Script

ConsoleFunction(startSelectron, S32, 2, 4, "(selectedObject [, style] [, extraObject])") {
    SceneObject* selected = dynamic_cast<SceneObject*>(Sim::lookupObject(argv[1]));
    if (!selected) {
        Con::logError("startSelectron() -- failed to find selected object [%s].", argv[1]);
        return 0;
    }
    // Cut to eight bits like the datablock's style field, so 257 selects style 1.
    const U8 style = argc > 2 ? U8(stringToInt(argv[2])) : 0;
    SimObject* extra = nullptr;
    if (argc == 4) {
        extra = Sim::lookupObject(argv[3]);
        if (!extra) {
            Con::logError("startSelectron() -- failed to find extra object [%s].", argv[3]);
        }
    }
    spkSelectronData* data = Sparkwork::findSelectronData(selected->getTypeMask(), style);
    if (!data) {
        Con::logError("startSelectron() -- failed to match object-type (%x/%d) to a "
                      "selection-effect.",
                      selected->getTypeMask(), S32(style));
        return 0;
    }
    spkSelectron* selectron = spkSelectron::start(data);
    if (!selectron) {
        return 0;
    }
    if (extra) {
        selectron->setExtra(extra);
    }
    return S32(selectron->getId());
}

// Call it before the main phase begins to affect the main and select phrases; after that it
// reaches the deselect phrase alone.
ConsoleMethod(spkSelectron, setTimeFactor, void, 3, 3, "(factor)") {
    object->setTimeFactor(stringToFloat(argv[2]));
}

// Same as stopSelectron: both raise a flag that advanceFrame acts on in Main. If it is raised
// while still Inactive, the selectron enters Main first and goes on to Deselect a frame later.
ConsoleMethod(spkSelectron, interrupt, void, 2, 2, "()") {
    object->stop();
}

ConsoleMethod(spkSelectron, stopSelectron, void, 2, 2, "()") {
    object->stop();
}
