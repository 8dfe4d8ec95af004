// GameConnection: the move queue of both sides, the move block of the client's packets and
// the acknowledgement of the server's.
//
// Client: moves are queued as collected, each with the next id; each packet carries every
// queued move sent fewer than four times (at most 30), and the server's acknowledgement
// removes the moves before the id it names. Server: moves are appended as they arrive,
// each id once, and consumed one per tick of credit.
#include "game/gameConnection.h"

#include "core/bitStream.h"
#include "game/gameBase.h"

namespace {

constexpr U32 MoveIdBits = 32;

} // namespace

// ---- Queue --------------------------------------------------------------------------------

bool GameConnection::getNextMove(MoveCommand* move) {
    if (mMoveList.size() > MaxQueuedMovesToCollect) {
        return false;
    }
    *move = MoveManager::collect();
    return true;
}

// During playback the moves come from the recording.
void GameConnection::collectMove() {
    MoveCommand move;
    if (!isPlayingBack() && getNextMove(&move)) {
        pushMove(move);
        recordMove(move);
    }
}

void GameConnection::pushMove(const MoveCommand& move) {
    MoveCommand queued = move;
    queued.id = mFirstMoveIndex + mMoveList.size();
    queued.sendCount = 0;
    mMoveList.pushBack(queued);
}

void GameConnection::getMoveList(MoveCommand** moves, U32* count) {
    if (isConnectionToServer()) {
        const U32 queuedEnd = mFirstMoveIndex + mMoveList.size();
        const U32 start = mLastClientMove - mFirstMoveIndex;
        *count = mLastClientMove < queuedEnd ? queuedEnd - mLastClientMove : 0;
        *moves = *count ? &mMoveList[start] : nullptr;
        return;
    }
    *count = mMoveList.size() < mMoveCredit ? mMoveList.size() : mMoveCredit;
    mMoveCredit -= *count;
    mMoveList.setSize(*count);
    *moves = *count ? &mMoveList[0] : nullptr;
}

void GameConnection::clearMoves(U32 count) {
    if (isConnectionToServer()) {
        const U32 queuedEnd = mFirstMoveIndex + mMoveList.size();
        mLastClientMove = queuedEnd - mLastClientMove < count ? queuedEnd : mLastClientMove + count;
        return;
    }
    if (count >= mMoveList.size()) {
        mMoveList.clear();
        return;
    }
    while (count--) {
        mMoveList.eraseAt(0);
    }
}

bool GameConnection::areMovesPending() {
    if (isConnectionToServer()) {
        return mFirstMoveIndex + mMoveList.size() != mLastClientMove;
    }
    return !mMoveList.empty();
}

bool GameConnection::isBacklogged() {
    if (!isConnectionToServer()) {
        return false;
    }
    return mLastClientMove - mFirstMoveIndex == mMoveList.size() &&
           mMoveList.size() >= BacklogMoves;
}

void GameConnection::addMoveCredit(U32 ticks) {
    mMoveCredit = mMoveCredit + ticks > MaxMoveCredit ? MaxMoveCredit : mMoveCredit + ticks;
    if (!getControlObject()) {
        mMoveList.clear();
    }
}

// ---- Move block ---------------------------------------------------------------------------

void GameConnection::writeMoveBlock(BitStream& stream) {
    U32 start = 0;
    while (start < mMoveList.size() && mMoveList[start].sendCount >= MoveSends) {
        ++start;
    }
    if (start == mMoveList.size() && start > 0) {
        start = mMoveList.size() - 1;
    }
    U32 count = mMoveList.size() - start;
    count = count > MaxMovesPerBlock ? MaxMovesPerBlock : count;
    stream.writeUnsigned(mFirstMoveIndex + start, MoveIdBits);
    stream.writeUnsigned(count, MoveCountBits);
    for (U32 i = start; i < start + count; ++i) {
        ++mMoveList[i].sendCount;
        mMoveList[i].writeBits(&stream);
    }
}

// Moves already received are skipped; a block beyond the expected id is taken whole (the
// gap is lost for good). Moves past what the queue keeps still count as received.
void GameConnection::readMoveBlock(BitStream& stream) {
    U32 first = stream.readUnsigned(MoveIdBits);
    const U32 count = stream.readUnsigned(MoveCountBits);
    MoveCommand moves[1u << MoveCountBits];
    for (U32 i = 0; i < count; ++i) {
        moves[i].readBits(&stream);
    }
    if (stream.hasError()) {
        return;
    }
    const S64 known = S64(mLastMoveAck) - S64(first);
    U32 skip = 0;
    if (known < 0) {
        mLastMoveAck = first;
    } else {
        skip = U64(known) < count ? U32(known) : count;
    }
    for (U32 i = skip; i < count; ++i) {
        if (mMoveList.size() < MaxServerQueuedMoves) {
            moves[i].id = first + i;
            moves[i].sendCount = 0;
            mMoveList.pushBack(moves[i]);
        }
        ++mLastMoveAck;
    }
}

// ---- Acknowledgement ----------------------------------------------------------------------

void GameConnection::writeMoveAck(BitStream& stream) {
    stream.writeUnsigned(mLastMoveAck - mMoveList.size(), MoveIdBits);
}

// An acknowledgement is held to the moves this side has sent: a peer cannot make it drop
// moves it never received.
void GameConnection::readMoveAck(BitStream& stream) {
    U32 ack = stream.readUnsigned(MoveIdBits);
    if (stream.hasError()) {
        return;
    }
    U32 sent = 0;
    while (sent < mMoveList.size() && mMoveList[sent].sendCount > 0) {
        ++sent;
    }
    const U32 sentEnd = mFirstMoveIndex + sent;
    ack = ack > sentEnd ? sentEnd : ack;
    mLastMoveAck = ack > mFirstMoveIndex ? ack : mFirstMoveIndex;
    mLastClientMove = mLastClientMove > mLastMoveAck ? mLastClientMove : mLastMoveAck;
    const U32 acknowledged = mLastMoveAck - mFirstMoveIndex;
    for (U32 i = 0; i < acknowledged; ++i) {
        mMoveList.eraseAt(0);
    }
    mFirstMoveIndex = mLastMoveAck;
}
