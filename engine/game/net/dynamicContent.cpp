// DynamicContent: the job's transfer, its configuration and its clean-up on the
// simulation loop.
#include "game/net/dynamicContent.h"

#include "core/stringTable.h"
#include "game/net/curlManager.h"

// Manages the one transfer a job owns, from adoption and configuration to deletion. A transfer is
// adopted, then configured with the job's URL and receivers, and on completion a DCDoneEvent is
// queued that later calls abort, the one place here that deletes it. Every path that replaces or
// drops a transfer goes through abort, so it may be called at any time, also when idle. From this
// destructor the call reaches this class's own abort, since the derived part is already gone.
DynamicContent::~DynamicContent() {
    abort();
}

void DynamicContent::setURL(const char* url) {
    mURL = internString(url ? url : "", true);
}

void DynamicContent::setLocalFileName(const char* fileName) {
    mLocalFile = internString(fileName ? fileName : "", true);
}

void DynamicContent::abort() {
    // The pending event targets the transfer, so it is cancelled before the transfer is deleted.
    cancelPendingCleanup();
    CURLObject* transfer = mTransfer;
    if (!transfer) {
        return;
    }
    // The job is made idle first, so nothing reached during the removal and deletion can find the
    // dying transfer through it.
    mTransfer = nullptr;
    CURLManager::remove(transfer);
    delete transfer;
}

bool DynamicContent::onErrorDone() {
    if (mTransfer) {
        // The event is queued for the current time but runs from the simulation loop, after the
        // transfer's own call has returned. With no transfer there is nothing to clean up.
        mPendingCleanup = Sim::queueEvent(mTransfer, new DCDoneEvent, Sim::currentTime());
    }
    return false;
}

bool DynamicContent::onSuccessDone() {
    if (mTransfer) {
        mPendingCleanup = Sim::queueEvent(mTransfer, new DCDoneEvent, Sim::currentTime());
    }
    return true;
}

void DynamicContent::setErrorReceiver(Receiver receiver, void* userData) {
    mErrorReceiver = receiver;
    mErrorUserData = userData;
}

void DynamicContent::setDoneReceiver(Receiver receiver, void* userData) {
    mDoneReceiver = receiver;
    mDoneUserData = userData;
}

void DynamicContent::callErrorReceiver(S32 code) {
    if (mErrorReceiver) {
        mErrorReceiver(mErrorUserData, code);
    }
}

void DynamicContent::callDoneReceiver(S32 code) {
    if (mDoneReceiver) {
        mDoneReceiver(mDoneUserData, code);
    }
}

void DynamicContent::adoptTransfer(CURLObject* transfer) {
    // The argument must be a new transfer. Passing the one already held would delete it here and
    // then store the dead pointer.
    abort();
    mTransfer = transfer;
}

void DynamicContent::cancelPendingCleanup() {
    if (mPendingCleanup != 0) {
        Sim::cancelQueuedEvent(mPendingCleanup);
        mPendingCleanup = 0;
    }
}

bool DynamicContent::configureTransfer(CURLObject::DataReceiver bodyReceiver,
                                       CURLObject::DataReceiver headerReceiver,
                                       bool scriptCallbacks, bool collectBody,
                                       bool collectHeaders) {
    if (!mTransfer) {
        return false;
    }
    mTransfer->setOwner(this);
    mTransfer->setScriptCallbacks(scriptCallbacks);
    // The checks stop at the first refusal, and abort then deletes the transfer, so a caller that
    // gets false must not use it again.
    if (mURL[0] == '\0' || !mTransfer->setHeader(collectHeaders) ||
        !mTransfer->setRecvData(collectBody) || !mTransfer->setURL(mURL, true)) {
        abort();
        return false;
    }
    void* job = this;
    // The receivers are handed over as they are now. Setting others on the job later does not
    // reach this transfer until it is configured again.
    mTransfer->setErrorCallback(mErrorReceiver, mErrorUserData);
    mTransfer->setDoneCallback(mDoneReceiver, mDoneUserData);
    mTransfer->setRecvCallback(bodyReceiver, job);
    mTransfer->setHeaderCallback(headerReceiver, job);
    return true;
}

void DCDoneEvent::process(SimObject* target) {
    CURLObject* transfer = static_cast<CURLObject*>(target);
    // The owner is read before abort, which deletes the transfer; it must not be touched
    // afterwards.
    DynamicContent* job = static_cast<DynamicContent*>(transfer->getOwner());
    if (job) {
        job->abort();
        job->clearPendingCleanup();
    }
}
