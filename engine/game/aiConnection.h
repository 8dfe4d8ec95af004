// AIConnection: a game connection without a peer, for bots. Script sets its one move field
// by field, and every tick that move goes to whatever the connection controls, as if a
// client had sent it.
#pragma once

#include "game/gameConnection.h"

class AIConnection : public GameConnection {
public:
    DECLARE_CONOBJECT(AIConnection, GameConnection);

    AIConnection();

    // Only script makes these; a peer's connect request never does.
    bool isRemoteCreatable() const override { return false; }
    // Always the one move, so it repeats every tick until script changes it.
    void getMoveList(MoveCommand** moves, U32* count) override;

    MoveCommand& move() { return mMove; }

    // "x", "y", "z" (any case) clamped to [-1, 1]; "yaw", "pitch", "roll" into [0, 2pi];
    // other names change nothing.
    void setMoveField(const char* name, F32 value);
    // 0 for a name that is none of those.
    F32 getMoveField(const char* name) const;
    // Triggers 0 to 5; another index changes nothing (reads false).
    void setTrigger(S32 index, bool down);
    bool getTrigger(S32 index) const;

    // A value above pi becomes pi, so does one of -pi or below; one in (-pi, 0) turns once.
    static F32 normalizeAngle(F32 radians);

private:
    MoveCommand mMove;
};
