// Replication speed: one ghost-writing pass over 2,000 dirty objects for each of 8 client
// connections, and a packet of 50 events built and then parsed.
#include "console/consoleBaseType.h"
#include "console/consoleObject.h"
#include "console/namespace.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "sim/netConnection.h"
#include "sim/netEvent.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A ghostable object with a small fixed payload, so the benchmark measures the connection's ghost
// handling more than the object's own packing.
class BenchGhost : public NetObject {
public:
    DECLARE_CONOBJECT(BenchGhost, NetObject);
    BenchGhost() { setNetFlags(Ghostable); }
    F32 updatePriority(CameraScopeQuery*, U32, S32 skipCount) override {
        // Ids spread the objects over 97 base priorities, and each skipped packet adds one, so
        // objects left out rise towards the front. An id of 100 gives 3, and after five skips 8.
        return F32(getId() % 97) + F32(skipCount);
    }
    U32 packUpdate(NetConnection*, U32 mask, BitStream* stream) override {
        // Only the low eight mask bits travel, which is why BM_WriteGhosts keeps its dirty bits
        // within 0xFF. With the id, an update's payload is 8 + 32 = 40 bits.
        stream->writeUnsigned(mask & 0xFF, 8);
        stream->write(getId());
        return 0;
    }
    void unpackUpdate(NetConnection*, BitStream* stream) override {
        // Must read the same widths in the same order as packUpdate writes, or everything after
        // this object in the packet would be misread.
        stream->readUnsigned(8);
        stream->readUnsigned(32);
    }
};
IMPLEMENT_CO_NETOBJECT(BenchGhost);

class BenchEvent : public NetEvent {
public:
    DECLARE_CONOBJECT(BenchEvent, NetEvent);
    // The default value also makes this a default constructor, so an event can be built first and
    // filled by unpack afterwards.
    explicit BenchEvent(U32 value = 0) : mValue(value) { mGuaranteeType = Unguaranteed; }
    void write(NetConnection*, BitStream* stream) override { stream->write(mValue); }
    void unpack(NetConnection*, BitStream* stream) override { stream->read(&mValue); }
    void process(NetConnection*) override { benchmark::DoNotOptimize(mValue); }

private:
    U32 mValue;
};
IMPLEMENT_CO_NETEVENT(BenchEvent);

// A connection whose packet sections the benchmarks drive directly.
class BenchConnection : public NetConnection {
public:
    DECLARE_CONOBJECT(BenchConnection, NetConnection);
    // Sends nothing: the packets stay in memory and no network time enters the figures.
    void sendPacket(BitStream& stream) override {}

    // One packet's sections written and judged delivered; the bytes it took.
    U32 writeDeliveredPacket(const std::function<void(BitStream&)>& read = nullptr) {
        // The notify record ties the packet to its verdict: writePacket fills it, packetReceived
        // consumes it, and it is deleted here once the verdict is in.
        PacketNotify* notify = allocNotify();
        BitStream& stream = BitStream::packetScratchStream(1000);
        writePacket(stream, notify);
        const U32 size = stream.tell();
        // The reader gets a second stream that starts at the first byte and covers just the bytes
        // written. It runs before the verdict, while the packet's contents are still in the
        // scratch stream.
        if (read) {
            BitStream in(stream.getBuffer(), size);
            read(in);
        }
        packetReceived(notify);
        delete notify;
        return size;
    }
};
IMPLEMENT_CONOBJECT(BenchConnection);

// Runs its body once per process, because the benchmark library may call a benchmark function
// several times. The string table comes first and the standard groups last, when the classes have
// been initialized.
void startObjectModelOnce() {
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    StringTable::createGlobal();
    Namespace::initGlobal();
    Con::attachFunctionRecords();
    ConsoleBaseType::buildTypeTable();
    AbstractClassRep::initAllClasses();
    Sim::createStandardGroups();
}

// 2,000 objects in scope on 8 connections; every pass dirties all of them and each
// connection writes one packet, whose verdict is then "delivered".
void BM_WriteGhosts(benchmark::State& state) {
    startObjectModelOnce();
    std::vector<BenchGhost*> objects;
    std::vector<BenchConnection*> connections;
    for (U32 i = 0; i < 2000; ++i) {
        objects.push_back(new BenchGhost);
        objects.back()->addToSim();
    }
    for (U32 i = 0; i < 8; ++i) {
        BenchConnection* connection = new BenchConnection;
        connection->addToSim();
        connection->allocGhostRecords(true);
        connection->activateGhosting(false);
        // No client is there to answer, so its ready message is handed in directly; normal
        // ghosting has to be on before the objects are scoped.
        connection->handleConnectionMessage(NetConnection::ReadyForNormalGhosts, 0, 0);
        connection->writeDeliveredPacket();
        for (BenchGhost* object : objects) {
            connection->scopeObject(object);
        }
        // The creations go first, so the passes measured carry updates.
        while (connection->ghostUpdatingCount() > 0) {
            // One packet can't carry them all: 2,000 payloads of 40 bits are 10,000 bytes before
            // any headers, against a stream asked for with 1,000. Each delivered packet moves the
            // count down until no update is pending.
            connection->writeDeliveredPacket();
        }
        connections.push_back(connection);
    }
    U32 bits = 1;
    for (auto _ : state) {
        for (BenchGhost* object : objects) {
            object->markDirty(bits);
        }
        // Walks the dirty bit through 1, 2, 4 and so on to 0x80, then back to 1, staying inside
        // the eight bits packUpdate writes.
        bits = bits == 0x80 ? 1 : bits << 1;
        // The marks are flushed before any connection writes, so that this pass's changes are
        // there for the packets below.
        NetObject::flushDirtyObjects();
        for (BenchConnection* connection : connections) {
            benchmark::DoNotOptimize(connection->writeDeliveredPacket());
        }
    }
    // Connections go before the objects they have in scope.
    for (BenchConnection* connection : connections) {
        connection->deleteSelf();
    }
    for (BenchGhost* object : objects) {
        object->deleteSelf();
    }
}
BENCHMARK(BM_WriteGhosts)->Unit(benchmark::kMicrosecond);

// 50 unguaranteed events written into one packet, then read back on the other side.
void BM_EventPacket(benchmark::State& state) {
    startObjectModelOnce();
    BenchConnection* sender = new BenchConnection;
    BenchConnection* receiver = new BenchConnection;
    sender->addToSim();
    receiver->addToSim();
    for (auto _ : state) {
        for (U32 i = 0; i < 50; ++i) {
            // The payloads come to 50 × 4 = 200 bytes, well under the 1,000 asked for the packet's
            // stream.
            sender->postNetEvent(new BenchEvent(i));
        }
        // The receiver parses the bytes straight from the sender's packet, so one iteration times
        // posting, writing and reading together.
        sender->writeDeliveredPacket([&](BitStream& in) { receiver->readPacket(in); });
    }
    sender->deleteSelf();
    receiver->deleteSelf();
}
BENCHMARK(BM_EventPacket)->Unit(benchmark::kMicrosecond);

} // namespace
