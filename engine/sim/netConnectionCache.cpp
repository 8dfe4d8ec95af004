// NetConnection: the mission cache. While caching, the client appends every datablock and
// cacheable ghost-always object it receives to a file beside the mission; a later visit
// replays the file instead, one record per main-loop iteration: phase 1 the datablocks,
// then (once the script calls loadCachePhase2) phase 3 the ghost-always objects.
//
// Layout, u32 in the file streams' byte order:
//   u32 low, u32 high  the mission file's last-write time with "-standalone", else 0, 0
//   datablock records  u32 length L < 2048, then L bytes of one SimDataBlockEvent
//   CacheStreamMark    written by stopCache when no ghost-always record came
//   u32 count          of the ghost-always records that follow
//   ghost records      u32 length L < 2048, then L bytes of one GhostAlwaysObjectEvent
// Each record is the event's pack into its own bit stream with an empty string history,
// so that it reads back alone.
#include "sim/netConnection.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "core/bitStream.h"
#include "core/crc.h"
#include "core/fileStream.h"
#include "core/log.h"
#include "core/resManager.h"
#include "platform/gameInterface.h"
#include "platform/platformFileSystem.h"
#include "platform/platformMessageBox.h"
#include "platform/platformString.h"
#include "sim/ghostAlwaysObjectEvent.h"

namespace {

const char* const CacheErrorSource = "netConnection";

// With no GameInterface the answer is false, so the header is written as 0, 0 and isUpToDate
// accepts the file unread.
bool isStandalone() {
    const GameInterface* application = GameInterface::existing();
    return application && application->isStandalone();
}

// The mission file's last-write time as the header holds it: 0 unless standalone.
FileTime headerTime(const char* missionPath, bool logMissing) {
    FileTime written = 0;
    // Looked up even when not standalone, so that a missing mission file is still logged although
    // the time would be dropped.
    if (!getFileTimes(missionPath, nullptr, &written)) {
        if (logMissing) {
            Con::logError("Missing mission file %s. Using 0-timestamp.", missionPath);
        }
        return 0;
    }
    return isStandalone() ? written : 0;
}

// The header matches the mission file; checked only when standalone with a mission file.
bool isUpToDate(FileStream& stream, const char* missionPath) {
    FileTime written = 0;
    if (!isStandalone() || !getFileTimes(missionPath, nullptr, &written)) {
        return true;
    }
    U32 low = 0;
    U32 high = 0;
    stream.seek(0);
    const bool read = stream.read(&low) && stream.read(&high);
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // Low 5 and high 1 give 4294967301.
    if (read && ((U64(high) << 32) | low) == written) {
        return true;
    }
    Con::logInfo("Mission cache out of date.");
    return false;
}

// The stream CRC of the whole file; an all-ones value reads as "no checksum" to scripts.
S32 checksumOf(Stream& stream) {
    const U32 crc = crc32OfStream(stream, InitialCrc);
    if (crc == 0xFFFFFFFFu) {
        Con::logWarning("NetConnection: mission cache checksum is -1, the value of no cache");
    }
    return S32(crc);
}

} // namespace

// Appends the tag and extension to the whole mission path: "a.mis" with tag "x" gives
// "a.misx.dbf". A null path returns false before anything is put in name.
bool NetConnection::cacheFileName(const char* missionPath, char* name, U32 nameSize) {
    return missionPath && formatBuffer(name, nameSize, "%s%s.dbf", missionPath,
                                       Con::getVariableValue("$Cache::ExtraNameTag")) >= 0;
}

// An open stream with mCaching set means writing; one with mCaching clear means replay. Resetting
// both here keeps a replaying connection from appending to the file it reads.
void NetConnection::closeCacheStream() {
    mCacheStream.reset();
    mCaching = false;
}

// ---- Writing ------------------------------------------------------------------------------

