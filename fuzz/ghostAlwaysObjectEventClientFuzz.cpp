// Fuzz target: bytes as a ghost-always object arriving at a client from its server: the
// ghost index, the class of the object and its whole update (which may name a datablock or
// none), then the object queued and loaded as a ghost. Seeds: events a server writes
// (support/ghostAlwaysInputs.h).
#include "ghostAlwaysInputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return readGhostAlwaysEvent(false, data, size);
}

FUZZ_SEEDS(seeds) {
    addGhostAlwaysSeeds(seeds);
}
