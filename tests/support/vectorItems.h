// itemsOf: a Vector's elements as a std::vector, which gtest compares and prints.
#pragma once

#include "core/vector.h"

#include <vector>

template <class T> std::vector<T> itemsOf(const Vector<T>& items) {
    return std::vector<T>(items.begin(), items.end());
}
