// The simulated members of one load-test process: their connections to the world server,
// one move a tick for each (walking in circles, pausing, sitting now and then), their chat
// lines, and the figures the run's driver reads from the output folder.
#pragma once

#include "console/simObjectPtr.h"
#include "game/gameConnection.h"
#include "platform/iTickable.h"

#include "loadPacer.h"
#include "loadRelay.h"

#include <memory>

#include <string>
#include <vector>

class Player;

class LoadMembers : public ITickable {
public:
    // From the environment: LOAD_SERVER (IPv4 host:port), LOAD_MEMBERS (members in this process),
    // LOAD_FIRST (the index of the first), LOAD_OUTPUT (the folder for the figures).
    static bool start();

    void interpolateTick(F32) override {}
    void processTick() override;
    void advanceTime(F32) override;

    // Milliseconds of the machine's monotonic clock, comparable between processes.
    static U64 monotonicMs();

private:
    struct Member {
        SimObjectPtr<GameConnection> connection;
        U32 index = 0;
        U32 ticksInWorld = 0;
    };

    LoadMembers(const std::string& server, U32 count, U32 first, const std::string& output);

    void connectNext();
    void connect(Member& member);
    void driveMember(Member& member, bool global);
    static void sayLine(GameConnection* connection);
    void watchMover();
    void relieveMember(GameConnection* connection);
    void timeChat(Player* ghost, U64 nowMs);
    void listObserverGhosts();
    Player* findAvatar(GameConnection* connection, const char* name) const;
    void writeStatus();
    void writeDelay(const char* kind, U64 delayMs);

    std::unique_ptr<LoadRelay> mRelay;
    LoadPacer mPacer;
    std::string mOutput;
    U32 mCount;
    U32 mFirst;
    U32 mTicks = 0;
    std::vector<Member> mMembers;
    // The observer (the first member) times what the mover (the second) does.
    // The observer saw the mover stand still during its pause; only then is a start timed.
    bool mMoverSeenStill = false;
    U64 mMoverChangedMs = 0;
    bool mMoverChangePending = false;
    SimObjectPtr<Player> mMoverGhost;
    // The avatars the observer holds, listed each second and read every frame.
    std::vector<SimObjectPtr<Player>> mObserverGhosts;
};
