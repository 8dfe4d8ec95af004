// BlockGameBase: registration, the rules run on the server's ticks, the callbacks and the
// cell textures.
#include "game/blockGameBase.h"

#include "console/consoleCall.h"
#include "console/consoleTypes.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "game/blockGamePlayField.h"
#include "math/mRandom.h"
#include "math/mathTypes.h"

#include <cstdio>

// Runs a falling-block game from a countdown on the server's ticks. When the drop timer reaches
// zero, the falling piece moves down a row, or is written into the field if it cannot, or a new
// one enters; a piece that does not fit on entry ends the game. The rules share the field, two
// pieces, the state and the timer, and a negative dictionary index means there is no piece.
// Changes set mask bits for the ghosts and many are announced to scripts. Ghosts alone load the
// cell textures.
IMPLEMENT_CO_NETOBJECT(BlockGameBase);

namespace {

// Turns the text transform a quarter turn about x, so the text stands up.
Matrix44F defaultTextTransform() {
    Matrix44F transform(true);
    transform(1, 1) = 0.0f;
    transform(1, 2) = -1.0f;
    transform(2, 1) = 1.0f;
    transform(2, 2) = 0.0f;
    transform.setColumn(3, Point3F(1.3f, 0.0f, 1.5f));
    return transform;
}

bool setTexturesPathField(ConsoleObject* object, const char* data) {
    static_cast<BlockGameBase*>(object)->setTexturesPath(data);
    return false;
}

} // namespace

BlockGameBase::BlockGameBase()
    : mField(new PlayField), mPiece(new ActivePiece), mNextPiece(new ActivePiece) {
    textTransform = defaultTextTransform();
    lineFeedTransform.setColumn(3, Point3F(0.0f, 48.0f, 0.0f));
    // Replaces the null path with an interned empty string, so later code can read its first
    // character without a null test.
    setTexturesPath(nullptr);
}

// Defined here because the unique_ptr members need the complete PlayField and ActivePiece types to
// delete them, and the class header only declares those.
BlockGameBase::~BlockGameBase() = default;

void BlockGameBase::registerFields() {
    Parent::registerFields();
    beginFieldGroup("BlockGameBase");
    declareScalarField("gameStationId", TypeU32, Offset(gameStationId, BlockGameBase));
    declareScalarField("score", TypeU32, Offset(score, BlockGameBase));
    declareScalarField("cellStep", TypePoint3F, Offset(cellStep, BlockGameBase));
    declareScalarField("cellSize", TypePoint3F, Offset(cellSize, BlockGameBase));
    declareScalarField("playFieldOffset", TypeMatrixPosition,
                       Offset(playFieldTransform, BlockGameBase));
    declareScalarField("playFieldRotation", TypeMatrixRotation,
                       Offset(playFieldTransform, BlockGameBase));
    declareScalarField("playFieldOffsetNoPlayer", TypeMatrixPosition,
                       Offset(playFieldTransformNoPlayer, BlockGameBase));
    declareScalarField("playFieldRotationNoPlayer", TypeMatrixRotation,
                       Offset(playFieldTransformNoPlayer, BlockGameBase));
    declareScalarField("playFieldScaleNoPlayer", TypeF32,
                       Offset(playFieldScaleNoPlayer, BlockGameBase));
    declareScalarField("outline", TypeBool, Offset(outline, BlockGameBase));
    declareScalarField("fill", TypeBool, Offset(fill, BlockGameBase));
    declareAccessorField("texturesPath", TypeString, Offset(texturesPath, BlockGameBase),
                         setTexturesPathField, nullptr);
    declareScalarField("collapse", TypeBool, Offset(collapse, BlockGameBase));
    declareScalarField("blinkInterval", TypeU32, Offset(blinkInterval, BlockGameBase));
    declareScalarField("level", TypeU32, Offset(level, BlockGameBase));
    declareScalarField("fontSize", TypeU32, Offset(fontSize, BlockGameBase));
    declareScalarField("textOffset", TypeMatrixPosition, Offset(textTransform, BlockGameBase));
    declareScalarField("textRotation", TypeMatrixRotation,
                       Offset(textTransform, BlockGameBase));
    declareScalarField("lineFeedOffset", TypeMatrixPosition,
                       Offset(lineFeedTransform, BlockGameBase));
    declareScalarField("textScale", TypeF32, Offset(textScale, BlockGameBase));
    endFieldGroup("BlockGameBase");
}

