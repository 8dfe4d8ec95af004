// URLPostObject downloads: the temporary file the reply is written to while it arrives,
// the status check, and the move into place once the whole reply came with status 200.
//
// Any failure on this side (no temporary file, a failed write, folders that cannot be
// made, a move that fails) ends the transfer with libcurl's write error, 23; the old
// download file is never touched unless the new one replaces it whole.
#include "game/net/urlPostObject.h"

#include "core/log.h"
#include "core/urlForLog.h"
#include "platform/platformFileSystem.h"
#include "platform/platformString.h"

#include <curl/curl.h>

namespace {

constexpr U32 Communication = Con::LogSystem::Communication;

// The download path as a file-name prefix: "/", blanks and "\" become "_".
void tempPrefixOf(const char* path, char* prefix, U32 size) {
    stringCopyN(prefix, path, size - 1);
    prefix[size - 1] = '\0';
    for (char* c = prefix; *c; ++c) {
        if (*c == '/' || *c == ' ' || *c == '\\') {
            *c = '_';
        }
    }
}

} // namespace

bool URLPostObject::prepareDownload() {
    discardDownload();
    setWriteFunction(writeDownload, this);
    setHeader(true);
    setHeaderCallback(downloadHeaders, this);
    mDownloadHeaders = true;
    char prefix[TempNameChars];
    tempPrefixOf(mDownloadFile, prefix, sizeof(prefix));
    char tempFile[TempNameChars];
    if (!makeTempFileName(prefix, tempFile, sizeof(tempFile))) {
        Con::logWarningIn(Communication,
                          "URLPostObject::createTempFileName() - could not create temporary "
                          "file \"%s\"",
                          prefix);
        mLocalFailure.store(true);
        return false;
    }
    mTempFile = tempFile;
    std::unique_ptr<FileStream> stream(new FileStream);
    if (!stream->open(mTempFile.c_str(), File::Write)) {
        Con::logErrorIn(Communication,
                        "URLPostObject::readyDownloadFile - Could not open temp file \"%s\" for "
                        "writing.",
                        mTempFile.c_str());
        mLocalFailure.store(true);
        return false;
    }
    mDownloadStream = std::move(stream);
    return true;
}

// Worker side. Without a stream (it could not be made) the bytes are dropped; the stop
// reports the failure.
size_t URLPostObject::writeDownload(void* object, const char* data, size_t size) {
    URLPostObject* self = static_cast<URLPostObject*>(object);
    if (self->hasFailed() || !self->mDownloadStream) {
        return size;
    }
    if (!self->mDownloadStream->writeBytes(U32(size), data)) {
        self->mLocalFailure.store(true);
        self->markFailed();
    }
    return size;
}

// Only a 200 reply is written into place; the first status line decides.
void URLPostObject::downloadHeaders(void* object, const char* text, U32 size) {
    URLPostObject* self = static_cast<URLPostObject*>(object);
    self->parseHeaders(text, size);
    if (self->getHTTPStatus() != 200) {
        self->markFailed();
    }
    self->setHeader(false);
}

void URLPostObject::stop() {
    CURLObject::stop();
    if (mDownloadStream || !mTempFile.empty() || mLocalFailure.load()) {
        finishDownload();
    }
}

void URLPostObject::discardDownload() {
    mDownloadStream.reset();
    if (!mTempFile.empty()) {
        deleteFile(mTempFile.c_str());
        mTempFile.clear();
    }
    mLocalFailure.store(false);
}

void URLPostObject::collectReply() {
    setWriteFunction(writeReply, this);
    if (mDownloadHeaders) {
        setHeaderCallback(nullptr, nullptr);
        setHeader(false);
        mDownloadHeaders = false;
    }
}

void URLPostObject::failLocally() {
    CURLObject::setResult(LocalWriteErrorCode);
}

// A stop before the transfer finished (script "stop", deletion) keeps nothing either.
void URLPostObject::finishDownload() {
    S32 received = 0;
    S32 expected = -1;
    if (mDownloadStream) {
        if (!mDownloadStream->flush()) {
            mLocalFailure.store(true);
        }
        received = S32(mDownloadStream->size());
        curl_off_t length = -1;
        if (getHandle() &&
            curl_easy_getinfo(getHandle(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) ==
                CURLE_OK &&
            length >= 0) {
            expected = S32(length);
        }
        mDownloadStream->close();
        mDownloadStream.reset();
    }
    const bool localFailure = mLocalFailure.exchange(false);
    const std::string tempFile = mTempFile;
    mTempFile.clear();
    if (hasFailed() || localFailure || !isFinished() || getHTTPStatus() != 200) {
        Con::logErrorIn(Communication,
                        "URLPostObject::stop() - error on stop: error: %d: HTTP Status: %d "
                        "received: %d expected: %d. url = \"%s\"",
                        hasFailed() || localFailure ? 1 : 0, getHTTPStatus(), received, expected,
                        urlForLog(getURL()).c_str());
        markFailed();
        if (localFailure && CURLObject::getResult() == 0) {
            failLocally();
        }
    } else if (!makeDirectoryPath(mDownloadFile)) {
        Con::logInfoIn(Communication, "URLPostObject::stop() - createPath failed. \"%s\"\n",
                       mDownloadFile);
        failLocally();
    } else if (!replaceFile(tempFile.c_str(), mDownloadFile)) {
        Con::logInfoIn(Communication,
                       "URLPostObject::stop() - Couldn't move temporary file \"%s\" to \"%s\"",
                       tempFile.c_str(), mDownloadFile);
        failLocally();
    } else {
        return;
    }
    if (!tempFile.empty()) {
        deleteFile(tempFile.c_str());
    }
}
