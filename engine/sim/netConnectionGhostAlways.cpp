// NetConnection: a ghosting session. It begins with the ghost-always phase: every
// scope-always object goes to the client as an ordered event and is loaded there in order,
// and the client answers with its datablock checksum; only then do ordinary ghost updates
// flow. Ending the session deletes every ghost on the client.
#include "sim/netConnection.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "console/simSet.h"
#include "core/log.h"
#include "core/resManager.h"
#include "sim/ghostAlwaysObjectEvent.h"

namespace {
const char* const NetConnectionGhostAlwaysGhostErrorSource = "netGhost";
} // namespace

// ---- Server -------------------------------------------------------------------------------

void NetConnection::activateGhosting(bool skipCacheable) {
    if (!hasGhostRecords()) {
        return;
    }
    // A non-zero value means that records are still in use. The previous session must have gone
    // through resetGhosting, which sets it back to 0, before a new one can begin.
    if (mGhostFreeIndex != 0) {
        Con::logError("NetConnection::activateGhosting: %d is already ghosting", S32(getId()));
        return;
    }
    SimSet* ghostAlways = Sim::ghostAlwaysSet();
    const U32 count = ghostAlways ? ghostAlways->size() : 0;
    // Scope-always objects take the highest indices, the others count up from 0.
    const U32 alwaysCount = count < MaxGhostCount ? count : MaxGhostCount;
    mGhostArray.clear();
    for (U32 position = 0; position < alwaysCount; ++position) {
        // With three members the records get the indices MaxGhostCount - 3 to MaxGhostCount - 1,
        // while arrayIndex holds the place in mGhostArray, here 0 to 2. The two numbers must not
        // be mixed up.
        GhostInfo* record = makeGhostRecord(MaxGhostCount - alwaysCount + position);
        record->arrayIndex = position;
        mGhostArray.pushBack(record);
    }
    mNextFreshIndex = 0;
    // Fresh indices end where the block for the scope-always objects begins, so an ordinary ghost
    // cannot take one of theirs.
    mFreshIndexLimit = MaxGhostCount - alwaysCount;
    mGhostingAllowed = true;
    // The first pass scopes the non-cacheable objects, which are sent even with skipCacheable; the
    // second pass scopes the rest.
    for (bool nonCacheablePass : {true, false}) {
        for (U32 i = 0; i < count; ++i) {
            SimObject* member = ghostAlways->at(i);
            if (!member->isClassNetObject()) {
                continue;
            }
            NetObject* object = static_cast<NetObject*>(member);
            if (object->isGhostable() && object->isNonCacheable() == nonCacheablePass) {
                scopeObject(object);
            }
        }
    }
    // The count is the size of the whole set, so fewer object events may follow: members that
    // cannot be ghosted are included, and so are cacheable ones that skipCacheable leaves out.
    postConnectionMessage(GhostAlwaysStarting, mGhostingSequence, count);
    // leaveUpdatingRegion changes the region this loop covers, so the end is read once and the
    // walk goes downwards. The index is signed so that it can fall below 0 and end the loop.
    for (S32 i = S32(mGhostZeroUpdateIndex) - 1; i >= 0; --i) {
        GhostInfo* record = mGhostArray[i];
        // The object travels whole in its own event, so no ordinary update may remain due for it.
        // The pending flag is set even when the event is skipped, and readyForNormalGhosts clears
        // it when the client answers.
        record->updateMask = 0;
        leaveUpdatingRegion(record);
        record->flags = (record->flags & ~GhostInfo::NotYetGhosted) | GhostInfo::GhostAlwaysPending;
        if (!skipCacheable || record->object->isNonCacheable()) {
            postNetEvent(new GhostAlwaysObjectEvent(record->object, record->index));
        }
    }
    postConnectionMessage(GhostAlwaysDone, mGhostingSequence, 0);
}

void NetConnection::endGhosting() {
    if (!hasGhostRecords()) {
        return;
    }
    mGhostingStarted = false;
    mGhostingAllowed = false;
    // The message carries the number of the session being ended, and the counter rises afterwards.
    // If session 4 ends, a late ReadyForNormalGhosts for 4 meets a counter of 5 and is refused.
    postConnectionMessage(EndGhosting, mGhostingSequence, 0);
    ++mGhostingSequence;
    resetGhosting();
}

