// File download and mission cache speed: a 64 KB file fetched over an in-memory pair whose
// server sends at 10 or 32 packets a second and whose client answers at 32 (the figure is
// bytes per second of simulated time), and the replay of a 1,000-record mission cache.
#include "console/consoleBaseType.h"
#include "console/consoleObject.h"
#include "console/namespace.h"
#include "console/sim.h"
#include "console/simDatablock.h"
#include "core/bitStream.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "game/gameConnection.h"
#include "game/simDataBlockEvent.h"
#include "sim/netConnection.h"
#include "sim/taggedStringTable.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr U32 FileBytes = 64 * 1024;
constexpr U32 CacheRecords = 1000;
const char* const FilePath = "art/big.png";
const char* const MissionPath = "missions/bench.mis";

class BenchDataBlock : public SimDataBlock {
public:
    DECLARE_CONOBJECT(BenchDataBlock, SimDataBlock);
    // The fields are written in the order the reader below takes them; a change to one side needs
    // the same change to the other.
    void packToStream(BitStream* stream) override {
        stream->write(value);
        stream->writeSizedString("a bench datablock");
    }
    void unpackFromStream(BitStream* stream) override {
        char text[Stream::SizedStringBufferSize];
        stream->read(&value);
        // The text is read only to move the stream past it; the value is what the block keeps.
        stream->readSizedString(text);
    }
    U32 value = 0;
};
IMPLEMENT_CO_DATABLOCK(BenchDataBlock);

// A game connection whose packets reach its peer at once.
class BenchChannel : public GameConnection {
public:
    DECLARE_CONOBJECT(BenchChannel, GameConnection);
    // Delivery happens inside the sender's call: the peer has processed the packet before this
    // returns, with no loss and no delay. Without a peer, as in the cache replay, the packet is
    // only counted.
    void sendPacket(BitStream& stream) override {
        packets += 1;
        if (peer) {
            // A second stream over the same bytes reads from the beginning, limited to the length
            // written, and leaves the sender's stream where it was.
            BitStream in(stream.getBuffer(), stream.tell());
            peer->processRawPacket(in);
        }
    }
    BenchChannel* peer = nullptr;
    U32 packets = 0;
};
IMPLEMENT_CONOBJECT(BenchChannel);

// The object model and a resource manager over a fresh folder, once.
void startOnce() {
    // The benchmark library may call a benchmark function several times while it settles on an
    // iteration count, and both benchmarks start here, so the flag keeps the global tables from
    // being created twice.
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
    TaggedStringTable::create();
    // A writable array, since mkdtemp replaces the X's in place. If it fails, the working folder
    // stays as it was.
    char folder[] = "/tmp/downloadCacheBenchXXXXXX";
    if (mkdtemp(folder)) {
        std::filesystem::current_path(folder);
    }
    ResManager::create(false);
    std::filesystem::create_directories("art");
    // The temporary stream closes at the end of the statement, so the whole file is on disk before
    // anything looks for it.
    std::ofstream(FilePath, std::ios::binary) << std::string(FileBytes, 'x');
}

