// CURLObject: construction and the handle's options, registration and its namespace chain,
// start and stop, the result flags and the option setters.
#include "game/net/curlObject.h"

#include "console/callStack.h"
#include "console/consoleTypes.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "game/net/curlManager.h"
#include "game/net/curlObjectCallbacks.h"
#include "core/urlForLog.h"
#include "game/net/tlsAuthorities.h"
#include "platform/platformString.h"

#include <curl/curl.h>

// Keeps one easy handle and the settings behind it, and passes the object to the manager and back.
// Some setters ask refuseWhileRunning first and so change only an idle handle; others go through
// applyNow or applyLargeNow, which take the transfer lock and may change a running one. start()
// resets the outcome flags and attaches the object, after which the worker reports through the
// atomic result, finished and failed values. mStarted is cleared only by stop(), so a transfer
// that has ended still refuses changes until it is stopped.
IMPLEMENT_CONOBJECT(CURLObject);

namespace {

constexpr U32 Communication = Con::LogSystem::Communication;

// Only web addresses are fetched, also where a redirect leads.
const char* const AllowedProtocols = "http,https";

// The index is the version number handed to setHTTPVersion, so the order matters and
// HighestHTTPVersion must stay the last index.
const char* const HTTPVersionNames[] = {
    "CURL_HTTP_VERSION_NONE",
    "CURL_HTTP_VERSION_1_0",
    "CURL_HTTP_VERSION_1_1",
};

} // namespace

CURLObject::CURLObject()
    : mClassName(gInternedEmpty), mUserAgent("libcurl-agent/1.0"),
      mBodyBuffer(BufferGrowBytes, BufferKeepBytes),
      mVerboseBuffer(BufferGrowBytes, BufferKeepBytes),
      mHeaderBuffer(BufferGrowBytes, BufferKeepBytes) {
    mHandle = curl_easy_init();
    if (!mHandle) {
        Con::logErrorIn(Communication, "CURLObject: libcurl could not make a transfer handle");
        // The object lives on without a handle; a later start() with a URL then fails in
        // CURLManager::add, which stores result 2.
        return;
    }
    applyConstructionOptions();
}

CURLObject::~CURLObject() {
    // libcurl wants a handle out of its multi handle before cleanup. Inside a destructor this call
    // reaches CURLObject::stop itself, not an override in a derived class.
    stop();
    if (mHandle) {
        curl_easy_cleanup(mHandle);
    }
    // Freed after the handle, because libcurl keeps a pointer to the list and does not copy it.
    curl_slist_free_all(mHeaderList);
}

