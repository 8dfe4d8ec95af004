// NetConnection: one peer of a client/server session, a packet protocol that is also an
// object group. It decides when a data packet goes out (the send rate, its credit and the
// windows), keeps one notify record per data packet until its verdict, notices a silent
// peer, can simulate loss and latency, turns a malformed payload into a connection error,
// and lives in the process-wide connection list and, when networked, the address map.
//
// Life: construction (the rate preferences clamped); the handshake (NetInterface) or a
// local pair; onConnectionEstablished and onConnected (list and map); packets flow; removal
// (list left, every waiting notify judged dropped); destruction (pending list and map
// left). The derived game connection fills most of the callbacks.
#pragma once

#include "console/simGroup.h"
#include "console/simObjectPtr.h"
#include "core/vector.h"
#include "platform/netAddress.h"
#include "sim/challengeDigest.h"
#include "sim/connectionProtocol.h"
#include "sim/ghostInfo.h"
#include "sim/ghostNoteQueue.h"
#include "sim/netObject.h"
#include "sim/peerRequests.h"

#include <memory>
#include <string>

class NetEvent;
class NetInterface;
class NetStringCache;
class FileStream;
class Stream;
struct NetEventRecord;

class NetConnection : public SimGroup, public ConnectionProtocol {
public:
    DECLARE_CONOBJECT(NetConnection, SimGroup);

    enum ConnectionFlag : U32 {
        ConnectionToServer = 0x1,    // this process is the client on it
        LocalClientConnection = 0x4, // the server half of a local pair
        NetworkConnection = 0x8,     // has a peer address: pings, the address map
    };
    enum HandshakeState : U32 {
        NotConnecting = 0,
        AwaitingChallengeResponse = 1,
        AwaitingConnectResponse = 3,
    };
    // How a connect request's base part turned out.
    enum class RequestCheck { Valid, Refused, Malformed };

    // One per data packet sent and not yet judged, oldest first: the events and ghost
    // updates it carried. Derived connections keep more per packet.
    struct PacketNotify {
        virtual ~PacketNotify() = default;
        U32 sendTimeMs = 0;
        NetEventRecord* events = nullptr;
        // The ghost updates it carried: the first ghostCount of the connection's notes
        // while it is the oldest packet waiting (mPacketGhostNotes).
        U32 ghostCount = 0;
        PacketNotify* next = nullptr;
    };

    // The messages of the connection itself (ConnectionMessageEvent).
    enum ConnectionMessage : U32 {
        GhostAlwaysDone = 0,      // to a client: the ghost-always objects are all sent
        ReadyForNormalGhosts = 1, // to the server: they are loaded; the datablock checksum
        EndGhosting = 2,          // to a client: delete every ghost
        GhostAlwaysStarting = 3,  // to a client: the number of ghost-always objects
        SendNextDownloadRequest = 4,
        FileDownloadSizeMessage = 5,
        DataBlocksDone = 6,
        DataBlocksDownloadDone = 7,
    };

    // Ghost records of a server connection and local ghosts of a client connection.
    static constexpr U32 MaxGhostCount = 16384;
    // A server connection makes its records in blocks of this many, as its scope grows.
    static constexpr U32 GhostRecordBlockSize = 64;
    static constexpr U32 GhostIndexBits = 14;
    static constexpr U32 GhostLookupTableSize = 16384;
    // Ordered events in flight beyond the newest fully delivered one.
    static constexpr S32 MaxOrderedEventsInFlight = 126;
    // Room a packet must have left for an event or a ghost update to begin. An entry larger
    // than its estimate is reported only when it carried its packet past the packet's size:
    // one that still fitted (a media screen's first update, a ghost-always object) is sound.
    static constexpr U32 EventEstimateBits = 521;
    static constexpr U32 DataBlockEventEstimateBits = 980;
    static constexpr U32 GhostEstimateBits = 322;
    static constexpr U32 GhostWarningBits = 204;
    static constexpr U32 ScopeQueryPeriodMs = 256;

