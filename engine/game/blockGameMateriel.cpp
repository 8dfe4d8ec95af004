// BlockGameMateriel: contact and group matching of a landed piece, the blow-ups and
// cascades at the next spawn, its drop intervals, station text and play style on the wire.
#include "game/blockGameMateriel.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "core/vector.h"
#include "game/blockGamePlayField.h"
#include "game/blockGameTheGrind.h"
#include "sim/netConnection.h"

#include <algorithm>
#include <cstdio>

IMPLEMENT_CO_NETOBJECT(BlockGameMateriel);

namespace {

// Ticks for each level, read by dropIntervalTicks with the level capped at 10, so the table needs
// entries 0 to 10. Level 1 gives 24, level 5 gives 12, and level 10 or higher gives 3.
const U32 DropIntervals[] = {24, 24, 20, 17, 15, 12, 10, 9, 8, 5, 3};

struct Neighbour {
    Point2I step;
    U32 outline; // the segment of the neighbour that faces the piece cell
};
// The four side neighbours must come first, because without matchDiagonals only the first four
// entries are used. As an example of the facing segment, the cell below, {0, -1}, gets its top
// edge, 0x20.
const Neighbour Neighbours[] = {
    {{0, -1}, 0x20},  {{-1, 0}, 0x80}, {{1, 0}, 0x800}, {{0, 1}, 0x200},
    {{-1, -1}, 0x40}, {{1, -1}, 0x10}, {{-1, 1}, 0x100}, {{1, 1}, 0x400},
};

} // namespace

BlockGameMateriel::BlockGameMateriel() {
    playField().setExtent(BlockGameTheGrind::Columns, BlockGameTheGrind::Rows);
    playField().setVisibleSize(BlockGameTheGrind::Columns, BlockGameTheGrind::VisibleRows);
}

void BlockGameMateriel::registerFields() {
    Parent::registerFields();
    beginFieldGroup("BlockGameMateriel");
    declareScalarField("totalPieces", TypeU32, Offset(totalPieces, BlockGameMateriel));
    declareScalarField("ticksAfterNewLines", TypeU32,
                       Offset(ticksAfterNewLines, BlockGameMateriel));
    declareScalarField("ticksAfterBlowUp", TypeU32, Offset(ticksAfterBlowUp, BlockGameMateriel));
    declareScalarField("matchThreshhold", TypeU32, Offset(matchThreshhold, BlockGameMateriel));
    declareScalarField("matchDiagonals", TypeBool, Offset(matchDiagonals, BlockGameMateriel));
    declareScalarField("playStyle", TypeU32, Offset(playStyle, BlockGameMateriel));
    endFieldGroup("BlockGameMateriel");
    setupPieceDictionary();
}

void BlockGameMateriel::registerGlobals() {
    ShapeBase::registerGlobals();
}

U32 BlockGameMateriel::markedCount() {
    U32 count = 0;
    for (U32 i = 0; i < playField().cellCount(); ++i) {
        count += playField().getCell(i, PlayField::MarkedMask) != 0;
    }
    return count;
}

// Unless the style is GroupCascades, one call clears the contact outlines, removes the marked
// blocks and spawns. In that style a call that removed something spawns nothing: the fallen blocks
// are searched for new groups, which a later call removes in turn. The next piece comes on the
// first call that finds nothing to remove.
void BlockGameMateriel::newPiece() {
    PlayField& field = playField();
    if (playStyle != GroupCascades) {
        field.setAllCells(0, PlayField::OutlineMask);
        field.removeMarked(PlayField::MarkedMask, collapse);
        Parent::newPiece();
    } else if (field.removeMarked(PlayField::MarkedMask, true) > 0) {
        searchCascades();
    } else {
        Parent::newPiece();
    }
    markDirty(GameStateMask);
}

// The matching reads the piece's position, so the piece is reset only after it. The script
// callback comes last and finds the landed grid and the new drop timer in place.
void BlockGameMateriel::finishCurrentPiece() {
    PlayField frame;
    const bool hasFrame = mPiece->takeFrame(frame);
    if (hasFrame) {
        frame.setOffset(0, 0);
    }
    if (playStyle == ContactMatching) {
        matchContacts(hasFrame ? frame : PlayField());
    } else if (playStyle == GroupMatching || playStyle == GroupCascades) {
        matchGroups(hasFrame ? frame : PlayField());
    }
    markDirty(GameStateMask);
    *mPiece = ActivePiece();
    callback("onFinishedPiece");
}

