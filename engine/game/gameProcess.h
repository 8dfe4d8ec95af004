// The simulation's per-time-event processing of the server and client sides.
#pragma once

#include "platform/types.h"

// Each advances its side by timeDeltaMs of simulated time; true when ticks were processed.
bool serverProcessTime(U32 timeDeltaMs, bool missionLoaded);
// The client side includes the tickable objects.
bool clientProcessTime(U32 timeDeltaMs, bool missionLoaded);