bool NetConnection::startCache(const char* missionPath) {
    // Zero stands for "no ghost-always record yet". A real count position is never zero, as the
    // 8-byte header and the marker come before it.
    mMarkPosition = 0;
    mGhostRecordsWritten = 0;
    closeCacheStream();
    char name[ResManager::PathBufferSize];
    ResManager* resources = ResManager::get();
    if (!resources || !cacheFileName(missionPath, name, sizeof(name))) {
        return false;
    }
    deleteFile(name);
    auto stream = std::make_unique<FileStream>();
    // Opened for reading too, because stopCache and getCacheCRC compute the checksum from this
    // same stream.
    if (!resources->createFileForWrite(*stream, name, File::ReadWrite)) {
        Con::logError("NetConnection::startCache: cannot create %s", name);
        return false;
    }
    const FileTime time = headerTime(missionPath, true);
    if (!stream->write(U32(time)) || !stream->write(U32(time >> 32))) {
        return false;
    }
    // The member takes the stream only after the header is written. After an earlier failure it
    // stays null and the cache methods do nothing.
    mCacheStream = std::move(stream);
    mCaching = true;
    return true;
}

// Packs into a local buffer first, so the length is known before anything reaches the file.
// Callers must have checked that mCacheStream is open.
void NetConnection::writeCacheRecord(NetEvent* event) {
    // Zeroed so that the spare byte counted in the length below is not stack garbage, which would
    // end up in the file and its checksum.
    U8 buffer[MaxCacheRecordBytes] = {};
    char history[BitStream::StringHistorySize] = {};
    BitStream record(buffer, sizeof(buffer));
    record.setStringHistory(history);
    event->pack(this, &record);
    // Rounds up, with a whole spare byte when the bits end on a byte boundary: 17 bits give 3, and
    // so do 16. The length is therefore never 0, a value readCacheRecord rejects.
    const U32 length = record.getBitPosition() / 8 + 1;
    // Tested before the length is written, so an event that does not fit leaves no partial record.
    // The limit is the one readCacheRecord applies.
    if (record.hasError() || length >= MaxCacheRecordBytes) {
        Con::logError("NetConnection: a %s does not fit a mission cache record; not cached",
                      event->getClassRep()->className());
        return;
    }
    mCacheStream->write(length);
    mCacheStream->writeBytes(length, buffer);
}

void NetConnection::cacheDatablockEvent(NetEvent* event) {
    if (mCaching && mCacheStream) {
        writeCacheRecord(event);
    }
}

// Datablock events must all be cached before the first call here: the marker is written once, and
// replay takes every record after it for a ghost-always object.
void NetConnection::cacheGhostAlwaysEvent(NetEvent* event) {
    if (!mCaching || !mCacheStream) {
        return;
    }
    if (mMarkPosition == 0) {
        mCacheStream->write(CacheStreamMark);
        // Remembers where the count goes. The zero written next holds its place until stopCache
        // knows the total.
        mMarkPosition = mCacheStream->tell();
        mCacheStream->write(U32(0));
    }
    writeCacheRecord(event);
    ++mGhostRecordsWritten;
}

S32 NetConnection::stopCache() {
    if (!mCaching || !mCacheStream) {
        return -1;
    }
    if (mMarkPosition == 0) {
        // Replay finds the end of the datablocks by the marker: write it with no records.
        mCacheStream->write(CacheStreamMark);
        mCacheStream->write(U32(0));
    } else {
        // Goes back over the placeholder: after three ghost records the 0 becomes 3. The position
        // is then in the middle of the file, so no record may be appended afterwards.
        mCacheStream->seek(mMarkPosition);
        mCacheStream->write(mGhostRecordsWritten);
    }
    // Buffered writes, the patched count among them, must be out before the file is read back for
    // its checksum.
    mCacheStream->flush();
    const S32 checksum = checksumOf(*mCacheStream);
    closeCacheStream();
    return checksum;
}

bool NetConnection::deleteCacheFile(const char* missionPath) {
    // The open stream may be on the very file about to be deleted, so it is closed first.
    closeCacheStream();
    char name[ResManager::PathBufferSize];
    if (!cacheFileName(missionPath, name, sizeof(name))) {
        return false;
    }
    // The resource manager forgets the file as well as the disk losing it; only the disk deletion
    // decides the result.
    if (ResManager* resources = ResManager::get()) {
        resources->removeFile(name);
    }
    return deleteFile(name);
}

// ---- Checksums ----------------------------------------------------------------------------