// Every record goes free at once; the packets in flight forget the updates they carried.
void NetConnection::resetGhosting() {
    if (!hasGhostRecords()) {
        return;
    }
    // The counts are zeroed together with the notes, so a later verdict on one of these packets
    // does not look for notes that are gone.
    for (PacketNotify* notify = mNotifyHead; notify; notify = notify->next) {
        notify->ghostCount = 0;
    }
    mPacketGhostNotes.clear();
    for (U32 i = 0; i < mGhostFreeIndex; ++i) {
        GhostInfo* record = mGhostArray[i];
        if (record->object) {
            // The object is told to drop the record while the record's links are still intact;
            // they are cleared just below.
            record->object->detachGhostRecord(record);
        }
        record->object = nullptr;
        record->refs = nullptr;
        record->nextLookup = nullptr;
        record->updateMask = 0;
        record->flags = 0;
    }
    for (U32 i = 0; i < GhostLookupTableSize; ++i) {
        mGhostLookupTable[i] = nullptr;
    }
    mGhostZeroUpdateIndex = 0;
    mGhostFreeIndex = 0;
}

// ---- Connection messages ------------------------------------------------------------------

// Each ghosting message goes one way: those for a client need its ghosts, the answer for a
// server its ghost records.
void NetConnection::handleConnectionMessage(U32 message, U32 sequence, U32 value) {
    switch (message) {
    case GhostAlwaysDone:
    case EndGhosting:
    case GhostAlwaysStarting:
    case SendNextDownloadRequest:
    case FileDownloadSizeMessage:
        if (!mLocalGhosts) {
            setPacketErrorAt(NetConnectionGhostAlwaysGhostErrorSource, __LINE__);
            return;
        }
        break;
    case ReadyForNormalGhosts:
        if (!hasGhostRecords()) {
            setPacketErrorAt(NetConnectionGhostAlwaysGhostErrorSource, __LINE__);
            return;
        }
        break;
    // Other message numbers raise no error, and the second switch ignores them as well.
    default:
        break;
    }
    switch (message) {
    case GhostAlwaysStarting: {
        const Con::NumberText count{value};
        Con::executeObjectMethod(this, 2, "onGhostAlwaysStarted", count.text);
        break;
    }
    case GhostAlwaysDone:
        // The client takes over the server's session number here and returns it with
        // ReadyForNormalGhosts, where the server compares it with its own.
        mGhostingSequence = sequence;
        Con::executeObjectMethod(this, 1, "onGhostAlwaysDone");
        // An entry without an object marks the end of the phase. It queues behind the objects
        // still loading or waiting for files, so the answer to the server cannot overtake them.
        mGhostAlwaysLoadList.pushBack(GhostAlwaysLoad{nullptr, 0});
        if (mGhostAlwaysLoadList.size() == 1) {
            loadNextGhostAlwaysObject(true);
        }
        break;
    case EndGhosting:
        deleteLocalGhosts();
        break;
    case SendNextDownloadRequest:
    case FileDownloadSizeMessage:
        // For a size message the sequence argument holds the file's size in bytes, as sendFile
        // posts it there.
        handleDownloadMessage(message, sequence);
        break;
    case ReadyForNormalGhosts:
        // Taken once per ghosting of its sequence, after it began; others (a client's
        // repeats, or one of an earlier ghosting) are counted, not logged one by one.
        if (!mGhostingAllowed || mGhostingStarted || sequence != mGhostingSequence) {
            countRefusal(PeerRefusals::Kind::ConnectionMessage);
            return;
        }
        readyForNormalGhosts(S32(value));
        break;
    default:
        break;
    }
}

void NetConnection::readyForNormalGhosts(S32 clientChecksum) {
    // The script callback may delete this connection, so nothing below may run before the guard
    // has been checked.
    SimObjectPtr<NetConnection> guard(this);
    Con::executeObjectMethod(this, 1, "onGhostAlwaysObjectsReceived");
    if (guard.isNull()) {
        return;
    }
    Con::logInfo("Ghost Always objects received.");
    if (clientChecksum != 0) {
        Con::logDebug("received client CRC: %d", clientChecksum);
        // Only the server's own checksum, which its script sets, is a reference: a client's
        // value is never taken for it, and while it is unset there is nothing to compare.
        const S32 serverChecksum = Con::getVariableInt("$Server::DatablockCRC", 0);
        // A client value of 0 or -1 is not compared, nor is an unset server value. A mismatch is
        // only logged, and ghosting starts either way.
        if (serverChecksum != 0 && clientChecksum != -1 && serverChecksum != clientChecksum) {
            Con::logInfo("client cache CRC (%d) does not match server datablockCRC (%d)",
                         clientChecksum, serverChecksum);
        }
    }
    mGhostingStarted = true;
    for (U32 i = 0; i < mGhostFreeIndex; ++i) {
        GhostInfo* record = mGhostArray[i];
        if (record->flags & GhostInfo::GhostAlwaysPending) {
            record->flags &= ~(GhostInfo::GhostAlwaysPending | GhostInfo::Ghosting);
        }
    }
}

