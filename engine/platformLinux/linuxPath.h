// Finding existing paths ignoring letter case on a case-sensitive disk.
#pragma once

#include "platform/platformFile.h"
#include "platform/types.h"

constexpr U32 ResolvedPathSize = FilePathMaxLength + 1;

// Copies path into out with "\" turned into "/" and every component that exists on disk
// only in another letter case replaced by its name on disk (the byte-wise smallest when
// several match). Components from the first one found in no case onward stay as given, so
// the result also names where a new file or folder goes. False, with out empty, for a null
// path or one of more than size - 1 characters.
bool resolvePathCase(const char* path, char* out, U32 size);
