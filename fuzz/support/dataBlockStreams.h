// The two halves of the datablock-stream targets: a block as packToStream writes it (the
// seeds), and bytes read into a block as a received datablock transfer carries them, alone
// or followed by what a client does next with it: registration and the preload.
#pragma once

#include "core/bitStream.h"
#include "fuzzSandbox.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

template <typename Data> std::string packedDataBlock(Data& block) {
    U8 buffer[BitStream::PacketSizeBytes] = {};
    BitStream stream(buffer, sizeof(buffer));
    block.packToStream(&stream);
    return std::string(reinterpret_cast<const char*>(buffer), stream.tell());
}

// Reads from a copy of the input, which the fuzzer owns.
template <typename Data> void readDataBlock(Data& block, const uint8_t* data, size_t size) {
    std::vector<U8> bytes(data, data + size);
    BitStream stream(bytes.data(), U32(bytes.size()));
    block.unpackFromStream(&stream);
}

// A new block of class Data read from the bytes, registered (its checks) and, when that
// succeeds, preloaded as on a client; then deleted.
template <typename Data> int receiveDataBlock(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    Data* block = new Data;
    readDataBlock(*block, data, size);
    if (!block->addToSim()) {
        delete block;
        return 0;
    }
    char error[256] = "";
    block->preloadResources(false, error, sizeof(error));
    block->deleteSelf();
    return 0;
}
