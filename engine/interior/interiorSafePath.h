// Paths a server names for a client to open: relative, without a drive and without a ".."
// component, so that no server reaches files outside the game's folders.
#pragma once

bool isSafeRelativePath(const char* path);
