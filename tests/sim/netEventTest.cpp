// Events between two connections on a lossy in-memory channel: ordered events run once and
// in order whatever is lost, at most 126 are in flight, lost packets' events go again
// before later ones, unguaranteed losses are reported, sequences widen across the 7-bit
// wrap, malformed event sections end the connection, and no entry is ever cut.
#include "channelConnection.h"

#include "console/consoleVariables.h"
#include "core/bitStream.h"
#include "math/mRandom.h"
#include "sim/netEvent.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the test events did, in order.
struct EventLog {
    std::vector<U32> processed;
    std::vector<U32> sent;
    std::vector<std::pair<U32, bool>> fates;
    void clear() { *this = EventLog(); }
};
EventLog gLog;

// A numbered event with a body of extraBits filler bits, all checked at arrival.
class TestEvent : public NetEvent {
public:
    DECLARE_CONOBJECT(TestEvent, NetEvent);

    TestEvent() = default;
    TestEvent(U32 value, S32 guarantee, U32 extraBits = 0) : mValue(value), mExtraBits(extraBits) {
        mGuaranteeType = guarantee;
    }

    void write(NetConnection*, BitStream* stream) override {
        stream->write(mValue);
        stream->write(mExtraBits);
        for (U32 i = 0; i < mExtraBits; ++i) {
            stream->writeBool(((mValue + i) & 1) != 0);
        }
    }
    void unpack(NetConnection*, BitStream* stream) override {
        stream->read(&mValue);
        stream->read(&mExtraBits);
        if (mExtraBits > 8 * BitStream::PacketSizeBytes) {
            mBodyIntact = false;
            return;
        }
        for (U32 i = 0; i < mExtraBits; ++i) {
            mBodyIntact &= stream->readBool() == (((mValue + i) & 1) != 0);
        }
    }
    void process(NetConnection*) override {
        EXPECT_TRUE(mBodyIntact) << "event " << mValue;
        gLog.processed.push_back(mValue);
    }
    void notifySent(NetConnection*) override { gLog.sent.push_back(mValue); }
    void notifyDelivered(NetConnection*, bool delivered) override {
        gLog.fates.emplace_back(mValue, delivered);
    }

private:
    U32 mValue = 0;
    U32 mExtraBits = 0;
    bool mBodyIntact = true;
};
IMPLEMENT_CO_NETEVENT(TestEvent);

class ToClientOnlyEvent : public TestEvent {
public:
    DECLARE_CONOBJECT(ToClientOnlyEvent, TestEvent);
    using TestEvent::TestEvent;
};
IMPLEMENT_CO_SERVER_TO_CLIENT_EVENT(ToClientOnlyEvent);

std::vector<U32> range(U32 from, U32 to) {
    std::vector<U32> values;
    for (U32 v = from; v < to; ++v) {
        values.push_back(v);
    }
    return values;
}

class NetEventTest : public testing::Test {
protected:
    void SetUp() override { gLog.clear(); }
    void TearDown() override { gLog.clear(); }

    void postOrdered(U32 from, U32 to, U32 extraBits = 0) {
        for (U32 v = from; v < to; ++v) {
            ASSERT_TRUE(pair.client()->postNetEvent(
                new TestEvent(v, NetEvent::GuaranteedOrdered, extraBits)));
        }
    }

    // A data packet from the client to the server whose payload the test writes.
    void sendRawToServer(const std::function<void(BitStream&)>& payload, U32 cutBytes = 0) {
        BitStream& stream = BitStream::packetScratchStream();
        pair.client()->writePacketHeader(stream, ConnectionProtocol::DataPacket);
        payload(stream);
        std::string bytes(reinterpret_cast<const char*>(stream.getBuffer()), stream.tell());
        bytes.resize(bytes.size() - cutBytes);
        BitStream in(bytes.data(), U32(bytes.size()));
        pair.server()->processRawPacket(in);
    }

