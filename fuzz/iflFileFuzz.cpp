// Fuzz target: ".ifl" image-file lists through the frame reader.
#include "core/memStream.h"
#include "platform/platformString.h"
#include "ts/tsIflFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<U8> bytes(data, data + size);
    MemStream stream(static_cast<U32>(bytes.size()), bytes.data(), true, false);
    Vector<IflFrame> frames;
    readIflFrames(stream, frames);
    for (const IflFrame& frame : frames) {
        if (frame.frameCount == 0 || frame.name[0] == '\0' ||
            stringLength(frame.name) >= IflFrame::LineSize) {
            __builtin_trap();
        }
    }
    return 0;
}
