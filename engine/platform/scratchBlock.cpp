// The scratch block's storage.
#include "platform/scratchBlock.h"

#include "platform/platformMemory.h"

namespace {
U8* gBase = nullptr;
}

namespace ScratchBlock {

void create() {
    if (!gBase) {
        gBase = static_cast<U8*>(ENV_ALLOC(SizeBytes));
    }
}

void destroy() {
    memoryFree(gBase);
    gBase = nullptr;
}

U8* base() {
    return gBase;
}

} // namespace ScratchBlock
