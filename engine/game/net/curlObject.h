// CURLObject: the script object around one HTTP or HTTPS transfer. It owns a libcurl easy
// handle with its options; on the "CURL" worker the transfer's headers, verbose trace, body
// and progress collect in locked buffers, and once per frame (CURLManager::flushAll) the
// main thread hands them to script methods or to native receivers, then makes one
// completion call.
//
// Life of a transfer: idle -> running (start accepted) -> finished (the worker stores the
// result, then marks it finished) -> idle again (the next flush stops it, then calls
// onFinished). A restart reuses the handle, its options and its cookies.
//
// Native users (downloads, streams, content jobs) create the object with script callbacks
// off and install receivers; a receiver of a kind replaces the script method of that
// kind, and a receiver may delete the object.
#pragma once

#include "console/scriptClassLinks.h"
#include "console/simObject.h"
#include "core/pcBuffer.h"
#include "platform/platformMutex.h"

#include <atomic>
#include <cstddef>
#include <map>
#include <string>

typedef void CURL;
struct curl_slist;
struct CURLObjectCallbacks;

class CURLObject : public SimObject {
public:
    DECLARE_CONOBJECT(CURLObject, SimObject);

    // A piece of delivered data and its length (it may hold zero bytes).
    typedef void (*DataReceiver)(void* userData, const char* data, U32 size);
    typedef void (*ResultReceiver)(void* userData, S32 resultCode);
    // Takes a run of body bytes on the worker in place of the body buffer; answers the
    // bytes taken (fewer aborts the transfer).
    typedef size_t (*WriteFunction)(void* userData, const char* data, size_t size);

    static constexpr S32 BufferGrowBytes = 16384;
    static constexpr S32 BufferKeepBytes = 65536;
    // The longest text of one "onRecvData", "onHeaderData" or "onVerbose" call.
    static constexpr U32 ScriptPieceChars = 3499;
    // Header lines are parsed in copies of at most this many characters with the NUL.
    static constexpr U32 HeaderLineChars = 1024;
    static constexpr S32 HighestHTTPVersion = 2;

    CURLObject();
    ~CURLObject() override;

    bool onAdd() override;
    void onRemove() override;
    static void registerFields();

    // ---- Virtual operations, in their fixed order ----
    // Refused while running; applyNow puts the URL on the handle at once.
    virtual bool setURL(const char* url, bool applyNow);
    // "" when none.
    virtual const char* getURL() const;
    // The per-frame delivery: header buffer, trace, body, progress, then, when finished,
    // stop and onFinished. Nothing touches the object once a callback has deleted it.
    virtual void flush();
    // False without a URL (silently), while running (with a warning) and when the manager
    // refuses the transfer.
    virtual bool start();
    virtual void stop();
    // The completion: the error or the done receiver, else the script's "onError" or
    // "onDone" (their "PreDelay" forms when the namespace defines them).
    virtual void onFinished();
    virtual void setFinished(bool finished);
    // A non-zero code also marks the transfer failed.
    virtual void setResult(S32 code);
    virtual S32 getResult() const;
    virtual bool isFinished() const;
    virtual bool isStarted() const;

    // ---- Options (those refused while running answer false with a warning) ----
    bool setUserAgent(const char* agent);
    // "name:password" for HTTP authentication; never logged.
    bool setUserNameAndPassword(const char* credentials);
    // Appends one request header line; never logged.
    bool setCustomHeaders(const char* line);
    bool setEncodings(const char* encodings);
    bool includeHeader(bool on);
    bool setRecvData(bool on);
    bool setVerbose(bool on);
    bool setProgress(bool on);
    // 0 none, 1 HTTP 1.0, 2 HTTP 1.1; the name form takes "CURL_HTTP_VERSION_NONE",
    // "CURL_HTTP_VERSION_1_0" and "CURL_HTTP_VERSION_1_1".
    bool setHTTPVersion(S32 version);
    bool setHTTPVersionByName(const char* name);
    // Whole-transfer time-out in seconds, with signals off.
    bool setTimeout(S32 seconds);
    // Applied at once, running or not.
    bool setMaxDownloadSpeed(S32 bytesPerSecond);
    bool setMaxUploadSpeed(S32 bytesPerSecond);
    bool setLowSpeedLimit(S32 bytesPerSecond);
    bool setLowSpeedTime(S32 seconds);
    bool setFollowLocation(bool on);
    bool setAutoReferrer(bool on);
    // Collects header data for "onHeaderData"; off empties the header buffer.
    bool setHeader(bool on);
    // true asks for the headers only (a HEAD request), false for the whole response.
    bool setBody(bool noBody);
    // Accepts a reply without an HTTP status line (radio servers answering "ICY 200 OK"),
    // delivering all of it as body.
    bool setAcceptUnframedReply(bool on);

