// The load-test members: connecting them one after another, driving each one's avatar a
// tick at a time, and timing what the observer sees of the mover and of the chat.
#include "loadMembers.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "game/moveManager.h"
#include "game/player.h"
#include "sim/netConnection.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace {

// A circle of about 8 s a turn, with a pause in each cycle; the observer (the first member)
// times how soon the mover (the second) is seen walking again after its pauses.
constexpr F32 TurnPerTick = 0.025f;
constexpr U32 CycleTicks = 320;
constexpr U32 PauseFromTick = 220;
constexpr U32 PauseToTick = 250;
// The mover pauses more often, so that each run times it a few times.
constexpr U32 MoverCycleTicks = 96;
constexpr U32 MoverPauseFromTick = 60;
constexpr U32 MoverPauseToTick = 90;
constexpr U32 ChatPeriodTicks = 160;
constexpr U32 SitPeriodTicks = 960;
constexpr U32 SitAtTick = 600;
constexpr U32 StandAtTick = 700;
// Members spread their cycles by this many ticks each.
constexpr U32 PhaseTicks = 37;
constexpr U32 ConnectEveryTicks = 4;
constexpr U32 StatusEveryTicks = 31;
// The mover is timed once it has been in the world this long.
constexpr U32 SettleTicks = 100;
constexpr F32 WalkingSpeed = 0.1f;
// A member's window at about 60 frames a second.
constexpr unsigned FramePeriodMs = 15;
constexpr const char* ChatPrefix = "load ";

LoadMembers* gInstance = nullptr;

U32 environmentNumber(const char* name, U32 fallback) {
    const char* text = std::getenv(name);
    return text && text[0] ? U32(std::strtoul(text, nullptr, 10)) : fallback;
}

} // namespace

LoadMembers::LoadMembers(const std::string& server, U32 count, U32 first,
                         const std::string& output)
    : mRelay(new LoadRelay(server, count)), mPacer(FramePeriodMs), mOutput(output), mCount(count), mFirst(first) {
    setProcessTicks(mRelay->isOpen());
}

bool LoadMembers::start() {
    const char* server = std::getenv("LOAD_SERVER");
    const char* output = std::getenv("LOAD_OUTPUT");
    if (gInstance || !server || !output) {
        Con::logError("LoadMembers::start: LOAD_SERVER and LOAD_OUTPUT must be set");
        return false;
    }
    gInstance = new LoadMembers(server, environmentNumber("LOAD_MEMBERS", 1),
                                environmentNumber("LOAD_FIRST", 0), output);
    return true;
}

U64 LoadMembers::monotonicMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return U64(now.tv_sec) * 1000u + U64(now.tv_nsec) / 1000000u;
}

void LoadMembers::connectNext() {
    Member member;
    member.index = mFirst + U32(mMembers.size());
    mMembers.push_back(member);
    connect(mMembers.back());
}

// A connection whose request was lost among hundreds is gone; the member connects anew.
void LoadMembers::connect(Member& member) {
    char name[32];
    std::snprintf(name, sizeof(name), "LoadMember%u", member.index);
    const std::string address = mRelay->memberAddress(member.index - mFirst);
    const char* id = Con::executeFunction(3, "loadMemberConnect", name, address.c_str());
    member.connection = dynamic_cast<GameConnection*>(Sim::lookupObject(id));
    member.ticksInWorld = 0;
}

