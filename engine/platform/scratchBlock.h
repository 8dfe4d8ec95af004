// The process-wide scratch block: 3 MB taken at platform start and given back at shutdown,
// from which other parts take temporary space stack-wise.
#pragma once

#include "platform/types.h"

namespace ScratchBlock {

constexpr U32 SizeBytes = 3145728;

// Allocates the block (once).
void create();
void destroy();
// Null while there is no block.
U8* base();

} // namespace ScratchBlock
