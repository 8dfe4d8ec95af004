// NetConnection: the send decision, simulated loss and latency, delivery to the local peer
// or the socket, verdicts, payloads, and the watch over a silent peer.
#include "sim/netConnection.h"

#include "console/simEvent.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "math/mRandom.h"
#include "platform/platformMemory.h"
#include "platform/platformNet.h"
#include "platform/platformString.h"
#include "platform/platformTime.h"

namespace {

// A packet held back by the simulated latency: its own copy of the bytes, sent when the
// event falls due. Unregistering the connection cancels it.
class NetDelayEvent : public SimEvent {
public:
    NetDelayEvent(const U8* bytes, U32 length) : mLength(length) {
        memoryCopy(mBytes, bytes, length);
    }

    void process(SimObject* target) override {
        static_cast<NetConnection*>(target)->sendNow(mBytes, mLength);
    }

private:
    U8 mBytes[BitStream::PacketSizeBytes];
    U32 mLength;
};

} // namespace

// ---- Sending ------------------------------------------------------------------------------

// Lateness is carried as credit: a packet sent 20 ms after its time lets the next go 20 ms
// early, up to MaxSendCreditMs. Differences of the millisecond clock are unsigned, so they
// hold across its wrap.
void NetConnection::maybeSendPacket(bool replaying, bool tick) {
    if (endOnWriteError()) {
        return;
    }
    const U32 nowMs = getAccumulatedTimeMs();
    const U32 periodMs = isConnectionToServer() ? smSendPeriodToServerMs : smSendPeriodToClientMs;
    const bool ackFull = ackBacklogFull();
    const bool windowFull = sendWindowFull();
    if (tick) {
        if (!ackFull && !replaying) {
            const U64 sinceLastMs = U64(nowMs - mLastSendTimeMs) + mSendCredit;
            if (sinceLastMs < periodMs) {
                return;
            }
            const U64 credit = sinceLastMs - periodMs;
            mSendCredit = credit > MaxSendCreditMs ? MaxSendCreditMs : U32(credit);
            recordBlock(DemoSendTickBlock, 0, nullptr);
        }
        if (windowFull) {
            if (ackFull) {
                sendAckPacket();
            }
            return;
        }
    } else if (!ackFull || windowFull) {
        return;
    }
    BitStream& stream = BitStream::packetScratchStream(U32(smPacketSize));
    writePacketHeader(stream, DataPacket);
    mLastSendTimeMs = nowMs;
    PacketNotify* notify = allocNotify();
    notify->sendTimeMs = nowMs;
    if (mNotifyTail) {
        mNotifyTail->next = notify;
    } else {
        mNotifyHead = notify;
    }
    mNotifyTail = notify;
    writePacket(stream, notify);
    // A local peer reads the packet at once, and its scripts may delete this connection.
    SimObjectPtr<NetConnection> guard(this);
    sendPacket(stream);
    if (!guard.isNull()) {
        endOnWriteError();
    }
}

bool NetConnection::endOnWriteError() {
    if (!mWriteError[0]) {
        return false;
    }
    char error[PacketErrorSize];
    stringCopy(error, mWriteError);
    mWriteError[0] = '\0';
    Con::logError("NetConnection::maybeSendPacket: %s", error);
    connectionError(error);
    return true;
}

void NetConnection::sendPacket(BitStream& stream) {
    if (mSimPacketLoss != 0.0f && ProcessRandom.nextUnitFloat() < mSimPacketLoss) {
        return;
    }
    const U32 length =
        stream.tell() < BitStream::PacketSizeBytes ? stream.tell() : BitStream::PacketSizeBytes;
    if (mSimLatencyMs == 0) {
        sendNow(stream.getBuffer(), length);
        return;
    }
    const U32 dueMs = Sim::currentTime() + U32(mSimLatencyMs > 0 ? mSimLatencyMs : 0);
    Sim::queueEvent(this, new NetDelayEvent(stream.getBuffer(), length), dueMs);
}

// The local peer reads its own copy: what it does on reading (answering a ping, say) may
// reuse the packet stream these bytes came from.
void NetConnection::sendNow(const U8* bytes, U32 length) {
    if (mDemoReadStream) {
        return;
    }
    smBytesSent = S32(length);
    countSent(length);
    if (NetConnection* peer = mLocalPeer.getObject()) {
        U8 copy[BitStream::PacketSizeBytes];
        memoryCopy(copy, bytes, length);
        BitStream stream(copy, length);
        peer->processRawPacket(stream);
        return;
    }
    sendUDP(mAddress, bytes, length);
}

// ---- Payload ------------------------------------------------------------------------------

void NetConnection::writePacket(BitStream& stream, PacketNotify* notify) {
    writeEvents(stream, notify);
    writeGhosts(stream, notify);
}

void NetConnection::readPacket(BitStream& stream) {
    SimObjectPtr<NetConnection> guard(this);
    readEvents(stream);
    if (!guard.isNull() && !getPacketError()[0] && !stream.hasError()) {
        ghostReadPacket(stream);
    }
}

void NetConnection::packetReceived(PacketNotify* notify) {
    eventsDelivered(notify);
    ghostsDelivered(notify);
}

void NetConnection::packetDropped(PacketNotify* notify) {
    eventsDropped(notify);
    ghostsDropped(notify);
}

// ---- Receiving ----------------------------------------------------------------------------

void NetConnection::handleNotify(bool delivered) {
    PacketNotify* notify = mNotifyHead;
    if (!notify) {
        return;
    }
    mNotifyHead = notify->next;
    if (!mNotifyHead) {
        mNotifyTail = nullptr;
    }
    if (delivered) {
        const U32 roundTripMs = getAccumulatedTimeMs() - notify->sendTimeMs;
        mRoundTripTime = (mRoundTripTime + F32(roundTripMs)) * 0.5f;
        packetReceived(notify);
    } else {
        packetDropped(notify);
    }
    releasePacketRecords(notify);
    delete notify;
}

// A payload read past its end is malformed like any other: the sections stop at their
// first error, and the stream's own flag catches what they did not check.
void NetConnection::handlePacket(BitStream& stream) {
    clearPacketError();
    SimObjectPtr<NetConnection> guard(this);
    readPacket(stream);
    if (guard.isNull()) {
        return;
    }
    if (!smPacketError[0] && stream.hasError()) {
        setPacketError("invalid packet - read past its end");
    }
    if (smPacketError[0]) {
        connectionError(smPacketError);
    }
}

void NetConnection::keepAlive() {
    if (mPingCount > 0) {
        onRestored();
    }
    mLastHeardTimeMs = getAccumulatedTimeMs();
    mPingCount = 0;
}

bool NetConnection::checkPeerAlive(U32 nowMs) {
    if (!isNetworkConnection()) {
        return false;
    }
    const S64 verdictLimitMs = S64(smPingTimeoutMs) * (smPingRetries > 1 ? smPingRetries : 1);
    if (mNotifyHead && S64(nowMs - mNotifyHead->sendTimeMs) > verdictLimitMs) {
        Con::logInfoIn(Con::LogSystem::Network,
                       "NetConnection::checkPeerAlive: %d acknowledged no packet in %d ms",
                       S32(getId()), S32(nowMs - mNotifyHead->sendTimeMs));
        return true;
    }
    if (S32(nowMs - mLastHeardTimeMs) <= smPingTimeoutMs) {
        return false;
    }
    if (S32(mPingCount) >= smPingRetries) {
        return true;
    }
    if (mPingCount == 0) {
        onPossiblyTimingOut();
    }
    ++mPingCount;
    mLastHeardTimeMs = nowMs;
    sendPingPacket();
    return false;
}
