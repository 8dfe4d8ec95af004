// GameConnection: the connection of every game session: the client's connection to the
// world server and each connection the server holds for one client. It adds the session
// values a client presents (member name, session token, teleport target, SKUs, asset set,
// CRC root-directory value), the protocol-version check of the handshake, the script
// callbacks of every connection event, and the game data at the head of each packet.
//
// Connect request, game part, after the base part (strings at most 255 characters, an
// unset text as the empty string):
//   user; u32 protocol version; u32 lowest accepted version; token; teleport target;
//   u32 SKU count, then the SKUs as u32 from the last to the first; u32 asset-set length
//   and its bytes (a request with more than 1023 is refused); u32 crcRootDirVal
// Connect accept, game part: u32 the agreed protocol version.
//
// Packets, game part, ahead of the base sections:
//   to the server:  1 bit first person; 32 bits control-state checksum; the move block
//                   (32 bits the first move's id, 5 bits the count, the moves' bits);
//                   1 bit field of view follows, then 8 bits of it
//   to a client:    32 bits the id of the first move the server has not consumed;
//                   1 bit flash or white-out follow (each a flag and a 7-bit unit float);
//                   1 bit control object ghost follows; 1 bit camera ghost follows;
//                   1 bit field of view follows, then 8 bits of it
#pragma once

#include "console/simObjectPtr.h"
#include "core/vector.h"
#include "game/moveManager.h"
#include "game/shapeBase.h"
#include "math/mMatrix.h"
#include "sim/netConnection.h"

class AudioProfile;
class GameBase;
class Player;
class SimDataBlock;

class GameConnection : public NetConnection {
public:
    DECLARE_CONOBJECT(GameConnection, NetConnection);

    static constexpr U32 ProtocolVersion = 11;
    static constexpr U32 MinRequiredProtocolVersion = 11;
    static constexpr U32 DisconnectReasonSize = 256;
    // The longest asset set a request may carry.
    static constexpr U32 MaxAssetSetLength = 1023;

    // A packet's record: the field of view it carried, -1 for none, and whether it carried
    // the whole state of the control object of that assignment.
    struct GamePacketNotify : PacketNotify {
        S32 cameraFov = -1;
        bool controlState = false;
        U32 controlAssignment = 0;
    };

    GameConnection() = default;
    ~GameConnection() override;

    bool isClassGameConnection() const override { return true; }
    void onRemove() override;
    // The base text, then "-" and the player object's name, or "(no player)".
    const char* debugString() override;

    // ---- Connection operations ----
    bool isRemoteCreatable() const override { return true; }
    void onPossiblyTimingOut() override;
    void onRestored() override;
    void onTimedOut() override;
    void onConnectTimedOut() override;
    void onDisconnect(const char* reason) override;
    void onConnectionRejected(const char* reason, const char* extra) override;
    void onConnectionEstablished(bool isInitiator) override;
    void handleStartupError(const char* errorText) override;
    void writeConnectRequest(BitStream& stream) override;
    bool readConnectRequest(BitStream& stream, const char** errorText) override;
    void readRemoteConnectRequest(NetInterface* netInterface, BitStream& stream) override;
    void writeConnectAccept(BitStream& stream) override;
    bool readConnectAccept(BitStream& stream, const char** errorText) override;
    PacketNotify* allocNotify() override { return new GamePacketNotify; }
    void readPacket(BitStream& stream) override;
    void writePacket(BitStream& stream, PacketNotify* notify) override;
    void packetReceived(PacketNotify* notify) override;
    void packetDropped(PacketNotify* notify) override;
    void connectionError(const char* errorText) override;

    // ---- Session ----
    // Answers the connect request waiting for the script: an empty reason accepts.
    void connectCallback(const char* reason, const char* extra);
    void setUser(const char* text) { setOwnedText(mUser, text); }
    void setToken(const char* text) { setOwnedText(mToken, text); }
    void setTeleportTarget(const char* text) { setOwnedText(mTeleportTarget, text); }
    void setAssetSet(const char* text) { setOwnedText(mAssetSet, text); }
    // "" when unset.
    const char* getUser() const { return textOrEmpty(mUser); }
    const char* getToken() const { return textOrEmpty(mToken); }
    const char* getTeleportTarget() const { return textOrEmpty(mTeleportTarget); }
    const char* getAssetSet() const { return textOrEmpty(mAssetSet); }
    S32 getCrcRootDirVal() const { return mCrcRootDirVal; }
    void setCrcRootDirVal(S32 value) { mCrcRootDirVal = value; }
    Vector<S32>& skus() { return mSkus; }
    void setDisconnectReason(const char* reason);
    bool isAIControlled() const { return mAIControlled; }
    // Server: the client's zone is ready for effects; client: its zone-in notice was sent.
    bool isZonedIn() const { return mZonedIn; }
    void setZonedIn(bool zonedIn) { mZonedIn = zonedIn; }

