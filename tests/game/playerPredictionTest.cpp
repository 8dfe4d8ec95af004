// The member's avatar over a local connection pair: the client predicts it from the moves
// it sends while the server ticks it from the moves it receives, over a floor, steps and a
// wall built on both sides. Their positions stay the same and the server never has to send
// the whole control state again; a server move of the avatar reaches the client's.
#include "console/consoleCall.h"
#include "console/sim.h"
#include "console/simGroup.h"
#include "game/gameConnection.h"
#include "game/moveManager.h"
#include "game/tickList.h"
#include "platform/platformTime.h"
#include "localGameTicks.h"
#include "playerTestWorld.h"
#include "sim/netInterface.h"

#include <gtest/gtest.h>

using namespace PlayerTestWorld;

namespace {

// An avatar counting the whole control states it reads.
class CountingPlayer : public Player {
public:
    DECLARE_CONOBJECT(CountingPlayer, Player);
    void readControlState(GameConnection* connection, BitStream* stream) override {
        Player::readControlState(connection, stream);
        ++controlReads;
    }
    U32 controlReads = 0;
};
IMPLEMENT_CO_NETOBJECT(CountingPlayer);

// The ghost update carries a scale in steps of 1024 / 65535 (x, y) and 1024 / 262143 (z);
// the step nearest 1 on each axis arrives unchanged, where 1 itself arrives a little off and
// would make the client's avatar differ from the server's.
const Point3F CarriedScale(64.0f / 65535.0f * 1024.0f, 64.0f / 65535.0f * 1024.0f,
                           256.0f / 262143.0f * 1024.0f);

class PlayerPrediction : public World {
protected:
    void SetUp() override {
        World::SetUp();
        NetInterface::installEventHandler();
        Con::evaluateScript(
            "function GameConnection::onConnectRequest(%this, %address, %user, %token) {"
            "  return \"\"; }"
            "function GameConnection::onConnect(%this, %user, %token, %skus) {}",
            false, nullptr);
        ASSERT_TRUE(data.assignDataBlockId() && data.addToSim());
        Con::evaluateScript("new GameConnection(ServerConnection);", false, nullptr);
        ASSERT_STREQ(Con::evaluateScript("return ServerConnection.connectLocal();", false,
                                         nullptr),
                     "");
        client = GameConnection::getConnectionToServer();
        serverSide = dynamic_cast<GameConnection*>(Sim::lookupObject("LocalClientConnection"));
        ASSERT_TRUE(client && serverSide);
        // The same world on both sides: a floor, a low step, a high step and a wall.
        for (bool ghost : {false, true}) {
            addFloor(ghost);
            addSolid(Box3F(Point3F(-3, 0, 0), Point3F(3, 3, 0.4f)), Point3F(0, 4, 0), 0.0f, ghost);
            addSolid(Box3F(Point3F(-3, 0, 0), Point3F(3, 3, 1.5f)), Point3F(6, 0, 0), 0.0f, ghost);
            addSolid(Box3F(Point3F(0, -8, 0), Point3F(1, 8, 6)), Point3F(-6, 0, 0), 0.0f, ghost);
        }
        member = new CountingPlayer;
        member->setScale(CarriedScale);
        ASSERT_TRUE(member->setDataBlock(&data));
        ASSERT_TRUE(member->addToSim());
        member->setPosition(Point3F(0, 0, 0.5f), Point3F(0, 0, 0));
        serverSide->setPlayerObject(member);
        serverSide->setControlObject(member);
        serverSide->activateGhosting(false);
        for (U32 i = 0; i < 20 && !client->getControlObject(); ++i) {
            tick(MoveCommand());
        }
        predicted = dynamic_cast<CountingPlayer*>(client->getControlObject());
        ASSERT_NE(predicted, nullptr);
        ASSERT_EQ(predicted->controlReads, 1u);
        ASSERT_EQ(predicted->getScale(), member->getScale());
    }
    void TearDown() override {
        if (SimObject* connection = Sim::lookupObject("ServerConnection")) {
            connection->deleteSelf();
        }
        if (SimObject* connection = Sim::lookupObject("LocalClientConnection")) {
            connection->deleteSelf();
        }
        if (member) {
            member->deleteSelf();
        }
        World::TearDown();
        data.removeFromSim();
    }

    // One tick: the client collects the move and predicts, the server ticks what it
    // received, and the packets cross both ways.
    void tick(const MoveCommand& move) { tickLocalGame(move); }
    // The client's avatar at the tick's end, not blended between ticks.
    Point3F predictedPosition() {
        predicted->blendTicks(0.0f);
        return predicted->getPosition();
    }

    GameConnection* client = nullptr;
    GameConnection* serverSide = nullptr;
    CountingPlayer* member = nullptr;
    CountingPlayer* predicted = nullptr;
    // Ticks that ended with the two avatars at different places.
    U32 apartTicks = 0;
};

} // namespace

TEST_F(PlayerPrediction, FiveHundredRecordedMovesLeaveBothSidesTogetherWithoutCorrection) {
    U32 seed = 12345;
    for (U32 i = 0; i < 500; ++i) {
        seed = seed * 1103515245u + 12345u;
        MoveCommand move;
        move.y = (seed >> 16) % 4 == 0 ? 0.0f : 1.0f;
        move.x = (seed >> 20) % 3 == 0 ? -0.5f : 0.0f;
        tick(move);
        if (predictedPosition() != member->getPosition()) {
            ++apartTicks;
        }
    }
    EXPECT_EQ(apartTicks, 0u);
    EXPECT_EQ(predicted->getVelocity(), member->getVelocity());
    EXPECT_EQ(predicted->controlReads, 1u);
    // It went somewhere, over the step or along the wall.
    EXPECT_GT((member->getPosition() - Point3F(0, 0, 0.5f)).length(), 2.0f);
}

TEST_F(PlayerPrediction, AServerMoveOfTheAvatarCorrectsTheClients) {
    for (U32 i = 0; i < 10; ++i) {
        tick(MoveCommand());
    }
    Matrix44F moved;
    MathBackend::eulerToMatrix(Point3F(0, 0, 1.0f), moved);
    moved.setColumn(3, Point3F(10, -10, 0.5f));
    member->setTransform(moved);
    for (U32 i = 0; i < 10; ++i) {
        tick(MoveCommand());
    }
    EXPECT_GE(predicted->controlReads, 2u);
    const Point3F position = predictedPosition();
    EXPECT_NEAR(position.x, 10.0f, 1e-3f);
    EXPECT_NEAR(position.y, -10.0f, 1e-3f);
    EXPECT_EQ(position, member->getPosition());
    EXPECT_NEAR(predicted->getRotation().z, 1.0f, 1e-3f);
}

