// The compile arena: memory for one compilation's syntax tree, string constants and
// compiler tables, handed out by a chunk allocator and given back all at once.
#pragma once

#include "platform/types.h"

constexpr S32 CompileArenaBlockSize = 16376;

// Bytes valid until the next freeCompileMemory. Main thread only, like compilation.
void* allocCompileMemory(U32 bytes);
// Releases everything the current compilation took; called before a parse and after the
// code of a compilation has been emitted.
void freeCompileMemory();