void BlockGameBase::registerGlobals() {
    ShapeBase::registerGlobals();
}

bool BlockGameBase::onNewDataBlock(GameBaseData* dataBlock) {
    BlockGameBaseData* data = dynamic_cast<BlockGameBaseData*>(dataBlock);
    // The type is checked before the parent takes the block, so a block of another class is
    // refused early. Accepting one restarts the game, which loses the score and field.
    if (!data || !Parent::onNewDataBlock(dataBlock)) {
        return false;
    }
    mGameData = data;
    reset();
    return true;
}

void BlockGameBase::tick(const MoveCommand* move) {
    Parent::tick(move);
    if (isServerObject()) {
        tickDropTimer();
    }
}

void BlockGameBase::inspectPostApply() {
    Parent::inspectPostApply();
    if (isServerObject()) {
        markDirty(0xFFFFFFFFu);
    }
}

void BlockGameBase::callback(const char* name) {
    if (isServerObject() && isProperlyAdded()) {
        Con::executeObjectMethod(this, 1, name);
    }
}

// ---- Rules --------------------------------------------------------------------------------

bool BlockGameBase::fitsAt(const ActivePiece& piece, const Point2I& position, S32 orientation) {
    // The trial turn is made on a copy, so the caller's piece never changes. A piece that yields
    // no frame counts as not fitting. The overlay call passes true to test only;
    // finishCurrentPiece passes false to write the cells.
    ActivePiece turned = piece;
    turned.setOrientation(orientation);
    PlayField frame;
    if (!turned.takeFrame(frame)) {
        return false;
    }
    frame.setOffset(0, 0);
    return mField->overlay(frame, position, true, PlayField::ColorMask) == 0;
}

bool BlockGameBase::canMoveBy(const ActivePiece& piece, const Point2I& delta, S32 turn) {
    return fitsAt(piece, Point2I(piece.x + delta.x, piece.y + delta.y), piece.orientation + turn);
}

void BlockGameBase::chooseNextPiece() {
    const Vector<Piece*>& pieces = pieceDictionary();
    if (pieces.empty()) {
        return;
    }
    mNextPiece->setOrientation(0);
    mNextPiece->indexInDictionary = S32(ProcessRandom.nextRaw() % pieces.size());
    const Piece* piece = pieces[U32(mNextPiece->indexInDictionary)];
    const PlayField& frame = piece->frame(0);
    // Signed arithmetic lets a frame wider than the field give a negative x instead of wrapping. A
    // 4-wide frame in a 10-wide field starts at (10 - 4) / 2 = 3.
    mNextPiece->x = (S32(mField->width()) - S32(frame.width())) / 2;
    // The top margin lifts the frame by its empty rows, so pieces enter level with each other: 20
    // rows, a margin of 1 and a frame height of 4 give 20 + 1 - 4 - 2 = 15.
    mNextPiece->y = S32(mField->height()) + frame.marginTop() - S32(frame.height()) - 2;
    mNextPiece->colorNumber = piece->colorNumber;
    markDirty(GameStateMask);
}

void BlockGameBase::newPiece() {
    // After a reset there is no waiting piece to promote, so one is drawn first.
    if (mNextPiece->indexInDictionary < 0) {
        chooseNextPiece();
    }
    *mPiece = *mNextPiece;
    if (!fitsAt(*mPiece, Point2I(mPiece->x, mPiece->y), mPiece->orientation)) {
        gameOver();
        return;
    }
    chooseNextPiece();
    markDirty(PieceMask);
}

void BlockGameBase::advancePieces() {
    // Set the timer first: finishCurrentPiece and gameOver, reached below, replace it with 0 or
    // the longer game-over wait, and a later assignment would undo that.
    mDropTimer = dropIntervalTicks();
    if (isGameOver()) {
        reset();
        callback("onGameOverReally");
    }
    if (mPiece->indexInDictionary < 0) {
        newPiece();
        // Still no piece means newPiece ended the game, and gameOver has already marked the
        // changes.
        if (mPiece->indexInDictionary < 0) {
            return;
        }
    } else if (canMoveBy(*mPiece, Point2I(0, -1), 0)) {
        --mPiece->y;
    } else {
        finishCurrentPiece();
    }
    markDirty(PieceMask);
}

