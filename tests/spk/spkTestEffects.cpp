// The pack tests' effect adapter.
#include "spkTestEffects.h"

#include "spk/spkEffectWrapperData.h"

#include <cstring>

// Classifies effect datablocks by the prefix of their object name and tallies wrapper starts,
// updates and releases in the shared gCounts, where failStart makes starts report failure though
// they are still counted.
TestEffectCounts gCounts;
TestAdapterDesc gTestAdapter;

namespace {

// The match is case-sensitive, and a null datablock or null name matches no prefix.
bool named(const SimDataBlock* effect, const char* prefix) {
    const char* name = effect ? effect->getObjectName() : nullptr;
    return name && strncmp(name, prefix, strlen(prefix)) == 0;
}

} // namespace

bool TestWrapper::ea_start() {
    ++gCounts.starts;
    return !gCounts.failStart;
}

bool TestWrapper::ea_update(F32) {
    ++gCounts.updates;
    return true;
}

void TestWrapper::releaseEffectObject(bool) {
    ++gCounts.releases;
}

bool TestAdapterDesc::acceptsDatablock(SimDataBlock* effect) const {
    return named(effect, "Bolt") || named(effect, "Glow") || named(effect, "Server");
}

bool TestAdapterDesc::needsExplicitStop(const spkEffectWrapperData* data) const {
    return named(data->effect, "Glow") && data->lifetime < 0.0f;
}

bool TestAdapterDesc::runsOnClient(const spkEffectWrapperData* data) const {
    return !named(data->effect, "Server");
}
