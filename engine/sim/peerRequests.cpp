// The refusal counts of a client's requests and the rate window of the ones admitted.
#include "sim/peerRequests.h"

#include "core/log.h"

namespace {

// What each kind of refusal is called in its log line.
constexpr const char* KindNames[] = {
    "unknown remote commands",
    "requests for files not served (No such file)",
    "message events",
    "dynamic-content orders",
    "connection messages out of turn",
};
static_assert(sizeof(KindNames) / sizeof(KindNames[0]) == U32(PeerRefusals::Kind::Count),
              "one name per kind of refusal");

bool isPowerOfTwo(U32 value) {
    return value != 0 && (value & (value - 1)) == 0;
}

} // namespace

bool PeerRefusals::count(Kind kind, S32 connectionId) {
    U32& counted = mCounts[U32(kind)];
    if (counted != ~0u) {
        ++counted;
    }
    if (!isPowerOfTwo(counted)) {
        return false;
    }
    Con::logWarningIn(Con::LogSystem::Security, "PeerRefusals::count: client %d: %u %s refused",
                      connectionId, counted, KindNames[U32(kind)]);
    return true;
}

// Differences of the millisecond clock are unsigned, so a window holds across its wrap.
bool RequestRate::admit(U32 nowMs, U32 limit, U32 windowMs) {
    if (!mStarted || nowMs - mWindowStartMs >= windowMs) {
        mStarted = true;
        mWindowStartMs = nowMs;
        mCount = 0;
    }
    if (mCount >= limit) {
        return false;
    }
    ++mCount;
    return true;
}
