// URLPostObject: the general request. It keeps URL parameters, body parameters, upload
// files and upload buffers apart (a name lives in one kind only) and builds the request
// from them at each start: a GET without a body, a URL-encoded POST with body parameters,
// a multipart POST with files or buffers (body parameters then go as plain parts). The
// reply either goes to a download file, through a temporary file moved into place only
// when the whole reply arrived with status 200, or is collected as text and parsed into
// results of "name=value" lines.
//
// Its completion is one code: 0 when good, else a libcurl result code (below 100) or the
// HTTP status; it goes to a named global script function and to the object's
// "onComplete" ("onDone" and "onError" are never called). A download that fails on this
// side (temporary file, folders, writing, moving) reports 23, a write error.
#pragma once

#include "console/stringMap.h"
#include "core/fileStream.h"
#include "game/net/curlObject.h"
#include "game/net/multipartForm.h"
#include "platform/platformMutex.h"

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class URLPostObject : public CURLObject {
public:
    DECLARE_CONOBJECT(URLPostObject, CURLObject);

    // Replaces the default parsing of the reply: (object, text, length without the NUL,
    // user data).
    typedef void (*ResultsHandler)(URLPostObject* object, const char* text, U32 length,
                                   void* userData);

    // libcurl's write error: the code of a download that failed on this side.
    static constexpr S32 LocalWriteErrorCode = 23;
    static constexpr U32 TempNameChars = 260;

    URLPostObject();
    ~URLPostObject() override;

    // A query after "?" is split at "&" into URL parameters (pieces without "=" are
    // dropped; names and values are URL-decoded); the rest is the object's URL.
    bool setURL(const char* url, bool applyNow) override;
    bool start() override;
    // Closes a download: the temporary file replaces the download file only when nothing
    // failed and the status was 200; otherwise it is deleted and the old file stays.
    void stop() override;
    // Parses the reply into results (auto-parse), then the completion call.
    void onFinished() override;

    // ---- Parameters: setting a name removes it from the other kinds first ----
    void setURLParam(const char* name, const char* value);
    void setBodyParam(const char* name, const char* value);
    void setPostFile(const char* name, const char* localFile);
    // Stores a copy of the bytes, replacing an earlier buffer of that name.
    void setBuffer(const char* name, const void* bytes, U32 length);
    void setBufferFileName(const char* name, const char* fileName);
    // The file part of that name sends a copy of the bytes in place of its file's content,
    // under the file's name.
    void setPostFileData(const char* name, const void* bytes, U32 length);
    // Removes the name from every kind and from the parameter order.
    void dropParam(const char* name);
    // Null when absent.
    const char* getURLParam(const char* name) const { return mURLParams.get(name); }
    const char* getBodyParam(const char* name) const { return mBodyParams.get(name); }
    const char* getPostFile(const char* name) const { return mPostFiles.get(name); }
    void setResult(const char* name, const char* value) { mResults.put(name, value); }
    const char* getResult(const char* name) const { return mResults.get(name); }
    void dropResult(const char* name) { mResults.remove(name); }
    using CURLObject::getResult;
    using CURLObject::setResult;

    // Turns auto-parse results off.
    void setDownloadFile(const char* path);
    const char* getDownloadFile() const { return mDownloadFile; }
    void setCompletedCallback(const char* functionName);
    const char* getCompletedCallback() const { return mCompletedCallback; }
    void setAutoParseResults(bool on) { mAutoParseResults = on; }
    bool getAutoParseResults() const { return mAutoParseResults; }
    // On: the URL parameters are sent in the order they were set (the current ones queued
    // in map order); off empties the queue.
    void setKeepParameterOrder(bool on);
    void setResultsHandler(ResultsHandler handler, void* userData);
    // A copy of the reply collected so far.
    std::string getReply() const;

    // The completion: code 0 becomes the HTTP status, where 200 and 100 count as 0; the
    // completed callback (object id, code), then "onComplete" (code).
    void complete(S32 code);
    static void completionReceiver(void* object, S32 code);

    // Stores the "name=value" lines of a reply in the results (a later value of a name
    // replaces an earlier one; other lines are skipped).
    void parseResults(const std::string& reply);
    // The URL with the query its URL parameters make, as start sends it.
    std::string requestURLText() const;
    // The request URL this start built (the URL and its query).
    const char* getRequestURL() const { return mRequestURL.c_str(); }
    const char* getBodyText() const { return mBodyText.c_str(); }

private:
    struct UploadBuffer {
        StringTableEntry fileName = nullptr;
        std::vector<U8> bytes;
    };

    void forgetName(const char* name);
    void queueOrder(const char* name);
    std::string buildQuery() const;
    std::string buildBody() const;
    // False when a post file cannot be opened or libcurl refuses a part.
    bool buildForm(bool& hasParts);
    bool addPostFileParts();
    void applyRequestBody(bool hasParts);
    bool prepareDownload();
    void finishDownload();
    // Closes and deletes an unfinished temporary file.
    void discardDownload();
    // The reply goes to memory again, and the download's header check comes off.
    void collectReply();
    void failLocally();

    static size_t writeReply(void* object, const char* data, size_t size);
    static size_t writeDownload(void* object, const char* data, size_t size);
    static void downloadHeaders(void* object, const char* text, U32 size);

    StringMap mURLParams;
    StringMap mPostFiles;
    StringMap mBodyParams;
    StringMap mResults;
    std::map<std::string, UploadBuffer> mBuffers;
    StringTableEntry mDownloadFile;
    StringTableEntry mCompletedCallback;
    bool mAutoParseResults = true;
    bool mKeepParameterOrder = false;
    std::deque<std::string> mParameterOrder;
    std::string mBodyText;
    std::string mRequestURL;
    mutable Mutex mReplyMutex; // the worker appends while script may copy
    std::string mReply;
    bool mHasReply = false;
    std::string mTempFile; // empty when none
    std::unique_ptr<FileStream> mDownloadStream;
    bool mDownloadHeaders = false;          // the download's header check is installed
    std::atomic<bool> mLocalFailure{false}; // set by the worker when a write fails
    MultipartForm mForm;
    ResultsHandler mResultsHandler = nullptr;
    void* mResultsUserData = nullptr;
};
