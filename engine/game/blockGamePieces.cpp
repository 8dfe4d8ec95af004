// The pieces of the falling-block games: frames read from text, the process-wide dictionary
// of the seven pieces, and the falling piece's record and wire form.
#include "game/blockGamePlayField.h"

#include "core/bitStream.h"
#include "core/log.h"

#include <cctype>
#include <string>

namespace {

constexpr U32 FrameSize = 4;

// The dictionary owns its pieces for the life of the process.
struct Dictionary {
    ~Dictionary() { clear(); }
    void clear() {
        for (BlockGameBase::Piece* piece : pieces) {
            delete piece;
        }
        pieces.clear();
    }
    Vector<BlockGameBase::Piece*> pieces;
};

// A function-local static is built at its first use, so the dictionary exists however early
// setupPieceDictionary is called.
Dictionary& storage() {
    static Dictionary dictionary;
    return dictionary;
}

Vector<BlockGameBase::Piece*>& dictionary() {
    return storage().pieces;
}

// Each piece's four orientations, one row of each frame from the top after another; "#"
// a filled cell. Orientation k + 1 is k turned a quarter turn counter-clockwise.
const char* const PieceFrames[] = {
    // square
    "....  .##.  .##.  ....    ....  .##.  .##.  ...."
    "....  .##.  .##.  ....    ....  .##.  .##.  ....",
    // T
    "....  ....  ###.  .#..    ....  .#..  .##.  .#.."
    "....  .#..  ###.  ....    ....  .#..  ##..  .#..",
    // bar
    "....  ....  ####  ....    ..#.  ..#.  ..#.  ..#."
    "....  ....  ####  ....    ..#.  ..#.  ..#.  ..#.",
    // S
    "....  ....  .##.  ##..    ....  .#..  .##.  ..#."
    "....  ....  .##.  ##..    ....  .#..  .##.  ..#.",
    // Z
    "....  ....  ##..  .##.    ....  ..#.  .##.  .#.."
    "....  ....  ##..  .##.    ....  ..#.  .##.  .#..",
    // L
    "....  ....  ###.  #...    ....  .#..  .#..  .##."
    "....  ..#.  ###.  ....    ....  ##..  .#..  .#..",
    // J
    "....  ....  ###.  ..#.    ....  .##.  .#..  .#.."
    "....  #...  ###.  ....    ....  .#..  .#..  ##..",
};

// The frame text of setFrames: "." becomes "..", any other cell "[]".
std::string frameText(const char* compact) {
    // Spaces pass through and setFrames drops them; ".##." becomes "..[][]..", two characters a
    // cell.
    std::string text;
    for (const char* c = compact; *c; ++c) {
        if (*c == '.') {
            text += "..";
        } else if (*c == '#') {
            text += "[]";
        } else {
            text += *c;
        }
    }
    return text;
}

} // namespace

