// The worker side of CURLObject: the libcurl callbacks that run on the "CURL" thread while
// the manager performs. They only fill the object's locked buffers and counters; nothing
// here calls script.
#include "game/net/curlObjectCallbacks.h"

#include "game/net/curlTrace.h"

#include <limits>

namespace {

S32 clampToS32(curl_off_t value) {
    if (value > std::numeric_limits<S32>::max()) {
        return std::numeric_limits<S32>::max();
    }
    return value < 0 ? 0 : S32(value);
}

} // namespace

void CURLObjectCallbacks::install(CURL* handle, CURLObject* object) {
    curl_easy_setopt(handle, CURLOPT_SEEKFUNCTION, &CURLObjectCallbacks::onRewind);
    curl_easy_setopt(handle, CURLOPT_SEEKDATA, object);
    curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, &CURLObjectCallbacks::onDebug);
    curl_easy_setopt(handle, CURLOPT_DEBUGDATA, object);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &CURLObjectCallbacks::onTransferProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, object);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &CURLObjectCallbacks::onWriteData);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, object);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &CURLObjectCallbacks::onWriteHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, object);
}

// The full size is always answered, so libcurl never aborts for a full buffer: the
// transfer is marked failed instead and later data is dropped.
size_t CURLObject::collect(PCBuffer& buffer, const std::atomic<bool>& collecting, const char* data,
                           size_t size) {
    if (collecting.load() && !mFailed.load() && !buffer.append(data, U32(size))) {
        mFailed.store(true);
    }
    return size;
}

size_t CURLObjectCallbacks::onWriteData(char* data, size_t size, size_t count, void* target) {
    CURLObject* object = static_cast<CURLObject*>(target);
    if (object->mWriteFunction) {
        return object->mWriteFunction(object->mWriteUserData, data, size * count);
    }
    return object->collect(object->mBodyBuffer, object->mCollectBody, data, size * count);
}

size_t CURLObjectCallbacks::onWriteHeader(char* data, size_t size, size_t count, void* target) {
    CURLObject* object = static_cast<CURLObject*>(target);
    return object->collect(object->mHeaderBuffer, object->mCollectHeaders, data, size * count);
}

int CURLObjectCallbacks::onTransferProgress(void* target, curl_off_t downloadTotal,
                                            curl_off_t downloaded, curl_off_t uploadTotal,
                                            curl_off_t uploaded) {
    CURLObject* object = static_cast<CURLObject*>(target);
    if (!object->mCollectProgress.load() || object->mFailed.load()) {
        return 0;
    }
    ScopedMutexLock lock(object->mProgressMutex);
    object->mProgressPending = true;
    object->mProgress[0] = clampToS32(downloadTotal);
    object->mProgress[1] = clampToS32(downloaded);
    object->mProgress[2] = clampToS32(uploadTotal);
    object->mProgress[3] = clampToS32(uploaded);
    return 0;
}

int CURLObjectCallbacks::onDebug(CURL*, curl_infotype kind, char* data, size_t size, void* target) {
    CURLObject* object = static_cast<CURLObject*>(target);
    if (!object->mCollectVerbose.load() || size == 0 || object->mFailed.load()) {
        return 0;
    }
    std::string entry;
    if (appendTraceEntry(entry, U32(kind), data, U32(size))) {
        object->mVerboseBuffer.append(entry.data(), U32(entry.size()));
    }
    return 0;
}

// A request body that would have to be sent again marks the transfer failed.
int CURLObjectCallbacks::onRewind(void* target, curl_off_t, int) {
    static_cast<CURLObject*>(target)->mFailed.store(true);
    return CURL_SEEKFUNC_OK;
}
