// Vector: the engine's growable array. Storage grows and shrinks in steps of 16 elements
// through one out-of-line function; elements that are not trivially copyable are moved
// with their own move constructors, never as raw bytes, so objects that hold pointers to
// themselves (weak references, for instance) survive every growth.
#pragma once

#include "platform/types.h"

#include <new>
#include <type_traits>
#include <utility>

class VectorStorage {
public:
    // The largest capacity a vector holds; growing past it ends the program through the
    // out-of-memory path.
    static constexpr U32 MaxCapacity = 0xFFFFFFF0u;

protected:
    // Moves count elements from source to destination (uninitialised) and destroys the
    // sources; null for element types that may move as raw bytes.
    typedef void (*RelocateFn)(void* destination, void* source, U32 count);

    // Resizes the storage of a vector to hold newCount elements, rounded up to a multiple
    // of 16, and sets count to newCount. Elements past the old count are not constructed.
    static bool growStorage(U32* capacity, U32* count, void** items, U32 newCount,
                            U32 elementSize, RelocateFn relocate);
};

template <class T> class Vector : private VectorStorage {
public:
    Vector() = default;
    Vector(const Vector& other) { appendAll(other); }
    Vector(Vector&& other) noexcept { takeFrom(other); }
    ~Vector() { freeStorage(); }

    Vector& operator=(const Vector& other) {
        if (this != &other) {
            clear();
            appendAll(other);
        }
        return *this;
    }
    Vector& operator=(Vector&& other) noexcept {
        if (this != &other) {
            freeStorage();
            takeFrom(other);
        }
        return *this;
    }

    U32 size() const { return mCount; }
    bool empty() const { return mCount == 0; }
    U32 capacity() const { return mCapacity; }

    T* data() { return mItems; }
    const T* data() const { return mItems; }
    T& operator[](U32 index) { return mItems[index]; }
    const T& operator[](U32 index) const { return mItems[index]; }
    T* begin() { return mItems; }
    T* end() { return mItems + mCount; }
    const T* begin() const { return mItems; }
    const T* end() const { return mItems + mCount; }
    T& first() { return mItems[0]; }
    T& last() { return mItems[mCount - 1]; }
    const T& first() const { return mItems[0]; }
    const T& last() const { return mItems[mCount - 1]; }

    void pushBack(const T& value) {
        if (mCapacity < mCount + 1) {
            T copy(value); // value may live in this vector's storage
            growTo(mCount + 1);
            new (mItems + mCount - 1) T(std::move(copy));
            return;
        }
        new (mItems + mCount) T(value);
        ++mCount;
    }

    void pushBack(T&& value) {
        if (mCapacity < mCount + 1) {
            T moved(std::move(value));
            growTo(mCount + 1);
            new (mItems + mCount - 1) T(std::move(moved));
            return;
        }
        new (mItems + mCount) T(std::move(value));
        ++mCount;
    }

    void popBack() {
        --mCount;
        mItems[mCount].~T();
    }

    // Inserts before index (index may equal size()).
    void insertAt(U32 index, const T& value) {
        T copy(value);
        if (mCapacity < mCount + 1) {
            growTo(mCount + 1);
        } else {
            ++mCount;
        }
        U32 last = mCount - 1;
        if (last == index) {
            new (mItems + index) T(std::move(copy));
            return;
        }
        new (mItems + last) T(std::move(mItems[last - 1]));
        for (U32 i = last - 1; i > index; --i) {
            mItems[i] = std::move(mItems[i - 1]);
        }
        mItems[index] = std::move(copy);
    }

    // Removes the element at index, shifting the tail down one place.
    void eraseAt(U32 index) {
        for (U32 i = index; i + 1 < mCount; ++i) {
            mItems[i] = std::move(mItems[i + 1]);
        }
        popBack();
    }

    // Removes the element at index by moving the last element into its place.
    void eraseFast(U32 index) {
        if (index + 1 != mCount) {
            mItems[index] = std::move(mItems[mCount - 1]);
        }
        popBack();
    }

    // Sets the element count; new elements are value-initialised.
    void setSize(U32 newCount) {
        U32 oldCount = mCount;
        destroyRange(newCount, oldCount);
        if (newCount == 0) {
            freeStorage();
            return;
        }
        if (newCount > mCapacity || roundedCapacity(newCount) != mCapacity) {
            mCount = newCount < oldCount ? newCount : oldCount;
            growTo(newCount);
        } else {
            mCount = newCount;
        }
        for (U32 i = oldCount; i < newCount; ++i) {
            new (mItems + i) T();
        }
    }

    // Removes every element and frees the storage.
    void freeStorage() {
        destroyRange(0, mCount);
        growStorage(&mCapacity, &mCount, reinterpret_cast<void**>(&mItems), 0, sizeof(T),
                    relocateFn());
    }

    void clear() { freeStorage(); }

    // Removes every element and keeps the storage: an array emptied and refilled every
    // pass (a packet, a light) grows once and then allocates nothing.
    void clearKeepingStorage() {
        destroyRange(0, mCount);
        mCount = 0;
    }

    // Frees the storage, its elements destroyed, and leaves the vector empty with count and
    // capacity 0: a vector left with its old counts over null storage would be written
    // through null by its next push.
    void releaseAndReset() { freeStorage(); }

    S32 indexOf(const T& value) const {
        for (U32 i = 0; i < mCount; ++i) {
            if (mItems[i] == value) {
                return static_cast<S32>(i);
            }
        }
        return -1;
    }
    bool contains(const T& value) const { return indexOf(value) >= 0; }

private:
    static U64 roundedCapacity(U32 count) { return (U64(count) + 15) / 16 * 16; }

    static void relocate(void* destination, void* source, U32 count) {
        T* to = static_cast<T*>(destination);
        T* from = static_cast<T*>(source);
        for (U32 i = 0; i < count; ++i) {
            new (to + i) T(std::move(from[i]));
            from[i].~T();
        }
    }

    static RelocateFn relocateFn() {
        return std::is_trivially_copyable<T>::value ? nullptr : &Vector::relocate;
    }

    // Resizes the storage for newCount elements; elements past the old count are raw.
    void growTo(U32 newCount) {
        growStorage(&mCapacity, &mCount, reinterpret_cast<void**>(&mItems), newCount,
                    sizeof(T), relocateFn());
    }

    void destroyRange(U32 from, U32 to) {
        for (U32 i = from; i < to; ++i) {
            mItems[i].~T();
        }
    }

    void appendAll(const Vector& other) {
        for (const T& item : other) {
            pushBack(item);
        }
    }

    void takeFrom(Vector& other) {
        mCount = other.mCount;
        mCapacity = other.mCapacity;
        mItems = other.mItems;
        other.mCount = 0;
        other.mCapacity = 0;
        other.mItems = nullptr;
    }

    U32 mCount = 0;
    U32 mCapacity = 0;
    T* mItems = nullptr;
};
