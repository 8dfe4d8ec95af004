// BlockGameBase: its part of the ghost update, after StaticShape's: the configuration with
// the initial update, then the game state and the falling piece behind their bits. A
// client refuses (packet error, rest unread) a grid over 512 cells.
#include "game/blockGameBase.h"

#include "core/bitStream.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "game/blockGamePlayField.h"
#include "sim/netConnection.h"

namespace {

constexpr U32 UnitFloatBits = 16;
constexpr U32 FontSizeBits = 10;
constexpr F32 PointScale = 0.01f;
constexpr U32 MaxScore = (1u << BlockGameBase::ScoreBits) - 1;
constexpr U32 MaxLevel = (1u << BlockGameBase::LevelBits) - 1;

} // namespace

// The parent's data goes first and its return value is passed on unchanged. Each group after it is
// preceded by one bit saying whether it follows, so unpackUpdate must read the same fields in the
// same order and with the same bit counts; a change to one side needs the same change to the
// other.
U32 BlockGameBase::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 retry = Parent::packUpdate(connection, mask, stream);
    if (stream->writeBool((mask & InitialUpdateMask) != 0)) {
        stream->write(gameStationId);
        stream->writeTransformQuat(playFieldTransform);
        stream->writeTransformQuat(playFieldTransformNoPlayer);
        stream->writeSignedUnitFloat(playFieldScaleNoPlayer, UnitFloatBits);
        stream->writePackedPoint(cellStep, PointScale);
        stream->writePackedPoint(cellSize, PointScale);
        stream->writeBool(outline);
        stream->writeBool(fill);
        stream->writeTransformQuat(textTransform);
        stream->writeSignedUnitFloat(textScale, UnitFloatBits);
        stream->writeUnsigned(fontSize, FontSizeBits);
        stream->writeSizedString(getInternalNameText());
        stream->writeSizedString(texturesPath);
    }
    if (stream->writeBool((mask & GameStateMask) != 0)) {
        if (score > MaxScore) {
            Con::logError("total score too large! Wrapping to zero! %d -> 0 %s", S32(score),
                          debugString());
            // This changes the object's own score, not just the number being sent, so getScore
            // returns 0 afterwards too.
            score = 0;
        }
        if (level > MaxLevel) {
            Con::logError("level too large! %d %s", S32(level), debugString());
        }
        mField->pack(stream);
        mNextPiece->pack(stream);
        stream->writeUnsigned(mState, StateBits);
        stream->writeUnsigned(score, ScoreBits);
        // Levels count from 1, so one less is sent and unpackUpdate adds it back: level 1 travels
        // as 0.
        stream->writeUnsigned(level - 1, LevelBits);
    }
    // The falling piece has a bit of its own, so a move can be sent without repeating the grid.
    if (stream->writeBool((mask & PieceMask) != 0)) {
        mPiece->pack(stream);
    }
    return retry;
}

void BlockGameBase::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    // Once the parent has failed, the read position no longer matches the layout, so nothing more
    // is taken from the stream.
    if (stream->hasError() || NetConnection::getPacketError()[0]) {
        return;
    }
    if (stream->readBool()) {
        stream->read(&gameStationId);
        stream->readTransformQuat(playFieldTransform);
        stream->readTransformQuat(playFieldTransformNoPlayer);
        playFieldScaleNoPlayer = stream->readSignedUnitFloat(UnitFloatBits);
        stream->readPackedPoint(cellStep, PointScale);
        stream->readPackedPoint(cellSize, PointScale);
        outline = stream->readBool();
        fill = stream->readBool();
        stream->readTransformQuat(textTransform);
        textScale = stream->readSignedUnitFloat(UnitFloatBits);
        fontSize = stream->readUnsigned(FontSizeBits);
        char text[Stream::SizedStringBufferSize];
        stream->readSizedString(text);
        // One buffer serves both strings, so the name is handed on before the next read overwrites
        // it.
        setInternalNameText(text);
        stream->readSizedString(text);
        setTexturesPath(text);
    }
    if (stream->readBool()) {
        if (!mField->unpack(stream)) {
            // Setting the packet error is what tells a derived unpackUpdate to stop as well, since
            // the remaining bits of this block are left unread.
            NetConnection::setPacketErrorAt(__FILE__, __LINE__);
            return;
        }
        mNextPiece->unpack(stream);
        mState = GameState(stream->readUnsigned(StateBits));
        score = stream->readUnsigned(ScoreBits);
        level = stream->readUnsigned(LevelBits) + 1;
    }
    if (stream->readBool()) {
        mPiece->unpack(stream);
    }
}
