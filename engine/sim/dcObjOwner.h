// DCObjOwner: the dynamic-content part every scene object carries: whether the object takes
// part in dynamic content, and the hooks its dynamic-content jobs call when a download or
// an upload ends.
#pragma once

#include "console/simObject.h"

class DCObjOwner {
public:
    DCObjOwner() = default;
    virtual ~DCObjOwner() = default;

    // ---- Hooks, in their fixed order ----
    virtual void onDownloadFailed() {}
    virtual void onDownloadReady(const char* localFileName) {}
    virtual void onUploadFailed() {}
    virtual void onUploadDone() {}

    // From the owner's registration: on the server's object the owner's field "isDC"
    // decides whether it takes part; a ghost learns it from its updates.
    void onOwnerAdd(SimObject* owner, bool isGhost);
    // From the owner's removal.
    void onOwnerRemove() {}

    bool isDynamicContent() const { return mDynamicContent; }
    void setDynamicContent(bool on) { mDynamicContent = on; }
    // The id of the owner's dynamic-content object; 0 while it has none (the
    // dynamic-content jobs give owners their objects).
    SimObjectId dcObjectId() const { return 0; }
    // Whether a download order waits for the owner to come into view, and starting it;
    // only the dynamic-content object holds orders.
    bool isDownloadReady() const { return false; }
    void startDownload() {}

private:
    bool mDynamicContent = false;
};
