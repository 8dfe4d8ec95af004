// The transfer of a texture download.
#include "game/net/textureTransfer.h"

#include "game/net/curlManager.h"

namespace {

constexpr S32 StatusOk = 200;

} // namespace

// The job is only handed back in reports to the downloader; this class does not delete it.
URLTextureTransfer::URLTextureTransfer(DownloadJob* job) : mJob(job), mObject(new URLPostObject) {}

URLTextureTransfer::~URLTextureTransfer() {
    URLPostObject* object = mObject;
    if (object) {
        // The removal has to come first, since the worker could otherwise still be using the
        // object when it is deleted.
        CURLManager::remove(object);
        delete object;
    }
}

TextureTransfer* URLTextureTransfer::create(DownloadJob* job, const char* url,
                                            const char* localFile, U32 timeoutSeconds) {
    URLTextureTransfer* transfer = new URLTextureTransfer(job);
    URLPostObject* object = transfer->mObject;
    object->setScriptCallbacks(false);
    object->setOwner(job);
    object->setDownloadFile(localFile);
    // The first refused setting ends the chain. Deleting the transfer also deletes its object, and
    // as the callbacks are not set yet, the null result is the only report.
    if (!object->setURL(url, true) || !object->setTimeout(S32(timeoutSeconds)) ||
        !object->setEncodings("deflate,gzip") || !object->setRecvData(true)) {
        delete transfer;
        return nullptr;
    }
    object->setErrorCallback(noticeError, transfer);
    object->setDoneCallback(noticeDone, transfer);
    return transfer;
}

bool URLTextureTransfer::start() {
    return !mObject.isNull() && mObject->start();
}

// The settings made in create stay on the object, so a restart is simply another start.
bool URLTextureTransfer::restart() {
    return start();
}

// The downloader may delete this transfer from its report; nothing touches it afterwards.
void URLTextureTransfer::noticeError(void* transfer, S32 code) {
    URLTextureTransfer* self = static_cast<URLTextureTransfer*>(transfer);
    TextureDownloader::instance()->onTransferError(self->mJob, code);
}

void URLTextureTransfer::noticeDone(void* transfer, S32) {
    URLTextureTransfer* self = static_cast<URLTextureTransfer*>(transfer);
    // An object that is already gone counts as status 0 and so becomes an error, just as a 404
    // reply is reported with code 404.
    const S32 status = self->mObject.isNull() ? 0 : self->mObject->getHTTPStatus();
    if (status != StatusOk) {
        TextureDownloader::instance()->onTransferError(self->mJob, status);
        // The report may have deleted self, so the function must end here.
        return;
    }
    TextureDownloader::instance()->onTransferDone(self->mJob);
}