    static U32 classNumber(const char* className) {
        for (AbstractClassRep* rep = AbstractClassRep::classList(); rep; rep = rep->nextClass()) {
            if (std::string(rep->className()) == className) {
                return U32(rep->classId(0));
            }
        }
        return 0;
    }
    static U32 eventClassBits() {
        return AbstractClassRep::classIdBits(0, AbstractClassRep::EventClass);
    }

    ChannelPair pair;
};

// Each round the server's packet (carrying the acknowledgements) may be lost, and so may
// the client's: the ordered stream still comes out whole, in order, once.
TEST_F(NetEventTest, OrderedEventsRunOnceAndInOrderOverALossyChannel) {
    postOrdered(0, 400);
    MRandomLCG random(7);
    for (U32 round = 0; round < 400 && gLog.processed.size() < 400; ++round) {
        pair.client()->sendOne();
        while (!pair.client()->outbox.empty()) {
            if (random.randomIntInRange(0, 2) == 0) {
                pair.client()->dropNext();
            } else {
                pair.client()->deliverNext();
            }
        }
        pair.server()->sendOne();
        if (random.randomIntInRange(0, 3) == 0) {
            pair.server()->dropNext();
        }
        pair.server()->deliverAll();
    }
    EXPECT_EQ(gLog.processed, range(0, 400));
    EXPECT_TRUE(pair.server()->errors.empty());
    EXPECT_EQ(pair.server()->waitingOrderedEventCount(), 0u);
}

// Without acknowledgements the client sends sequences 0 to 125 and no further; once they
// are known delivered the rest follow.
TEST_F(NetEventTest, TheHundredAndTwentySeventhOrderedEventWaits) {
    postOrdered(0, 200);
    for (U32 i = 0; i < 20; ++i) {
        pair.client()->sendOne();
    }
    EXPECT_EQ(gLog.sent, range(0, 126));
    pair.client()->deliverAll();
    EXPECT_EQ(gLog.processed, range(0, 126));
    pair.exchange(10);
    EXPECT_EQ(gLog.processed, range(0, 200));
    EXPECT_EQ(pair.client()->lastAckedEventSeq(), 199);
}

// A lost packet's ordered events leave again ahead of the ones that were never sent; its
// unguaranteed event is reported lost and not sent again; its guaranteed one goes again.
TEST_F(NetEventTest, LostEventsAreResentOrReportedByTheirDelivery) {
    ChannelConnection* client = pair.client();
    ASSERT_TRUE(client->postNetEvent(new TestEvent(1000, NetEvent::Unguaranteed)));
    ASSERT_TRUE(client->postNetEvent(new TestEvent(2000, NetEvent::Guaranteed)));
    postOrdered(0, 3);
    client->sendOne();
    client->dropNext();
    postOrdered(3, 5);
    // The server's next packet tells the client the first was lost.
    client->sendOne();
    client->deliverAll();
    pair.server()->sendOne();
    pair.server()->deliverAll();
    EXPECT_EQ(gLog.fates.front(), std::make_pair(1000u, false));
    client->sendOne();
    client->deliverAll();
    pair.exchange(2);
    EXPECT_EQ(gLog.sent, (std::vector<U32>{1000, 2000, 0, 1, 2, 3, 4, 2000, 0, 1, 2}));
    EXPECT_EQ(gLog.processed, (std::vector<U32>{2000, 0, 1, 2, 3, 4}));
    U32 reportedLost = 0;
    for (const auto& fate : gLog.fates) {
        reportedLost += fate.second ? 0 : 1;
    }
    EXPECT_EQ(reportedLost, 1u);
}

TEST_F(NetEventTest, SequencesWidenAgainstTheNextOneToProcess) {
    struct Case {
        U32 bits;
        S32 next;
        S32 expected;
    };
    const Case cases[] = {
        {2, 130, 130}, {3, 130, 131}, {1, 130, 257},   {0, 0, 0},
        {127, 0, 127}, {0, 127, 128}, {127, 128, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " against " + std::to_string(c.next));
        EXPECT_EQ(NetConnection::widenSequence(c.bits, c.next), c.expected);
    }
}

