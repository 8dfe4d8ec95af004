// GameBase: construction, registration into a tick list, datablock changes, the tick-order
// link and the ring operations of the tick lists.
#include "game/gameBase.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "core/log.h"
#include "game/effectsPackLink.h"
#include "game/tickList.h"
#include "platform/platformString.h"

IMPLEMENT_CO_NETOBJECT(GameBase);

U8 GameBase::smShowBoundingBox = 0;

// A lone object is its own neighbour on both sides, so the link operations need no null checks and
// unlinking an object that was never listed changes nothing.
GameBase::GameBase() : mTickNext(this), mTickPrev(this) {
    setNetFlags(Ghostable);
    addTypeMask(GameBaseObjectType);
    for (U32 i = 0; i < EffectChannelCount; ++i) {
        mEffects[i].owner = this;
        mEffects[i].channel = i;
    }
}

// Repeats part of onRemove for objects destroyed without it. Both calls do nothing the second
// time: the first tests its flag, the second finds a self-linked object.
GameBase::~GameBase() {
    leaveEffectsPack();
    tickListUnlink();
    mTickAfterObject = nullptr;
}

void GameBase::registerFields() {
    Parent::registerFields();
    beginFieldGroup("Misc");
    declareScalarField("nameTag", TypeCaseString, Offset(mNameTag, GameBase));
    declareScalarField("dataBlock", TypeGameBaseDataPtr, Offset(mDataBlock, GameBase));
    endFieldGroup("Misc");
}

void GameBase::registerGlobals() {
    Parent::registerGlobals();
    Con::bindNativeVariable("GameBase::boundingBox", TypeBool, &smShowBoundingBox);
}

// ---- Registration -------------------------------------------------------------------------

bool GameBase::onAdd() {
    // The datablock is tested first, so an object without one fails before the parent has
    // registered anything that would need undoing.
    if (!mDataBlock || !Parent::onAdd()) {
        return false;
    }
    if (isGhost()) {
        linkIntoTickList();
        joinEffectsPack();
        return true;
    }
    // A refusal here comes after Parent::onAdd succeeded, hence the Parent::onRemove. The tick
    // list is joined only afterwards, so there is no link to take back.
    if (!onNewDataBlock(mDataBlock)) {
        Parent::onRemove();
        return false;
    }
    linkIntoTickList();
    return true;
}

void GameBase::onRemove() {
    leaveEffectsPack();
    tickListUnlink();
    Parent::onRemove();
}

void GameBase::joinEffectsPack() {
    const EffectsPackLink* link = effectsPackLink();
    if (effectId() != 0 && !isEffectsPackRegistered() && link) {
        link->registerObject(this);
        setEffectsPackRegistered(true);
    }
}

void GameBase::leaveEffectsPack() {
    if (!isEffectsPackRegistered()) {
        return;
    }
    if (const EffectsPackLink* link = effectsPackLink()) {
        link->unregisterObject(this);
    }
    // Cleared even when the link is gone, so the object does not go on counting as registered.
    setEffectsPackRegistered(false);
}

void GameBase::linkIntoTickList() {
    (isGhost() ? TickList::client() : TickList::server()).append(this);
}

// ---- Datablock ----------------------------------------------------------------------------

bool GameBase::onNewDataBlock(GameBaseData* dataBlock) {
    mDataBlock = dataBlock;
    if (!mDataBlock) {
        return false;
    }
    markDirty(DataBlockMask);
    return true;
}

bool GameBase::setDataBlock(GameBaseData* dataBlock) {
    if (!dataBlock) {
        Con::logError("attempting to set null datablock \"%s\"", debugString());
        return false;
    }
    // Storing is enough here because onAdd later passes the stored datablock through
    // onNewDataBlock.
    if (!isProperlyAdded() && !isGhost()) {
        mDataBlock = dataBlock;
        return true;
    }
    // Setting the current datablock again succeeds without marking it dirty, so it causes no new
    // ghost update.
    return dataBlock == mDataBlock || onNewDataBlock(dataBlock);
}

namespace {

void callDataBlockMethod(GameBase* object, const char* method) {
    if (object->isGhost() || !object->getDataBlock()) {
        return;
    }
    const Con::IdText id(object);
    Con::executeObjectMethod(object->getDataBlock(), 2, method, id.text);
}

} // namespace

void GameBase::scriptOnAdd() {
    callDataBlockMethod(this, "onAdd");
}

void GameBase::scriptOnNewDataBlock() {
    callDataBlockMethod(this, "onNewDataBlock");
}

void GameBase::scriptOnRemove() {
    callDataBlockMethod(this, "onRemove");
}

// ---- Tick order ---------------------------------------------------------------------------

bool GameBase::tickAfter(GameBase* other) {
    // Assigned before the test so that an object told to tick after itself ends with no order:
    // other is then this object, and the test clears the link just made.
    mTickAfterObject = other;
    if (other && other->tickAfterObject() == this) {
        other->clearTickAfter();
    }
    (isGhost() ? TickList::client() : TickList::server()).setNeedsReorder();
    return true;
}

void GameBase::tickListUnlink() {
    mTickPrev->mTickNext = mTickNext;
    mTickNext->mTickPrev = mTickPrev;
    mTickNext = this;
    mTickPrev = this;
}

void GameBase::tickListInsertBefore(GameBase* member) {
    // Must come before member's predecessor is read. In the ring H, this, M that predecessor is
    // this object itself; after the unlink it is H.
    tickListUnlink();
    mTickPrev = member->mTickPrev;
    mTickNext = member;
    mTickPrev->mTickNext = this;
    member->mTickPrev = this;
}

// Both old predecessors are read before any link changes. With the rings M, x, y and T, a, b,
// splicing T at M gives M, x, y, T, a, b. The two must be in different rings: within one ring the
// same four writes would split it in two.
void GameBase::tickListSplice(GameBase* member) {
    GameBase* memberPrev = member->mTickPrev;
    GameBase* oldPrev = mTickPrev;
    memberPrev->mTickNext = this;
    mTickPrev = memberPrev;
    oldPrev->mTickNext = member;
    member->mTickPrev = oldPrev;
}
