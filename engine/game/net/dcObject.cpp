// DCObject: its jobs' handlers, the starts, the previous file and the orders it receives.
#include "game/net/dcObject.h"

#include "console/simObjectPtr.h"
#include "core/resManager.h"
#include "game/net/dcNetEvent.h"
#include "platform/platformFileSystem.h"
#include "platform/platformString.h"
#include "sim/sceneObject.h"

// Joins a scene object to one download job and one upload job. An order arriving on a client is
// stored, marked pending and announced through the scene object's visibility hook; startDownload
// then clears the mark and fetches the file. On a server object startDownload fetches nothing and
// sends the order to the clients instead. Each job ends in a static handler that completes the job
// first and then calls the owner's hook.
IMPLEMENT_CONOBJECT(DCObject);

namespace {

// Every scene object gets its dynamic-content object when the web layer is linked in.
const bool gLinkFactoryInstalled = (DCObjOwner::setLinkFactory(DCObject::createFor), true);

} // namespace

DCObject::DCObject() {
    // The handlers get this object as a raw pointer, which is why onRemove aborts both jobs before
    // the object goes.
    mDownload.setErrorReceiver(downloadFailed, this);
    mDownload.setDoneReceiver(downloadDone, this);
    mUpload.setErrorReceiver(uploadFailed, this);
    mUpload.setDoneReceiver(uploadDone, this);
}

DCObjectLink* DCObject::createFor(DCObjOwner* owner) {
    DCObject* object = new DCObject;
    if (!object->addToSim()) {
        delete object;
        return nullptr;
    }
    object->mOwner = owner;
    return object;
}

void DCObject::onRemove() {
    mUpload.abort();
    mDownload.abort();
    Parent::onRemove();
}

bool DCObject::isDownloadReady() const {
    return mOrderPending && mOrderType == DownloadOrder;
}

bool DCObject::ownerIsServerObject() const {
    const SceneObject* scene = mOwner ? dynamic_cast<SceneObject*>(mOwner->ownerObject()) : nullptr;
    return scene && !scene->isGhost();
}

void DCObject::startDownload() {
    if (!ownerEnabled()) {
        return;
    }
    if (ownerIsServerObject()) {
        applyServerOrder(this, DownloadOrder);
        return;
    }
    // Cleared before the start, because a file already known completes inside start, and the
    // owner's hook should then find isDownloadReady false.
    mOrderPending = false;
    mDownload.start();
}

void DCObject::startUpload() {
    if (!ownerEnabled()) {
        return;
    }
    mOrderPending = false;
    mUpload.start();
}

void DCObject::deletePreviousFile(const char* fileName) {
    ResManager* manager = ResManager::get();
    if (!mNukePrevious || !manager || !fileName) {
        return;
    }
    const std::string path = DCDownload::cachePathOf(fileName);
    // Only a name that already lies below the cache folder passes: "logo.png" maps to
    // "dc/cache/logo.png", differs from it and is left alone.
    if (path.empty() || stringCompareNoCase(path.c_str(), fileName) != 0) {
        return;
    }
    if (ResourceObject* entry = manager->findEntry(path.c_str())) {
        // The entry is released before its file is deleted, so the manager does not list a missing
        // file.
        manager->freeEntry(entry);
        deleteFile(path.c_str());
    }
}

// Leaves mOrderPending alone, so storing an order on the server does not make a download ready
// there.
void DCObject::storeOrder(const char* url, const char* fileName) {
    mDownload.setURL(url);
    mDownload.setLocalFileName(fileName);
    mOrderType = DownloadOrder;
}

void DCObject::receiveOrder(const char* url, const char* fileName) {
    storeOrder(url, fileName);
    // Set before the hook, so that code run from it already sees the download as ready.
    mOrderPending = true;
    if (SceneObject* scene =
            mOwner ? dynamic_cast<SceneObject*>(mOwner->ownerObject()) : nullptr) {
        scene->onBecameVisible();
    }
}

// ---- Job handlers: the job's own completion, then the owner's hook ------------------------

void DCObject::downloadFailed(void* object, S32) {
    DCObject* self = static_cast<DCObject*>(object);
    self->mDownload.onErrorDone();
    if (self->mOwner) {
        self->mOwner->onDownloadFailed();
    }
}

void DCObject::downloadDone(void* object, S32) {
    DCObject* self = static_cast<DCObject*>(object);
    self->mDownload.onSuccessDone();
    if (self->mOwner) {
        const std::string path = self->mDownload.writtenPath();
        self->mOwner->onDownloadReady(path.c_str());
    }
}

void DCObject::uploadFailed(void* object, S32) {
    DCObject* self = static_cast<DCObject*>(object);
    self->mUpload.onErrorDone();
    if (self->mOwner) {
        self->mOwner->onUploadFailed();
    }
}

void DCObject::uploadDone(void* object, S32) {
    DCObject* self = static_cast<DCObject*>(object);
    self->mUpload.onSuccessDone();
    if (!self->mOwner) {
        return;
    }
    // The owner's hook may delete this object, so self is used afterwards only if the pointer
    // still holds it. The order goes out after the hook, with whatever URL and file name the
    // download job has by then.
    SimObjectPtr<DCObject> alive(self);
    self->mOwner->onUploadDone();
    if (!alive.isNull()) {
        sendOrderToServer(self, DownloadOrder);
    }
}
