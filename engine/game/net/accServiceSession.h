// The kit's session over the local messaging service (imServiceLines.h), which stands where
// the outside kit's own servers would: the kit layer above it is the same. The session
// connects to the service at "$Pref::IM::ServiceAddress" (127.0.0.1:28480 when empty) when it
// is made; what the service sends is read and dispatched, one event at a time, by the
// program's message pump.
#pragma once

#include "game/net/accKit.h"

namespace Acc {

constexpr const char* DefaultServiceAddress = "127.0.0.1:28480";
constexpr U32 ServiceConnectTimeoutMs = 1000;

// A session connected to the service; ResultUnavailable, with no session, when no service
// answers at the address.
S32 openServiceSession(std::shared_ptr<Session>& session);

} // namespace Acc
