// What a server keeps per client about the requests it refuses and the rate of those it
// takes: a peer can neither write its own texts into the log nor order work faster than a
// member would.
#pragma once

#include "platform/types.h"

// Refusals of a client's remote requests, counted by kind instead of echoed: the count of a
// kind is logged (security system) at its first refusal and whenever it reaches a power of
// two, so a flood of a million refusals writes about twenty lines.
class PeerRefusals {
public:
    enum class Kind : U32 {
        UnknownCommand = 0,    // a remote command naming no script function, or no name at all
        FileNotServed = 1,     // a download request for a file the server does not send
        MessageEvent = 2,      // a message event sent to the server
        ContentOrder = 3,      // a dynamic-content order the client may not give
        ConnectionMessage = 4, // a connection message out of turn (a repeat, an old sequence)
        Count = 5,
    };

    // Counts one refusal on the connection of that id; true when the line was logged.
    bool count(Kind kind, S32 connectionId);
    U32 total(Kind kind) const { return mCounts[U32(kind)]; }

private:
    U32 mCounts[U32(Kind::Count)] = {};
};

// Requests of one kind admitted per window of time: at most limit in any one window.
class RequestRate {
public:
    bool admit(U32 nowMs, U32 limit, U32 windowMs);

private:
    U32 mWindowStartMs = 0;
    U32 mCount = 0;
    bool mStarted = false;
};
