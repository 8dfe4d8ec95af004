// Fuzz target: bytes as a scripted camera's ghost update (first byte 0 mod 3), its control
// state (1 mod 3) or its datablock's stream (2 mod 3), read into a camera ghost or a
// datablock; the ghost, bound to a camera datablock (id 3), then runs a frame. Seeds: what
// the camera and its datablock write.
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/advancedCamera.h"
#include "ghostUpdates.h"
#include "sim/netConnection.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

enum Kind : U8 { Update = 0, Control = 1, DataBlock = 2 };

std::string packed(Kind kind, AdvancedCamera* camera, AdvancedCameraData* data) {
    U8 packet[BitStream::PacketSizeBytes] = {};
    packet[0] = kind;
    BitStream stream(packet + 1, sizeof(packet) - 1);
    if (kind == Update) {
        camera->packUpdate(nullptr, ~0u, &stream);
    } else if (kind == Control) {
        camera->writeControlState(nullptr, &stream);
    } else {
        data->packToStream(&stream);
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
    const U8 kind = data[0] % 3;
    if (kind == DataBlock) {
        AdvancedCameraData block;
        block.unpackFromStream(&stream);
    } else {
        AdvancedCamera ghost;
        ghost.setNetFlags(NetObject::IsGhost);
        ghost.setDataBlock(ghostDataBlock<AdvancedCameraData>());
        if (kind == Update) {
            ghost.unpackUpdate(nullptr, &stream);
        } else {
            ghost.readControlState(nullptr, &stream);
        }
        ghost.advanceFrame(0.032f);
    }
    NetConnection::clearPacketError();
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    AdvancedCamera camera;
    camera.setStaticPosition(Point3F(1, 2, 3));
    camera.setMode(AdvancedCamera::StaticMode);
    camera.setFollowTerrain(true);
    AdvancedCameraData data;
    seeds.add("update.bin", packed(Update, &camera, nullptr));
    seeds.add("control.bin", packed(Control, &camera, nullptr));
    seeds.add("dataBlock.bin", packed(DataBlock, nullptr, &data));
}