    static constexpr U32 PacketErrorSize = 256;
    static constexpr U32 MaxSendCreditMs = 1000;

    NetConnection();
    ~NetConnection() override;

    bool isClassNetConnection() const override { return true; }
    void onRemove() override;

    // ---- Protocol operations ----
    // Drops, delays or sends the packet as the simulated network parameters say.
    void sendPacket(BitStream& stream) override;
    void keepAlive() override;
    void onEstablished() override {}
    void handleNotify(bool delivered) override;
    void handlePacket(BitStream& stream) override;

    // ---- Connection operations, in their fixed order ----
    virtual bool isRemoteCreatable() const { return false; }
    virtual void onPossiblyTimingOut() {}
    virtual void onRestored() {}
    virtual void onTimedOut() {}
    virtual void onConnectTimedOut() {}
    virtual void onDisconnect(const char* reason) {}
    virtual void onConnectionRejected(const char* reason, const char* extra) {}
    virtual void onConnectionEstablished(bool isInitiator) {}
    virtual void handleStartupError(const char* errorText) {}
    // The base part: the class group and its class checksum, u32 each.
    virtual void writeConnectRequest(BitStream& stream);
    // The local form: false with errorText "CHR_INVALID" when the base part differs.
    virtual bool readConnectRequest(BitStream& stream, const char** errorText);
    // The remote form: a differing base part is rejected with "CHR_INVALID", a malformed
    // one deletes the connection unanswered; derived classes go on to accept or reject.
    virtual void readRemoteConnectRequest(NetInterface* netInterface, BitStream& stream);
    virtual void writeConnectAccept(BitStream& stream) {}
    virtual bool readConnectAccept(BitStream& stream, const char** errorText) { return true; }
    // Joins the connection list and, when networked, the address map.
    virtual void onConnected();
    virtual PacketNotify* allocNotify() { return new PacketNotify; }
    // The payload sections: events, then ghost updates.
    virtual void readPacket(BitStream& stream);
    virtual void writePacket(BitStream& stream, PacketNotify* notify);
    virtual void packetReceived(PacketNotify* notify);
    virtual void packetDropped(PacketNotify* notify);
    // A payload was malformed: the text says how.
    virtual void connectionError(const char* errorText) {}
    // A ConnectionMessageEvent arrived.
    virtual void handleConnectionMessage(U32 message, U32 sequence, U32 value);
    // A recorded demo played to its end.
    virtual void demoPlaybackComplete() {}

    // Reads the base part of a connect request: class group and checksum.
    RequestCheck readBaseConnectRequest(BitStream& stream);
    // The remote form of that: true when the base part is valid; otherwise the request is
    // rejected ("CHR_INVALID") or, when malformed, the connection deleted unanswered.
    bool checkRemoteBaseRequest(NetInterface* netInterface, BitStream& stream);

    // Deletes a connection made for a request that turned out malformed: it is ignored
    // whole, so nothing is sent for it and no script hears of it.
    void discard();
    bool isDiscarded() const { return mDiscarded; }

    // ---- Sending ----
    // The send decision of one time event: the rate and its credit when ticked, the send
    // window, and the acknowledgement backlog, which lets a packet go at any time.
    void maybeSendPacket(bool replaying, bool tick);
    // Hands the bytes to the local peer or sends them as one datagram.
    void sendNow(const U8* bytes, U32 length);
    // True when the peer is considered gone: silent through every ping, or holding the
    // verdict of a data packet for longer than the ping time-out times its retries (a peer
    // that never acknowledges would make everything sent to it wait for good). Otherwise
    // pings a peer silent for too long.
    bool checkPeerAlive(U32 nowMs);

