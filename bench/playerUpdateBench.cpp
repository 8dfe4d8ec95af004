// Avatar ghost updates: 100 talking avatars packed for each of 8 receiving connections, each
// with a member of its own (chat filtered by distance and ignores, hidden roles by the
// receiver's roles), and every update read into a ghost.
#include "console/consoleObject.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "game/gameConnection.h"
#include "game/player.h"
#include "game/playerData.h"
#include "game/roles.h"
#include "sim/netConnection.h"
#include "sim/taggedStringTable.h"

#include "objectModel.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Times packing of avatar state into a packet and reading it straight back, once per avatar and
// connection. The setup builds the talking avatars first and appends the connections' members
// after them, so the indexes below AvatarCount are the packed ones. A pass reuses one packet
// buffer and one ghost per avatar, which takes an update from each connection in turn. All avatars
// share one data block, which is deleted last.
constexpr U32 AvatarCount = 100;
constexpr U32 ConnectionCount = 8;

// The benchmark library may call a benchmark function several times while it settles the iteration
// count, so the static flag keeps the start-up to one run per process.
void startOnce() {
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    startObjectModel();
    Roles::addBuiltinPermissions();
}

Player* makeAvatar(PlayerData* data, F32 x) {
    Player* avatar = new Player;
    avatar->setDataBlock(data);
    avatar->addToSim();
    Matrix44F transform(true);
    transform.setColumn(3, Point3F(x, 0.0f, 0.0f));
    avatar->setTransform(transform);
    return avatar;
}

void BM_PlayerUpdatesForEightConnections(benchmark::State& state) {
    startOnce();
    PlayerData* data = new PlayerData;
    data->assignDataBlockId();
    data->addToSim();
    std::vector<Player*> avatars;
    for (U32 i = 0; i < AvatarCount; ++i) {
        // Positions repeat every 20 avatars: avatar 45 stands at x = 5, while the members below
        // stand at 0, 3, up to 21.
        Player* avatar = makeAvatar(data, F32(i % 20));
        avatar->setRolesMask("0x14204");
        avatar->setChatPreview("typing something");
        avatar->sayChatLine(("line of avatar " + std::to_string(i)).c_str(), PChatRegular, 0);
        avatars.push_back(avatar);
    }
    std::vector<GameConnection*> connections;
    for (U32 i = 0; i < ConnectionCount; ++i) {
        GameConnection* connection = new GameConnection;
        Player* member = makeAvatar(data, F32(i * 3));
        member->setRolesMask(i % 2 ? "1" : "8192");
        // Index i still means a talking avatar here, since members are appended behind them.
        // Member 2 is therefore ignored by avatar 2 alone.
        avatars[i]->addIgnore(member->getId());
        connection->setPlayerObject(member);
        connection->setControlObject(member);
        connections.push_back(connection);
        avatars.push_back(member);
    }
    std::vector<std::unique_ptr<Player>> ghosts;
    for (U32 i = 0; i < AvatarCount; ++i) {
        ghosts.emplace_back(new Player);
        ghosts.back()->setNetFlags(NetObject::IsGhost);
        ghosts.back()->setDataBlock(data);
    }
    const U32 mask = Player::SocialMask | Player::ChatLineMask | Player::ChatPreviewMask |
                     Player::RolesUpdateMask | Player::MoveMask | Player::ActiveSkusMask;
    U8 packet[BitStream::PacketSizeBytes] = {};
    for (auto _ : state) {
        for (GameConnection* connection : connections) {
            // The bound is AvatarCount and not avatars.size(), which leaves out the eight members
            // at indexes 100 to 107; there is no ghost for them.
            for (U32 i = 0; i < AvatarCount; ++i) {
                BitStream out(packet, sizeof(packet));
                avatars[i]->packUpdate(connection, mask, &out);
                BitStream in(packet, sizeof(packet));
                ghosts[i]->unpackUpdate(nullptr, &in);
            }
        }
        NetConnection::clearPacketError();
    }
    state.SetItemsProcessed(state.iterations() * S64(AvatarCount * ConnectionCount));
    // The ghosts were given the data block by pointer and the connections refer to the members, so
    // both go before the avatars and the data block.
    ghosts.clear();
    for (GameConnection* connection : connections) {
        delete connection;
    }
    for (Player* avatar : avatars) {
        avatar->deleteSelf();
    }
    data->deleteSelf();
}
BENCHMARK(BM_PlayerUpdatesForEightConnections);

} // namespace
