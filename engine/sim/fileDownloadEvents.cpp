// The file-download events: their bits and their hand-over to the connection.
#include "sim/fileDownloadEvents.h"

#include "core/bitStream.h"
#include "platform/platformMemory.h"
#include "sim/netConnection.h"

// A request names files of the server, so only a server may take one; chunks only go the
// other way.
IMPLEMENT_CO_CLIENT_TO_SERVER_EVENT(FileDownloadRequestEvent);
IMPLEMENT_CO_SERVER_TO_CLIENT_EVENT(FileChunkEvent);

namespace {
constexpr U32 PathCountBits = 5;
} // namespace

FileDownloadRequestEvent::FileDownloadRequestEvent(const Vector<char*>& paths) {
    for (U32 i = 0; i < paths.size() && i < NetConnection::MaxRequestPaths; ++i) {
        mPaths.pushBack(paths[i]);
    }
}

void FileDownloadRequestEvent::write(NetConnection* connection, BitStream* stream) {
    stream->writeUnsigned(mPaths.size(), PathCountBits);
    for (const std::string& path : mPaths) {
        stream->writeSizedString(path.c_str());
    }
}

void FileDownloadRequestEvent::unpack(NetConnection* connection, BitStream* stream) {
    const U32 count = stream->readUnsigned(PathCountBits);
    for (U32 i = 0; i < count && !stream->hasError(); ++i) {
        char path[Stream::SizedStringBufferSize];
        stream->readSizedString(path);
        mPaths.pushBack(path);
    }
}

// The first path that can be sent is; when none can, the client hears so.
void FileDownloadRequestEvent::process(NetConnection* connection) {
    if (connection->isSendingFile()) {
        NetConnection::setPacketError("FileDownloadRequestEvent: a second request while a file "
                                      "is being sent");
        return;
    }
    for (const std::string& path : mPaths) {
        if (connection->sendFile(path.c_str())) {
            return;
        }
    }
    connection->sendFile(nullptr);
}

U32 FileDownloadRequestEvent::queuedBytes() const {
    U32 bytes = QueuedBytesBase;
    for (const std::string& path : mPaths) {
        bytes += U32(path.size()) + 1;
    }
    return bytes;
}

FileChunkEvent::FileChunkEvent(const U8* data, U32 length)
    : mLength(length < NetConnection::MaxChunkBytes ? length : NetConnection::MaxChunkBytes) {
    if (mLength > 0) {
        memoryCopy(mData, data, mLength);
    }
}

void FileChunkEvent::write(NetConnection* connection, BitStream* stream) {
    stream->writeUnsigned(mLength, LengthBits);
    stream->writeBytes(mLength, mData);
}

void FileChunkEvent::unpack(NetConnection* connection, BitStream* stream) {
    mLength = stream->readUnsigned(LengthBits);
    stream->readBytes(mLength, mData);
}

void FileChunkEvent::process(NetConnection* connection) {
    connection->chunkReceived(mData, mLength);
}

void FileChunkEvent::notifyDelivered(NetConnection* connection, bool delivered) {
    // An empty chunk answered a file that is not sent: it releases nothing.
    if (mLength > 0 && !connection->isDeleted() && !connection->isRemoved()) {
        connection->sendNextChunk();
    }
}
