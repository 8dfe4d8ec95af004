// The process-wide scratch block: 3 MB taken at platform start and given back at shutdown,
// from which other parts take temporary space stack-wise: each taker gives back what it took,
// newest first, before it returns.
#pragma once

#include "platform/types.h"

namespace ScratchBlock {

constexpr U32 SizeBytes = 3145728;

// Allocates the block (once).
void create();
void destroy();
// Null while there is no block.
U8* base();

// Bytes from the top of the stack, aligned to 8; null (nothing taken) when there is no block
// or fewer bytes are free.
U8* take(U32 sizeBytes);
// Gives back the last piece taken, of the size it was taken with.
void giveBack(U32 sizeBytes);
U32 bytesFree();

// The stack top as an offset from the base, for a caller that takes many pieces in one frame
// and gives them all back at once by restoring the top it read first.
U32 top();
// Gives back everything above `savedTop`; a top above the current one changes nothing.
void restoreTop(U32 savedTop);

} // namespace ScratchBlock