TEST_F(NetEventTest, AConnectionTakingNoEventsRefusesThem) {
    pair.client()->setAcceptsEvents(false);
    EXPECT_FALSE(pair.client()->postNetEvent(new TestEvent(1, NetEvent::GuaranteedOrdered)));
    EXPECT_EQ(pair.client()->nextSendEventSeq(), 0);
}

// A peer that never acknowledges leaves events queued. The queues count what waits in them
// (not what a packet carries, unless the packet is lost); past either limit an event is
// refused and the connection ends at its next send pass.
TEST_F(NetEventTest, SendQueuesPastTheirLimitsEndTheConnection) {
    ChannelConnection* client = pair.client();
    postOrdered(0, 3);
    EXPECT_EQ(client->queuedEventCount(), 3u);
    EXPECT_EQ(client->queuedEventBytes(), 3 * NetEvent::QueuedBytesBase);
    client->sendOne();
    EXPECT_EQ(client->queuedEventCount(), 0u);
    client->dropNext();
    // The server's next packet tells the client the first was lost.
    client->sendOne();
    client->deliverAll();
    pair.server()->sendOne();
    pair.server()->deliverAll();
    EXPECT_EQ(client->queuedEventCount(), 3u) << "the lost packet's events wait again";

    struct Case {
        const char* limit;
        const char* events;
        const char* bytes;
    };
    const Case cases[] = {
        {"events", "10", "16777216"},
        {"bytes", "32768", "3200"}, // ten events of QueuedBytesBase
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        ChannelPair fresh;
        Con::setVariableValue("Pref::Net::MaxQueuedEvents", c.events);
        Con::setVariableValue("Pref::Net::MaxQueuedBytes", c.bytes);
        U32 taken = 0;
        for (U32 v = 0; v < 12; ++v) {
            taken += fresh.client()->postNetEvent(new TestEvent(v, NetEvent::Guaranteed)) ? 1 : 0;
        }
        EXPECT_EQ(taken, 10u);
        EXPECT_EQ(fresh.client()->queuedEventCount(), 10u);
        EXPECT_TRUE(fresh.client()->errors.empty());
        fresh.client()->sendOne();
        EXPECT_EQ(fresh.client()->errors, std::vector<std::string>{"Send queue overflow."});
    }
    Con::setVariableValue("Pref::Net::MaxQueuedEvents", "32768");
    Con::setVariableValue("Pref::Net::MaxQueuedBytes", "16777216");
}