S32 NetConnection::getCacheCRC(const char* missionPath) {
    // With a stream open, a null or empty path asks for the checksum of that stream. Naming a
    // mission is refused with -1, the same value as for no usable cache.
    if (mCacheStream) {
        if (missionPath && missionPath[0]) {
            Con::logError("cannot open new mission cache for CRC check while caching");
            return -1;
        }
        mCacheStream->flush();
        return checksumOf(*mCacheStream);
    }
    char name[ResManager::PathBufferSize];
    FileStream stream;
    // The order matters: the name must be built before the open, and the file opened before its
    // header is compared. Failure at any step yields -1.
    if (!cacheFileName(missionPath, name, sizeof(name)) || !stream.open(name, File::Read) ||
        !isUpToDate(stream, missionPath)) {
        return -1;
    }
    return checksumOf(stream);
}

// ---- Replay -------------------------------------------------------------------------------

bool NetConnection::readCacheFile(const char* missionPath) {
    char name[ResManager::PathBufferSize];
    ResManager* resources = ResManager::get();
    if (!resources || !cacheFileName(missionPath, name, sizeof(name)) ||
        !resources->findWithCacheFallback(name)) {
        Con::logInfo("Cache file %s does not exist.", missionPath ? name : "");
        return false;
    }
    auto stream = std::make_unique<FileStream>();
    if (!stream->open(name, File::Read) || stream->size() == 0) {
        Con::logInfo("Invalid cache file(size %d). Removing %s", S32(stream->size()), name);
        // Closes the file before it is removed and deleted.
        stream.reset();
        resources->removeFile(name);
        deleteFile(name);
        return false;
    }
    isUpToDate(*stream, missionPath);
    // Skips the two header words. The seek is needed because isUpToDate may return without having
    // moved the stream, or after reading both.
    stream->seek(8);
    // Any earlier stream is given up only now that the new one has opened and is not empty. This
    // also ends caching.
    closeCacheStream();
    mCacheStream = std::move(stream);
    return true;
}

// Only opens the file and sets the phase; processCache then replays one record per call. On
// failure the packet error is set and the phase is left alone.
void NetConnection::loadCachePhase1(S32 sequence, const char* missionPath) {
    Con::logInfo("Reading from cache (Phase1)");
    if (!readCacheFile(missionPath)) {
        setPacketErrorAt(CacheErrorSource, __LINE__);
        return;
    }
    // Kept so that failCacheReplay can delete the right file later.
    mCacheMissionPath = missionPath;
    mCacheSequence = sequence;
    mCachePhase = CacheReplayingDataBlocks;
}

// Expects the stream to stand on the marker, where replayDataBlockRecord leaves it on reaching the
// end of the datablocks.
void NetConnection::loadCachePhase2() {
    Con::logInfo("Reading from cache (Phase2)");
    U32 mark = 0;
    if (!mCacheStream || !mCacheStream->read(&mark) || mark != CacheStreamMark ||
        !mCacheStream->read(&mGhostRecordsLeft)) {
        Con::logError("Stream corrupt, expected CACHE_STREAM_MARK and did not find it");
        setPacketError("Stream corrupt, expected CACHE_STREAM_MARK and did not find it");
        return;
    }
    // Named locals, so the number texts outlive the script call that is given pointers to them.
    // The argument count of 3 includes the function name.
    const Con::NumberText sequence{mCacheSequence};
    const Con::NumberText left{mGhostRecordsLeft};
    Con::executeFunction(3, "onCachePhase2Started", sequence.text, left.text);
    mCachePhase = CacheReplayingGhosts;
}

// Returns the record's length, CacheStreamMark at the marker, or 0. A 0 without a packet error
// means the stream ran out, which the callers judge differently; a 0 with one means a bad record.
U32 NetConnection::readCacheRecord(U8 (&record)[MaxCacheRecordBytes], const char* sizeError) {
    U32 length = 0;
    if (!mCacheStream->read(&length)) {
        return 0;
    }
    // Tested before the size check, so the marker reaches the caller as itself and no bytes are
    // read for it.
    if (length == CacheStreamMark) {
        return length;
    }
    // The length is checked before it is used to read, so a damaged value cannot overrun the
    // buffer. A stored length of 0 is an error, unlike a missing one.
    if (length == 0 || length >= MaxCacheRecordBytes || !mCacheStream->readBytes(length, record)) {
        setPacketError("%s", sizeError);
        return 0;
    }
    return length;
}

