// Small text tests shared by the playlist readers, the stream probe and the media checks.
#pragma once

#include "platform/platformString.h"

#include <cstring>

inline bool beginsWithNoCase(const char* text, const char* prefix) {
    return stringCompareNoCaseN(text, prefix, U32(std::strlen(prefix))) == 0;
}

inline bool beginsWith(const char* text, const char* prefix) {
    return stringCompareN(text, prefix, U32(std::strlen(prefix))) == 0;
}

inline bool contains(const char* text, const char* part) {
    return stringFindSubstring(text, part) != nullptr;
}
