// Fuzz target: bytes as a SimpleNetObject ghost update (first byte even) or a
// SimpleMessageEvent (first byte odd). Seeds: the object's first and a long message, and the
// event with a short and a cut text.
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "sim/netConnection.h"
#include "sim/simpleNetClasses.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

std::string packed(SimpleNetObject* object, SimpleMessageEvent* event) {
    U8 packet[BitStream::PacketSizeBytes] = {};
    packet[0] = event ? 1 : 0;
    BitStream stream(packet + 1, sizeof(packet) - 1);
    if (event) {
        event->write(nullptr, &stream);
    } else {
        object->packUpdate(nullptr, ~0u, &stream);
    }
    return std::string(reinterpret_cast<const char*>(packet),
                       1 + (stream.getBitPosition() + 7) / 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > BitStream::PacketSizeBytes) {
        return 0;
    }
    FuzzSandbox::start();
    U8 packet[BitStream::PacketSizeBytes];
    memcpy(packet, data + 1, size - 1);
    BitStream stream(packet, U32(size - 1));
    NetConnection::clearPacketError();
    if (data[0] & 1) {
        SimpleMessageEvent event;
        event.unpack(nullptr, &stream);
    } else {
        SimpleNetObject ghost;
        ghost.setNetFlags(NetObject::IsGhost);
        ghost.unpackUpdate(nullptr, &stream);
    }
    NetConnection::clearPacketError();
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    SimpleNetObject object;
    seeds.add("first.bin", packed(&object, nullptr));
    object.setMessage(std::string(300, 'a').c_str());
    seeds.add("long.bin", packed(&object, nullptr));
    SimpleMessageEvent shortEvent("hello");
    seeds.add("event.bin", packed(nullptr, &shortEvent));
    SimpleMessageEvent longEvent(std::string(300, 'b').c_str());
    seeds.add("longEvent.bin", packed(nullptr, &longEvent));
}
