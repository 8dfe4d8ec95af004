// URLPostObject: the parameter kinds, the request each start builds, the collected reply
// and the completion.
#include "game/net/urlPostObject.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/simObjectPtr.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "game/net/urlCoding.h"
#include "core/urlForLog.h"
#include "platform/platformFile.h"
#include "platform/platformString.h"
#include "platform/textEncoding.h"

#include <curl/curl.h>

#include <cstring>

// Turns named parameters, files and byte buffers into a libcurl request, gathers the reply and
// hands the outcome to script. The parameter setters only change stored maps; start reads them,
// puts URL and body on the handle, picks memory or a temporary file for the reply, then starts the
// base transfer. The worker appends to mReply under mReplyMutex, and onFinished decodes that text,
// parses it if asked and lets the base report, which ends in complete. Handlers and script may
// delete the object, so a SimObjectPtr is checked before members are used again.
IMPLEMENT_CONOBJECT(URLPostObject);

namespace {

constexpr U32 Communication = Con::LogSystem::Communication;

} // namespace

URLPostObject::URLPostObject()
    : mURLParams(true), mPostFiles(true), mBodyParams(true), mResults(false),
      mDownloadFile(gInternedEmpty), mCompletedCallback(gInternedEmpty) {
    // Both outcomes go to one receiver, so complete sees code 0 and libcurl's error codes alike.
    setErrorCallback(completionReceiver, this);
    setDoneCallback(completionReceiver, this);
    setWriteFunction(writeReply, this);
}

URLPostObject::~URLPostObject() {
    // The base destructor's stop cannot reach this class: detach here, so the worker
    // writes nothing more, then drop an unfinished download.
    CURLObject::stop();
    discardDownload();
    // The handle belongs to the base and still exists here; the form has to come off it before the
    // members are destroyed.
    mForm.release(getHandle());
}

// ---- Parameters ----------------------------------------------------------------------------

void URLPostObject::forgetName(const char* name) {
    // Every setter runs this first, which is what keeps a name in one kind only. The order queue
    // is cleaned too, or a name set twice would be sent twice.
    mURLParams.remove(name);
    mPostFiles.remove(name);
    mBodyParams.remove(name);
    mBuffers.erase(name);
    for (auto at = mParameterOrder.begin(); at != mParameterOrder.end();) {
        at = stringCompareNoCase(at->c_str(), name) == 0 ? mParameterOrder.erase(at) : at + 1;
    }
}

// Setting a queued name again moves it to the end, because forgetName took out its old place: a,
// b, a is sent as b, a.
void URLPostObject::queueOrder(const char* name) {
    if (mKeepParameterOrder) {
        mParameterOrder.push_back(name);
    }
}

void URLPostObject::setURLParam(const char* name, const char* value) {
    forgetName(name);
    mURLParams.put(name, value ? value : "");
    queueOrder(name);
}

void URLPostObject::setBodyParam(const char* name, const char* value) {
    forgetName(name);
    mBodyParams.put(name, value ? value : "");
}

void URLPostObject::setPostFile(const char* name, const char* localFile) {
    forgetName(name);
    mPostFiles.put(name, localFile ? localFile : "");
}

void URLPostObject::setBuffer(const char* name, const void* bytes, U32 length) {
    StringTableEntry fileName = gInternedEmpty;
    auto existing = mBuffers.find(name);
    // The file name is saved before forgetName erases the entry, so new bytes under an old name
    // keep the name given earlier.
    if (existing != mBuffers.end()) {
        fileName = existing->second.fileName;
    }
    forgetName(name);
    UploadBuffer& buffer = mBuffers[name];
    buffer.fileName = fileName;
    const U8* first = static_cast<const U8*>(bytes);
    // Null bytes store an empty buffer whatever the length says; the entry still exists and still
    // makes the request multipart.
    buffer.bytes.assign(first, first + (bytes ? length : 0));
}

// Does nothing for a name without a buffer, so setBuffer has to come first.
void URLPostObject::setBufferFileName(const char* name, const char* fileName) {
    auto buffer = mBuffers.find(name);
    if (buffer != mBuffers.end()) {
        buffer->second.fileName = internString(fileName ? fileName : "");
    }
}