bool BlockGameBase::tickDropTimer() {
    // The test keeps the unsigned timer from wrapping below zero. A timer of 16 advances the
    // pieces on the 16th tick; one of 0 does so on the next.
    if (mDropTimer > 0) {
        --mDropTimer;
    }
    if (mDropTimer > 0) {
        return false;
    }
    advancePieces();
    return true;
}

void BlockGameBase::finishCurrentPiece() {
    PlayField frame;
    if (mPiece->takeFrame(frame)) {
        frame.setOffset(0, 0);
        mField->overlay(frame, Point2I(mPiece->x, mPiece->y), false, PlayField::ColorMask);
    }
    *mPiece = ActivePiece();
    markDirty(GameStateMask);
    // Zero brings the next piece on the following tick. It is set before the callback so that a
    // script which ends the game there keeps its own wait.
    mDropTimer = 0;
    callback("onFinishedPiece");
}

bool BlockGameBase::finishIfLanded() {
    if (mPiece->y > 0) {
        return false;
    }
    finishCurrentPiece();
    return true;
}

// The drop timer is left running, so a newly started game gets its first piece when the current
// countdown ends.
void BlockGameBase::reset() {
    score = 0;
    level = 1;
    *mPiece = ActivePiece();
    *mNextPiece = ActivePiece();
    mField->setAllCells(0);
    mState = Idle;
    markDirty(GameStateMask | PieceMask);
}

void BlockGameBase::gameStart() {
    reset();
    mState = Playing;
    markDirty(GameStateMask);
    callback("onGameStart");
}

void BlockGameBase::gameOver() {
    // The old state must be read before it is replaced: it tells a lost game from an idle station
    // whose pieces filled up without a player.
    mState = mState == Idle ? GameOverWhileIdle : GameOverAfterGame;
    mDropTimer = GameOverTicks;
    *mPiece = ActivePiece();
    *mNextPiece = ActivePiece();
    markDirty(GameStateMask | PieceMask);
    callback("onGameOver");
}

void BlockGameBase::movePiece(const Point2I& delta, S32 turn) {
    // Shift and turn are tested together and applied together or not at all; a refused move makes
    // no callback.
    if (mPiece->indexInDictionary < 0 || !canMoveBy(*mPiece, delta, turn)) {
        return;
    }
    mPiece->x += delta.x;
    mPiece->y += delta.y;
    mPiece->setOrientation(mPiece->orientation + turn);
    markDirty(PieceMask);
    callback("onPieceMoved");
}

void BlockGameBase::hardDrop() {
    if (mPiece->indexInDictionary < 0) {
        return;
    }
    while (canMoveBy(*mPiece, Point2I(0, -1), 0)) {
        --mPiece->y;
    }
    // Marked here because finishCurrentPiece itself marks only the game state, although it also
    // removes the falling piece.
    markDirty(PieceMask);
    finishCurrentPiece();
}

// ---- Textures -----------------------------------------------------------------------------

void BlockGameBase::setTexturesPath(const char* path) {
    texturesPath = internString(path ? path : "");
    if (isServerObject()) {
        markDirty(InitialUpdateMask);
        return;
    }
    // Old textures go first, so an empty path or a failed load leaves no picture from the previous
    // set.
    for (TextureHandle& texture : mTextures) {
        texture = TextureHandle();
    }
    if (!*texturesPath) {
        return;
    }
    for (U32 i = 0; i < BlockGameBaseData::ColorCount; ++i) {
        char name[512];
        std::snprintf(name, sizeof(name), "%s%d", texturesPath, S32(i));
        mTextures[i] = TextureHandle(name, KindMesh);
        // One missing texture is logged and its handle stays null, while the loop goes on to the
        // remaining colours.
        if (mTextures[i].isNull()) {
            Con::logError("BlockGameBase::setTexturesPath() failed on \"%s\"; not using textures.",
                          name);
        }
    }
}