void LoadMembers::processTick() {
    ++mTicks;
    if (mMembers.size() < mCount && mTicks % ConnectEveryTicks == 0) {
        connectNext();
    }
    NetConnection* global = NetConnection::getConnectionToServer();
    for (Member& member : mMembers) {
        driveMember(member, member.connection.getObject() == global);
    }
    if (mMembers.size() > 1 && mMembers[1].connection && mMembers[1].ticksInWorld > SettleTicks) {
        const U32 cycle = mMembers[1].ticksInWorld % MoverCycleTicks;
        if (cycle == MoverPauseFromTick) {
            mMoverSeenStill = false;
        } else if (cycle == MoverPauseToTick) {
            mMoverChangedMs = monotonicMs();
            mMoverChangePending = mMoverSeenStill;
        }
    }
    if (mTicks % StatusEveryTicks == 0) {
        for (Member& member : mMembers) {
            if (!member.connection) {
                connect(member);
            }
        }
        for (size_t i = 1; i < mMembers.size(); ++i) {
            relieveMember(mMembers[i].connection.getObject());
        }
        listObserverGhosts();
        writeStatus();
    }
}

// The global connection's move is collected by the client's tick list from the input
// variables; the others' are queued here.
void LoadMembers::driveMember(Member& member, bool global) {
    GameConnection* connection = member.connection.getObject();
    if (!connection || !connection->getControlObject()) {
        return;
    }
    const U32 t = ++member.ticksInWorld + member.index * PhaseTicks;
    const U32 cycle = t % CycleTicks;
    const U32 sitPhase = t % SitPeriodTicks;
    const bool mover = member.index == mFirst + 1;
    const bool sitting = !mover && sitPhase >= SitAtTick && sitPhase < StandAtTick;
    const U32 moverCycle = member.ticksInWorld % MoverCycleTicks;
    const bool walking =
        !sitting && (mover ? moverCycle < MoverPauseFromTick || moverCycle >= MoverPauseToTick
                           : cycle < PauseFromTick || cycle >= PauseToTick);
    if (t % ChatPeriodTicks == 0) {
        sayLine(connection);
    }
    if (!mover && sitPhase == SitAtTick) {
        Con::executeObjectMethod(connection, 1, "loadSit");
    } else if (!mover && sitPhase == StandAtTick) {
        Con::executeObjectMethod(connection, 1, "loadStand");
    }
    if (global) {
        MoveManager::smForwardAction = walking ? 1.0f : 0.0f;
        MoveManager::smYaw = walking ? TurnPerTick : 0.0f;
        return;
    }
    if (connection->isBacklogged()) {
        return;
    }
    MoveCommand move;
    move.y = walking ? 1.0f : 0.0f;
    move.yaw = walking ? TurnPerTick : 0.0f;
    move.clamp();
    move.unclamp();
    connection->pushMove(move);
}

void LoadMembers::sayLine(GameConnection* connection) {
    char text[48];
    std::snprintf(text, sizeof(text), "%s%llu", ChatPrefix,
                  static_cast<unsigned long long>(monotonicMs()));
    Con::executeObjectMethod(connection, 2, "loadSay", text);
}

void LoadMembers::advanceTime(F32) {
    if (mMembers.empty() || !mMembers[0].connection) {
        return;
    }
    watchMover();
    const U64 nowMs = monotonicMs();
    for (const SimObjectPtr<Player>& ghost : mObserverGhosts) {
        if (Player* player = ghost.getObject()) {
            timeChat(player, nowMs);
        }
    }
}

void LoadMembers::watchMover() {
    if (mMembers.size() < 2) {
        return;
    }
    Player* ghost = mMoverGhost.getObject();
    const bool walking = ghost && ghost->getVelocity().length() > WalkingSpeed;
    mMoverSeenStill = mMoverSeenStill || (ghost && !walking);
    if (mMoverChangePending && walking) {
        writeDelay("move", monotonicMs() - mMoverChangedMs);
        mMoverChangePending = false;
    }
}

// Lines heard are consumed as the client's tick would consume them. The others' avatars
// leave the client's tick list: hundreds of members in a few processes, each animating every
// avatar each frame, would take the machine from the server they load. Their updates are
// still read whole.
void LoadMembers::relieveMember(GameConnection* connection) {
    for (U32 i = 0; connection && i < NetConnection::MaxGhostCount; ++i) {
        Player* ghost = dynamic_cast<Player*>(connection->clientGhostAt(S32(i)));
        if (!ghost) {
            continue;
        }
        if (ghost->incomingLines().getNumLines() > 0) {
            ghost->processIncomingChat();
        }
        if (ghost != connection->getControlObject() && ghost->isTickListLinked()) {
            ghost->tickListUnlink();
        }
    }
}

