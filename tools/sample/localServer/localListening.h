// What the sample's local services share: a listening socket on 127.0.0.1, and the end of
// the process they serve beside (run.sh has them watch the program it starts).
#pragma once

#include <sys/types.h>

// A socket listening on 127.0.0.1 at the port (the one chosen when 0); -1 (errno set) when
// it cannot be had.
int listenOn(unsigned& port);

// The watched process has ended when it is gone, or, when it was this one's parent, when
// this one has been handed to another parent. A watched id of 0 or less is never ended.
bool watchedHasEnded(pid_t watched, bool wasParent);
