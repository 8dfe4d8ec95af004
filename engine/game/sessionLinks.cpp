// The game connections' answers to the tick lists, the datablock event and the effects that
// ask for the client's control object, installed as the program starts: the game library is
// linked whole, so every program with the game connections has them.
#include "console/sim.h"
#include "console/simGroup.h"
#include "game/clientControl.h"
#include "game/gameConnection.h"
#include "game/simDataBlockEvent.h"
#include "game/tickList.h"

namespace {

// The cast is unchecked: callers must pass a connection that really is a GameConnection.
GameConnection* asGameConnection(NetConnection* connection) {
    return static_cast<GameConnection*>(connection);
}

class GameTickConnections : public TickConnections {
public:
    // Both sides must agree: the shape names a controlling client, and that client's control
    // object is this very shape. A shape whose client has since moved to another object gets null,
    // so it is not driven by moves meant for the other one.
    NetConnection* drivingConnection(GameBase* object) override {
        ShapeBase* shape = dynamic_cast<ShapeBase*>(object);
        if (!shape) {
            return nullptr;
        }
        GameConnection* connection = shape->getControllingClient();
        return connection && connection->getControlObject() == shape ? connection : nullptr;
    }
    void getMoveList(NetConnection* connection, MoveCommand** moves, U32* count) override {
        asGameConnection(connection)->getMoveList(moves, count);
    }
    void clearMoves(NetConnection* connection, U32 count) override {
        asGameConnection(connection)->clearMoves(count);
    }
    void addMoveCredit(U32 ticks) override {
        SimGroup* clients = Sim::clientGroup();
        // The loop condition also covers a missing client group. Members that are not game
        // connections are skipped by the dynamic cast.
        for (U32 i = 0; clients && i < clients->size(); ++i) {
            if (GameConnection* connection = dynamic_cast<GameConnection*>(clients->begin()[i])) {
                connection->addMoveCredit(ticks);
            }
        }
    }
    NetConnection* serverConnection() override { return GameConnection::getConnectionToServer(); }
    bool isBacklogged(NetConnection* connection) override {
        return asGameConnection(connection)->isBacklogged();
    }
    // The control object is handed out only while the connection has moves pending; otherwise the
    // answer is null, even if a control object exists.
    GameBase* predictedObject(NetConnection* connection) override {
        GameConnection* game = asGameConnection(connection);
        return game->areMovesPending() ? game->getControlObject() : nullptr;
    }
    void collectMove(NetConnection* connection) override {
        asGameConnection(connection)->collectMove();
    }
    // Passing the constant through the interface lets the tick code use it without knowing
    // GameConnection.
    U32 demoMoveBlockType() override { return GameConnection::DemoMoveBlock; }
};

// The event asks game connections only.
class GameDataBlockTransfer : public DataBlockTransfer {
public:
    // These four methods only forward, through the unchecked cast, so the key and sequence
    // bookkeeping stays in the connection.
    bool isKeyNewer(NetConnection* connection, U32 key) override {
        return asGameConnection(connection)->isDataBlockKeyNewer(key);
    }
    void noteKeyWritten(NetConnection* connection, U32 key) override {
        asGameConnection(connection)->noteDataBlockKeyWritten(key);
    }
    void pushDataBlock(NetConnection* connection, SimDataBlock* block) override {
        asGameConnection(connection)->pushDataBlock(block);
    }
    void delivered(NetConnection* connection, U32 index, U32 sequence) override {
        asGameConnection(connection)->dataBlockDelivered(index, sequence);
    }
};

// All four answers start from the connection to the server. Without one there is no control
// object, the two yes-or-no questions give false, and cameraTransform fails.
class GameClientControl : public ClientControl {
public:
    SceneObject* controlObject() override { return control(); }
    // The chain is cut after 64 links, so a loop of controls ends.
    bool controlChainUsesEyePoint() override {
        ShapeBase* start = control();
        U32 guard = 0;
        // The walk starts at what the control object itself controls, so the eye-point setting of
        // the control object does not count. If A controls B and B controls A, 64 links are
        // visited and the answer is false unless one of the two uses the eye point.
        for (ShapeBase* object = start ? start->getControlObject() : nullptr; object && guard < 64;
             object = object->getControlObject(), ++guard) {
            if (object->usesEyePoint()) {
                return true;
            }
        }
        return false;
    }
    bool isFirstPersonView() override {
        ShapeBase* object = control();
        return object && object->isFirstPersonView();
    }
    // Without a connection this returns false and leaves the transform unwritten, so callers must
    // test the result before using it.
    bool cameraTransform(Matrix44F* transform) override {
        GameConnection* connection = GameConnection::getConnectionToServer();
        return connection && connection->getControlCameraTransform(0.0f, transform);
    }

private:
    static ShapeBase* control() {
        GameConnection* connection = GameConnection::getConnectionToServer();
        return connection ? connection->getControlObject() : nullptr;
    }
};

// The installer below hands out the addresses of these three objects. They have static storage, so
// the pointers stay good while the program runs, and they must stay defined above the installer,
// since objects in one source file are initialized in order of definition.
GameTickConnections gTickConnections;
GameDataBlockTransfer gDataBlockTransfer;
GameClientControl gClientControl;

// A registration record: the lower layers' defaults are constant, so this runs after them.
struct SessionLinksInstaller {
    // Defining the one global of this type runs the constructor during static initialization, so
    // no explicit call is needed.
    SessionLinksInstaller() {
        TickList::setConnections(&gTickConnections);
        SimDataBlockEvent::setTransfer(&gDataBlockTransfer);
        setClientControl(&gClientControl);
    }
} gSessionLinksInstaller;

} // namespace
