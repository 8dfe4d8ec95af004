// NetConnection: fetching the files a load found missing from the server, over the same
// connection.
//
// Order of events in one round: the client takes the resource manager's missing files and
// asks for the first 31 not found by now. The server walks the paths in order: each one it
// may not send gets an empty chunk; the first it may send is announced (message 5, its size)
// and goes out in 63-byte chunks, 32 in flight, each delivery releasing the next; when none
// can be sent, message 4 says so. The client saves a complete file below "dc/cache" (where
// nothing is ever run as a script, and where the resource manager looks for a path it lacks)
// and asks again; with nothing left to ask for, the round ends and the waiting load resumes.
#include "sim/netConnection.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "core/fileStream.h"
#include "core/log.h"
#include "core/resManager.h"
#include "core/servedPictureKinds.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"
#include "sim/fileDownloadEvents.h"

bool NetConnection::smDownloadsMayFollow = false;

namespace {

const char* const CacheFolder = "dc/cache/";

// The kinds of files a client loads from the world server: art, sound and avatars' sequence
// lists (".seq"), never scripts, preferences or anything else that lies below the server's
// search paths.
const char* const ServedExtensions[] = {
    ".dts", ".dsq", ".dif", ".ter", ".dml", ".ifl", ".png",
    ".jpg", ".bmp", ".gif", ".bm8", ".wav", ".ogg", ".seq",
};

bool isServedKind(const char* path) {
    const char* dot = stringFindLastChar(path, '.');
    if (!dot || stringFindChar(dot, '/')) {
        return false;
    }
    for (const char* extension : ServedExtensions) {
        if (stringCompareNoCase(dot, extension) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

// ---- Client -------------------------------------------------------------------------------

void NetConnection::clearMissingFileList() {
    for (char* path : mMissingFileList) {
        memoryFree(path);
    }
    mMissingFileList.clear();
    mDownloadBuffer.clear();
    mDownloadSize = 0;
    mDownloadPosition = 0;
}

void NetConnection::dropFirstMissingFile() {
    memoryFree(mMissingFileList[0]);
    mMissingFileList.eraseAt(0);
    mDownloadBuffer.clear();
    mDownloadSize = 0;
    mDownloadPosition = 0;
}

bool NetConnection::downloadMissingFiles(bool downloadsAllowed) {
    ResManager* resources = ResManager::get();
    if (!downloadsAllowed) {
        if (mLastFileError[0]) {
            setPacketError("%s", mLastFileError);
        }
        if (resources) {
            resources->setMissingFileTracking(false);
        }
        return false;
    }
    clearMissingFileList();
    if (!resources || !resources->takeMissingFiles(mMissingFileList)) {
        if (resources) {
            resources->setMissingFileTracking(false);
        }
        return false;
    }
    resources->setMissingFileTracking(false);
    stringCopyN(mLastFileError, getPacketError(), PacketErrorSize - 1);
    clearPacketError();
    mFilesDownloaded = 0;
    requestNextFiles();
    return true;
}

// A picture asked for under each kind the server may hold it as is no longer asked for
// once it has arrived as one of them.
void NetConnection::requestNextFiles() {
    ResManager* resources = ResManager::get();
    for (U32 i = mMissingFileList.size(); resources && i-- > 0;) {
        if (resources->findWithCacheFallback(mMissingFileList[i]) ||
            pictureFoundAsAnotherKind(*resources, mMissingFileList[i])) {
            memoryFree(mMissingFileList[i]);
            mMissingFileList.eraseAt(i);
        }
    }
    if (mMissingFileList.empty()) {
        fileDownloadSegmentComplete();
        return;
    }
    Con::logInfo("Start request batch");
    for (U32 i = 0; i < mMissingFileList.size() && i < MaxRequestPaths; ++i) {
        Con::logInfo("Sending request for file %s", mMissingFileList[i]);
    }
    Con::logInfo("End request batch");
    postNetEvent(new FileDownloadRequestEvent(mMissingFileList));
}

void NetConnection::fileDownloadSegmentComplete() {
    loadNextGhostAlwaysObject(mFilesDownloaded > 0);
}

// Messages 4 and 5 come only from a server (the caller checked); a size or a chunk with no
// file asked for is forged or corrupt.
void NetConnection::handleDownloadMessage(U32 message, U32 sizeBytes) {
    if (message == SendNextDownloadRequest) {
        requestNextFiles();
        return;
    }
    if (mMissingFileList.empty() || sizeBytes > MaxDownloadBytes) {
        setPacketError("Invalid file chunk from server.");
        return;
    }
    mDownloadSize = sizeBytes;
    mDownloadPosition = 0;
    mDownloadBuffer.setSize(sizeBytes);
    if (sizeBytes == 0) {
        saveDownloadedFile(); // no chunk follows an empty file
    }
}

void NetConnection::chunkReceived(const U8* data, U32 length) {
    if (mMissingFileList.empty()) {
        setPacketError("Invalid file chunk from server.");
        return;
    }
    if (length == 0) {
        dropFirstMissingFile(); // the server skipped it
        return;
    }
    if (mDownloadPosition + length > mDownloadSize) {
        setPacketError("Invalid file chunk from server.");
        return;
    }
    memoryCopy(mDownloadBuffer.data() + mDownloadPosition, data, length);
    mDownloadPosition += length;
    if (mDownloadPosition < mDownloadSize) {
        const Con::NumberText position{mDownloadPosition};
        const Con::NumberText size{mDownloadSize};
        Con::executeFunction(4, "onFileChunkReceived", mMissingFileList[0], position.text,
                             size.text);
        return;
    }
    saveDownloadedFile();
}

void NetConnection::saveDownloadedFile() {
    const char* path = mMissingFileList[0];
    Con::logInfo("Saving file %s.", path);
    char savedPath[ResManager::PathBufferSize];
    ResManager* resources = ResManager::get();
    FileStream file;
    if (formatBuffer(savedPath, sizeof(savedPath), "%s%s", CacheFolder, path) < 0 || !resources ||
        !resources->createFileForWrite(file, savedPath, File::Write)) {
        setPacketError("Couldn't open file downloaded by server.");
        return;
    }
    const bool written = file.writeBytes(mDownloadSize, mDownloadBuffer.data()) && file.close();
    // The entry was registered empty when the file was made.
    if (ResourceObject* entry = resources->findWithCacheFallback(savedPath)) {
        entry->fileSize = mDownloadSize;
        entry->compressedSize = mDownloadSize;
    }
    if (!written) {
        setPacketError("Couldn't open file downloaded by server.");
        return;
    }
    dropFirstMissingFile();
    ++mFilesDownloaded;
    requestNextFiles();
}

// ---- Server -------------------------------------------------------------------------------

void NetConnection::closeSentFile() {
    if (ResManager* resources = ResManager::get()) {
        resources->closeFile(mSentFile);
    } else {
        delete mSentFile;
    }
    mSentFile = nullptr;
    mSentFileSize = 0;
    mSentFilePosition = 0;
}

bool NetConnection::sendFile(const char* path) {
    if (!path) {
        postConnectionMessage(SendNextDownloadRequest, 0, 0);
        return false;
    }
    closeSentFile();
    ResManager* resources = ResManager::get();
    if (resources && ResManager::isWritablePath(path) && isServedKind(path)) {
        mSentFile = resources->openFile(path);
    }
    if (!mSentFile) {
        // The path is the client's text: counted, not written into the log.
        countRefusal(PeerRefusals::Kind::FileNotServed);
        postNetEvent(new FileChunkEvent(nullptr, 0));
        return false;
    }
    Con::logInfo("Sending file %s.", path);
    mSentFileSize = mSentFile->size();
    mSentFilePosition = 0;
    postConnectionMessage(FileDownloadSizeMessage, mSentFileSize, 0);
    for (U32 i = 0; i < ChunksInFlight; ++i) {
        sendNextChunk();
    }
    return true;
}

void NetConnection::sendNextChunk() {
    if (!mSentFile) {
        return;
    }
    if (mSentFilePosition >= mSentFileSize) {
        closeSentFile();
        return;
    }
    U8 chunk[MaxChunkBytes];
    const U32 remaining = mSentFileSize - mSentFilePosition;
    const U32 length = remaining < MaxChunkBytes ? remaining : MaxChunkBytes;
    if (!mSentFile->readBytes(length, chunk)) {
        Con::logError("NetConnection::sendNextChunk: cannot read the file being sent");
        closeSentFile();
        return;
    }
    mSentFilePosition += length;
    postNetEvent(new FileChunkEvent(chunk, length));
}
