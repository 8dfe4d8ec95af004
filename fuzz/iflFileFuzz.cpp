// Fuzz target: ".ifl" image-file lists through the frame reader. Seeds: lists of the forms
// modelling tools write (the program writes none).
#include "core/memStream.h"
#include "fuzzSeeds.h"
#include "platform/platformString.h"
#include "ts/tsIflFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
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

FUZZ_SEEDS(seeds) {
    seeds.add("frames.ifl", std::string("glow0.png 2\r\nglow1.png\r\nglow2.png 10\r\n"));
    seeds.add("blanks.ifl", std::string("\n  dir/frame.bmp\t3\n\nlast.jpg 1"));
}
