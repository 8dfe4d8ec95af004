// Members' names as shown above their avatars and in lists.
#pragma once

#include "platform/types.h"

// Leading spaces and underscores dropped, runs of them cut to their first, control
// characters and ' , . ` dropped, at most 16 characters, no mark-up. out holds at least
// PlayerNameSize + 1 bytes.
constexpr U32 PlayerNameSize = 16;
void strToPlayerName(const char* text, char* out);
