#include "game/av/ffmpegPacketQueue.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

AVPacket* PacketQueue::flushPacket() {
    static AVPacket* marker = av_packet_alloc();
    return marker;
}

void PacketQueue::start() {
    std::lock_guard<std::mutex> lock(mMutex);
    mAborted = false;
}

void PacketQueue::put(const AVPacket* packet) {
    AVPacket* copy = nullptr;
    if (packet == flushPacket()) {
        copy = flushPacket();
    } else {
        copy = av_packet_alloc();
        if (!copy || av_packet_ref(copy, packet) < 0) {
            av_packet_free(&copy);
            return;
        }
    }
    std::lock_guard<std::mutex> lock(mMutex);
    mPackets.push_back(copy);
    mSize += (copy == flushPacket() ? 0 : copy->size) + NodeBytes;
    mCondition.notify_one();
}

S32 PacketQueue::get(AVPacket** packet, bool block) {
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        if (mAborted) {
            return -1;
        }
        if (!mPackets.empty()) {
            *packet = mPackets.front();
            mPackets.pop_front();
            mSize -= (*packet == flushPacket() ? 0 : (*packet)->size) + NodeBytes;
            return 1;
        }
        if (!block) {
            return 0;
        }
        mCondition.wait(lock);
    }
}

void PacketQueue::abort() {
    std::lock_guard<std::mutex> lock(mMutex);
    mAborted = true;
    mCondition.notify_all();
}

void PacketQueue::flush() {
    std::lock_guard<std::mutex> lock(mMutex);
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
    std::lock_guard<std::mutex> lock(mMutex);
    return mSize;
}

bool PacketQueue::isAborted() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mAborted;
}