void CURLObject::applyConstructionOptions() {
    curl_easy_setopt(mHandle, CURLOPT_BUFFERSIZE, long(BufferGrowBytes));
    curl_easy_setopt(mHandle, CURLOPT_USERAGENT, mUserAgent.c_str());
    curl_easy_setopt(mHandle, CURLOPT_HEADER, long(mIncludeHeader));
    CURLObjectCallbacks::install(mHandle, this);
    curl_easy_setopt(mHandle, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 makes libcurl check that the certificate names the host being contacted.
    curl_easy_setopt(mHandle, CURLOPT_SSL_VERIFYHOST, 2L);
    // Sets the lowest version accepted; newer TLS versions can still be negotiated.
    curl_easy_setopt(mHandle, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(mHandle, CURLOPT_PROTOCOLS_STR, AllowedProtocols);
    curl_easy_setopt(mHandle, CURLOPT_REDIR_PROTOCOLS_STR, AllowedProtocols);
    const std::string authorities = tlsAuthorityFile();
    if (!authorities.empty()) {
        // libcurl copies string options, so the local string may go out of scope.
        curl_easy_setopt(mHandle, CURLOPT_CAINFO, authorities.c_str());
    }
    // Zero switches the progress callback on; whether its numbers are collected is decided by
    // mCollectProgress.
    curl_easy_setopt(mHandle, CURLOPT_NOPROGRESS, 0L);
    // The cookie engine of the handle, reading no file: cookies live with the object.
    curl_easy_setopt(mHandle, CURLOPT_COOKIEFILE, "");
    // The setters run with the members' own defaults to bring buffers and handle in line with
    // them. None refuses here, as mStarted is still false.
    setRecvData(mCollectBody.load());
    setHeader(mCollectHeaders.load());
    setVerbose(mCollectVerbose.load());
    setProgress(mCollectProgress.load());
    mHeaderMap.clear();
}

// ---- Registration -------------------------------------------------------------------------

void CURLObject::registerFields() {
    Parent::registerFields();
    declareScalarField("className", TypeString, Offset(mClassName, CURLObject));
    declareScalarField("delayMS", TypeS32, Offset(mDelayMS, CURLObject));
}

bool CURLObject::onAdd() {
    // An object with script callbacks off stops here and is never registered.
    if (!mScriptCallbacks || !Parent::onAdd()) {
        return false;
    }
    const char* ownClass = getClassRep()->className();
    // A className that is empty or repeats the C++ class name, in any letter case, adds no link of
    // its own. With className "Foo" the chain gets "Foo" as an extra link; with "curlobject" on a
    // plain CURLObject it gets null.
    const bool ownName = !mClassName[0] || stringCompareNoCase(mClassName, ownClass) == 0;
    setNamespace(mLinks.link(ownClass, nullptr, ownName ? nullptr : mClassName, getObjectName()));
    if (!mClassName[0]) {
        mClassName = internString(ownClass);
    }
    callScriptLifeCallback(this, "onAdd");
    return true;
}

void CURLObject::onRemove() {
    if (mScriptCallbacks) {
        // Called before the links are undone, so the script method can still be found through the
        // namespace chain.
        callScriptLifeCallback(this, "onRemove");
    }
    mLinks.unlink();
    Parent::onRemove();
}

const char* CURLObject::displayName() const {
    if (getObjectName() && getObjectName()[0]) {
        return getObjectName();
    }
    return mClassName[0] ? mClassName : getClassRep()->className();
}

bool CURLObject::refuseWhileRunning(const char* method) {
    // Tests mStarted and not the finished mark: between the worker's completion and the flush that
    // stops the transfer, calls are still refused.
    if (!mStarted) {
        return false;
    }
    Con::logWarningIn(Con::LogSystem::Script,
                      "CURLObject %s, id %i invoked invalid call to %s(), when the object has "
                      "already started.  Consider stopping it before invoking the method.",
                      displayName(), S32(getId()), method);
    return true;
}

// ---- Start, stop and the result ------------------------------------------------------------

bool CURLObject::setURL(const char* url, bool applyNow) {
    if (refuseWhileRunning("CURLObject::setURL")) {
        return false;
    }
    mURL = url ? url : "";
    // Without applyNow the URL is only stored. start() checks the stored text but does not put it
    // on the handle, so the caller must see to that.
    if (applyNow && mHandle) {
        curl_easy_setopt(mHandle, CURLOPT_URL, mURL.c_str());
    }
    return true;
}

const char* CURLObject::getURL() const {
    return mURL.c_str();
}

bool CURLObject::start() {
    if (mURL.empty()) {
        return false;
    }
    if (refuseWhileRunning("CURLObject::start")) {
        return false;
    }
    // Cleared before add(), since the worker may finish the transfer as soon as it is attached.
    // mFailed needs its own reset because setResult(0) leaves it as it is.
    mFinished.store(false);
    mFailed.store(false);
    setResult(0);
    if (!CURLManager::add(this)) {
        return false;
    }
    mStarted = true;
    Con::logDebugIn(Communication, "curl start, Url=\"%s\" Obj=\"%s\" ConsoleTrace=\"%s\"",
                    urlForLog(mURL.c_str()).c_str(), debugString(),
                    Con::getCallStackString(-1, nullptr, 0));
    return true;
}

// Detaches without any completion call and leaves result and flags readable. It may wait for the
// transfer lock while the worker is performing; a second call does nothing.
void CURLObject::stop() {
    if (!mStarted) {
        return;
    }
    mStarted = false;
    CURLManager::remove(this);
    Con::logDebugIn(Communication, "curl stop , Url=\"%s\" Obj=\"%s\" ConsoleTrace=\"%s\"",
                    urlForLog(mURL.c_str()).c_str(), debugString(),
                    Con::getCallStackString(-1, nullptr, 0));
}

void CURLObject::abort() {
    Con::logDebugIn(Communication, "%s: Aborting CURL object %p", urlForLog(mURL.c_str()).c_str(),
                    static_cast<void*>(this));
    // Only marks the failure. Detaching is left to the destructor's stop().
    mFailed.store(true);
}

void CURLObject::setFinished(bool finished) {
    mFinished.store(finished);
}

void CURLObject::setResult(S32 code) {
    mResult.store(code);
    // Zero does not clear the mark, so a transfer marked failed earlier still counts as failed
    // when libcurl reports success.
    if (code != 0) {
        mFailed.store(true);
    }
}

S32 CURLObject::getResult() const {
    return mResult.load();
}

bool CURLObject::isFinished() const {
    return mFinished.load();
}

bool CURLObject::isStarted() const {
    return mStarted;
}

// ---- Options refused while running ---------------------------------------------------------

bool CURLObject::setUserAgent(const char* agent) {
    if (refuseWhileRunning("CURLObject::setUserAgent")) {
        return false;
    }
    mUserAgent = agent ? agent : "";
    curl_easy_setopt(mHandle, CURLOPT_USERAGENT, mUserAgent.c_str());
    return true;
}

bool CURLObject::setUserNameAndPassword(const char* credentials) {
    if (refuseWhileRunning("CURLObject::setUserNameAndPassword")) {
        return false;
    }
    mCredentials = credentials ? credentials : "";
    // Null removes the option, so empty credentials switch authentication off instead of sending
    // an empty name.
    curl_easy_setopt(mHandle, CURLOPT_USERPWD,
                     mCredentials.empty() ? nullptr : mCredentials.c_str());
    return true;
}

bool CURLObject::setCustomHeaders(const char* line) {
    if (refuseWhileRunning("CURLObject::setCustomHeaders")) {
        return false;
    }
    // On failure the append returns null and the old list stays valid, so mHeaderList is replaced
    // only after the check. Lines add up over restarts, as nothing empties the list before the
    // destructor.
    curl_slist* list = curl_slist_append(mHeaderList, line ? line : "");
    if (!list) {
        return false;
    }
    mHeaderList = list;
    curl_easy_setopt(mHandle, CURLOPT_HTTPHEADER, mHeaderList);
    return true;
}

bool CURLObject::setEncodings(const char* encodings) {
    if (refuseWhileRunning("CURLObject::setEncodings")) {
        return false;
    }
    mEncodings = encodings ? encodings : "";
    // libcurl sends the list as Accept-Encoding and also decodes the reply, so the body arrives
    // unpacked.
    curl_easy_setopt(mHandle, CURLOPT_ACCEPT_ENCODING, mEncodings.c_str());
    return true;
}

bool CURLObject::includeHeader(bool on) {
    if (refuseWhileRunning("CURLObject::includeHeader")) {
        return false;
    }
    mIncludeHeader = on;
    // Puts the response headers into the body data; setHeader() instead controls the separate
    // header buffer.
    curl_easy_setopt(mHandle, CURLOPT_HEADER, long(on));
    return true;
}

bool CURLObject::setRecvData(bool on) {
    if (refuseWhileRunning("CURLObject::setRecvData")) {
        return false;
    }
    // A flag for the collecting side only; no option on the handle changes. Switching off also
    // drops what is still undelivered.
    mCollectBody.store(on);
    if (!on) {
        mBodyBuffer.clear();
    }
    return true;
}

bool CURLObject::setVerbose(bool on) {
    if (refuseWhileRunning("CURLObject::setVerbose")) {
        return false;
    }
    mCollectVerbose.store(on);
    curl_easy_setopt(mHandle, CURLOPT_VERBOSE, long(on));
    if (!on) {
        mVerboseBuffer.clear();
    }
    return true;
}

bool CURLObject::setProgress(bool on) {
    if (refuseWhileRunning("CURLObject::setProgress")) {
        return false;
    }
    mCollectProgress.store(on);
    return true;
}

bool CURLObject::setHTTPVersion(S32 version) {
    if (refuseWhileRunning("CURLObject::setHTTPVersion")) {
        return false;
    }
    // The number goes to libcurl unchanged, so 0 to 2 are accepted and 3 is refused.
    if (version < 0 || version > HighestHTTPVersion) {
        Con::logErrorIn(Communication, "Invalid value(%d) for HTTP version.", version);
        return false;
    }
    curl_easy_setopt(mHandle, CURLOPT_HTTP_VERSION, long(version));
    return true;
}

bool CURLObject::setHTTPVersionByName(const char* name) {
    if (refuseWhileRunning("CURLObject::setHTTPVersion")) {
        return false;
    }
    for (S32 version = 0; version <= HighestHTTPVersion; ++version) {
        // The matching index is the version: "curl_http_version_1_1" matches at index 2, so
        // setHTTPVersion(2) is called. Letter case does not matter.
        if (stringCompareNoCase(name, HTTPVersionNames[version]) == 0) {
            Con::logDebugIn(Communication, "Setting HTTP Version for %s to %s", displayName(),
                            HTTPVersionNames[version]);
            return setHTTPVersion(version);
        }
    }
    Con::logErrorIn(Communication, "Unknown HTTP version: %s", name);
    return false;
}

bool CURLObject::setTimeout(S32 seconds) {
    if (refuseWhileRunning("CURLObject::setTimeout")) {
        return false;
    }
    curl_easy_setopt(mHandle, CURLOPT_TIMEOUT, long(seconds));
    // Without this libcurl may use signals for time-outs during name lookup, which is unsafe in a
    // program with several threads.
    curl_easy_setopt(mHandle, CURLOPT_NOSIGNAL, 1L);
    return true;
}

// ---- Options applied at once ---------------------------------------------------------------

namespace {

// Under the transfer lock, so the worker performs nothing while the option changes.
bool applyNow(CURL* handle, CURLoption option, long value) {
    // The lock is recursive, so this also works from a callback that runs inside flushAll. The
    // answer is true whatever libcurl returns.
    CURLTransferLock lock;
    curl_easy_setopt(handle, option, value);
    return true;
}

// Separate from applyNow because libcurl reads the "_LARGE" options as curl_off_t from a variable
// argument list; a long is narrower on some platforms and would be misread.
bool applyLargeNow(CURL* handle, CURLoption option, curl_off_t value) {
    CURLTransferLock lock;
    curl_easy_setopt(handle, option, value);
    return true;
}

} // namespace

bool CURLObject::setMaxDownloadSpeed(S32 bytesPerSecond) {
    // Zero means no limit to libcurl.
    return applyLargeNow(mHandle, CURLOPT_MAX_RECV_SPEED_LARGE, curl_off_t(bytesPerSecond));
}

bool CURLObject::setMaxUploadSpeed(S32 bytesPerSecond) {
    return applyLargeNow(mHandle, CURLOPT_MAX_SEND_SPEED_LARGE, curl_off_t(bytesPerSecond));
}

bool CURLObject::setLowSpeedLimit(S32 bytesPerSecond) {
    // Works together with setLowSpeedTime: with a limit of 100 and a time of 30, libcurl ends a
    // transfer that stays below 100 bytes per second for 30 seconds.
    return applyNow(mHandle, CURLOPT_LOW_SPEED_LIMIT, long(bytesPerSecond));
}

bool CURLObject::setLowSpeedTime(S32 seconds) {
    return applyNow(mHandle, CURLOPT_LOW_SPEED_TIME, long(seconds));
}

bool CURLObject::setFollowLocation(bool on) {
    // Redirects remain bound to AllowedProtocols, set at construction.
    return applyNow(mHandle, CURLOPT_FOLLOWLOCATION, long(on));
}

bool CURLObject::setAutoReferrer(bool on) {
    return applyNow(mHandle, CURLOPT_AUTOREFERER, long(on));
}

bool CURLObject::setHeader(bool on) {
    // Allowed while running, since the flag is atomic and the handle is not touched.
    mCollectHeaders.store(on);
    if (!on) {
        mHeaderBuffer.clear();
    }
    return true;
}

bool CURLObject::setBody(bool noBody) {
    // Remembered because useGetRequest() has to apply the choice again.
    mNoBody = noBody;
    return applyNow(mHandle, CURLOPT_NOBODY, long(noBody));
}

bool CURLObject::setAcceptUnframedReply(bool on) {
    if (refuseWhileRunning("CURLObject::setAcceptUnframedReply")) {
        return false;
    }
    curl_easy_setopt(mHandle, CURLOPT_HTTP09_ALLOWED, long(on));
    return true;
}

void CURLObject::useGetRequest() {
    curl_easy_setopt(mHandle, CURLOPT_HTTPGET, 1L);
    // Must come second: setting CURLOPT_HTTPGET makes libcurl clear the no-body option, which
    // would turn a headers-only request into a full one. No lock is taken here, so call it only
    // while the transfer is idle.
    curl_easy_setopt(mHandle, CURLOPT_NOBODY, long(mNoBody));
}

// ---- Receivers -----------------------------------------------------------------------------

void CURLObject::setRecvCallback(DataReceiver receiver, void* userData) {
    mBodyTarget = {receiver, userData};
}

void CURLObject::setHeaderCallback(DataReceiver receiver, void* userData) {
    mHeaderTarget = {receiver, userData};
}

void CURLObject::setErrorCallback(ResultReceiver receiver, void* userData) {
    mErrorTarget = {receiver, userData};
}

void CURLObject::setDoneCallback(ResultReceiver receiver, void* userData) {
    mDoneTarget = {receiver, userData};
}

void CURLObject::setWriteFunction(WriteFunction function, void* userData) {
    // Function and user data are two plain members without a lock, so changing them under a
    // running transfer could pair the new function with the old data.
    mWriteFunction = function;
    mWriteUserData = userData;
}
