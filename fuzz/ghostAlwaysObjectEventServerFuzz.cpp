// Fuzz target: bytes as a ghost-always object read on a server's connection to a client,
// which a server refuses by the event's direction before reading it: what the event's own
// reading and processing would do there (a server has no ghosts to queue it in). Seeds:
// events a server writes (support/ghostAlwaysInputs.h).
#include "ghostAlwaysInputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return readGhostAlwaysEvent(true, data, size);
}

FUZZ_SEEDS(seeds) {
    addGhostAlwaysSeeds(seeds);
}
