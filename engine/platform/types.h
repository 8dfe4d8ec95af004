// Fixed-width value types used for every value that reaches a file, a packet or a
// shared block, and the few limits derived from them.
#pragma once

#include <cstddef>
#include <cstdint>

typedef std::int8_t S8;
typedef std::uint8_t U8;
typedef std::int16_t S16;
typedef std::uint16_t U16;
typedef std::int32_t S32;
typedef std::uint32_t U32;
typedef std::int64_t S64;
typedef std::uint64_t U64;
typedef float F32;
typedef double F64;

// An interned text (see core/stringTable.h): compare by pointer.
typedef const char* StringTableEntry;

constexpr U32 U32_MAX = 0xFFFFFFFFu;
constexpr S32 S32_MAX = 0x7FFFFFFF;
constexpr S32 S32_MIN = -S32_MAX - 1;
constexpr U16 U16_MAX = 0xFFFF;
constexpr U8 U8_MAX = 0xFF;

// printf-style format checking for the engine's variadic functions.
#define ENV_PRINTF_FORMAT(formatIndex, firstArgument)                                          \
    __attribute__((format(printf, formatIndex, firstArgument)))