void NetConnection::replayDataBlockRecord() {
    U8 record[MaxCacheRecordBytes] = {};
    const U32 length = readCacheRecord(record, "Invalid size via loadCachePhase1");
    if (getPacketError()[0]) {
        return;
    }
    // Running out of data here is a failure, since stopCache puts a marker after the datablocks
    // even when there are no ghosts.
    if (length == 0) {
        setPacketError("end of cache stream");
        return;
    }
    if (length == CacheStreamMark) {
        // Steps back over the marker so that loadCachePhase2 can read and verify it: found at
        // offset 100, it leaves the position at 104, and this returns to 100.
        mCacheStream->seek(mCacheStream->tell() - sizeof(U32));
        // Set before the message, so that a handler starting phase 2 at once would not have its
        // phase overwritten. In this phase processCache does nothing.
        mCachePhase = CacheDataBlocksDone;
        handleConnectionMessage(DataBlocksDone, U32(mCacheSequence), 0);
        return;
    }
    NetEvent* event = dynamic_cast<NetEvent*>(AbstractClassRep::createByName("SimDataBlockEvent"));
    if (!event) {
        setPacketErrorAt(CacheErrorSource, __LINE__);
        return;
    }
    char history[BitStream::StringHistorySize] = {};
    BitStream stream(record, length);
    stream.setStringHistory(history);
    event->setSourceConnection(getId());
    // Holds the event through unpack and process; the decRef at the end gives the reference back
    // on the failure paths too.
    event->incRef();
    event->unpack(this, &stream);
    // An error reported by unpack itself is kept, being more specific; an overrun of the record
    // gets a general one. Either way the event is not processed.
    if (!getPacketError()[0] && stream.hasError()) {
        setPacketErrorAt(CacheErrorSource, __LINE__);
    }
    if (!getPacketError()[0]) {
        event->process(this);
    }
    event->decRef();
}

void NetConnection::replayGhostRecord() {
    U8 record[MaxCacheRecordBytes] = {};
    const U32 length = readCacheRecord(record, "Invalid size via loadCachePhase2");
    if (getPacketError()[0]) {
        return;
    }
    // The end of the stream is the normal finish here. It decides the end of replay, not
    // mGhostRecordsLeft.
    if (length == 0 || length == CacheStreamMark) {
        mCachePhase = CacheFinished;
        const Con::NumberText sequence{mCacheSequence};
        Con::executeFunction(2, "onCachePhase2Done", sequence.text);
        closeCacheStream();
        return;
    }
    GhostAlwaysObjectEvent* event = new GhostAlwaysObjectEvent;
    char history[BitStream::StringHistorySize] = {};
    BitStream stream(record, length);
    stream.setStringHistory(history);
    event->setSourceConnection(getId());
    event->incRef();
    event->unpack(this, &stream);
    if (!getPacketError()[0] && stream.hasError()) {
        setPacketErrorAt(CacheErrorSource, __LINE__);
    }
    if (!getPacketError()[0]) {
        event->process(this);
        // Keeps the unsigned count from wrapping to 4294967295 if the file holds more records than
        // its count says.
        if (mGhostRecordsLeft > 0) {
            --mGhostRecordsLeft;
        }
    }
    event->decRef();
}

void NetConnection::processCache() {
    if (!mCacheStream ||
        (mCachePhase != CacheReplayingDataBlocks && mCachePhase != CacheReplayingGhosts)) {
        return;
    }
    // Processing an event or running a script may delete this connection. The guard then turns
    // null and the error check below is skipped.
    SimObjectPtr<NetConnection> guard(this);
    // A message left from earlier work would otherwise pass for a failure of this record and
    // delete a good cache.
    clearPacketError();
    if (mCachePhase == CacheReplayingDataBlocks) {
        replayDataBlockRecord();
    } else {
        replayGhostRecord();
    }
    if (!guard.isNull() && getPacketError()[0]) {
        failCacheReplay();
    }
}

// A broken cache ends the program, and is deleted so that the next visit rebuilds it.
void NetConnection::failCacheReplay() {
    Con::logError("lastError during processCache: %s", getPacketError());
    clearPacketError();
    showInfoMessageBox("Error", "Orbly had a problem loading data; please close all instances "
                                "of Orbly and try again.");
    deleteCacheFile(mCacheMissionPath.c_str());
    // Stops processCache from going on, should there be no GameInterface to quit or should quit
    // return.
    mCachePhase = CacheFinished;
    if (GameInterface* application = GameInterface::existing()) {
        application->quit(-1);
    }
}