void LoadMembers::timeChat(Player* ghost, U64 nowMs) {
    const MessageVector& lines = ghost->incomingLines();
    for (U32 line = 0; line < lines.getNumLines(); ++line) {
        const char* text = lines.getLine(line).text;
        if (std::strncmp(text, ChatPrefix, std::strlen(ChatPrefix)) == 0) {
            const U64 sentMs = std::strtoull(text + std::strlen(ChatPrefix), nullptr, 10);
            writeDelay("chat", nowMs >= sentMs ? nowMs - sentMs : 0);
        }
    }
    if (lines.getNumLines() > 0) {
        ghost->processIncomingChat();
    }
}

void LoadMembers::listObserverGhosts() {
    mObserverGhosts.clear();
    GameConnection* observer = mMembers.empty() ? nullptr : mMembers[0].connection.getObject();
    for (U32 i = 0; observer && i < NetConnection::MaxGhostCount; ++i) {
        if (Player* ghost = dynamic_cast<Player*>(observer->clientGhostAt(S32(i)))) {
            mObserverGhosts.push_back(ghost);
        }
    }
    if (!mMoverGhost && mMembers.size() > 1) {
        char name[32];
        std::snprintf(name, sizeof(name), "LoadMember%u", mMembers[1].index);
        mMoverGhost = findAvatar(observer, name);
    }
}

Player* LoadMembers::findAvatar(GameConnection* connection, const char* name) const {
    for (U32 i = 0; connection && i < NetConnection::MaxGhostCount; ++i) {
        Player* ghost = dynamic_cast<Player*>(connection->clientGhostAt(S32(i)));
        const char* shapeName = ghost ? ghost->getShapeName() : nullptr;
        if (shapeName && std::strcmp(shapeName, name) == 0) {
            return ghost;
        }
    }
    return nullptr;
}

// One line, replaced whole each second: the members in the world and their traffic.
void LoadMembers::writeStatus() {
    ConnectionProtocol::Traffic sum;
    U32 inWorld = 0;
    for (const Member& member : mMembers) {
        const GameConnection* connection = member.connection.getObject();
        if (!connection) {
            continue;
        }
        inWorld += connection->getControlObject() ? 1 : 0;
        const ConnectionProtocol::Traffic& traffic = connection->traffic();
        sum.packetsSent += traffic.packetsSent;
        sum.bytesSent += traffic.bytesSent;
        sum.packetsReceived += traffic.packetsReceived;
        sum.bytesReceived += traffic.bytesReceived;
    }
    const std::string path = mOutput + "/members-" + std::to_string(mFirst) + ".status";
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "w");
    if (!file) {
        return;
    }
    std::fprintf(file, "%llu %u %u %llu %llu %llu %llu\n",
                 static_cast<unsigned long long>(monotonicMs()), U32(mMembers.size()), inWorld,
                 static_cast<unsigned long long>(sum.packetsSent),
                 static_cast<unsigned long long>(sum.bytesSent),
                 static_cast<unsigned long long>(sum.packetsReceived),
                 static_cast<unsigned long long>(sum.bytesReceived));
    std::fclose(file);
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
}

void LoadMembers::writeDelay(const char* kind, U64 delayMs) {
    const std::string path = mOutput + "/members-" + std::to_string(mFirst) + ".delays";
    if (std::FILE* file = std::fopen(path.c_str(), "a")) {
        std::fprintf(file, "%s %llu %llu\n", kind, static_cast<unsigned long long>(monotonicMs()),
                     static_cast<unsigned long long>(delayMs));
        std::fclose(file);
    }
}
