// How an existing path is spelled on disk, for registries that key paths ignoring case
// but must open exactly the file they listed.
#pragma once

#include "platform/types.h"

// Copies path into out with "\" turned into "/" and every component that exists on disk
// only in another letter case replaced by its spelling there; from the first component that
// exists in no case onward the path stays as given. False, with out empty, for a null path
// or one that does not fit in size - 1 characters.
bool getDiskPathSpelling(const char* path, char* out, U32 size);