    // ---- Camera (gameConnectionCamera.cpp) ----
    // The camera object while set and not in first person, else the control object; the
    // camera object when there is no control object.
    ShapeBase* viewObject() const;
    // On a connection to the server the zoom jumps to the new camera's default view.
    void setCameraObject(ShapeBase* object);
    ShapeBase* getCameraObject() const { return mCameraObject.getObject(); }
    // The view object's camera, its first/third-person blend advanced by dt seconds, through
    // the chase ring when it is on; false without a view object.
    bool getControlCameraTransform(F32 dt, Matrix44F* transform);
    bool getControlCameraVelocity(Point3F* velocity);
    // The field of view of the view object's topmost mount, degrees.
    bool getControlCameraFov(F32* degrees);
    // Held to 1 .. 179; a change of its whole degrees is sent to the peer.
    bool setControlCameraFov(F32 degrees);
    bool isValidControlCameraFov(F32 degrees);
    F32 cameraPos() const { return mCameraPos; }
    // The delayed camera's ring of views, shared by all connections: false for no change,
    // for 0 (off) and for a size outside 0 .. MaxChaseCamSize, which keeps the ring.
    static constexpr S32 MaxChaseCamSize = 256;
    static bool setChaseCamSize(S32 size);

    // Fades to black (or back) over ms of simulation time; 0 or less jumps.
    void setBlackOut(bool toBlack, S32 ms);
    F32 getBlackOut() const;
    // Client: the control object's screen effects as the last packet gave them.
    F32 damageFlash() const { return mDamageFlash; }
    F32 whiteOut() const { return mWhiteOut; }

    // ---- Datablocks (gameConnectionDataBlocks.cpp) ----
    // Datablock events in flight during a transfer.
    static constexpr U32 DataBlocksInFlight = 16;
    // Server: sends the datablocks newer than those confirmed, then message 6.
    void transmitDataBlocks(U32 sequence);
    void setDataBlockSequence(U32 sequence) {
        mDataSequence = sequence;
        mDataBlocksDoneHeard = false;
    }
    U32 dataBlockSequence() const { return mDataSequence; }
    // Whether a datablock of that modification key still has to reach the client; a
    // written one counts as sent once the transfer completes.
    bool isDataBlockKeyNewer(U32 key) const { return key >= mSentKeyLimit; }
    void noteDataBlockKeyWritten(U32 key);
    // Server: a datablock event of the transfer of that sequence was judged; the next one
    // goes out, and after the last the transfer is done.
    void dataBlockDelivered(U32 index, U32 sequence);
    // Client: a received datablock joins the load queue.
    void pushDataBlock(SimDataBlock* block);
    // Client: preloads the queue in order, fetching missing files when allowed; the end
    // marker answers message 7.
    void loadNextDataBlock(bool downloadsAllowed);
    U32 dataBlockQueueSize() const { return mDataBlockLoadList.size(); }
    // Server: queues the mission's CRC for the client.
    void setMissionCRC(U32 crc);
    U32 getMissionCRC() const { return mMissionCRC; }
    void storeMissionCRC(U32 crc) { mMissionCRC = crc; }
    void handleConnectionMessage(U32 message, U32 sequence, U32 value) override;
    void fileDownloadSegmentComplete() override;

    // ---- Moves (gameConnectionMoves.cpp) ----
    // The client collects no move while more than this many wait for acknowledgement.
    static constexpr U32 MaxQueuedMovesToCollect = 45;
    static constexpr U32 MaxMoveCredit = 30;
    static constexpr U32 MaxMovesPerBlock = 30;
    // A move is sent this many times, the last queued one as often as needed.
    static constexpr U32 MoveSends = 4;
    // The client waits without predicting while this many predicted moves are unacknowledged.
    static constexpr U32 BacklogMoves = 30;
    // The server keeps the moves its credit can take and one more block.
    static constexpr U32 MaxServerQueuedMoves = MaxMoveCredit + MaxMovesPerBlock;
    static constexpr U32 MoveCountBits = 5;