// Malformed event sections: each ends the connection and runs nothing.
TEST_F(NetEventTest, MalformedEventSectionsAreConnectionErrors) {
    struct Case {
        const char* name;
        std::function<void(BitStream&)> payload;
        U32 cutBytes;
    };
    const U32 bits = eventClassBits();
    const U32 classCount = AbstractClassRep::classCount(0, AbstractClassRep::EventClass);
    const auto event = [&](BitStream& s, const char* className, U32 value) {
        s.writeBool(true);
        s.writeClassNumber(classNumber(className), bits);
        TestEvent(value, NetEvent::Unguaranteed, 40).write(nullptr, &s);
    };
    const Case cases[] = {
        {"a class number beyond the table",
         [&](BitStream& s) {
             s.writeBool(true);
             s.writeClassNumber(classCount, bits);
         },
         0},
        {"an event only for clients arriving at the server",
         [&](BitStream& s) { event(s, "ToClientOnlyEvent", 1); }, 0},
        {"an event cut short", [&](BitStream& s) { event(s, "TestEvent", 2); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gLog.clear();
        pair.server()->errors.clear();
        sendRawToServer(c.payload, c.cutBytes);
        EXPECT_EQ(pair.server()->errors.size(), 1u);
        EXPECT_TRUE(gLog.processed.empty());
    }
    // The client-only class is fine the other way.
    ToClientOnlyEvent* toClient = new ToClientOnlyEvent(9, NetEvent::GuaranteedOrdered);
    ASSERT_TRUE(pair.server()->postNetEvent(toClient));
    pair.server()->sendOne();
    pair.server()->deliverAll();
    EXPECT_EQ(gLog.processed, std::vector<U32>{9});
    EXPECT_TRUE(pair.client()->errors.empty());
}

// A peer repeating a sequence that already waits cannot make an event run twice.
TEST_F(NetEventTest, AnOrderedEventWaitingAlreadyIsNotTakenAgain) {
    const U32 bits = eventClassBits();
    const auto orderedPacket = [&](std::vector<U32> sequences) {
        sendRawToServer([&](BitStream& s) {
            s.writeBool(false);
            for (U32 sequence : sequences) {
                s.writeBool(true);
                s.writeBool(false);
                s.writeUnsigned(sequence, 7);
                s.writeClassNumber(classNumber("TestEvent"), bits);
                TestEvent(sequence, NetEvent::GuaranteedOrdered).write(nullptr, &s);
            }
            s.writeBool(false);
        });
    };
    orderedPacket({2, 2, 1});
    EXPECT_EQ(pair.server()->waitingOrderedEventCount(), 2u);
    orderedPacket({1, 2});
    EXPECT_EQ(pair.server()->waitingOrderedEventCount(), 2u);
    orderedPacket({0});
    EXPECT_EQ(gLog.processed, (std::vector<U32>{0, 1, 2}));
    EXPECT_TRUE(pair.server()->errors.empty());
}

// Events larger than their estimate go whole into a later packet; none is ever cut; one
// larger than any packet ends the connection with its class named.
TEST_F(NetEventTest, OverLargeEventsAreNeverCut) {
    const U32 sizes[] = {200, 4000, 9000, 300, 11000, 64};
    U32 value = 0;
    for (U32 size : sizes) {
        ASSERT_TRUE(
            pair.client()->postNetEvent(new TestEvent(value++, NetEvent::Guaranteed, size)));
        ASSERT_TRUE(
            pair.client()->postNetEvent(new TestEvent(value++, NetEvent::GuaranteedOrdered, size)));
    }
    CapturedLog log;
    pair.exchange(20);
    EXPECT_EQ(gLog.processed.size(), 12u);
    EXPECT_TRUE(pair.client()->errors.empty());
    EXPECT_TRUE(pair.server()->errors.empty());
    EXPECT_FALSE(log.containing("too large; estimatedSize: 521").empty());

    ASSERT_TRUE(pair.client()->postNetEvent(new TestEvent(99, NetEvent::Guaranteed, 12100)));
    pair.client()->sendOne();
    ASSERT_EQ(pair.client()->errors.size(), 1u);
    EXPECT_NE(pair.client()->errors[0].find("Event TestEvent"), std::string::npos);
    pair.client()->deliverAll();
    EXPECT_TRUE(pair.server()->errors.empty());
}

// Outgrowing the estimate is reported only where the event carried its packet past the
// packet's size: one that still fitted is sound.
TEST_F(NetEventTest, OnlyAnEventThatPassesThePacketsSizeIsReportedTooLarge) {
    struct Case {
        U32 extraBits;
        bool reported;
    };
    const Case cases[] = {{400, false}, {1200, false}, {7000, false}, {8200, true}};
    U32 value = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extraBits);
        CapturedLog log;
        ASSERT_TRUE(pair.client()->postNetEvent(
            new TestEvent(value++, NetEvent::GuaranteedOrdered, c.extraBits)));
        pair.exchange(4);
        EXPECT_EQ(gLog.processed.size(), value);
        EXPECT_EQ(log.containing("Event TestEvent").size(), c.reported ? 1u : 0u);
    }
}

} // namespace
