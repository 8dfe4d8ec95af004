// The packet protocol: the receive table (wrap-around, the 31-packet lead, every silent
// drop leaving the state as it was), duplicates, pings, verdicts agreed over a lossy
// channel in both directions, and the demo state.
#include "sim/connectionProtocol.h"

#include "core/bitStream.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Runs ConnectionProtocol without a network. TestProtocol records the packets it sends and the
// payloads, verdicts and keep-alives it gets, and tests pass the recorded bytes on by hand.
// Packets come from the protocol's own header writer or from rawPacket, which can also build
// headers that must be refused. The demo state serves twice: setState uses it to place the
// sequences, and demoState gives a snapshot for showing that an ignored packet changed nothing.
// The lossy test joins two such protocols and compares each side's verdicts with what the other
// received.
constexpr U32 DemoStateBytes = 32 * 4 + 6 * 4 + 1;

// A protocol whose packets go into an outbox and whose payloads are 32-bit numbers.
class TestProtocol : public ConnectionProtocol {
public:
    void sendPacket(BitStream& stream) override {
        outbox.emplace_back(reinterpret_cast<const char*>(stream.getBuffer()), stream.tell());
    }
    void keepAlive() override { ++keepAlives; }
    void onEstablished() override { ++establishedCalls; }
    void handleNotify(bool delivered) override { verdicts.push_back(delivered); }
    void handlePacket(BitStream& stream) override {
        U32 payload = 0;
        stream.read(&payload);
        payloads.push_back(payload);
    }

    // A data packet carrying its own sequence as payload.
    void sendDataPacket() {
        U8 buffer[64] = {};
        BitStream stream(buffer, sizeof(buffer));
        writePacketHeader(stream, DataPacket);
        // Must come after the header, because writing a data header advances the sequence. Read
        // earlier, it would give the number of the packet before.
        stream.write(getLastSentSeq());
        sendPacket(stream);
    }

    void receive(const std::string& bytes) {
        // Works on a copy, so the caller's packet stays as it was and can be received a second
        // time.
        std::string copy = bytes;
        BitStream stream(reinterpret_cast<U8*>(&copy[0]), U32(copy.size()));
        processRawPacket(stream);
    }

    std::string demoState() {
        // The spare bytes leave room for a state longer than DemoStateBytes, so that a size check
        // can notice it.
        U8 buffer[DemoStateBytes + 8] = {};
        BitStream stream(buffer, sizeof(buffer));
        writeDemoState(stream);
        return std::string(reinterpret_cast<const char*>(buffer), stream.tell());
    }

    // Sets the sequences through the demo state.
    void setState(U32 lastReceived, U32 acked, U32 lastSent, U32 connectSeq) {
        U8 buffer[DemoStateBytes] = {};
        BitStream out(buffer, sizeof(buffer));
        for (U32 i = 0; i < 32; ++i) {
            out.write(U32(0));
        }
        // The order must match what readDemoState expects after the 32 zero words. The last
        // received sequence is written twice, first and last.
        for (U32 value : {lastReceived, acked, lastSent, 0u, connectSeq, lastReceived}) {
            out.write(value);
        }
        out.writeBoolByte(false);
        BitStream in(buffer, sizeof(buffer));
        ASSERT_TRUE(readDemoState(in));
    }

    std::vector<std::string> outbox;
    std::vector<bool> verdicts;
    std::vector<U32> payloads;
    U32 keepAlives = 0;
    U32 establishedCalls = 0;
};

struct HeaderFields {
    bool parity;
    U32 sequence;
    U32 acknowledged;
    U32 type;
    U32 ackBytes;
    U32 mask;
};

