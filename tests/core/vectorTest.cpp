// Vector growth in steps of 16, emptying with and without the storage, erase rules, and
// correct moves of elements that hold pointers to themselves.
#include "core/vector.h"

#include <gtest/gtest.h>

#include <string>

TEST(Vector, GrowsInStepsOfSixteen) {
    struct Case { U32 pushes; U32 capacity; };
    const Case cases[] = {{0, 0}, {1, 16}, {16, 16}, {17, 32}, {32, 32}, {33, 48}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pushes);
        Vector<S32> v;
        for (U32 i = 0; i < c.pushes; ++i) {
            v.pushBack(static_cast<S32>(i));
        }
        EXPECT_EQ(v.size(), c.pushes);
        EXPECT_EQ(v.capacity(), c.capacity);
        for (U32 i = 0; i < c.pushes; ++i) {
            EXPECT_EQ(v[i], static_cast<S32>(i));
        }
    }
}

TEST(Vector, SetSizeResizesToTheRoundedCountAndZeroFrees) {
    Vector<U8> v;
    v.setSize(40);
    EXPECT_EQ(v.capacity(), 48u);
    EXPECT_EQ(v[39], 0);
    v.setSize(3);
    EXPECT_EQ(v.size(), 3u);
    EXPECT_EQ(v.capacity(), 16u);
    v.setSize(0);
    EXPECT_EQ(v.size(), 0u);
    EXPECT_EQ(v.capacity(), 0u);
    EXPECT_EQ(v.data(), nullptr);
}

// Rounded up to 16, these counts pass 2^32 - 1: growth must not wrap to a tiny block (which
// the elements would then be constructed past) but end the program as running out does.
TEST(Vector, CountsPastTheLargestCapacityEndTheProgram) {
    struct Case {
        U32 count;
        const char* message;
    };
    const Case cases[] = {
        {VectorStorage::MaxCapacity + 1, "Out of memory: could not allocate 4294967296 bytes"},
        {0xFFFFFFFFu, "Out of memory: could not allocate 4294967296 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EXIT(
            {
                Vector<U8> v;
                v.setSize(c.count);
            },
            testing::ExitedWithCode(1), c.message);
    }
    EXPECT_EXIT(
        {
            Vector<U32> v;
            v.setSize(0xFFFFFFF8u);
        },
        testing::ExitedWithCode(1), "Out of memory: could not allocate 17179869184 bytes");
}

TEST(Vector, ReleaseAndResetLeavesAnEmptyVectorReadyForUse) {
    Vector<std::string> v;
    for (int i = 0; i < 20; ++i) {
        v.pushBack(std::string(40, char('a' + i))); // heap texts: a leak shows under ASan
    }
    v.releaseAndReset();
    EXPECT_EQ(v.size(), 0u);
    EXPECT_EQ(v.capacity(), 0u);
    EXPECT_EQ(v.data(), nullptr);
    v.pushBack("again");
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v.capacity(), 16u);
    EXPECT_EQ(v[0], "again");
}

TEST(Vector, ClearKeepingStorageDestroysElementsAndRefillsInPlace) {
    Vector<std::string> v;
    for (int i = 0; i < 20; ++i) {
        v.pushBack(std::string(40, char('a' + i))); // heap texts: a leak shows under ASan
    }
    const std::string* storage = v.data();
    v.clearKeepingStorage();
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(v.capacity(), 32u);
    EXPECT_EQ(v.data(), storage);
    for (int i = 0; i < 32; ++i) {
        v.pushBack(std::to_string(i));
    }
    EXPECT_EQ(v.data(), storage); // refilled up to the capacity without a new block
    EXPECT_EQ(v.capacity(), 32u);
    EXPECT_EQ(v[0], "0");
    EXPECT_EQ(v.last(), "31");

    Vector<S32> none;
    none.clearKeepingStorage();
    EXPECT_EQ(none.size(), 0u);
    EXPECT_EQ(none.capacity(), 0u);
    none.pushBack(5);
    EXPECT_EQ(none[0], 5);
}

TEST(Vector, EraseAtShiftsTheTail) {
    Vector<S32> one;
    one.pushBack(7);
    one.eraseAt(0);
    EXPECT_EQ(one.size(), 0u);

    Vector<S32> three;
    for (S32 value : {1, 2, 3}) {
        three.pushBack(value);
    }
    three.eraseAt(0);
    ASSERT_EQ(three.size(), 2u);
    EXPECT_EQ(three[0], 2);
    EXPECT_EQ(three[1], 3);
    EXPECT_EQ(three.capacity(), 16u); // erasing never shrinks
}

TEST(Vector, InsertAtKeepsOrder) {
    Vector<std::string> v;
    v.pushBack("b");
    v.insertAt(0, "a");
    v.insertAt(2, "d");
    v.insertAt(2, "c");
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0] + v[1] + v[2] + v[3], "abcd");
}

TEST(Vector, PushingOwnElementSurvivesGrowth) {
    Vector<std::string> v;
    for (int i = 0; i < 16; ++i) {
        v.pushBack("long enough text to live on the heap " + std::to_string(i));
    }
    v.pushBack(v[3]); // forces growth while the argument lives in the old storage
    EXPECT_EQ(v.last(), "long enough text to live on the heap 3");
}

namespace {
// An element that records its own address, as a weak reference registered with its
// target does: a raw byte move would leave self pointing at the old storage.
struct SelfPointing {
    SelfPointing() : self(this) {}
    explicit SelfPointing(int v) : self(this), value(v) {}
    SelfPointing(const SelfPointing& o) : self(this), value(o.value) {}
    SelfPointing(SelfPointing&& o) noexcept : self(this), value(o.value) {}
    SelfPointing& operator=(const SelfPointing& o) {
        value = o.value;
        return *this;
    }
    bool intact() const { return self == this; }
    SelfPointing* self;
    int value = 0;
};
} // namespace

TEST(Vector, NonTrivialElementsMoveWithTheirConstructors) {
    Vector<SelfPointing> v;
    for (int i = 0; i < 100; ++i) {
        v.pushBack(SelfPointing(i));
    }
    v.insertAt(5, SelfPointing(-1));
    v.eraseAt(0);
    v.setSize(20);
    Vector<SelfPointing> copy = v;
    Vector<SelfPointing> moved = std::move(copy);
    for (U32 i = 0; i < moved.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(moved[i].intact());
        EXPECT_TRUE(v[i].intact());
    }
    EXPECT_EQ(moved[4].value, -1);
    EXPECT_TRUE(copy.empty());
}