// ---- Client -------------------------------------------------------------------------------

bool NetConnection::queueGhostAlwaysObject(NetObject* object, U32 index) {
    if (!mLocalGhosts) {
        // This method takes over the object, so it must also delete it when refusing it.
        delete object;
        setPacketErrorAt(NetConnectionGhostAlwaysGhostErrorSource, __LINE__);
        return false;
    }
    object->setNetFlags(NetObject::IsGhost);
    object->setGhostIndex(S32(index));
    // When the server's end of the connection lives in the same process, the ghost is tied
    // directly to the server's object of the same index.
    if (NetConnection* server = mLocalPeer.getObject()) {
        object->setServerObject(server->serverGhostObjectAt(S32(index)));
    }
    mGhostAlwaysLoadList.pushBack(GhostAlwaysLoad{object, index});
    // A longer list means that an entry ahead is being loaded or waits for files; that run will
    // reach this one in its turn.
    if (mGhostAlwaysLoadList.size() == 1) {
        loadNextGhostAlwaysObject(true);
    }
    return true;
}

// The flag says whether a failed load may ask for files. After a download round it is true only if
// at least one file arrived, so an object that still fails when nothing came ends in an error
// instead of an endless series of requests.
void NetConnection::loadNextGhostAlwaysObject(bool downloadsAllowed) {
    ResManager* resources = ResManager::get();
    while (!mGhostAlwaysLoadList.empty()) {
        if (downloadsAllowed && resources) {
            resources->setMissingFileTracking(true);
        }
        if (resources) {
            // The list is emptied before each object, so what it holds after a failure was missed
            // by this object alone.
            resources->clearMissingFiles();
        }
        const GhostAlwaysLoad entry = mGhostAlwaysLoadList[0];
        if (!entry.object) {
            mGhostAlwaysLoadList.eraseAt(0);
            const S32 checksum = Con::getVariableInt("$Client::DatablockCRC", 0);
            Con::logDebugIn(Con::LogSystem::Network, "sending computed CRC: %d", checksum);
            // The marker has come to the front, so every object queued before it has been dealt
            // with and the server may begin ordinary updates.
            postConnectionMessage(ReadyForNormalGhosts, mGhostingSequence, U32(checksum));
            if (resources) {
                resources->setMissingFileTracking(false);
            }
            return;
        }
        setDownloadsMayFollow(downloadsAllowed);
        const bool added = entry.object->addToSim();
        setDownloadsMayFollow(false);
        if (!added) {
            Con::logErrorIn(Con::LogSystem::Communication,
                            "NetConnection::loadNextGhostAlwaysObject - failed to register "
                            "object: %s",
                            entry.object->debugString());
            // The general error is set only if addToSim gave none. When a download round starts,
            // downloadMissingFiles saves this text and clears the error; if the retry fails with
            // downloads not allowed, the saved text is put back.
            if (!getPacketError()[0]) {
                setPacketErrorAt(NetConnectionGhostAlwaysGhostErrorSource, __LINE__);
            }
            // The entry stays and is tried again once its files have arrived.
            downloadMissingFiles(downloadsAllowed);
            return;
        }
        if (resources) {
            resources->setMissingFileTracking(false);
            resources->clearMissingFiles();
        }
        addObject(entry.object);
        entry.object->cleanDirtyUnpackMasks();
        mGhostAlwaysLoadList.eraseAt(0);
        if (mLocalGhosts[entry.index]) {
            Con::logWarning("ignored second GhostAlwaysEvent for index: %d", S32(entry.index));
        } else {
            mLocalGhosts[entry.index] = entry.object;
            ++mGhostsActive;
        }
        // The limit on downloads applied to the retried object; the next one is tried for the
        // first time and may ask for its files.
        downloadsAllowed = true;
    }
}

void NetConnection::clearGhostAlwaysLoadList() {
    for (const GhostAlwaysLoad& entry : mGhostAlwaysLoadList) {
        // Queued objects have not been registered, so they are deleted directly, unlike the live
        // ghosts in deleteLocalGhosts. The end marker holds null, for which delete does nothing.
        delete entry.object;
    }
    mGhostAlwaysLoadList.clear();
}

void NetConnection::deleteLocalGhosts() {
    if (mLocalGhosts) {
        for (U32 i = 0; i < MaxGhostCount; ++i) {
            if (NetObject* ghost = mLocalGhosts[i]) {
                // The slot is emptied before the ghost goes, so code that runs during its deletion
                // does not find it in the table.
                mLocalGhosts[i] = nullptr;
                ghost->deleteSelf();
            }
        }
    }
    mGhostsActive = 0;
    clearGhostAlwaysLoadList();
}
