// DCObject: the script object ("DCObject") holding one world object's dynamic-content
// jobs: a download and an upload, the last order received (pending flag and type) and
// whether a replaced file is deleted. Every scene object has one, made when the object
// registers (DCObjOwner); one created by script has no owner and starts nothing.
//
// Orders: 1 upload, 2 download, 3 none; only download orders travel and are stored (an
// upload starts only from the member's own script). On the server's own object a download
// is not fetched: it becomes an order to every client. A finished upload announces the new
// content to the server as a download order, so that every client fetches it.
#pragma once

#include "console/simObject.h"
#include "game/net/dcJobs.h"
#include "sim/dcObjOwner.h"

class DCObject : public SimObject, public DCObjectLink {
public:
    DECLARE_CONOBJECT(DCObject, SimObject);

    enum OrderType : S32 {
        UploadOrder = 1,
        DownloadOrder = 2,
        NoOrder = 3,
    };

    DCObject();

    // Aborts the upload, then the download.
    void onRemove() override;

    // The factory DCObjOwner calls: a registered object owned by owner.
    static DCObjectLink* createFor(DCObjOwner* owner);

    DCDownload& download() { return mDownload; }
    DCUpload& upload() { return mUpload; }
    DCObjOwner* getOwner() const { return mOwner; }
    bool isOrderPending() const { return mOrderPending; }
    S32 getOrderType() const { return mOrderType; }
    bool getNukePrevious() const { return mNukePrevious; }
    void setNukePrevious(bool on) { mNukePrevious = on; }

    // Script "startDCDownload": nothing without an enabled owner; on the server's object a
    // download order to the clients; else the download starts.
    void startDownload() override;
    // Script "startDCUpload": nothing without an enabled owner; else the upload starts.
    void startUpload();
    // Deletes a file this client downloaded (below "dc/cache", known to the resource
    // manager) when nuke previous is on; any other file stays.
    void deletePreviousFile(const char* fileName);

    // The server's store of a download order: the download job takes the URL and the file.
    void storeOrder(const char* url, const char* fileName);
    // A download order the server sent this client's ghost: stored and pending; it starts
    // when the owner's dynamic-content check allows it.
    void receiveOrder(const char* url, const char* fileName);

    // ---- DCObjectLink ----
    SimObject* linkedObject() override { return this; }
    bool isDownloadReady() const override;
    void forgetOwner() override { mOwner = nullptr; }

private:
    static void downloadFailed(void* object, S32 code);
    static void downloadDone(void* object, S32 code);
    static void uploadFailed(void* object, S32 code);
    static void uploadDone(void* object, S32 code);

    bool ownerEnabled() const { return mOwner && mOwner->isDynamicContent(); }
    // The owner is the server's object (a scene object that is not a ghost).
    bool ownerIsServerObject() const;

    DCDownload mDownload;
    DCUpload mUpload;
    bool mOrderPending = false;
    S32 mOrderType = NoOrder;
    DCObjOwner* mOwner = nullptr;
    bool mNukePrevious = true;
};