void BM_DownloadThroughput(benchmark::State& state) {
    startOnce();
    // Whole milliseconds between packets, from 1,024 ms to the second: a rate of 10 gives 102 ms
    // and a rate of 32 gives 32 ms.
    const U32 serverPeriodMs = 1024 / U32(state.range(0));
    const U32 clientPeriodMs = 1024 / 32;
    BenchChannel* client = new BenchChannel;
    BenchChannel* server = new BenchChannel;
    client->addToSim();
    server->addToSim();
    // The two ends are joined before either is established, so a packet sent from then on has a
    // receiver.
    client->peer = server;
    server->peer = client;
    client->onConnectionEstablished(true);
    server->onConnectionEstablished(false);
    ResManager* resources = ResManager::get();
    U64 simulatedMs = 0;
    for (auto _ : state) {
        // Both ends share one resource manager, so the order of these steps matters. The file is
        // dropped under both names, the lookup then misses and is recorded as missing, and the
        // client asks for it. Only then is the file added back for the server to find; added
        // earlier, the lookup would succeed and there would be nothing to download.
        resources->removeFile(FilePath);
        resources->removeFile("dc/cache/art/big.png");
        resources->setMissingFileTracking(true);
        resources->findEntry(FilePath);
        client->downloadMissingFiles(true);
        resources->addFile(FilePath);
        // Each turn stands for one millisecond, and the pass ends when the client's missing list
        // is empty. At a rate of 10 the server sends at 0, 102 and 204 ms, the client at 0, 32 and
        // 64; when both fall on the same millisecond, the client goes first.
        for (U32 ms = 0; !client->missingFileList().empty(); ++ms, ++simulatedMs) {
            if (ms % clientPeriodMs == 0) {
                client->maybeSendPacket(true, true);
            }
            if (ms % serverPeriodMs == 0) {
                server->maybeSendPacket(true, true);
            }
        }
    }
    // The figure depends on the packet schedule and not on the processor. If every pass took 6,400
    // simulated ms, it would be 65,536 * 1000 / 6,400 = 10,240 bytes a second.
    state.counters["bytesPerSimulatedSecond"] =
        simulatedMs ? F64(FileBytes) * F64(state.iterations()) * 1000.0 / F64(simulatedMs) : 0.0;
    client->deleteSelf();
    server->deleteSelf();
}
BENCHMARK(BM_DownloadThroughput)->Arg(10)->Arg(32)->Unit(benchmark::kMillisecond);

// Lowest byte first: 300, which is 0x12C, becomes 2C 01 00 00.
std::string u32Bytes(U32 value) {
    return std::string{char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

// A cache of 1,000 datablock records and no ghost-always record, written as a caching
// client writes it; the datablocks themselves are gone, so replay registers each anew.
void writeCache() {
    GameConnection writer;
    std::string file(8, '\0');
    std::vector<BenchDataBlock*> blocks;
    for (U32 i = 0; i < CacheRecords; ++i) {
        BenchDataBlock* block = new BenchDataBlock;
        block->value = i;
        // The id is assigned before the block is added, so it is registered under a datablock id.
        block->assignDataBlockId();
        block->addToSim();
        // The event carries the record's index and the total. The last argument is the same 1 that
        // the replay passes to loadCachePhase1.
        SimDataBlockEvent event(block, i, CacheRecords, 1);
        U8 buffer[NetConnection::MaxCacheRecordBytes] = {};
        // Buffer and string history start out cleared for each record, so no record's strings
        // refer back to an earlier one.
        char history[BitStream::StringHistorySize] = {};
        BitStream stream(buffer, sizeof(buffer));
        stream.setStringHistory(history);
        event.write(&writer, &stream);
        // Rounds up to whole bytes and adds one spare when the bits already fill them: 17 bits
        // give 3 bytes, 16 bits also give 3.
        const U32 length = stream.getBitPosition() / 8 + 1;
        // Each record is its length in four bytes followed by that many bytes of the buffer.
        file += u32Bytes(length) + std::string(reinterpret_cast<const char*>(buffer), length);
        blocks.push_back(block);
    }
    file += u32Bytes(NetConnection::CacheStreamMark) + u32Bytes(0);
    for (BenchDataBlock* block : blocks) {
        block->deleteSelf();
    }
    std::filesystem::create_directories("missions");
    // This name has to match the one added below, which is the mission path with ".dbf" after it.
    std::ofstream(std::string(MissionPath) + ".dbf", std::ios::binary) << file;
    ResManager::get()->addFile("missions/bench.mis.dbf");
}

void BM_ReplayCache(benchmark::State& state) {
    startOnce();
    writeCache();
    for (auto _ : state) {
        BenchChannel* client = new BenchChannel;
        client->addToSim();
        client->onConnectionEstablished(true);
        client->setAcceptsEvents(false);
        client->loadCachePhase1(1, MissionPath);
        // Replay advances in slices, and the loop runs until the state moves on from replaying
        // datablocks, whatever state comes next.
        while (client->missionCacheState() == NetConnection::CacheReplayingDataBlocks) {
            client->advanceCacheLoad();
        }
        benchmark::DoNotOptimize(client->missionCacheState());
        client->deleteSelf();
    }
    // The library divides the total by the elapsed time: 50 passes of 1,000 records in two seconds
    // would show 25,000.
    state.counters["recordsPerSecond"] = benchmark::Counter(
        F64(CacheRecords) * F64(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReplayCache)->Unit(benchmark::kMillisecond);

} // namespace