    // ---- Native interface ----
    void setRecvCallback(DataReceiver receiver, void* userData);
    void setHeaderCallback(DataReceiver receiver, void* userData);
    void setErrorCallback(ResultReceiver receiver, void* userData);
    void setDoneCallback(ResultReceiver receiver, void* userData);
    // Body bytes go to the function instead of the body buffer; null restores the buffer.
    // Set only while the transfer is not running.
    void setWriteFunction(WriteFunction function, void* userData);
    // Off before registration makes a native object: it cannot be registered and calls no
    // script method.
    void setScriptCallbacks(bool on) { mScriptCallbacks = on; }
    bool hasScriptCallbacks() const { return mScriptCallbacks; }
    void setOwner(void* owner) { mOwner = owner; }
    void* getOwner() const { return mOwner; }
    void setParseHeaders(bool on) { mParseHeaders = on; }
    // The value stored first for a response header name (any letter case); "" when none.
    const char* getHeaderValue(const char* name) const;
    // Reads header text as delivered: each status line ("HTTP/..." or "ICY ...") sets the
    // HTTP status and its text and begins an empty header map; with header parsing on,
    // "name: value" lines go to the map, where the first value of a name stays.
    void parseHeaders(const char* text, U32 size);
    // A DataReceiver for parseHeaders; userData is the object.
    static void parseHeadersReceiver(void* object, const char* text, U32 size);
    S32 getHTTPStatus() const { return mHTTPStatus; }
    const char* getStatusText() const { return mStatusText.c_str(); }
    CURL* getHandle() const { return mHandle; }
    bool hasFailed() const { return mFailed.load(); }
    // The transfer's data is dropped from now on and it completes as a failure.
    void markFailed() { mFailed.store(true); }
    // Manager shutdown: the object is marked failed and deleted without a completion.
    void abort();
    // The name warnings give the object: its name, else its className.
    const char* displayName() const;

protected:
    // The warning of a call that the running transfer refuses; true when it refuses.
    bool refuseWhileRunning(const char* method);
    // Makes the request a GET again (keeping setBody's choice).
    void useGetRequest();

private:
    friend struct CURLObjectCallbacks;

    struct DataTarget {
        DataReceiver receiver = nullptr;
        void* userData = nullptr;
    };
    struct ResultTarget {
        ResultReceiver receiver = nullptr;
        void* userData = nullptr;
    };
    struct NoCaseLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };

    void applyConstructionOptions();
    // Worker side: appends a transfer's data while its kind is collected; answers size.
    size_t collect(PCBuffer& buffer, const std::atomic<bool>& collecting, const char* data,
                   size_t size);
    // Each returns false when a callback deleted the object.
    bool deliverBuffer(PCBuffer& buffer, const DataTarget& target, const char* method);
    bool deliverProgress();
    void logAverageSpeeds();
    void parseStatusLine(const char* line);
    void parseHeaderLine(const char* line);

    StringTableEntry mClassName;
    S32 mDelayMS = 0;
    std::atomic<bool> mFinished{false};
    std::atomic<S32> mResult{0};
    bool mStarted = false;
    CURL* mHandle = nullptr;
    Mutex mProgressMutex;
    std::atomic<bool> mCollectBody{false};
    std::string mURL;
    bool mIncludeHeader = false;
    curl_slist* mHeaderList = nullptr;
    std::atomic<bool> mCollectProgress{false};
    std::string mUserAgent;
    std::string mCredentials;
    std::atomic<bool> mCollectVerbose{false};
    std::atomic<bool> mCollectHeaders{false};
    std::string mEncodings;
    bool mParseHeaders = false;
    bool mNoBody = false;
    DataTarget mBodyTarget;
    DataTarget mHeaderTarget;
    ResultTarget mErrorTarget;
    ResultTarget mDoneTarget;
    WriteFunction mWriteFunction = nullptr;
    void* mWriteUserData = nullptr;
    void* mOwner = nullptr;
    bool mScriptCallbacks = true;
    PCBuffer mBodyBuffer;
    PCBuffer mVerboseBuffer;
    PCBuffer mHeaderBuffer;
    S32 mProgress[4] = {}; // download total, downloaded, upload total, uploaded
    bool mProgressPending = false;
    std::map<std::string, std::string, NoCaseLess> mHeaderMap;
    S32 mHTTPStatus = 0;
    std::string mStatusText;
    std::atomic<bool> mFailed{false};
    ScriptClassLinks mLinks;
};
