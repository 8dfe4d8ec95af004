// Fuzz target: a dynamic-content order read from a peer's packet bits, as the server reads
// a client's order and as a client reads the server's, then acted on. Seeds: orders the
// events write themselves.
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/net/dcNetEvent.h"
#include "sim/netConnection.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Each call puts its own BitStream over the bytes, so both event kinds read the same input from
// its first bit. The reference taken before unpack keeps the event alive through process, and
// decRef gives it up on either path. An event whose read left the stream in error is dropped
// without being processed.
template <class Event> void readAndProcess(NetConnection* connection, std::vector<U8>& bytes) {
    BitStream stream(bytes.data(), U32(bytes.size()));
    Event* event = new Event;
    event->incRef();
    event->unpack(connection, &stream);
    if (!stream.hasError()) {
        event->process(connection);
    }
    event->decRef();
}

NetConnection* fuzzConnection() {
    // Made on the first call and kept for the whole process, so what one event changes on the
    // connection is still there for the next. Callers run FuzzSandbox::start() first.
    static NetConnection* connection = [] {
        NetConnection* made = new NetConnection;
        made->addToSim();
        return made;
    }();
    return connection;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    std::vector<U8> bytes(data, data + size);
    readAndProcess<DCNetServerEvent>(fuzzConnection(), bytes);
    readAndProcess<DCNetClientEvent>(fuzzConnection(), bytes);
    return 0;
}

namespace {

std::string written(S32 type, const char* url, const char* file) {
    U8 buffer[1024] = {};
    BitStream stream(buffer, sizeof(buffer));
    DCNetClientEvent* event = new DCNetClientEvent(nullptr, type, url, file);
    event->incRef();
    event->write(fuzzConnection(), &stream);
    event->decRef();
    // The string copies the bytes out before the local buffer goes.
    return std::string(reinterpret_cast<const char*>(buffer), stream.tell());
}

} // namespace

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    seeds.add("none.bin", written(3, "", ""));
    seeds.add("download.bin", written(2, "http://127.0.0.1/pictures/a.png", "frames/a.png"));
    seeds.add("upload.bin", written(1, "http://127.0.0.1/upload", "user/pic.png"));
    // The file name climbs two folders up, unlike the other seeds' relative paths.
    seeds.add("climbing.bin", written(2, "http://127.0.0.1/x", "../../main.cs"));
}
