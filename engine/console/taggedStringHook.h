// The interpreter's way to the tagged-string table. The table belongs to the network layer,
// a library above the console; that library installs its intern function while the
// program starts (static initialisation), so a program without it has none.
#pragma once

#include "platform/types.h"

namespace Con {

// Interns text in the tagged-string table and stores its id (never 0); false when the
// program has no table or the table does not exist yet.
typedef bool (*TaggedStringInternFunction)(const char* text, U32* id);

void setTaggedStringInternFunction(TaggedStringInternFunction function);
// False, leaving id unchanged, when no function is installed or it found no table.
bool internTaggedString(const char* text, U32* id);

} // namespace Con