// Contacts are gathered before the piece is merged, so its own cells never count as neighbours. A
// contact is a pair of piece cell and equal-coloured neighbour: a cell touching two such
// neighbours is added twice, and one more contact elsewhere then meets the default threshold of 3.
void BlockGameMateriel::matchContacts(const PlayField& frame) {
    PlayField& field = playField();
    const Point2I origin(mPiece->x, mPiece->y);
    Vector<Point2I> contacts;
    for (S32 fx = S32(frame.width()) - 1; fx >= 0; --fx) {
        for (S32 fy = S32(frame.height()) - 1; fy >= 0; --fy) {
            const U32 colour = frame.getCell(fx, fy, PlayField::ColorMask);
            if (colour == 0) {
                continue;
            }
            const Point2I at(origin.x + fx, origin.y + fy);
            for (U32 i = 0; i < (matchDiagonals ? 8u : 4u); ++i) {
                const Point2I next(at.x + Neighbours[i].step.x, at.y + Neighbours[i].step.y);
                if (field.contains(next) && field.getCell(next, PlayField::ColorMask) == colour) {
                    contacts.pushBack(at);
                    field.setCell(next, Neighbours[i].outline, Neighbours[i].outline);
                }
            }
        }
    }
    field.overlay(frame, origin, false, PlayField::ColorMask);
    if (contacts.size() < matchThreshhold) {
        mDropTimer = ticksAfterNewLines;
        return;
    }
    mDropTimer = ticksAfterBlowUp;
    for (const Point2I& at : contacts) {
        // A cell of the piece can lie outside the grid while its neighbour is inside, so it is
        // tested before a flood starts from it.
        if (field.contains(at)) {
            field.floodFill(at, field.getCell(at, PlayField::ColorMask), PlayField::MarkedMask,
                            PlayField::ColorMask, PlayField::MarkedMask, matchDiagonals);
        }
    }
    // This style adds the count to totalPieces and passes it to onPiecesBlewUp, where matchGroups
    // adds it to score. Only a registered server object calls the script, so a client's ghost does
    // not.
    const U32 marked = markedCount();
    totalPieces += marked;
    if (isServerObject() && isProperlyAdded()) {
        const Con::NumberText text{U32(marked)};
        Con::executeObjectMethod(this, 2, "onPiecesBlewUp", text.text);
    }
}

// Unlike matchContacts, this merges the piece first, so that its cells count towards the group.
// With a threshold of 5, a four-cell piece landing beside one block of its colour makes a group of
// 5 and is marked.
void BlockGameMateriel::matchGroups(const PlayField& frame) {
    PlayField& field = playField();
    const Point2I origin(mPiece->x, mPiece->y);
    field.overlay(frame, origin, false, PlayField::ColorMask);
    bool any = false;
    for (S32 fx = S32(frame.width()) - 1; fx >= 0; --fx) {
        for (S32 fy = S32(frame.height()) - 1; fy >= 0; --fy) {
            const Point2I at(origin.x + fx, origin.y + fy);
            if (!frame.getCell(fx, fy, PlayField::ColorMask) || !field.contains(at)) {
                continue;
            }
            const U32 colour = field.getCell(at, PlayField::ColorMask);
            if (colour == 0) {
                continue;
            }
            // With a value and mask of 0 the flood changes nothing and just gives the group's
            // size; the second flood marks the group once the size is enough.
            const U32 size = field.floodFill(at, colour, 0, PlayField::ColorMask, 0,
                                             matchDiagonals);
            if (size >= matchThreshhold) {
                field.floodFill(at, colour, PlayField::MarkedMask, PlayField::ColorMask,
                                PlayField::MarkedMask, matchDiagonals);
                any = true;
            }
        }
    }
    // Several cells of the piece may flood the same group, so the score comes from the marked
    // cells, each counted once, and not from a sum of sizes.
    score += markedCount();
    mDropTimer = any ? ticksAfterBlowUp : 0;
}

// Searches the whole field, since blocks anywhere may have fallen. Marked cells are skipped, so a
// group is marked once, from the first of its cells reached. newPiece has just removed the earlier
// marks, so markedCount gives this round's blocks alone. Without a match the drop timer is left as
// it was.
void BlockGameMateriel::searchCascades() {
    PlayField& field = playField();
    for (S32 x = S32(field.width()) - 1; x >= 0; --x) {
        for (S32 y = S32(field.height()) - 1; y >= 0; --y) {
            const U32 value = field.getCell(x, y);
            if ((value & PlayField::ColorMask) == 0 || (value & PlayField::MarkedMask)) {
                continue;
            }
            const Point2I at(x, y);
            const U32 size = field.floodFill(at, value, 0, PlayField::ColorMask, 0, matchDiagonals);
            if (size >= matchThreshhold) {
                field.floodFill(at, value, PlayField::MarkedMask, PlayField::ColorMask,
                                PlayField::MarkedMask, matchDiagonals);
                mDropTimer = ticksAfterBlowUp;
            }
        }
    }
    score += markedCount();
}

void BlockGameMateriel::reset() {
    Parent::reset();
    totalPieces = 0;
}

U32 BlockGameMateriel::dropIntervalTicks() {
    return DropIntervals[std::min<U32>(level, 10)];
}

// The text lives in a member buffer, so the next call overwrites what an earlier pointer shows.
// Anything over 255 characters is cut. A null or empty name drops the first line.
const char* BlockGameMateriel::hudText() {
    const char* name = getInternalNameText();
    if (name && *name) {
        std::snprintf(mHudText, sizeof(mHudText), "%s\nscore: %i\nlevel: %i", name, S32(score),
                      S32(level));
    } else {
        std::snprintf(mHudText, sizeof(mHudText), "score: %i\nlevel: %i", S32(score),
                      S32(level));
    }
    return mHudText;
}

U32 BlockGameMateriel::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 retry = Parent::packUpdate(connection, mask, stream);
    if (stream->writeBool((mask & GameStateMask) != 0)) {
        stream->writeUnsigned(playStyle, PlayStyleBits);
    }
    return retry;
}

void BlockGameMateriel::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    // The parent may have refused the grid and stopped midway; reading on would take leftover bits
    // for the play style.
    if (stream->hasError() || NetConnection::getPacketError()[0]) {
        return;
    }
    if (stream->readBool()) {
        playStyle = stream->readUnsigned(PlayStyleBits);
    }
}