void URLPostObject::setPostFileData(const char* name, const void* bytes, U32 length) {
    const char* path = mPostFiles.get(name);
    // The path is copied because setBuffer removes the name from mPostFiles, and the pointer into
    // that map would not outlive it.
    const std::string fileName = path ? path : "";
    setBuffer(name, bytes, length);
    setBufferFileName(name, fileName.c_str());
}

void URLPostObject::dropParam(const char* name) {
    forgetName(name);
}

void URLPostObject::setDownloadFile(const char* path) {
    // An empty or null path makes the next start collect the reply in memory; parsing stays off
    // until setAutoParseResults turns it on again.
    mDownloadFile = internString(path ? path : "", true);
    mAutoParseResults = false;
}

void URLPostObject::setCompletedCallback(const char* functionName) {
    mCompletedCallback = internString(functionName ? functionName : "");
}

void URLPostObject::setKeepParameterOrder(bool on) {
    mKeepParameterOrder = on;
    // Cleared in both cases: turning the order on a second time discards the order built so far
    // and queues the current names in map order.
    mParameterOrder.clear();
    if (!on) {
        return;
    }
    for (U32 i = 0; i < mURLParams.size(); ++i) {
        mParameterOrder.push_back(mURLParams.getKey(i));
    }
}

void URLPostObject::setResultsHandler(ResultsHandler handler, void* userData) {
    mResultsHandler = handler;
    mResultsUserData = userData;
}

std::string URLPostObject::getReply() const {
    ScopedMutexLock lock(mReplyMutex);
    return mReply;
}

// The query's pieces are decoded: they come written as a URL, and start encodes them
// again.
bool URLPostObject::setURL(const char* url, bool applyNow) {
    const char* text = url ? url : "";
    const char* question = std::strchr(text, '?');
    const std::string base = question ? std::string(text, question) : std::string(text);
    // The base gets the text before "?" only, since requestURLText appends a query of its own.
    // When it refuses the URL, no parameter has been changed.
    if (!CURLObject::setURL(base.c_str(), applyNow)) {
        return false;
    }
    // For "page?a=1&b&c=2" the first piece has length 3 with "=" at offset 1, giving name "a" and
    // a value of 3 - 1 - 1 = 1 character; "b" has no "=" and is skipped. Parameters set earlier
    // stay unless the query names them again.
    for (const char* at = question ? question + 1 : text + std::strlen(text); *at;) {
        const std::string::size_type length = std::strcspn(at, "&");
        const char* equals = static_cast<const char*>(std::memchr(at, '=', length));
        if (equals) {
            const std::string name = urlDecoded(at, std::string::size_type(equals - at));
            const std::string value =
                urlDecoded(equals + 1, length - std::string::size_type(equals - at) - 1);
            setURLParam(name.c_str(), value.c_str());
        }
        at += length;
        if (*at == '&') {
            ++at;
        }
    }
    return true;
}

// ---- The request ---------------------------------------------------------------------------

std::string URLPostObject::buildQuery() const {
    std::string query;
    if (!mKeepParameterOrder) {
        for (U32 i = 0; i < mURLParams.size(); ++i) {
            appendEncodedPair(query, mURLParams.getKey(i), mURLParams.getValue(i));
        }
        return query;
    }
    // The queue holds names only; values come from the map at this moment, and a name no longer
    // there is left out.
    for (const std::string& name : mParameterOrder) {
        const char* value = mURLParams.get(name.c_str());
        if (value) {
            appendEncodedPair(query, name.c_str(), value);
        }
    }
    return query;
}

std::string URLPostObject::requestURLText() const {
    const std::string query = buildQuery();
    // No parameters means no "?" either.
    return query.empty() ? std::string(getURL()) : std::string(getURL()) + "?" + query;
}

std::string URLPostObject::buildBody() const {
    std::string body;
    for (U32 i = 0; i < mBodyParams.size(); ++i) {
        appendEncodedPair(body, mBodyParams.getKey(i), mBodyParams.getValue(i));
    }
    return body;
}

