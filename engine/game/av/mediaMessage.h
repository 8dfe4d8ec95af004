// MediaMessage: one request or notice between the main thread and the media worker, and the
// numbers of the pipeline's messages.
#pragma once

#include "platform/types.h"

// Which queue handles a kind is given beside it; a "retry" kind comes back to the main thread
// as the request it names, so that the request asks its gate again there.
enum MediaMessageKind : S32 {
    MsgLoad = 154,        // consumer: workerLoad; producer: the player loads again
    MsgStop = 155,        // consumer: workerStop; producer: the player stops again
    MsgPlay = 156,        // consumer: workerPlay; producer: the player plays again
    MsgSeek = 157,        // consumer: workerSeek (value); producer: the player seeks again
    MsgDelayedLoad = 158, // consumer: delayedLoad, when a deferred source has data
    MsgPostLoad = 160,    // producer: postLoad
    MsgRetryLoad = 161,   // consumer: 154 back to the producer
    MsgPostStop = 162,    // producer: postStop
    MsgRetryStop = 163,   // consumer: 155 back to the producer
    MsgPostPlay = 164,    // producer: postPlay
    MsgPostSeek = 165,    // producer: postSeek
    MsgRetryPlay = 166,   // consumer: 156 back to the producer
    MsgRetrySeek = 167,   // consumer: 157 (value kept) back to the producer
    MsgCustom = 168,      // consumer: the texture's customMessage
};

// Owned by the queue holding it; data, when set, is a memoryAlloc block freed with the
// message.
struct MediaMessage {
    MediaMessage() = default;
    ~MediaMessage();
    MediaMessage(const MediaMessage&) = delete;
    MediaMessage& operator=(const MediaMessage&) = delete;

    S32 kind = 0;
    void* target = nullptr; // an AVPlayer for the pipeline's kinds
    void* data = nullptr;
    S32 a = 0;
    S32 b = 0;
    F32 value = 0.0f; // seconds, for the seek kinds
    S32 c = 0;
    S32 d = 0;
};
