// For the tests of a local game (a client and its server in this process, joined by
// connectLocal): one tick as the program's loop runs it.
#pragma once

#include "game/moveManager.h"
#include "game/tickList.h"
#include "platform/platformTime.h"
#include "sim/netInterface.h"

// The client collects the move and ticks, the server ticks what it received, and the
// packets cross both ways.
inline void tickLocalGame(const MoveCommand& move) {
    MoveManager::smForwardAction = move.y;
    MoveManager::smRightAction = move.x;
    advanceAccumulatedTime(TickList::TickMs);
    TickList::client().advanceClientTime(TickList::TickMs, true);
    NetInterface::get()->sendPacketsToServer(true);
    TickList::server().advanceServerTime(TickList::TickMs, true);
    NetInterface::get()->sendPacketsToClients();
    MoveManager::smForwardAction = 0.0f;
    MoveManager::smRightAction = 0.0f;
}