    // ---- Events ----
    // Queues an event; false, with the event deleted, while the connection takes none or
    // when the event would take its send queues past "Pref::Net::MaxQueuedEvents" events or
    // "Pref::Net::MaxQueuedBytes" bytes: the connection then ends at its next send pass.
    bool postNetEvent(NetEvent* event);
    void postConnectionMessage(U32 message, U32 sequence, U32 value);
    void setAcceptsEvents(bool on) { mAcceptsEvents = on; }
    bool acceptsEvents() const { return mAcceptsEvents; }
    // Releases every queued, waiting and delivered-early event.
    void clearEvents();
    S32 nextSendEventSeq() const { return mNextSendEventSeq; }
    S32 nextReceiveEventSeq() const { return mNextReceiveEventSeq; }
    S32 lastAckedEventSeq() const { return mLastAckedEventSeq; }
    // What waits in the two send queues (not yet in a packet, or back from a lost one).
    U32 queuedEventCount() const { return mQueuedEventCount; }
    U32 queuedEventBytes() const { return mQueuedEventBytes; }
    // Ordered events waiting for their predecessors.
    U32 waitingOrderedEventCount() const;
    // The widened sequence of a 7-bit one, against the next sequence to process.
    static S32 widenSequence(U32 sequenceBits, S32 nextReceiveSeq);

    // ---- Tagged strings (netConnectionStrings.cpp) ----
    // Makes the cache of tagged texts shared with the peer, or drops it with every id it
    // holds. A connection made without one makes it when it first needs it.
    void setStringCacheEnabled(bool on);
    NetStringCache* stringCache();
    // The id's cache slot, posting the slot's new text to the peer when the id is new to
    // it; known tells whether the peer has acknowledged it.
    U32 mapString(U32 id, bool* known);
    // A tagged text's id is made sure to be in the cache, so that later events may name it.
    void checkString(const char* text);
    // 1 bit id present; then 1 bit known with the 5-bit slot, or the text itself.
    void writeTaggedString(BitStream& stream, U32 id);
    // The mirror: the id read, which carries one engine reference for the caller; 0 for none.
    U32 readTaggedString(BitStream& stream);

    // ---- Ghosts ----
    // Makes a server connection keep ghost records (or frees them all); records are made
    // as the objects in scope need them.
    void allocGhostRecords(bool on);
    // Creates (or frees) the local ghosts of a client connection: all empty.
    void allocLocalGhosts(bool on);
    // The class group whose class numbers this connection's packets carry.
    U32 netClassGroup() const { return mNetClassGroup; }
    bool hasGhostRecords() const { return mGhostLookupTable != nullptr; }
    bool hasLocalGhosts() const { return mLocalGhosts != nullptr; }
    // Puts the object in scope: an existing record is marked, else a free one taken.
    void scopeObject(NetObject* object);
    // Scopes the object and keeps it in scope ("scopeToClient"), or lets it go again.
    void keepInScope(NetObject* object);
    void releaseFromScope(NetObject* object);
    // Marks the record for removal: it forgets its object, and its ghost goes at the next
    // update.
    void detachObject(GhostInfo* record);
    void setScopeObject(NetObject* object) { mScopeObject = object; }
    NetObject* scopeObject() const { return mScopeObject.getObject(); }
    // Starts a ghosting session: the ghost-always phase.
    void activateGhosting(bool skipCacheable);
    void endGhosting();
    void resetGhosting();
    bool isGhostingAllowed() const { return mGhostingAllowed; }
    bool isGhostingStarted() const { return mGhostingStarted; }
    U32 ghostingSequence() const { return mGhostingSequence; }
    void setGhostingSequence(U32 sequence) { mGhostingSequence = sequence; }
    // The object's ghost index on this connection; -1 when it has none (yet).
    S32 getGhostIndex(NetObject* object);
    NetObject* clientGhostAt(S32 index) const;
    NetObject* serverGhostObjectAt(S32 index) const;
    GhostInfo* ghostRecordAt(S32 index) const;
    // The object's record on this connection, or null.
    GhostInfo* findGhostRecord(NetObject* object) const;
    S32 ghostsActive() const { return mGhostsActive; }
    U32 ghostUsedCount() const { return mGhostFreeIndex; }
    U32 ghostUpdatingCount() const { return mGhostZeroUpdateIndex; }
    // Loads the ghost-always objects waiting in order; the end marker sends the checksum.
    void loadNextGhostAlwaysObject(bool downloadsAllowed);
    // Queues a ghost-always object for loading (it becomes a ghost of this connection).
    bool queueGhostAlwaysObject(NetObject* object, U32 index);
    // The object's changed state bits join what the record has to send, or leave it.
    void addPendingBits(GhostInfo* record, U32 bits);
    void clearPendingBits(GhostInfo* record, U32 bits);
    // A local ghost is being deleted: its slot empties.
    void forgetLocalGhost(NetObject* ghost);