// A packet written field by field, optionally cut to a byte count.
std::string rawPacket(const HeaderFields& header, U32 payload, U32 cutToBytes = 0) {
    U8 buffer[32] = {};
    BitStream stream(buffer, sizeof(buffer));
    stream.writeBool(true);
    stream.writeBool(header.parity);
    stream.writeUnsigned(header.sequence, 9);
    stream.writeUnsigned(header.acknowledged, 9);
    stream.writeUnsigned(header.type, 2);
    stream.writeUnsigned(header.ackBytes, 3);
    // The mask has eight bits for each ack byte, capped at 32, so that a header claiming five ack
    // bytes can still be written.
    stream.writeUnsigned(header.mask, header.ackBytes * 8 > 32 ? 32 : header.ackBytes * 8);
    stream.write(payload);
    // A cut of 0 means the whole packet.
    const U32 length = cutToBytes ? cutToBytes : stream.tell();
    return std::string(reinterpret_cast<const char*>(buffer), length);
}

HeaderFields parseHeader(const std::string& bytes) {
    std::string copy = bytes;
    BitStream stream(reinterpret_cast<U8*>(&copy[0]), U32(copy.size()));
    HeaderFields header;
    // Skips the leading bit that rawPacket writes as true. The reads that follow must keep the
    // order and widths of its writes.
    stream.readBool();
    header.parity = stream.readBool();
    header.sequence = stream.readUnsigned(9);
    header.acknowledged = stream.readUnsigned(9);
    header.type = stream.readUnsigned(2);
    header.ackBytes = stream.readUnsigned(3);
    header.mask = header.ackBytes <= 4 ? stream.readUnsigned(header.ackBytes * 8) : 0;
    return header;
}

