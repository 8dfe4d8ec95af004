// DCObjOwner: the dynamic-content part every scene object carries: whether the object takes
// part in dynamic content, its dynamic-content object (which holds the download and upload
// jobs and the last order), and the hooks those jobs call when a download or an upload
// ends.
//
// The dynamic-content object belongs to the web layer above this library: it reaches the
// owner through DCObjectLink, made by the factory the web layer installs. Without a
// factory an owner has no such object and takes part in nothing.
#pragma once

#include "console/simObjectPtr.h"

class DCObjOwner;

// The owner's view of its dynamic-content object.
class DCObjectLink {
public:
    virtual ~DCObjectLink() = default;
    // The registered object itself.
    virtual SimObject* linkedObject() = 0;
    // Whether a download order waits for the owner to come into view.
    virtual bool isDownloadReady() const = 0;
    virtual void startDownload() = 0;
    // The owner is going: the object forgets it.
    virtual void forgetOwner() = 0;
};

// Makes and registers the dynamic-content object of an owner; null when it cannot.
typedef DCObjectLink* (*DCObjectLinkFactory)(DCObjOwner* owner);

class DCObjOwner {
public:
    DCObjOwner() = default;
    // Deletes the dynamic-content object when it is still there.
    virtual ~DCObjOwner();
    DCObjOwner(const DCObjOwner&) = delete;
    DCObjOwner& operator=(const DCObjOwner&) = delete;

    static void setLinkFactory(DCObjectLinkFactory factory);

    // ---- Hooks, in their fixed order ----
    virtual void onDownloadFailed() {}
    // localFileName: the path the download was written to.
    virtual void onDownloadReady(const char* localFileName) {}
    virtual void onUploadFailed() {}
    virtual void onUploadDone() {}

    // From the owner's registration: makes the dynamic-content object; on the server's
    // object the owner's field "isDC" decides whether it takes part, and a ghost learns it
    // from its updates.
    void onOwnerAdd(SimObject* owner, bool isGhost);
    // From the owner's removal: deletes the dynamic-content object.
    void onOwnerRemove();

    bool isDynamicContent() const { return mDynamicContent; }
    void setDynamicContent(bool on) { mDynamicContent = on; }
    // The object that carries this part; null before its registration.
    SimObject* ownerObject() const { return mOwnerObject; }
    // The id of the dynamic-content object; 0 while there is none.
    SimObjectId dcObjectId() const;
    DCObjectLink* dcObject() const;
    bool isDownloadReady() const;
    void startDownload();

private:
    void dropObject();

    bool mDynamicContent = false;
    SimObject* mOwnerObject = nullptr;
    // Cleared when script deletes the object; the link is valid while it is set.
    SimObjectPtr<SimObject> mObject;
    DCObjectLink* mLink = nullptr;
};