    // An object of the class number read next (classId), of the given class type; null when
    // the creation fails, and with the packet error set at the source's line (and classId -1)
    // when the number is not one of the class table.
    ConsoleObject* readClassInstance(BitStream& stream, U32 classType, const char* errorSource,
                                     U32 errorLine, S32& classId);
    // Packet room: whether bits more fit before the stream's end, whether the position is
    // past it, and whether an entry just written fits whole with tailBits still to come.
    static bool hasRoomForBits(const BitStream& stream, U32 bits);
    static bool hasPassedEnd(const BitStream& stream);
    static bool entryFits(const BitStream& stream, U32 tailBits);
    // Whether an entry of entryBits just written outgrew its estimate and the packet's size.
    static bool overranEstimate(const BitStream& stream, U32 entryBits, U32 estimateBits);
    // Takes a packet's ghost reference out of its record's list.
    static void unlinkGhostRef(GhostRef* ref);

    // The process-wide count of scope passes since the last full one.
    static U32 smScopePassCounter;

    // ---- State ----
    U32 getConnectionFlags() const { return mConnectionFlags; }
    void setConnectionFlag(U32 flag, bool on);
    bool isConnectionToServer() const { return (mConnectionFlags & ConnectionToServer) != 0; }
    bool isNetworkConnection() const { return (mConnectionFlags & NetworkConnection) != 0; }
    bool isLocalConnection() const { return !mLocalPeer.isNull(); }
    // Set once the mission's paths were sent: later path changes follow to this client.
    bool arePathsSent() const { return mPathsSent; }
    void setPathsSent(bool sent) { mPathsSent = sent; }
    void setLocalPeer(NetConnection* peer) { mLocalPeer = peer; }
    const NetAddress& getNetAddress() const { return mAddress; }
    void setNetAddress(const NetAddress& address) { mAddress = address; }
    // "local" for a local connection, else "IP:a.b.c.d:port".
    void describeAddress(char (&text)[NetAddressTextSize]) const;
    U32 getProtocolVersion() const { return mProtocolVersion; }
    void setProtocolVersion(U32 version) { mProtocolVersion = version; }
    F32 getRoundTripTime() const { return mRoundTripTime; }
    F32 getPacketLoss() const { return mPacketLoss; }
    void setSimulatedNetParams(F32 packetLoss, S32 latencyMs);
    U32 getSendCredit() const { return mSendCredit; }
    U32 getPingCount() const { return mPingCount; }
    bool isInConnectionList() const { return mInConnectionList; }

    // ---- Handshake state (kept by NetInterface) ----
    U32 getHandshakeSeq() const { return mHandshakeSeq; }
    U32 getHandshakeState() const { return mHandshakeState; }

    // ---- Process-wide ----
    // The connections in order of connection.
    static const Vector<NetConnection*>& connectionList() { return smConnectionList; }
    // The networked connection of the address, or null.
    static NetConnection* findByAddress(const NetAddress& address);
    // The client's connection to the server, or null.
    static NetConnection* getConnectionToServer() { return smConnectionToServer.getObject(); }
    static void setConnectionToServer(NetConnection* connection);
    // The server half of the local pair, or null.
    static NetConnection* getLocalClientConnection() { return smLocalClientConnection.getObject(); }
    static void setLocalClientConnection(NetConnection* connection);

    // The packet error: one process-wide text, empty while the payload being read is good.
    static void setPacketError(const char* format, ...) ENV_PRINTF_FORMAT(1, 2);
    // "invalid packet - file:line".
    static void setPacketErrorAt(const char* file, U32 line);
    static const char* getPacketError() { return smPacketError; }
    static void clearPacketError() { smPacketError[0] = '\0'; }

