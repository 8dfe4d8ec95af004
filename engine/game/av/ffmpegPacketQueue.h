// PacketQueue: the packets the FFmpeg reader has read and a decoder has yet to take, with
// their byte size (each node counts its payload and 72 bytes). The flush packet passes
// through as a marker.
#pragma once

#include "platform/platformCondition.h"
#include "platform/platformMutex.h"
#include "platform/types.h"

#include <deque>

struct AVPacket;

class PacketQueue {
public:
    static constexpr S32 NodeBytes = 72;

    PacketQueue() = default;
    ~PacketQueue() { end(); }
    PacketQueue(const PacketQueue&) = delete;
    PacketQueue& operator=(const PacketQueue&) = delete;

    void start();
    // Takes a reference of the packet's data (the flush marker is kept as it is).
    void put(const AVPacket* packet);
    // 1 with a packet (the caller frees it with av_packet_free), 0 when empty and not
    // blocking, -1 once aborted.
    S32 get(AVPacket** packet, bool block);
    void abort();
    void flush();
    void end();

    S32 byteSize() const;
    bool isAborted() const;

    // The marker packet: queues recognise it by its address.
    static AVPacket* flushPacket();

private:
    // Under the mutex: 1 with the packet at the front, -1 once aborted, 0 when empty.
    S32 takeFront(AVPacket** packet);
    static bool packetOrAbort(void* queue);

    mutable Mutex mMutex;
    Condition mCondition;
    std::deque<AVPacket*> mPackets;
    S32 mSize = 0;
    bool mAborted = false;
};
