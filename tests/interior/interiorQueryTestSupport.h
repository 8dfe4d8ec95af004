// What the interior query tests share: row buildings read from the bytes the file writer
// makes, with the scratch block the queries take their temporary space from.
#pragma once

#include "interiorTestBuildings.h"
#include "interiorTestFiles.h"
#include "platform/scratchBlock.h"

#include <memory>

// Holds all the scratch block's free room while it lives, so that takes of it fail.
class ScratchExhausted {
public:
    ScratchExhausted() : mBytes(ScratchBlock::bytesFree() & ~7u) { ScratchBlock::take(mBytes); }
    ~ScratchExhausted() { ScratchBlock::giveBack(mBytes); }
    ScratchExhausted(const ScratchExhausted&) = delete;
    ScratchExhausted& operator=(const ScratchExhausted&) = delete;

private:
    U32 mBytes;
};

class InteriorQueryTest : public InteriorFileTest {
protected:
    void SetUp() override {
        InteriorFileTest::SetUp();
        ScratchBlock::create();
    }

    // The row building of the options, loaded; fails the test when it is refused.
    static std::unique_ptr<Interior> loadRow(const TestBuildings::RowOptions& options) {
        std::unique_ptr<Interior> interior = readRecord(TestBuildings::roomRow(options));
        EXPECT_NE(interior, nullptr);
        return interior;
    }
    static std::unique_ptr<Interior> loadRow(U32 rooms = 3, bool flipped = false) {
        TestBuildings::RowOptions options;
        options.rooms = rooms;
        options.flipped = flipped;
        return loadRow(options);
    }
};
