// CURLStream: opening and closing, the worker's appends, the transfer's reports, and the
// reads with their compaction of the buffer.
#include "core/curlStream.h"

#include "core/log.h"
#include "core/urlForLog.h"
#include "core/vector.h"

#include <cstring>

namespace {

// Buffers a running download and lets a reader take bytes from the front. open gets a transfer
// from the installed factory and starts it; the transfer then pushes data and outcomes in through
// the receive operations, which move the state from Closed to Ok or IoError. readBytes checks that
// state, copies out under the buffer's lock and lets compact discard what was consumed. After a
// successful open, close must run before the next one.
CURLStreamTransferFactory gTransferFactory = nullptr;

} // namespace

CURLStream::CURLStream() : mBuffer(S32(BufferGrowBytes), S32(BufferKeepBytes)) {}

CURLStream::~CURLStream() {
    close();
}

void CURLStream::setTransferFactory(CURLStreamTransferFactory factory) {
    gTransferFactory = factory;
}

void CURLStream::setReadyNotification(Notification notification, void* userData) {
    mReady = notification;
    mReadyData = userData;
}

void CURLStream::setFailureNotification(Notification notification, void* userData) {
    mFailure = notification;
    mFailureData = userData;
}

bool CURLStream::open(const char* url) {
    if (mTransfer || !gTransferFactory || !url) {
        return false;
    }
    mURLForLog = urlForLog(url);
    // Reset before the transfer starts, since the worker may add to the count as soon as it runs.
    mReceived.store(0);
    mTransfer = gTransferFactory(this, url);
    if (!mTransfer) {
        return false;
    }
    if (!mTransfer->start()) {
        delete mTransfer;
        mTransfer = nullptr;
        return false;
    }
    return true;
}

// The transfer goes first: once it is detached the worker appends nothing more.
void CURLStream::close() {
    delete mTransfer;
    mTransfer = nullptr;
    mBuffer.clear();
    mState.store(IoStatus::Closed);
    setStatus(IoStatus::Closed);
    mReadPosition = 0;
}

bool CURLStream::supports(U32 capability) const {
    return isOpen() && (Capabilities & capability) != 0;
}

bool CURLStream::seek(U32) {
    return isOpen();
}

U32 CURLStream::size() const {
    return isOpen() ? mBuffer.size() : 0;
}

U32 CURLStream::unreadBytes() const {
    if (!isOpen()) {
        return 0;
    }
    mBuffer.lock();
    const U32 unread = mBuffer.count() > mReadPosition ? mBuffer.count() - mReadPosition : 0;
    mBuffer.unlock();
    return unread;
}

// ---- From the transfer ---------------------------------------------------------------------

bool CURLStream::receiveBytes(const char* data, U32 size) {
    if (!mBuffer.append(data, size)) {
        mState.store(IoStatus::IoError);
        return false;
    }
    // fetch_add returns the count before the addition, so size is added again: 299000 and a run of
    // 2000 give 301000, past the limit of 300000. Later runs pass the test too, and becomeReadable
    // ignores them.
    const U32 received = mReceived.fetch_add(size) + size;
    if (received > ReadableBytes) {
        becomeReadable();
    }
    return true;
}

// Only the first caller of a pre-buffering stream makes it readable.
void CURLStream::becomeReadable() {
    IoStatus expected = IoStatus::Closed;
    // The exchange succeeds only from Closed, so a stream that has failed stays IoError and sends
    // no ready notification. The state is Ok before the callback runs, so the callback can already
    // read.
    if (!mState.compare_exchange_strong(expected, IoStatus::Ok)) {
        return;
    }
    Con::logInfo("CURLStream is finished buffering %s", mURLForLog.c_str());
    if (mReady) {
        mReady(mReadyData);
    }
}

void CURLStream::receiveStatus(S32 httpStatus) {
    if (!mTransfer || mTransfer->hasFailed()) {
        return;
    }
    if (httpStatus == 200) {
        Con::logInfo("CURLStream is starting to buffer %s", mURLForLog.c_str());
        return;
    }
    // Every code but 200 ends up here, 206 and redirects included. The failure notification is not
    // sent from this method.
    mState.store(IoStatus::IoError);
    mTransfer->markFailed();
}

void CURLStream::receiveFailure() {
    notifyFailure();
}

// A download that ended well before ReadableBytes arrived is readable whole.
void CURLStream::receiveEnd() {
    if (streamStatus() == IoStatus::Closed && mTransfer && !mTransfer->hasFailed()) {
        becomeReadable();
        return;
    }
    // A stream that is already Ok stays readable, and its end is not reported.
    if (streamStatus() != IoStatus::Ok) {
        notifyFailure();
    }
}

void CURLStream::notifyFailure() {
    if (mFailure) {
        mFailure(mFailureData);
    }
}

// ---- Reading -------------------------------------------------------------------------------

bool CURLStream::readBytes(U32 count, void* destination) {
    const IoStatus state = streamStatus();
    setStatus(state);
    if (state == IoStatus::Closed || state == IoStatus::IoError) {
        Con::logError("CURLStream::_read: error in read1");
        return false;
    }
    if (!mTransfer || mTransfer->hasFailed() || count == 0) {
        Con::logError("CURLStream::_read: error in read2");
        return false;
    }
    mBuffer.lock();
    bool ok = false;
    // A shortage copies nothing and leaves the state alone, so the reader can try again later.
    // With 1000 bytes buffered and 900 of them consumed, a request for 200 passes this test but
    // fails the next, as 100 are left.
    if (mBuffer.count() < count) {
        Con::logWarning("CURLStream::_read: not enough to read from buffer");
    } else if (mBuffer.count() - mReadPosition < count) {
        Con::logWarning("CURLStream::_read: ahead of buffer");
    } else {
        std::memcpy(destination, mBuffer.items() + mReadPosition, count);
        mReadPosition += count;
        ok = compact();
    }
    mBuffer.unlock();
    return ok;
}

// Runs under the buffer's lock (recursive: clear and append take it again).
bool CURLStream::compact() {
    if (mReadPosition == mBuffer.count()) {
        mBuffer.clear();
        mReadPosition = 0;
        return true;
    }
    if (mReadPosition < CompactBytes) {
        return true;
    }
    // The rest is copied aside because clear drops it from the buffer. The caller's lock spans
    // clear and append, so the worker cannot put newer bytes ahead of the older ones.
    Vector<U8> rest;
    rest.setSize(mBuffer.count() - mReadPosition);
    std::memcpy(rest.data(), mBuffer.items() + mReadPosition, rest.size());
    mBuffer.clear();
    mReadPosition = 0;
    if (!mBuffer.append(rest.data(), rest.size())) {
        Con::logError("CURLStream::_read: unable to copy to buffer");
        return false;
    }
    return true;
}
