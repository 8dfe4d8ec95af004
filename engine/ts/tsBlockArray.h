// TSBlockArray: an array that a shape does not own element by element: a pointer into the
// shape's memory block (or a parent mesh's arrays, or the buffer being read) and a count.
#pragma once

#include "platform/types.h"

template <class T> struct TSBlockArray {
    T* address = nullptr;
    U32 count = 0;

    void set(T* newAddress, U32 newCount) {
        address = newAddress;
        count = newCount;
    }
    U32 size() const { return count; }
    bool empty() const { return count == 0; }
    T& operator[](U32 index) { return address[index]; }
    const T& operator[](U32 index) const { return address[index]; }
    T* begin() { return address; }
    T* end() { return address + count; }
    const T* begin() const { return address; }
    const T* end() const { return address + count; }
};
