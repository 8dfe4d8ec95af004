// Memory functions through which all engine memory is taken, resized and freed, and the
// process memory figures. An allocation that cannot be served ends the program.
#pragma once

#include "platform/types.h"

// The file and line tags name the caller; they are not stored.
void* memoryAlloc(std::size_t bytes, const char* fileTag, U32 lineTag);
void* memoryRealloc(void* block, std::size_t bytes, const char* fileTag, U32 lineTag);
void memoryFree(void* block);
// Ends the program as a failed allocation of bytes does, with the out-of-memory message: for
// requests that cannot be served at all, such as a count past what a container can hold.
[[noreturn]] void outOfMemory(std::size_t bytes, const char* fileTag, U32 lineTag);

void memoryCopy(void* destination, const void* source, std::size_t bytes);
void memoryMove(void* destination, const void* source, std::size_t bytes);
void memorySet(void* destination, U8 value, std::size_t bytes);

#define ENV_ALLOC(bytes) memoryAlloc((bytes), __FILE__, __LINE__)
#define ENV_REALLOC(block, bytes) memoryRealloc((block), (bytes), __FILE__, __LINE__)

// Test hook: the countdown-th allocation from now on fails (0 switches the hook off), so
// tests can reach the out-of-memory path.
void setAllocationFailureCountdown(U32 countdown);

// The process's working-set size in bytes; 0 when it cannot be read.
U64 getProcessMemoryUsage();

// Stores the total and available physical memory (platform start).
void recordPhysicalMemory();
U64 getPhysicalMemoryTotal();
U64 getPhysicalMemoryAvailable();

// Reserves an address range whose pages are committed when first touched, so that a
// buffer can grow inside it without ever moving. Null when the range cannot be had.
void* reserveAddressSpace(std::size_t bytes);
void releaseAddressSpace(void* base, std::size_t bytes);