TEST(ConnectionProtocolReceive, TakesOrIgnoresEachPacketAsItsHeaderSays) {
    struct Case {
        const char* name;
        U32 lastReceived;
        U32 lastSent;
        U32 connectSeq;
        HeaderFields header;
        U32 cutToBytes;
        bool taken;
        U32 lastReceivedAfter;
    };
    // Sequences travel as 9 bits, so they are read relative to the last one received: after 510, a
    // 3 means 512 + 3 = 515, five ahead. By the same rule 99 after 100 is 511 ahead, far beyond
    // the limit of 31. The fields before the mask take 1 + 1 + 9 + 9 + 2 + 3 = 25 bits, so a cut
    // at 2 bytes falls inside them, and a cut at 5 bytes falls inside a 32-bit mask.
    const Case cases[] = {
        {"510 then 3 reads as 515", 510, 0, 0, {false, 3, 0, 0, 0, 0}, 0, true, 515},
        {"31 ahead is taken", 100, 0, 0, {false, 131, 0, 0, 0, 0}, 0, true, 131},
        {"32 ahead is ignored", 100, 0, 0, {false, 132, 0, 0, 0, 0}, 0, false, 100},
        {"an older sequence is ignored", 100, 0, 0, {false, 99, 0, 0, 0, 0}, 0, false, 100},
        {"another connection's parity", 100, 0, 1, {false, 101, 0, 0, 0, 0}, 0, false, 100},
        {"five ack bytes", 100, 0, 0, {false, 101, 0, 0, 5, 0}, 0, false, 100},
        {"packet type 3", 100, 0, 0, {false, 101, 0, 3, 0, 0}, 0, false, 100},
        {"ack of a packet never sent", 100, 5, 0, {false, 101, 6, 0, 0, 0}, 0, false, 100},
        {"ack of the last packet sent", 100, 5, 0, {false, 101, 5, 0, 1, 0x1f}, 0, true, 101},
        {"four ack bytes", 100, 0, 0, {false, 101, 0, 0, 4, 0xffffffff}, 0, true, 101},
        {"cut inside the header", 100, 0, 0, {false, 101, 0, 0, 0, 0}, 2, false, 100},
        {"cut inside the mask", 100, 0, 0, {false, 101, 0, 0, 4, 0}, 5, false, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestProtocol protocol;
        protocol.setState(c.lastReceived, 0, c.lastSent, c.connectSeq);
        const std::string before = protocol.demoState();
        protocol.receive(rawPacket(c.header, 77, c.cutToBytes));
        EXPECT_EQ(protocol.getLastReceivedSeq(), c.lastReceivedAfter);
        if (c.taken) {
            EXPECT_EQ(protocol.keepAlives, 1u);
            // The payload comes out right only if the mask was read at its proper width, which is
            // 0, 8 or 32 bits in the rows that are taken.
            EXPECT_EQ(protocol.payloads, std::vector<U32>{77});
        } else {
            // Compares the whole state, because a wrongly accepted acknowledgement could change
            // something other than the last received sequence.
            EXPECT_EQ(protocol.demoState(), before);
            EXPECT_EQ(protocol.keepAlives, 0u);
            EXPECT_TRUE(protocol.payloads.empty());
            EXPECT_TRUE(protocol.verdicts.empty());
        }
    }
}

TEST(ConnectionProtocolReceive, ADuplicateIsAcknowledgedButHandledOnce) {
    TestProtocol protocol;
    protocol.setState(4, 0, 0, 0);
    const std::string packet = rawPacket({false, 5, 0, 0, 0, 0}, 55);
    protocol.receive(packet);
    protocol.receive(packet);
    EXPECT_EQ(protocol.payloads, std::vector<U32>{55});
    // The duplicate still counts as a sign of life, although its payload is not handled again.
    EXPECT_EQ(protocol.keepAlives, 2u);
    protocol.sendAckPacket();
    const HeaderFields ack = parseHeader(protocol.outbox.back());
    EXPECT_EQ(ack.acknowledged, 5u);
    // The lowest mask bit speaks for the acknowledged sequence itself, here packet 5.
    EXPECT_EQ(ack.mask & 1, 1u);
}

// The answer to a ping that carries a newer sequence describes that sequence: its header
// and mask agree.
TEST(ConnectionProtocolReceive, APingIsAlwaysAnsweredWithAnAcknowledgement) {
    TestProtocol protocol;
    protocol.setState(4, 0, 0, 0);
    // The first ping repeats sequence 4, which was already received, and the second carries 6,
    // which is newer. Both have to be answered.
    protocol.receive(rawPacket({false, 4, 0, 1, 0, 0}, 0));
    protocol.receive(rawPacket({false, 6, 0, 1, 0, 0}, 0));
    ASSERT_EQ(protocol.outbox.size(), 2u);
    for (const std::string& answer : protocol.outbox) {
        EXPECT_EQ(parseHeader(answer).type, U32(ConnectionProtocol::AckPacket));
    }
    EXPECT_EQ(parseHeader(protocol.outbox[1]).acknowledged, 6u);
    EXPECT_TRUE(protocol.payloads.empty());
}

TEST(ConnectionProtocolSend, WindowAndBacklogLimits) {
    TestProtocol sender;
    // With no acknowledgements coming back, 29 packets leave the window open and the 30th fills
    // it.
    for (U32 i = 0; i < 29; ++i) {
        sender.sendDataPacket();
    }
    EXPECT_FALSE(sender.sendWindowFull());
    sender.sendDataPacket();
    EXPECT_TRUE(sender.sendWindowFull());
    sender.sendPingPacket();
    EXPECT_EQ(sender.getLastSentSeq(), 30u); // pings repeat the last sequence

    TestProtocol receiver;
    // The check runs before each receive, so the backlog is still open after 24 packets and full
    // after the 25th. The receiver sends nothing meanwhile, so none of them has been acknowledged.
    for (U32 sequence = 1; sequence <= 25; ++sequence) {
        EXPECT_FALSE(receiver.ackBacklogFull()) << sequence;
        receiver.receive(rawPacket({false, sequence, 0, 0, 0, 0}, sequence));
    }
    EXPECT_TRUE(receiver.ackBacklogFull());
}

// A deterministic loss pattern.
class LossyChannel {
public:
    explicit LossyChannel(U32 seed) : mState(seed) {}
    bool keeps() {
        // Unsigned arithmetic wraps by definition, so a given seed yields the same losses on each
        // run.
        mState = mState * 1103515245u + 12345u;
        // Uses the upper bits, since the low bits of such a generator repeat after short periods.
        // Values from 30 to 99 are kept, about 70 in 100.
        return (mState >> 16) % 100 >= 30;
    }

private:
    U32 mState;
};

void deliver(TestProtocol& from, TestProtocol& to, LossyChannel& channel) {
    std::vector<std::string> packets;
    // Takes the whole outbox at once, so no packet is delivered twice. Answers to pings go into
    // the receiver's own outbox and wait for the deliver call in the other direction.
    packets.swap(from.outbox);
    for (const std::string& packet : packets) {
        EXPECT_LE(parseHeader(packet).ackBytes, 4u);
        if (channel.keeps()) {
            to.receive(packet);
        }
    }
}

// Pings go between the data packets too: one that carries a newer sequence than the
// receiver has seen (its data packet was lost) must be answered consistently.
void sendOne(TestProtocol& side, U32 round) {
    // When the window is full a ping goes instead. It uses up no sequence, and its answer brings
    // the acknowledgements that open the window again.
    if (side.sendWindowFull() || round % 4 == 0) {
        side.sendPingPacket();
    } else {
        side.sendDataPacket();
    }
}

// Verdict k of a side is about its data packet k + 1, whose payload is k + 1.
void expectVerdictsMatch(const TestProtocol& sender, const TestProtocol& receiver) {
    const std::set<U32> arrived(receiver.payloads.begin(), receiver.payloads.end());
    // Guards against a pass with hardly any verdicts to compare, as would happen if the exchange
    // had stalled.
    ASSERT_GT(sender.verdicts.size(), 500u);
    for (U32 k = 0; k < sender.verdicts.size(); ++k) {
        EXPECT_EQ(sender.verdicts[k], arrived.count(k + 1) == 1) << "packet " << k + 1;
    }
}

TEST(ConnectionProtocolVerdicts, BothSidesAgreeOverALossyChannel) {
    TestProtocol a;
    TestProtocol b;
    LossyChannel aToB(1);
    LossyChannel bToA(2);
    for (U32 round = 0; round < 2000; ++round) {
        sendOne(a, round);
        // One side stays silent in every third round and uses a shifted round number, so the two
        // sides send different amounts and ping at different times.
        if (round % 3 != 0) {
            sendOne(b, round + 1);
        }
        deliver(a, b, aToB);
        deliver(b, a, bToA);
    }
    expectVerdictsMatch(a, b);
    expectVerdictsMatch(b, a);
    // One call in 2000 rounds: later packets must not report the connection as established again.
    EXPECT_EQ(a.establishedCalls, 1u);
    EXPECT_TRUE(a.isEstablished());
}

TEST(ConnectionProtocolDemoState, RoundTripsAndRefusesAShortStream) {
    TestProtocol original;
    original.setState(300, 7, 20, 9);
    // The parity is true because the connect sequence 9 is odd. The packet is the next one after
    // 300 and acknowledges 20, the last one sent, so it is taken and moves the state on from what
    // setState wrote.
    original.receive(rawPacket({true, 301 & 511, 20 & 511, 0, 0, 0}, 1));
    const std::string state = original.demoState();
    ASSERT_EQ(state.size(), DemoStateBytes);

    TestProtocol copy;
    std::string bytes = state;
    BitStream in(reinterpret_cast<U8*>(&bytes[0]), U32(bytes.size()));
    ASSERT_TRUE(copy.readDemoState(in));
    EXPECT_EQ(copy.demoState(), state);

    TestProtocol untouched;
    const std::string before = untouched.demoState();
    // Only the final byte is missing, so all the words before it could be read. The state must
    // still be unchanged, which means nothing may be kept from a stream that ends early.
    BitStream shortStream(reinterpret_cast<U8*>(&bytes[0]), DemoStateBytes - 1);
    EXPECT_FALSE(untouched.readDemoState(shortStream));
    EXPECT_EQ(untouched.demoState(), before);
}

} // namespace
