// The transfer of a CURLStream.
#include "game/net/curlStreamTransfer.h"

#include "game/net/curlManager.h"
#include "game/net/curlObject.h"

// Runs a stream's download on a CURLObject of its own, with script callbacks off. create wires the
// object's callbacks to the static functions here, which pass results to mStream. writeBytes gets
// the body on the worker thread, while checkHeaders, noticeError and noticeDone are called from
// the object's flush on the main thread.
CURLStreamDownload::CURLStreamDownload(CURLStream* stream)
    : mStream(stream), mObject(new CURLObject) {}

CURLStreamDownload::~CURLStreamDownload() {
    CURLObject* object = mObject;
    if (object) {
        // Removed from the manager first, since the worker's callbacks point at the object and
        // this download.
        CURLManager::remove(object);
        delete object;
    }
}

CURLStreamTransfer* CURLStreamDownload::create(CURLStream* stream, const char* url) {
    CURLStreamDownload* download = new CURLStreamDownload(stream);
    CURLObject* object = download->mObject.getObject();
    object->setScriptCallbacks(false);
    object->setOwner(stream);
    if (!object->setURL(url, true) || !object->setHeader(true) || !object->setRecvData(true)) {
        // The destructor deletes the object as well.
        delete download;
        return nullptr;
    }
    // With a write function set, onWriteData bypasses the body buffer.
    object->setWriteFunction(writeBytes, download);
    object->setHeaderCallback(checkHeaders, download);
    object->setErrorCallback(noticeError, download);
    object->setDoneCallback(noticeDone, download);
    return download;
}

bool CURLStreamDownload::start() {
    return !mObject.isNull() && mObject->start();
}

bool CURLStreamDownload::hasFailed() const {
    // An object deleted elsewhere counts as a failed transfer.
    return mObject.isNull() || mObject->hasFailed();
}

void CURLStreamDownload::markFailed() {
    if (!mObject.isNull()) {
        mObject->markFailed();
    }
}

// Worker side; a failed transfer's bytes (an error page) are not kept.
size_t CURLStreamDownload::writeBytes(void* download, const char* data, size_t size) {
    CURLStreamDownload* self = static_cast<CURLStreamDownload*>(download);
    if (!self->mObject->hasFailed() && !self->mStream->receiveBytes(data, U32(size))) {
        // Only this mark tells of the refusal; the full size is still returned, so libcurl does
        // not abort.
        self->mObject->markFailed();
    }
    return size;
}

void CURLStreamDownload::checkHeaders(void* download, const char* text, U32 size) {
    CURLStreamDownload* self = static_cast<CURLStreamDownload*>(download);
    if (self->mObject->hasFailed()) {
        return;
    }
    // Parsing comes first because it sets the status passed on below.
    self->mObject->parseHeaders(text, size);
    self->mObject->setHeader(false);
    self->mStream->receiveStatus(self->mObject->getHTTPStatus());
}

void CURLStreamDownload::noticeError(void* download, S32) {
    static_cast<CURLStreamDownload*>(download)->mStream->receiveFailure();
}

void CURLStreamDownload::noticeDone(void* download, S32) {
    static_cast<CURLStreamDownload*>(download)->mStream->receiveEnd();
}
