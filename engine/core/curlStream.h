// CURLStream: a read-only stream over an HTTP download that is still running. The HTTP
// worker appends the bytes as they arrive; the reader (a media decoder) consumes them from
// the front once enough are buffered.
//
// States (streamStatus): Closed while closed or pre-buffering (nothing readable), Ok once
// more than ReadableBytes arrived or the download ended well, IoError after a bad HTTP
// status or a failed append. The state and the count of received bytes are shared between
// the worker and the reader and change atomically; the buffer has its own lock.
//
// The stream itself knows nothing of HTTP: the transfer behind it comes from a factory the
// HTTP layer installs (setTransferFactory), which reports back through the receive*
// operations: bytes on the worker, the status line, failure and the end on the main thread.
#pragma once

#include "core/pcBuffer.h"
#include "core/stream.h"

#include <atomic>
#include <string>

class CURLStream;

// One download feeding a stream. Deleting it detaches it from the HTTP worker, after which
// it delivers nothing more.
class CURLStreamTransfer {
public:
    virtual ~CURLStreamTransfer() = default;
    // False when the HTTP layer refuses the transfer.
    virtual bool start() = 0;
    virtual bool hasFailed() const = 0;
    virtual void markFailed() = 0;
};

// Null when the URL is refused.
typedef CURLStreamTransfer* (*CURLStreamTransferFactory)(CURLStream* stream, const char* url);

class CURLStream : public Stream {
public:
    typedef void (*Notification)(void* userData);

    static constexpr U32 BufferGrowBytes = 1500000;
    static constexpr U32 BufferKeepBytes = 3000000;
    // More than this many received bytes make the stream readable.
    static constexpr U32 ReadableBytes = 300000;
    // Consumed bytes are dropped from the buffer's front once the read position reaches
    // this far.
    static constexpr U32 CompactBytes = 750000;

    CURLStream();
    // Closes.
    ~CURLStream() override;

    static void setTransferFactory(CURLStreamTransferFactory factory);

    // Set before open. The ready notification runs once, on the worker (or, for a download
    // that ended before ReadableBytes, on the main thread); the failure notification runs
    // on the main thread when the transfer fails, or ends while nothing is readable.
    void setReadyNotification(Notification notification, void* userData);
    void setFailureNotification(Notification notification, void* userData);

    // False while a transfer exists, without a factory, and when the transfer cannot be
    // made or started.
    bool open(const char* url);
    // Detaches and deletes the transfer, empties the buffer; Closed, position 0.
    void close();

    bool readBytes(U32 count, void* destination) override;
    bool writeBytes(U32 count, const void* source) override { return false; }
    // Only while open (not Closed), and only reading and positioning.
    bool supports(U32 capability) const override;
    U32 tell() const override { return 0; }
    // Moves nothing; true while open.
    bool seek(U32 position) override;
    // The bytes buffered; 0 while Closed.
    U32 size() const override;
    // The buffered bytes not yet read; 0 while Closed.
    U32 unreadBytes() const;

    IoStatus streamStatus() const { return mState.load(std::memory_order_acquire); }
    U32 receivedBytes() const { return mReceived.load(std::memory_order_acquire); }

    // ---- From the transfer ----
    // Worker: appends a run of body bytes of a transfer that has not failed; false when
    // they cannot be kept (the stream has failed, and so must the transfer).
    bool receiveBytes(const char* data, U32 size);
    // Main thread: the status of the reply's status line; anything but 200 fails.
    void receiveStatus(S32 httpStatus);
    void receiveFailure();
    void receiveEnd();

private:
    bool isOpen() const { return streamStatus() != IoStatus::Closed; }
    void becomeReadable();
    void notifyFailure();
    // Drops the consumed front; false when the rest cannot be kept.
    bool compact();

    static constexpr U32 Capabilities = StreamRead | StreamPosition;

    std::atomic<IoStatus> mState{IoStatus::Closed};
    CURLStreamTransfer* mTransfer = nullptr;
    U32 mReadPosition = 0; // reader side, under the buffer's lock
    mutable PCBuffer mBuffer;
    Notification mReady = nullptr;
    void* mReadyData = nullptr;
    Notification mFailure = nullptr;
    void* mFailureData = nullptr;
    std::atomic<U32> mReceived{0};
    std::string mURLForLog; // the URL without its query, which may hold a session token
};
