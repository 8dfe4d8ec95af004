// The pack tests' effect adapter: effects whose datablock is named "Bolt..." are one-shots,
// "Glow..." ones run until stopped when their lifetime is negative; "Server..." ones run on
// the server only. Its wrappers count what the adapter is asked to do.
#pragma once

#include "spk/spkEffectAdapterDesc.h"
#include "spk/spkEffectWrapper.h"

struct TestEffectCounts {
    U32 starts = 0;
    U32 updates = 0;
    U32 releases = 0;
    bool failStart = false;
};
extern TestEffectCounts gCounts;

class TestWrapper : public spkEffectWrapper {
public:
    bool ea_start() override;
    bool ea_update(F32) override;
    void releaseEffectObject(bool) override;
};

class TestAdapterDesc : public spkEffectAdapterDesc {
public:
    bool acceptsDatablock(SimDataBlock* effect) const override;
    bool needsExplicitStop(const spkEffectWrapperData* data) const override;
    bool runsOnServer(const spkEffectWrapperData*) const override { return true; }
    bool runsOnClient(const spkEffectWrapperData* data) const override;
    spkEffectWrapper* createWrapper() const override { return new TestWrapper; }
};
extern TestAdapterDesc gTestAdapter;
