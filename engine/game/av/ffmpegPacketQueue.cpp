/*
 * Passes packets between threads in first-in, first-out order, with one mutex over the list, the
 * byte count and the abort flag. put appends and wakes a waiter, and get takes from the front,
 * waiting if asked to. After abort, get returns -1 even while packets are left, until start clears
 * the flag. Abort removes nothing; flush does that.
 */
#include "game/av/ffmpegPacketQueue.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

AVPacket* PacketQueue::flushPacket() {
    // Allocated once and shared by all queues, so its address is the same everywhere and no queue
    // frees it.
    static AVPacket* marker = av_packet_alloc();
    return marker;
}

void PacketQueue::start() {
    ScopedMutexLock lock(mMutex);
    mAborted = false;
}

void PacketQueue::put(const AVPacket* packet) {
    AVPacket* copy = nullptr;
    if (packet == flushPacket()) {
        copy = flushPacket();
    } else {
        // The reference is taken before the mutex, so a thread in get does not wait for it.
        copy = av_packet_alloc();
        if (!copy || av_packet_ref(copy, packet) < 0) {
            av_packet_free(&copy);
            return;
        }
    }
    ScopedMutexLock lock(mMutex);
    mPackets.push_back(copy);
    // A packet of 1000 bytes adds 1072 and the marker adds 72; takeFront must subtract the same
    // amounts.
    mSize += (copy == flushPacket() ? 0 : copy->size) + NodeBytes;
    mCondition.signal(mMutex, nullptr, nullptr);
}

bool PacketQueue::packetOrAbort(void* queue) {
    const PacketQueue& self = *static_cast<const PacketQueue*>(queue);
    return self.mAborted || !self.mPackets.empty();
}

S32 PacketQueue::takeFront(AVPacket** packet) {
    if (mAborted) {
        return -1;
    }
    if (mPackets.empty()) {
        return 0;
    }
    *packet = mPackets.front();
    mPackets.pop_front();
    mSize -= (*packet == flushPacket() ? 0 : (*packet)->size) + NodeBytes;
    return 1;
}

S32 PacketQueue::get(AVPacket** packet, bool block) {
    if (!block) {
        ScopedMutexLock lock(mMutex);
        return takeFront(packet);
    }
    mCondition.wait(mMutex, packetOrAbort, this); // returns with the mutex locked
    const S32 result = takeFront(packet);
    mMutex.unlock();
    return result;
}

void PacketQueue::abort() {
    ScopedMutexLock lock(mMutex);
    mAborted = true;
    // Wakes every waiter, since packetOrAbort now holds for all of them.
    mCondition.broadcast(mMutex, nullptr, nullptr);
}

void PacketQueue::flush() {
    ScopedMutexLock lock(mMutex);
    for (AVPacket* packet : mPackets) {
        if (packet != flushPacket()) {
            av_packet_free(&packet);
        }
    }
    mPackets.clear();
    mSize = 0;
}

void PacketQueue::end() {
    flush();
}

S32 PacketQueue::byteSize() const {
    ScopedMutexLock lock(mMutex);
    return mSize;
}

bool PacketQueue::isAborted() const {
    ScopedMutexLock lock(mMutex);
    return mAborted;
}