    // "checkMaxRate": the rate and size preferences held to their ranges, the send periods
    // recomputed.
    static void checkMaxRate();
    static U32 sendPeriodToServerMs() { return smSendPeriodToServerMs; }
    static U32 sendPeriodToClientMs() { return smSendPeriodToClientMs; }

    // ---- A client's requests ----
    // A refusal of the client's request, counted instead of echoed (PeerRefusals).
    void countRefusal(PeerRefusals::Kind kind) { mRefusals.count(kind, S32(getId())); }
    U32 refusalCount(PeerRefusals::Kind kind) const { return mRefusals.total(kind); }
    // The dynamic-content orders this client gave.
    RequestRate& contentOrderRate() { return mContentOrderRate; }

    // ---- File download (netConnectionDownload.cpp) ----
    static constexpr U32 MaxRequestPaths = 31;
    static constexpr U32 MaxChunkBytes = 63;
    static constexpr U32 ChunksInFlight = 32;
    // The largest file a client accepts from a server.
    static constexpr U32 MaxDownloadBytes = 64u * 1024u * 1024u;
    // Client: drops the paths now found (also below "dc/cache"); with none left the round
    // is complete, else the next request goes out.
    void requestNextFiles();
    // Server: starts sending the file; false, with an empty chunk sent, when it may not.
    // Null: nothing of the request could be sent.
    bool sendFile(const char* path);
    void sendNextChunk();
    bool isSendingFile() const { return mSentFile != nullptr; }
    // Client: the bytes of one chunk of the file being received.
    void chunkReceived(const U8* data, U32 length);
    // A download round ended: the interrupted ghost-always load resumes.
    virtual void fileDownloadSegmentComplete();
    // A load failed. With downloads allowed and files missing, the files are requested and
    // the packet error kept for later: true, wait for the round. Otherwise the error stands
    // (the kept one when downloads are not allowed) and false.
    bool downloadMissingFiles(bool downloadsAllowed);
    U32 filesDownloaded() const { return mFilesDownloaded; }
    const Vector<char*>& missingFileList() const { return mMissingFileList; }
    // Set while a load may leave files missing for a download (datablock preloads read it).
    static bool downloadsMayFollow() { return smDownloadsMayFollow; }
    static void setDownloadsMayFollow(bool on) { smDownloadsMayFollow = on; }

    // ---- Mission cache (netConnectionCache.cpp) ----
    // The file: 8 bytes the mission file's time ("-standalone" only, else 0); datablock
    // records; CacheStreamMark; a u32 count of ghost-always records; those records. Each
    // record is a u32 length below MaxCacheRecordBytes and the event's packed bits.
    static constexpr U32 CacheStreamMark = 0xC0FFEE0;
    static constexpr U32 MaxCacheRecordBytes = 2048;
    enum CachePhase : U32 {
        CacheIdle = 0,
        CacheReplayingDataBlocks = 1,
        CacheDataBlocksDone = 2,
        CacheReplayingGhosts = 3,
        CacheFinished = 4,
    };
    // The mission path, "$Cache::ExtraNameTag" when set, ".dbf"; false when too long.
    static bool cacheFileName(const char* missionPath, char* name, U32 nameSize);
    bool startCache(const char* missionPath);
    // The finished file's checksum; -1 when no cache was being written.
    S32 stopCache();
    bool deleteCacheFile(const char* missionPath);
    // The checksum of the mission's cache file, or of the open stream for an empty path;
    // -1 when there is none or it is out of date.
    S32 getCacheCRC(const char* missionPath);
    bool readCacheFile(const char* missionPath);
    void loadCachePhase1(S32 sequence, const char* missionPath);
    void loadCachePhase2();
    // One replay step: one record; an error ends the program so that the cache is rebuilt.
    void processCache();
    bool isCaching() const { return mCaching; }
    // A received event joins the cache being written.
    void cacheDatablockEvent(NetEvent* event);
    void cacheGhostAlwaysEvent(NetEvent* event);
    // The main loop advances the replay in the two replaying phases.
    U32 missionCacheState() const { return mCachePhase; }
    void advanceCacheLoad() { processCache(); }

