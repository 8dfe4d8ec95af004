// How many times a fragment occurs in a text, without overlaps.
#pragma once

#include <cstddef>
#include <string>

inline std::size_t countOf(const std::string& text, const std::string& fragment) {
    std::size_t count = 0;
    for (std::size_t at = text.find(fragment); at != std::string::npos;
         at = text.find(fragment, at + fragment.size())) {
        ++count;
    }
    return count;
}