    // Client: the move the input variables give; false while too many are queued.
    bool getNextMove(MoveCommand* move);
    // Client, once per client tick: collects a move and queues it.
    void collectMove();
    // Queues a copy with the next id and no sends.
    void pushMove(const MoveCommand& move);
    // Client: the moves not yet predicted. Server: the moves the credit allows (the rest
    // are dropped), which the credit pays for.
    virtual void getMoveList(MoveCommand** moves, U32* count);
    // Client: that many more moves are predicted. Server: that many are consumed.
    virtual void clearMoves(U32 count);
    virtual bool areMovesPending();
    // Client: every queued move predicted and at least 30 unacknowledged.
    bool isBacklogged();
    // Server: ticks of credit, at most 30; without a control object the queue empties.
    void addMoveCredit(U32 ticks);
    void writeMoveBlock(BitStream& stream);
    void readMoveBlock(BitStream& stream);
    // Server to client: the id of the first move not consumed; the client forgets the
    // moves before it.
    void writeMoveAck(BitStream& stream);
    void readMoveAck(BitStream& stream);
    U32 moveCount() const { return mMoveList.size(); }
    const MoveCommand& queuedMove(U32 index) const { return mMoveList[index]; }
    U32 firstMoveIndex() const { return mFirstMoveIndex; }
    U32 lastMoveAck() const { return mLastMoveAck; }
    U32 lastClientMove() const { return mLastClientMove; }
    U32 moveCredit() const { return mMoveCredit; }

    // The member's avatar, whose lagging flag follows the connection's time-outs.
    void setPlayerObject(Player* player);
    Player* getPlayerObject() const;
    // A recorded demo has played to its end: "demoPlaybackComplete" runs at the current
    // simulation time.
    void demoPlaybackComplete() override;

    // ---- Demo recording (gameConnectionDemo.cpp) ----
    // A collected move, as a 64-byte move record.
    static constexpr U32 DemoMoveBlock = 2;
    // While recording, the client sends a zero checksum this often, so that the server
    // answers with the whole control state and the recording holds it regularly.
    static constexpr U32 ForcedChecksumPeriodMs = 5000;
    void writeDemoState(BitStream& stream) override;
    bool readDemoState(BitStream& stream) override;
    // The client's path list (empty before game start); a read one replaces it.
    void writeDemoPaths(BitStream& stream) override;
    bool readDemoPaths(BitStream& stream) override;
    // A move block queues its move (and is recorded again while recording).
    void handleRecordedBlock(U32 type, U32 size, const void* data) override;
    // Makes this an established connection to the server that plays the file back; on
    // failure logs "Unable to open demo file %s." and deletes the connection.
    bool playDemo(const char* fileName);

    // The object this connection's client drives, also the scope object that decides what
    // is ghosted; the object's controlling client follows, and its script hears
    // "onControlObjectChanged".
    void setControlObject(ShapeBase* object);
    ShapeBase* getControlObject() const { return mControlObject.getObject(); }

    // Whether the member is at its avatar: a control object that is no camera, or a camera
    // orbiting something other than another member's avatar.
    bool isPresentAtBody() const;
    // The member's location: the control object's transform, or the render transform of
    // what its camera orbits; the identity (with an error) without a control object.
    Matrix44F getHere() const;

    // The objects of the connection's group (on the client its ghosts) sharing a type bit
    // with the mask that the camera sees: in front, within the view cone, within 15 units
    // unless selected or highlighted, and not hidden by terrain or interiors.
    S32 takeImpressions(U32 typeMask);

    // Server: asks the client to play the sound; a positioned one only when it is within
    // the profile's reach of the control object (always without one), without a transform
    // as a plain one.
    void play2D(AudioProfile* profile);
    void play3D(AudioProfile* profile, const Matrix44F* transform);

    // Client, once a frame: "setLagIcon" ("true") on the connection when no packet came for
    // longer than "Pref::Net::LagThreshold" ms, ("false") once packets come again.
    void detectLag();

    // The client's connection to the server when it is a game connection, else null.
    static GameConnection* getConnectionToServer();

    static void registerFields();
    static void registerGlobals();