    // ---- Demo recording (netConnectionDemo.cpp) ----
    // A demo file: u32 protocol version, u32 the start block's size and the start block
    // (writeDemoState), then blocks: a u16 header with the type in its top 4 bits and the
    // data size in its low 12, and the data. Derived connections add block types from 2.
    enum DemoBlockType : U32 {
        DemoPacketBlock = 0,   // a packet received from the peer
        DemoSendTickBlock = 1, // a send tick that passed the rate limit
    };
    static constexpr U32 DemoBlockTypeLimit = 16;
    static constexpr U32 DemoBlockSizeLimit = 4096;
    static constexpr U32 DemoReadBufferBytes = 1500;
    bool startDemoRecord(const char* fileName);
    void stopDemoRecord();
    // Appends a block while recording; types and sizes beyond the limits are not recorded.
    void recordBlock(U32 type, U32 size, const void* data);
    // False when the file cannot be opened or its start block does not read.
    bool replayDemo(const char* fileName);
    // Hands the next block to handleRecordedBlock. At the end of the file (or a damaged
    // block) demoPlaybackComplete runs, the connection deletes itself and false is returned.
    bool readNextBlock();
    virtual void handleRecordedBlock(U32 type, U32 size, const void* data);
    bool isRecording() const { return mDemoWriteStream != nullptr; }
    bool isPlayingBack() const { return mDemoReadStream != nullptr; }
    // The type of the block readNextBlock hands over next.
    U32 nextBlockType() const { return mNextBlockType; }
    // The start block: the protocol state, then the connection's (netConnectionDemo.cpp).
    void writeDemoState(BitStream& stream) override;
    bool readDemoState(BitStream& stream) override;
    // The paths of moving objects, after the statistics: the network layer has none; the
    // game connection writes its side's path list.
    virtual void writeDemoPaths(BitStream&) {}
    virtual bool readDemoPaths(BitStream&) { return true; }
    // Records the packet while recording, then reads it.
    void processRawPacket(BitStream& stream) override;
    // Grows a start block being written, so that the next entry fits.
    static void ensureDemoRoom(BitStream& stream);

    static void registerGlobals();

    // The preferences and statistics bound to script.
    static S32 smPacketRateToServer;
    static S32 smPacketRateToClient;
    static S32 smPacketSize;
    static S32 smPingRetries;
    static S32 smPingTimeoutMs;
    static S32 smMaxQueuedEvents;
    static S32 smMaxQueuedBytes;
    static S32 smBytesSent;
    static S32 smGhostUpdates;

protected:
    // The class group whose class ids this connection uses.
    U32 mNetClassGroup = 0;

private:
    friend class NetInterface;

    void leaveConnectionList();
    void leaveAddressMap();
    void freeNotifies();
    // The events and ghost updates a packet carried go, judged neither way.
    void releasePacketRecords(PacketNotify* notify);

    // Events (netConnectionEvents.cpp).
    void writeEvents(BitStream& stream, PacketNotify* notify);
    void readEvents(BitStream& stream);
    void eventsDelivered(PacketNotify* notify);
    void eventsDropped(PacketNotify* notify);
    // Writes one event's entry; false, with the stream rewound, when it does not fit.
    bool writeEventEntry(BitStream& stream, NetEventRecord* record, S32 previousSequence,
                         bool packetEmpty);
    NetEvent* readEventEntry(BitStream& stream);
    void processWaitingEvents();

    // Downloads (netConnectionDownload.cpp).
    // Messages 4 and 5; the size is message 5's sequence value.
    void handleDownloadMessage(U32 message, U32 sizeBytes);
    void saveDownloadedFile();
    void closeSentFile();
    void clearMissingFileList();
    void dropFirstMissingFile();

