// The main-thread side of CURLObject: the per-frame delivery of buffered data to receivers
// or script methods, and the completion call.
//
// Any callback may stop, restart or delete the object; each delivery takes its bytes out
// of the buffer first and checks after every call that the object still exists.
#include "game/net/curlObject.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/simObjectPtr.h"
#include "core/log.h"
#include "game/net/curlResultNames.h"
#include "core/urlForLog.h"
#include "platform/platformString.h"

#include <curl/curl.h>

namespace {

// flush hands on headers, verbose text, body and progress, in that order, and ends the transfer
// once mFinished is set. The buffers and counters are filled on the worker thread by the libcurl
// callbacks, so each is copied out under its lock before anything is called with it. A registered
// receiver takes precedence over the script method. onFinished runs after stop and picks the error
// or the done path by mFailed.
constexpr U32 Communication = Con::LogSystem::Communication;
constexpr U32 MaxResultNameChars = 63;

// The buffered bytes, taken out under the buffer's lock so that a callback emptying or
// refilling the buffer cannot change them while they are handed on.
std::string takeContents(PCBuffer& buffer) {
    buffer.lock();
    // The explicit count keeps the zero bytes of a binary body, where a plain C string would end.
    std::string contents(reinterpret_cast<const char*>(buffer.items()), buffer.count());
    buffer.clear();
    buffer.unlock();
    return contents;
}

// The "PreDelay" form of a completion method wins when the namespace chain defines it.
const char* chooseMethod(const SimObject* object, const char* preDelayMethod, const char* method) {
    return object->hasMethod(preDelayMethod) ? preDelayMethod : method;
}

} // namespace

void CURLObject::flush() {
    SimObjectPtr<CURLObject> self(this);
    // Headers come first so that a receiver has parsed the status before body bytes of the same
    // flush are handed on. The chain stops at the first false, because the object is then gone and
    // its members must not be read.
    if (!deliverBuffer(mHeaderBuffer, mHeaderTarget, "onHeaderData") ||
        !deliverBuffer(mVerboseBuffer, DataTarget(), "onVerbose") ||
        !deliverBuffer(mBodyBuffer, mBodyTarget, "onRecvData") || !deliverProgress()) {
        return;
    }
    if (!mFinished.load()) {
        return;
    }
    // This call is virtual: CURLPostFileUploader::stop marks a short upload failed, so it must run
    // before onFinished reads mFailed.
    stop();
    if (!self.isNull()) {
        onFinished();
    }
}

// Answers false only when a callback deleted the object. With neither a receiver nor script
// callbacks the bytes are still taken out, and dropped.
bool CURLObject::deliverBuffer(PCBuffer& buffer, const DataTarget& target, const char* method) {
    if (!buffer.hasData()) {
        return true;
    }
    const std::string contents = takeContents(buffer);
    SimObjectPtr<CURLObject> self(this);
    if (target.receiver) {
        target.receiver(target.userData, contents.data(), U32(contents.size()));
        return !self.isNull();
    }
    if (!mScriptCallbacks) {
        return true;
    }
    // A text of two full pieces and one more character makes three calls, the last with that
    // single character.
    for (std::string::size_type at = 0; at < contents.size(); at += ScriptPieceChars) {
        const std::string piece = contents.substr(at, ScriptPieceChars);
        Con::executeObjectMethod(this, 2, method, piece.c_str());
        if (self.isNull()) {
            return false;
        }
    }
    return true;
}

bool CURLObject::deliverProgress() {
    if (!mCollectProgress.load()) {
        return true;
    }
    S32 counters[4];
    {
        ScopedMutexLock lock(mProgressMutex);
        if (!mProgressPending) {
            return true;
        }
        // Clearing the flag turns several worker updates between two flushes into one call with
        // the latest counters, and makes no call when nothing new came.
        mProgressPending = false;
        for (U32 i = 0; i < 4; ++i) {
            counters[i] = mProgress[i];
        }
    }
    if (!mScriptCallbacks) {
        return true;
    }
    // The longest S32 text, -2147483648, takes 11 characters and the terminator, which fits in 16.
    char texts[4][16];
    for (U32 i = 0; i < 4; ++i) {
        formatBuffer(texts[i], sizeof(texts[i]), "%d", counters[i]);
    }
    SimObjectPtr<CURLObject> self(this);
    Con::executeObjectMethod(this, 5, "onProgress", texts[0], texts[1], texts[2], texts[3]);
    return !self.isNull();
}

void CURLObject::onFinished() {
    const S32 code = getResult();
    // mFailed decides, not the result code, since collect also sets it when a buffer refuses data.
    if (mFailed.load()) {
        char name[MaxResultNameChars + 1];
        stringCopyN(name, resultCodeToString(code), MaxResultNameChars);
        name[MaxResultNameChars] = '\0';
        Con::logErrorIn(Communication,
                        "CURLObject failed: %s resultCode: %d httpStat: %d url: \"%s\"", name, code,
                        mHTTPStatus, urlForLog(mURL.c_str()).c_str());
        if (mErrorTarget.receiver) {
            mErrorTarget.receiver(mErrorTarget.userData, code);
        } else if (mScriptCallbacks) {
            const Con::NumberText codeText{S32(code)};
            Con::executeObjectMethod(this, 3, chooseMethod(this, "onErrorPreDelay", "onError"),
                                     codeText.text, name);
        }
        return;
    }
    // Logged before the done call, which may delete the object.
    logAverageSpeeds();
    if (mDoneTarget.receiver) {
        mDoneTarget.receiver(mDoneTarget.userData, code);
    } else if (mScriptCallbacks) {
        Con::executeObjectMethod(this, 1, chooseMethod(this, "onDonePreDelay", "onDone"));
    }
}

void CURLObject::logAverageSpeeds() {
    if (!mHandle) {
        return;
    }
    curl_off_t downloaded = 0;
    curl_off_t uploaded = 0;
    curl_off_t downloadSpeed = 0;
    curl_off_t uploadSpeed = 0;
    curl_easy_getinfo(mHandle, CURLINFO_SIZE_DOWNLOAD_T, &downloaded);
    curl_easy_getinfo(mHandle, CURLINFO_SIZE_UPLOAD_T, &uploaded);
    curl_easy_getinfo(mHandle, CURLINFO_SPEED_DOWNLOAD_T, &downloadSpeed);
    curl_easy_getinfo(mHandle, CURLINFO_SPEED_UPLOAD_T, &uploadSpeed);
    const std::string url = urlForLog(mURL.c_str());
    if (downloaded > 0) {
        // A speed of 1536 bytes/s is logged as 1.50.
        Con::logDebugIn(Communication, "%s: Average Download Speed: %.2f KB/s", url.c_str(),
                        double(downloadSpeed) / 1024.0);
    }
    if (uploaded > 0) {
        Con::logDebugIn(Communication, "%s: Average Upload Speed: %.2f KB/s", url.c_str(),
                        double(uploadSpeed) / 1024.0);
    }
}