// Each post file as a part read while it is sent; false for an empty name or a file that
// cannot be opened.
bool URLPostObject::addPostFileParts() {
    for (U32 i = 0; i < mPostFiles.size(); ++i) {
        const char* name = mPostFiles.getKey(i);
        const char* path = mPostFiles.getValue(i);
        if (!name[0] || !path[0]) {
            Con::logWarningIn(Communication,
                              "URLPostObject::buildPostFiles() - Object %s could not add upload "
                              "file %s.  Make sure you have a local filename",
                              displayName(), path);
            return false;
        }
        // Opened only to prove it is readable and to measure it. The content is read during the
        // transfer, so the file has to stay in place, with this size, until then.
        File file;
        if (file.open(path, File::Read) != IoStatus::Ok) {
            Con::logWarningIn(Communication,
                              "URLPostObject::putUploadFile() - Object %s could not add upload "
                              "file %s.  Couldn't open local file specified.",
                              displayName(), path);
            return false;
        }
        const U32 sizeBytes = file.getSize();
        file.close();
        if (!mForm.addFile(name, path, sizeBytes)) {
            return false;
        }
    }
    return true;
}

// Files and buffers make a multipart form; the body parameters then travel in it as
// plain parts, so none is lost.
bool URLPostObject::buildForm(bool& hasParts) {
    // Body parameters alone do not count as parts: they leave this false and go out URL-encoded
    // through buildBody.
    hasParts = mPostFiles.size() > 0 || !mBuffers.empty();
    if (!hasParts) {
        return true;
    }
    if (!mForm.begin(getHandle()) || !addPostFileParts()) {
        return false;
    }
    for (const auto& entry : mBuffers) {
        const UploadBuffer& buffer = entry.second;
        if (!mForm.addBuffer(entry.first.c_str(), buffer.fileName, buffer.bytes.data(),
                             U32(buffer.bytes.size()))) {
            return false;
        }
    }
    for (U32 i = 0; i < mBodyParams.size(); ++i) {
        if (!mForm.addText(mBodyParams.getKey(i), mBodyParams.getValue(i))) {
            return false;
        }
    }
    return true;
}

// A multipart POST, a URL-encoded POST or a GET; the body option set last is the one
// libcurl sends, so each start sets exactly one.
void URLPostObject::applyRequestBody(bool hasParts) {
    // Empty for a multipart request, so getBodyText shows only a URL-encoded body.
    mBodyText = hasParts ? std::string() : buildBody();
    if (hasParts) {
        mForm.attach(getHandle());
        return;
    }
    // A form left from an earlier start is taken off first, or the handle would still refer to it.
    mForm.release(getHandle());
    if (mBodyText.empty()) {
        useGetRequest();
        return;
    }
    // The size has to be set before CURLOPT_COPYPOSTFIELDS, which copies that many bytes at the
    // time of the call.
    curl_easy_setopt(getHandle(), CURLOPT_POSTFIELDSIZE, long(mBodyText.size()));
    curl_easy_setopt(getHandle(), CURLOPT_COPYPOSTFIELDS, mBodyText.c_str());
}

// The order matters: the request is built first, so a file that cannot be opened returns false
// with the previous reply still readable. Only then is the reply emptied and its destination
// chosen, and the base transfer starts last, when the worker may begin to write.
bool URLPostObject::start() {
    if (refuseWhileRunning("URLPostObject::start") || getURL()[0] == '\0') {
        return false;
    }
    mRequestURL = requestURLText();
    curl_easy_setopt(getHandle(), CURLOPT_URL, mRequestURL.c_str());
    bool hasParts = false;
    if (!buildForm(hasParts)) {
        return false;
    }
    applyRequestBody(hasParts);
    {
        ScopedMutexLock lock(mReplyMutex);
        mReply.clear();
        mHasReply = false;
    }
    if (mDownloadFile[0] != '\0') {
        // The result is not checked: a failed preparation leaves mLocalFailure set, and stop turns
        // that into the write error once the transfer ends.
        prepareDownload();
    } else {
        discardDownload();
        collectReply();
    }
    if (!CURLObject::start()) {
        // No transfer will run to close the temporary file, so it is deleted here.
        discardDownload();
        return false;
    }
    return true;
}

