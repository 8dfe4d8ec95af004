// The two events of a file download: the client's request for up to 31 missing files and
// the server's chunks of the one file it sends, both ordered.
//   FileDownloadRequestEvent: 5 bits the path count (0..31), then each path as a string.
//   FileChunkEvent: 6 bits the length (0..63), then that many bytes; 0 means the file
//                   asked for cannot be sent.
#pragma once

#include "core/vector.h"
#include "sim/netEvent.h"

#include <string>

class FileDownloadRequestEvent : public NetEvent {
public:
    DECLARE_CONOBJECT(FileDownloadRequestEvent, NetEvent);

    FileDownloadRequestEvent() = default;
    // The first MaxRequestPaths of the list.
    explicit FileDownloadRequestEvent(const Vector<char*>& paths);

    void write(NetConnection* connection, BitStream* stream) override;
    void unpack(NetConnection* connection, BitStream* stream) override;
    // A second request while a file is being sent is a protocol error: a client asks for
    // the next files only once the file has arrived.
    void process(NetConnection* connection) override;
    U32 queuedBytes() const override;

    const Vector<std::string>& paths() const { return mPaths; }

private:
    Vector<std::string> mPaths;
};

class FileChunkEvent : public NetEvent {
public:
    DECLARE_CONOBJECT(FileChunkEvent, NetEvent);

    static constexpr U32 LengthBits = 6;

    FileChunkEvent() = default;
    FileChunkEvent(const U8* data, U32 length);

    void write(NetConnection* connection, BitStream* stream) override;
    void unpack(NetConnection* connection, BitStream* stream) override;
    void process(NetConnection* connection) override;
    // Each delivered chunk releases the next, keeping a fixed number in flight.
    void notifyDelivered(NetConnection* connection, bool delivered) override;

    U32 length() const { return mLength; }

private:
    U8 mData[64] = {};
    U32 mLength = 0;
};