    // "firstPerson", "Pref::Net::LagThreshold", "specialFog".
    static U8 smFirstPerson;
    static S32 smLagThresholdMs;
    static U8 smSpecialFog;

protected:
    bool mAIControlled = false;
    bool mZonedIn = false;

private:
    struct Request;

    static void setOwnedText(char*& field, const char* text);
    static const char* textOrEmpty(const char* text) { return text ? text : ""; }
    // Reads the game part into request; false when the datagram ends early or holds an
    // over-long string or SKU count.
    bool readRequestFields(BitStream& stream, Request& request);
    // Stores the request and checks its versions; the refusal text, or null.
    const char* takeRequest(Request& request);
    // "onConnectRequest" with the client's address, user and token.
    const char* raiseConnectRequest();
    // Server: "onDataBlocksDone", once for the sequence sent; a repeat is a counted refusal.
    void acknowledgeDataBlocks(U32 sequence);
    void writeServerPacketData(BitStream& stream, GamePacketNotify* notify);
    void readServerPacketData(BitStream& stream);
    void writeClientPacketData(BitStream& stream);
    void readClientPacketData(BitStream& stream);
    U32 controlStateChecksum();
    // The object's ghost index once the client has the ghost, else -1.
    S32 loadedGhostIndex(NetObject* object);
    void takePeerFov(F32 fov);
    void recordMove(const MoveCommand& move);
    void writeDemoFields(BitStream& stream);
    void writeDemoControl(BitStream& stream);
    bool readDemoDataBlocks(BitStream& stream);
    bool readDemoFields(BitStream& stream);
    bool readDemoControl(BitStream& stream);
    void writeScreenEffects(BitStream& stream, ShapeBase* control);
    void writeControlData(BitStream& stream, ShapeBase* control, GamePacketNotify* notify);
    void readScreenEffects(BitStream& stream);
    // False when the packet is in error.
    bool readControlData(BitStream& stream);
    template <class T> T* readGhostOf(BitStream& stream, const char* what);

    char* mUser = nullptr;
    char* mToken = nullptr;
    char* mTeleportTarget = nullptr;
    char* mAssetSet = nullptr;
    S32 mCrcRootDirVal = -1;
    Vector<S32> mSkus;
    char mDisconnectReason[DisconnectReasonSize] = {};
    NetInterface* mPendingInterface = nullptr;

    // Packet data.
    F32 mCameraPos = 0.0f; // 0 first person .. 1 third person
    bool mFovDirty = false;
    F32 mLastFov = 90.0f;
    U32 mClientChecksum = 0;
    F32 mDamageFlash = 0.0f;
    F32 mWhiteOut = 0.0f;
    U32 mLastPacketTimeMs = 0;
    F32 mCameraSpeed = 10.0f; // change of mCameraPos per second
    S32 mBlackoutDurationMs = 0;
    U32 mBlackoutStartMs = 0;
    bool mBlackoutToBlack = false;
    bool mLagShown = false;
    U32 mLastForcedChecksumTimeMs = 0;
    // Server: counts control-object assignments; the whole state of the current one has
    // reached the client in a delivered packet.
    U32 mControlAssignment = 0;
    bool mControlStateDelivered = false;

    // The debug text, cut at DebugTextSize characters.
    char mGameDebugText[DebugTextSize + 1] = {};
    // Names of the tagged-string table are looked up for the player's name.
    const char* playerNameText() const;

    // Datablock transfer. Server: every datablock whose key is below mSentKeyLimit has
    // been confirmed (keys start at 0, so a limit of 0 means none); mMaxKeyLimit is one
    // past the highest key written in the transfer under way. Client: the load queue, a
    // null entry ending each transfer.
    U32 mDataSequence = 0;
    // Server: the client said it loaded the datablocks of mDataSequence; a repeat is refused.
    bool mDataBlocksDoneHeard = false;
    U32 mSentKeyLimit = 0;
    U32 mMaxKeyLimit = 0;
    Vector<SimDataBlock*> mDataBlockLoadList;
    U32 mMissionCRC = 0;

    // Moves.
    Vector<MoveCommand> mMoveList;
    U32 mFirstMoveIndex = 0;
    U32 mLastMoveAck = 0;
    U32 mLastClientMove = 0;
    U32 mMoveCredit = MaxMoveCredit;
    SimObjectPtr<ShapeBase> mControlObject;
    SimObjectPtr<ShapeBase> mCameraObject;
    SimObjectPtr<Player> mPlayerObject;
};