    // Mission cache (netConnectionCache.cpp).
    void closeCacheStream();
    // The record's bits, written by the event's pack, as one record.
    void writeCacheRecord(NetEvent* event);
    void replayDataBlockRecord();
    void replayGhostRecord();
    // Reads one record into the buffer: its length, 0 at the end of the stream, or the
    // marker itself.
    U32 readCacheRecord(U8 (&record)[MaxCacheRecordBytes], const char* sizeError);
    void failCacheReplay();

    // Demo recording (netConnectionDemo.cpp).
    void readBlockHeader();
    void closeDemoReadStream();
    void writeDemoEvents(BitStream& stream);
    void writeDemoGhosts(BitStream& stream);
    bool readDemoEvents(BitStream& stream);
    bool readDemoGhosts(BitStream& stream);

    // Ghosts (netConnectionGhosts.cpp).
    void writeGhosts(BitStream& stream, PacketNotify* notify);
    void layOutWeighed(U32 from, U32 to, bool sortFirst);
    void ghostReadPacket(BitStream& stream);
    void ghostsDelivered(PacketNotify* notify);
    void ghostsDropped(PacketNotify* notify);
    void runScopeQuery();
    // One entry; false, with the stream rewound and the record unchanged, when it does not
    // fit. The packet's note of it is filled, to be linked once the packet is written.
    bool writeGhostEntry(BitStream& stream, GhostInfo* record, U32 indexBits, bool packetEmpty,
                         GhostRef& note);
    bool readGhostEntry(BitStream& stream, U32 indexBits);
    void freeGhostRecord(GhostInfo* record);
    // The record of the index, its block made when there is none yet.
    GhostInfo* makeGhostRecord(U32 index);
    // A free record at the end of the array, made with the next index not yet in it; false
    // when every index is.
    bool growGhostArray();
    void freeGhostRecordBlocks();
    // The oldest packet's notes: linked to their records, or unlinked and dropped.
    void keepPacketNotes(PacketNotify* notify, const GhostRef* notes, U32 count);
    void releaseGhostRefs(PacketNotify* notify);
    void dropOldestPacketNotes(PacketNotify* notify);
    void enterUpdatingRegion(GhostInfo* record);
    void leaveUpdatingRegion(GhostInfo* record);
    void swapGhostPositions(U32 a, U32 b);
    void deleteLocalGhosts();
    void clearGhostAlwaysLoadList();
    // The client has loaded the ghost-always objects: ordinary updates may flow.
    void readyForNormalGhosts(S32 clientChecksum);

    // A packet being written ran into an entry that no packet can hold, or the send queues
    // overflowed: the connection ends at its next send pass.
    void setWriteError(const char* format, ...) ENV_PRINTF_FORMAT(2, 3);
    // Ends the connection on a write error; true when there was one.
    bool endOnWriteError();
    // Whether the event fits the send queues' limits; past them the connection is to end.
    bool hasQueueRoomFor(const NetEvent* event);
    // The send queues' count and bytes, as records enter and leave them.
    void countQueued(NetEvent* event, bool entering);
    char mWriteError[PacketErrorSize] = {};

    U32 mConnectionFlags = 0;
    U32 mLastSendTimeMs = 0;
    F32 mRoundTripTime = 0.0f;
    F32 mPacketLoss = 0.0f;
    S32 mSimLatencyMs = 0;
    F32 mSimPacketLoss = 0.0f;
    U32 mProtocolVersion = 0;
    U32 mSendCredit = 0;
    bool mInConnectionList = false;
    bool mDiscarded = false;
    bool mWasConnected = false; // joined the list once: the address map is left at the end
    SimObjectPtr<NetConnection> mLocalPeer;
    NetAddress mAddress = {};
    U32 mPingCount = 0;
    U32 mLastHeardTimeMs;
    PacketNotify* mNotifyHead = nullptr;
    PacketNotify* mNotifyTail = nullptr;
    U32 mHandshakeSeq = 0;
    U32 mChallengeDigest[ChallengeDigestWords] = {};
    U32 mHandshakeState = NotConnecting;
    U32 mHandshakeTries = 0;
    U32 mHandshakeSentAtMs = 0;

