// GameConnection: the datablock transfer. The server sends every datablock newer than those
// the client confirmed, 16 events in flight, each delivery releasing the next, and after
// the last one message 6; the client registers or updates each, preloads them in order
// (fetching missing files when allowed) and answers message 7, on which the server's script
// hears "onDataBlocksDone".
#include "game/gameConnection.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/sim.h"
#include "console/simDatablock.h"
#include "core/log.h"
#include "core/resManager.h"
#include "game/gameConnectionEvents.h"
#include "game/simDataBlockEvent.h"

namespace {
// Names the place of a preload failure when the datablock gave no error text of its own.
const char* const DataBlockErrorSource = "gameConnection";
constexpr U32 PreloadErrorSize = 256;
} // namespace

// ---- Server -------------------------------------------------------------------------------

void GameConnection::noteDataBlockKeyWritten(U32 key) {
    // The limit lies one past the highest key written: key 41 raises it to 42, and a lower key
    // written later leaves it there.
    if (key + 1 > mMaxKeyLimit) {
        mMaxKeyLimit = key + 1;
    }
}

void GameConnection::transmitDataBlocks(U32 sequence) {
    setDataBlockSequence(sequence);
    SimGroup* group = Sim::dataBlockGroup();
    const U32 total = group ? group->size() : 0;
    U32 first = 0;
    // The scan stops at the first newer block and everything behind it is sent, so it leaves out
    // just the confirmed blocks only while the group is in order of modified key.
    while (first < total &&
           !isDataBlockKeyNewer(static_cast<SimDataBlock*>(group->at(first))->getModifiedKey())) {
        ++first;
    }
    // With nothing newer, or no group at all, no delivery would ever trigger the closing message,
    // so it is sent here.
    if (first == total) {
        postConnectionMessage(DataBlocksDone, sequence, 0);
        return;
    }
    // Counting restarts from the confirmed limit, so keys noted during an unfinished transfer do
    // not carry over.
    mMaxKeyLimit = mSentKeyLimit;
    // This opens the window. With first 10 and total 40 it posts 10 to 25; the delivery of 10 then
    // releases 26, and that of 23 releases 39, the last.
    for (U32 i = first; i < total && i < first + DataBlocksInFlight; ++i) {
        postNetEvent(
            new SimDataBlockEvent(static_cast<SimDataBlock*>(group->at(i)), i, total, sequence));
    }
}

void GameConnection::dataBlockDelivered(U32 index, U32 sequence) {
    // A late delivery from an earlier transfer must not release blocks into the current one or
    // confirm its keys.
    if (sequence != mDataSequence) {
        return;
    }
    SimGroup* group = Sim::dataBlockGroup();
    const U32 total = group ? group->size() : 0;
    if (index + 1 == total) {
        // Keys count as confirmed only once the last block is delivered, so a transfer cut short
        // is sent again from the old limit.
        mSentKeyLimit = mMaxKeyLimit;
        postConnectionMessage(DataBlocksDone, sequence, 0);
    }
    if (index + DataBlocksInFlight < total) {
        SimDataBlock* next = static_cast<SimDataBlock*>(group->at(index + DataBlocksInFlight));
        postNetEvent(new SimDataBlockEvent(next, index + DataBlocksInFlight, total, sequence));
    }
}

void GameConnection::setMissionCRC(U32 crc) {
    if (!isConnectionToServer()) {
        postNetEvent(new SetMissionCRCEvent(crc));
    }
}

// ---- Messages -----------------------------------------------------------------------------

void GameConnection::handleConnectionMessage(U32 message, U32 sequence, U32 value) {
    if (isConnectionToServer() && message == DataBlocksDone) {
        // The null entry marks the end of the list. Queued behind the blocks still waiting, it
        // delays the answer until they are all loaded.
        mDataBlockLoadList.pushBack(nullptr);
        mDataSequence = sequence;
        // A longer list means an earlier entry is still waiting, and the load that resumes there
        // will reach the marker.
        if (mDataBlockLoadList.size() == 1) {
            loadNextDataBlock(true);
        }
    } else if (!isConnectionToServer() && message == DataBlocksDownloadDone) {
        acknowledgeDataBlocks(sequence);
    }
    Parent::handleConnectionMessage(message, sequence, value);
}

// The script hears once per sequence that the client has the datablocks; a client's
// repeats and stale sequences are counted.
void GameConnection::acknowledgeDataBlocks(U32 sequence) {
    if (sequence != mDataSequence || mDataBlocksDoneHeard) {
        countRefusal(PeerRefusals::Kind::ConnectionMessage);
        return;
    }
    // Set before the script is called, so the flag already holds while the script runs.
    mDataBlocksDoneHeard = true;
    const Con::NumberText text{sequence};
    Con::executeObjectMethod(this, 2, "onDataBlocksDone", text.text);
}

// ---- Client -------------------------------------------------------------------------------

void GameConnection::pushDataBlock(SimDataBlock* block) {
    mDataBlockLoadList.pushBack(block);
    // Only the first entry starts a load. Later ones wait behind it, so the preload order stays
    // the order of arrival.
    if (mDataBlockLoadList.size() == 1) {
        loadNextDataBlock(true);
    }
}

// Works from the front of the list until it is empty, the end marker is answered or a block fails
// to preload. Demo playback passes false, so the block at the front cannot start a download.
void GameConnection::loadNextDataBlock(bool downloadsAllowed) {
    ResManager* resources = ResManager::get();
    while (!mDataBlockLoadList.empty()) {
        if (downloadsAllowed && resources) {
            resources->setMissingFileTracking(true);
            // Clearing before each block ties the list of missing files to that block alone.
            resources->clearMissingFiles();
        }
        SimDataBlock* block = mDataBlockLoadList[0];
        if (!block) {
            mDataBlockLoadList.eraseAt(0);
            postConnectionMessage(DataBlocksDownloadDone, mDataSequence, 0);
            if (resources) {
                resources->setMissingFileTracking(false);
            }
            return;
        }
        char error[PreloadErrorSize] = {};
        // The permission is raised only around the preload call and withdrawn whatever its result.
        setDownloadsMayFollow(downloadsAllowed);
        const bool loaded = block->preloadResources(false, error, sizeof(error));
        setDownloadsMayFollow(false);
        if (!loaded) {
            if (error[0]) {
                setPacketError("%s", error);
            } else {
                setPacketErrorAt(DataBlockErrorSource, __LINE__);
            }
            // The entry stays and is preloaded again once its files have arrived.
            downloadMissingFiles(downloadsAllowed);
            return;
        }
        if (resources) {
            resources->setMissingFileTracking(false);
        }
        mDataBlockLoadList.eraseAt(0);
        // A ban on downloads covers only the block being retried; the blocks after it may fetch
        // files again.
        downloadsAllowed = true;
    }
}

void GameConnection::fileDownloadSegmentComplete() {
    if (!mDataBlockLoadList.empty()) {
        // Another fetch is allowed only if the last one brought a file. Otherwise the block is
        // tried with downloads off, which keeps a file that cannot be had from being requested
        // without end.
        loadNextDataBlock(filesDownloaded() > 0);
    }
    Parent::fileDownloadSegmentComplete();
}