// Whitespace is dropped, then each cell is two characters of which the first decides: a dot is
// empty, anything else filled. Four 4x4 frames need 64 cells, so 128 characters. The text is
// checked in full before a frame is touched, so bad text leaves the old frames as they were.
bool BlockGameBase::Piece::setFrames(U32 width, U32 height, const char* text) {
    std::string cells;
    std::string kept;
    for (const char* c = text; *c; ++c) {
        if (!std::isspace(static_cast<unsigned char>(*c))) {
            kept += *c;
        }
    }
    if (kept.size() % 2 != 0) {
        Con::logError("BlockGameBase::Piece::setFrames() - invalid string; odd number of cells: "
                 "\"%s\"",
                 text);
        return false;
    }
    for (size_t i = 0; i < kept.size(); i += 2) {
        cells += kept[i];
    }
    const size_t frameCells = size_t(width) * height;
    // The test for zero comes first, since a remainder by 0 is undefined.
    if (frameCells == 0 || cells.size() % frameCells != 0) {
        Con::logError("BlockGameBase::Piece::setFrames() - invalid string; unwhole number of %dx%d "
                 "frames: \"%s\"",
                 S32(width), S32(height), text);
        return false;
    }
    const size_t frames = cells.size() / frameCells;
    if (frames != FrameCount) {
        Con::logError("BlockGameBase::Piece::setFrames() - invalid string; wrong number of frames: "
                 "%d. must be %d.",
                 S32(frames), S32(FrameCount));
        return false;
    }
    for (U32 f = 0; f < FrameCount; ++f) {
        if (!mFrames[f].setExtent(width, height)) {
            return false;
        }
    }
    size_t next = 0;
    for (U32 f = 0; f < FrameCount; ++f) {
        // The text gives the top row first while row 0 is the bottom, so y counts down: in a 4x4
        // frame the first cell goes to (0, 3).
        for (S32 y = S32(height) - 1; y >= 0; --y) {
            for (S32 x = 0; x < S32(width); ++x) {
                mFrames[f].setCell(x, y, cells[next++] == '.' ? 0 : 1, PlayField::ColorMask);
            }
        }
        mFrames[f].recomputeOccupiedBounds();
    }
    return true;
}

// Clearing first keeps a repeated call from adding the pieces twice. It also deletes the old ones,
// so Piece pointers do not survive it; an ActivePiece holds an index instead, which finds the same
// piece again after the rebuild.
void BlockGameBase::setupPieceDictionary() {
    storage().clear();
    Vector<Piece*>& pieces = dictionary();
    for (const char* frames : PieceFrames) {
        Piece* piece = new Piece;
        // Taken before the push, so the number equals the piece's index, from 0 for the square to
        // 6 for the J.
        piece->colorNumber = pieces.size();
        piece->setFrames(FrameSize, FrameSize, frameText(frames).c_str());
        pieces.pushBack(piece);
    }
}

const Vector<BlockGameBase::Piece*>& BlockGameBase::pieceDictionary() {
    return dictionary();
}

// Gives the caller a coloured copy, so the dictionary's frame is left alone. An index outside the
// dictionary, negative for no piece, returns false with out unchanged.
bool BlockGameBase::ActivePiece::takeFrame(PlayField& out) const {
    const Vector<Piece*>& pieces = dictionary();
    if (indexInDictionary < 0 || indexInDictionary >= S32(pieces.size())) {
        return false;
    }
    // The unsigned remainder also handles negative orientations: -1 becomes 4294967295, which with
    // four frames leaves 3, one clockwise turn from 0.
    out = pieces[U32(indexInDictionary)]->frame(U32(orientation) % Piece::FrameCount);
    for (U32 i = 0; i < out.cellCount(); ++i) {
        if (out.getCell(i, PlayField::ColorMask) != 0) {
            // One is added because colour 0 means an empty cell: colour number 0 fills its cells
            // with 1.
            out.setCell(i, (colorNumber + 1) & PlayField::ColorMask, PlayField::ColorMask);
        }
    }
    return true;
}

// The index is negative when there is no piece, and a position can lie left of or below the field,
// so these go with a sign, while the colour number has none. unpack must read the same order and
// widths.
void BlockGameBase::ActivePiece::pack(BitStream* stream) const {
    stream->writeSignMagnitude(indexInDictionary, IndexBits);
    stream->writeSignMagnitude(orientation, OrientationBits);
    stream->writeSignMagnitude(x, PositionBits);
    stream->writeSignMagnitude(y, PositionBits);
    stream->writeUnsigned(colorNumber, ColorBits);
}

void BlockGameBase::ActivePiece::unpack(BitStream* stream) {
    indexInDictionary = stream->readSignMagnitude(IndexBits);
    setOrientation(stream->readSignMagnitude(OrientationBits));
    x = stream->readSignMagnitude(PositionBits);
    y = stream->readSignMagnitude(PositionBits);
    colorNumber = stream->readUnsigned(ColorBits);
}
