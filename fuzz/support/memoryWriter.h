// Seeds written by the project's writers into memory.
#pragma once

#include "core/memStream.h"

#include <functional>
#include <string>
#include <vector>

// What the writer wrote into a memory stream of capacity bytes; empty when it failed.
inline std::string writtenToMemory(const std::function<bool(Stream&)>& writer,
                                   U32 capacity = 4u << 20) {
    std::vector<char> buffer(capacity);
    MemStream stream(capacity, buffer.data(), false, true);
    if (!writer(stream)) {
        return std::string();
    }
    return std::string(buffer.data(), stream.tell());
}

inline void appendU32(std::string& bytes, U32 value) {
    for (U32 i = 0; i < 4; ++i) {
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}