    std::unique_ptr<NetStringCache> mStringCache;

    // Events.
    NetEventRecord* mOrderedSendHead = nullptr;
    NetEventRecord* mOrderedSendTail = nullptr;
    NetEventRecord* mUnorderedSendHead = nullptr;
    NetEventRecord* mUnorderedSendTail = nullptr;
    NetEventRecord* mOrderedReceiveList = nullptr;
    NetEventRecord* mOrderedDeliveryList = nullptr;
    bool mAcceptsEvents = true;
    bool mPathsSent = false;
    S32 mNextSendEventSeq = 0;
    S32 mNextReceiveEventSeq = 0;
    S32 mLastAckedEventSeq = -1;
    U32 mQueuedEventCount = 0;
    U32 mQueuedEventBytes = 0;

    PeerRefusals mRefusals;
    RequestRate mContentOrderRate;

    // Ghosts, server side: the array's regions are [0, mGhostZeroUpdateIndex) with updates
    // to send, [.., mGhostFreeIndex) the other used records, then the free ones made so far.
    // The scope-always objects take the highest indices, the others count up from 0: the
    // array grows by the next of those (mNextFreshIndex) below the scope-always ones
    // (mFreshIndexLimit). The records stand in blocks by index, made when first needed.
    Vector<GhostInfo*> mGhostArray;
    GhostInfo* mGhostRecordBlocks[MaxGhostCount / GhostRecordBlockSize] = {};
    GhostInfo** mGhostLookupTable = nullptr;
    U32 mNextFreshIndex = 0;
    U32 mFreshIndexLimit = MaxGhostCount;
    // The ghost notes of the packets waiting for their verdict, oldest packet first.
    GhostNoteQueue mPacketGhostNotes;
    U32 mGhostZeroUpdateIndex = 0;
    U32 mGhostFreeIndex = 0;
    bool mGhostingAllowed = false;
    bool mGhostingStarted = false;
    U32 mGhostingSequence = 0;
    SimObjectPtr<NetObject> mScopeObject;
    U32 mLastScopeTimeMs = 0;
    CameraScopeQuery mScopeQuery;
    // Client side.
    NetObject** mLocalGhosts = nullptr;
    S32 mGhostsActive = 0;
    struct GhostAlwaysLoad {
        NetObject* object; // null: the end marker
        U32 index;
    };
    Vector<GhostAlwaysLoad> mGhostAlwaysLoadList;

    // Download, client side: the paths to fetch (memoryAlloc copies), the file being
    // received (always the first path) and the error of the load that waits for them.
    Vector<char*> mMissingFileList;
    Vector<U8> mDownloadBuffer;
    U32 mDownloadSize = 0;
    U32 mDownloadPosition = 0;
    U32 mFilesDownloaded = 0;
    char mLastFileError[PacketErrorSize] = {};
    // Server side: the file being sent.
    Stream* mSentFile = nullptr;
    U32 mSentFileSize = 0;
    U32 mSentFilePosition = 0;

    // Mission cache.
    std::unique_ptr<FileStream> mCacheStream;
    bool mCaching = false;
    U32 mMarkPosition = 0;
    U32 mGhostRecordsWritten = 0;
    U32 mCachePhase = CacheIdle;
    U32 mGhostRecordsLeft = 0;
    S32 mCacheSequence = -1;
    std::string mCacheMissionPath;

    // Demo recording and playback.
    std::unique_ptr<FileStream> mDemoWriteStream;
    Stream* mDemoReadStream = nullptr; // the resource manager's, closed through it
    bool mDemoBlockPending = false;    // the next block's header was read
    U32 mNextBlockType = 0;
    U32 mNextBlockSize = 0;

    static bool smDownloadsMayFollow;
    static Vector<NetConnection*> smConnectionList;
    static SimObjectPtr<NetConnection> smConnectionToServer;
    static SimObjectPtr<NetConnection> smLocalClientConnection;
    static char smPacketError[PacketErrorSize];
    static U32 smSendPeriodToServerMs;
    static U32 smSendPeriodToClientMs;
};
