// The radio backend in use.
#include "audio/radioBackend.h"

#include "audio/streamRadioBackend.h"

namespace {

// Chooses the radio backend: an installed one wins, otherwise a platform one is built on first
// use. Installed backends stay their owner's to delete.
RadioBackend* gInstalled = nullptr;

} // namespace

RadioBackend* RadioBackend::get() {
    if (gInstalled) {
        return gInstalled;
    }
    static StreamRadioBackend platformBackend;
    return &platformBackend;
}

void RadioBackend::install(RadioBackend* backend) {
    gInstalled = backend;
}