// Runs on the worker for each piece. The full size is returned even when the bytes are dropped
// after a failure, because libcurl treats a smaller count as a write error of its own.
size_t URLPostObject::writeReply(void* object, const char* data, size_t size) {
    URLPostObject* self = static_cast<URLPostObject*>(object);
    if (self->hasFailed()) {
        return size;
    }
    ScopedMutexLock lock(self->mReplyMutex);
    self->mReply.append(data, size);
    self->mHasReply = true;
    return size;
}

// ---- Completion ----------------------------------------------------------------------------

void URLPostObject::onFinished() {
    std::string reply;
    bool hasReply = false;
    {
        ScopedMutexLock lock(mReplyMutex);
        // Decoded once whole: a character split between two runs decodes correctly.
        if (mHasReply && !mReply.empty()) {
            utf8ToWindows1252InPlace(&mReply[0]);
            // Windows-1252 needs one byte where UTF-8 may need several, so the text shrinks: "é"
            // goes from two bytes to one. The string is cut at the terminating NUL to match.
            mReply.resize(std::strlen(mReply.c_str()));
        }
        hasReply = mHasReply;
        if (mAutoParseResults && hasReply) {
            // Taken out under the lock and used after it is released, so a handler may call
            // getReply, which then returns empty text. With auto-parse off the reply stays in
            // mReply for that call.
            reply.swap(mReply);
            mHasReply = false;
        }
    }
    if (mAutoParseResults && hasReply) {
        Con::logDebugIn(Communication, "Returned Results from %s",
                        urlForLog(mRequestURL.c_str()).c_str());
        if (mResultsHandler) {
            SimObjectPtr<URLPostObject> self(this);
            mResultsHandler(this, reply.c_str(), U32(reply.size()), mResultsUserData);
            // The handler may have deleted this object; neither members nor the base may be
            // touched then.
            if (self.isNull()) {
                return;
            }
        } else {
            parseResults(reply);
        }
    }
    // Comes last so that the results are already stored when script hears of the completion.
    CURLObject::onFinished();
}

// "name=value" lines; a carriage return before the line feed is not part of the value.
void URLPostObject::parseResults(const std::string& reply) {
    // "a=1\r\nb=x=y" gives a = "1" and b = "x=y": only the first "=" splits, and the last line
    // needs no line feed. Results of earlier replies are not cleared.
    std::string::size_type start = 0;
    while (start < reply.size()) {
        std::string::size_type end = reply.find('\n', start);
        if (end == std::string::npos) {
            end = reply.size();
        }
        std::string line = reply.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::string::size_type equals = line.find('=');
        if (equals != std::string::npos) {
            mResults.put(line.substr(0, equals).c_str(), line.substr(equals + 1).c_str());
        }
        start = end + 1;
    }
}

void URLPostObject::completionReceiver(void* object, S32 code) {
    static_cast<URLPostObject*>(object)->complete(code);
}

void URLPostObject::complete(S32 code) {
    // Only a good transfer is judged by its status: 404 is reported as 404, 200 as 0. Without any
    // HTTP status the code stays 0, and a nonzero code passes through unchanged.
    if (code == 0) {
        long status = getHTTPStatus();
        if (status == 0 && getHandle()) {
            curl_easy_getinfo(getHandle(), CURLINFO_RESPONSE_CODE, &status);
        }
        code = status == 200 || status == 100 ? 0 : S32(status);
    }
    const Con::NumberText codeText{S32(code)};
    const Con::NumberText idText{U32(getId())};
    SimObjectPtr<URLPostObject> self(this);
    if (mCompletedCallback[0] != '\0') {
        Con::executeFunction(3, mCompletedCallback, idText.text, codeText.text);
        // The callback may delete the object, in which case "onComplete" has nothing to run on.
        if (self.isNull()) {
            return;
        }
    }
    if (hasScriptCallbacks() && isProperlyAdded()) {
        Con::executeObjectMethod(this, 2, "onComplete", codeText.text);
    }
}
