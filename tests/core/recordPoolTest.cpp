// Record reuse through the free list, fresh values in reused slots, and the blocks given
// back once no record is in use.
#include "core/recordPool.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Note {
    U32 mask = 7;
    Note* next = nullptr;
};

} // namespace

TEST(RecordPool, ReusesReleasedRecordsWithFreshValues) {
    RecordPool<Note> pool(16376);
    Note* kept = pool.allocate();
    Note* first = pool.allocate();
    first->mask = 99;
    first->next = kept;
    pool.release(first);
    Note* again = pool.allocate();
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->mask, 7u);
    EXPECT_EQ(again->next, nullptr);
    EXPECT_EQ(pool.inUse(), 2u);
    pool.release(again);
    pool.release(kept);
}

// After the last release the free list is empty: a record handed out later comes from a new
// block, and ASan would report a slot of a block already given back.
TEST(RecordPool, LastReleaseGivesTheBlocksBack) {
    RecordPool<Note> pool(64);
    std::vector<Note*> notes;
    for (int i = 0; i < 20; ++i) {
        notes.push_back(pool.allocate());
    }
    for (Note* note : notes) {
        pool.release(note);
    }
    EXPECT_EQ(pool.inUse(), 0u);
    Note* fresh = pool.allocate();
    fresh->mask = 1;
    EXPECT_EQ(pool.inUse(), 1u);
    pool.release(fresh);
}
