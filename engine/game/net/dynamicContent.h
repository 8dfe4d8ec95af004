// DynamicContent: one job fetching or sending the content at one address through one
// transfer it owns. A transfer's completion must not delete the transfer inside its own
// call, so a finished job queues a DCDoneEvent on the transfer object, and the event
// deletes the transfer on the next simulation step.
//
// Life of a job: idle (no transfer) -> running (transfer started) -> done with a pending
// clean-up -> idle. Starting again always cancels the clean-up and deletes an old
// transfer first.
#pragma once

#include "console/simEvent.h"
#include "console/simObjectPtr.h"
#include "core/stringTable.h"
#include "game/net/curlObject.h"

class DynamicContent {
public:
    // Called (user data, result code) when the transfer fails or succeeds.
    typedef void (*Receiver)(void* userData, S32 code);

    DynamicContent() = default;
    // Aborts.
    virtual ~DynamicContent();
    DynamicContent(const DynamicContent&) = delete;
    DynamicContent& operator=(const DynamicContent&) = delete;

    // Kept exactly as given: the path of an address may tell letter case apart.
    void setURL(const char* url);
    const char* getURL() const { return mURL; }
    void setLocalFileName(const char* fileName);
    const char* getLocalFileName() const { return mLocalFile; }
    CURLObject* getTransfer() const { return mTransfer.getObject(); }

    // ---- Virtual operations, in their fixed order ----
    // Cancels the pending clean-up; takes a transfer out of the manager and deletes it.
    virtual void abort();
    virtual bool start() = 0;
    // Queue the transfer's clean-up; false (error) or true (success).
    virtual bool onErrorDone();
    virtual bool onSuccessDone();

    // The receivers installed on the transfer by configureTransfer, and their calls (the
    // job's own answer to a refused start).
    void setErrorReceiver(Receiver receiver, void* userData);
    void setDoneReceiver(Receiver receiver, void* userData);
    void callErrorReceiver(S32 code);
    void callDoneReceiver(S32 code);

    // DCDoneEvent's step once the transfer is gone.
    void clearPendingCleanup() { mPendingCleanup = 0; }

protected:
    // Takes ownership of a new transfer, deleting an old one.
    void adoptTransfer(CURLObject* transfer);
    void cancelPendingCleanup();
    // Points the existing transfer at this job without starting it: owner, script
    // callbacks, body and header collection, the URL, the job's receivers and the given
    // body and header receivers (their user data is this job). Without a URL, or when the
    // transfer refuses a setting, the job is aborted and the answer is false.
    bool configureTransfer(CURLObject::DataReceiver bodyReceiver,
                           CURLObject::DataReceiver headerReceiver, bool scriptCallbacks,
                           bool collectBody, bool collectHeaders);

private:
    // Cleared when the manager's shutdown deletes a running transfer first.
    SimObjectPtr<CURLObject> mTransfer;
    StringTableEntry mURL = gInternedEmpty;
    StringTableEntry mLocalFile = gInternedEmpty;
    Receiver mErrorReceiver = nullptr;
    void* mErrorUserData = nullptr;
    Receiver mDoneReceiver = nullptr;
    void* mDoneUserData = nullptr;
    U32 mPendingCleanup = 0; // the queued DCDoneEvent's number, 0 when none
};

// Runs on the simulation loop after a transfer completed: aborts the transfer's job,
// which deletes the transfer.
class DCDoneEvent : public SimEvent {
public:
    void process(SimObject* target) override;
};
