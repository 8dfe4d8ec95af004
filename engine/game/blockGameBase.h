// BlockGameBase: the falling-block game station, a static shape on which a play field, the
// falling and the next piece are played. The rules run on the server on its ticks; scripts
// drive a player's moves and hear callbacks; ghosts only draw. The grid, piece and
// dictionary types are defined in blockGamePlayField.h.
#pragma once

#include "game/blockGameBaseData.h"
#include "core/resManager.h"
#include "game/staticShape.h"
#include "math/mMatrix.h"

#include <memory>

class MRandomGenerator;

class BlockGameBase : public StaticShape {
public:
    DECLARE_CONOBJECT(BlockGameBase, StaticShape);

    class PlayField;
    class Piece;
    struct ActivePiece;

    enum BlockGameMask : U32 {
        GameStateMask = 1u << 24, // field, next piece, state, score, level
        PieceMask = 1u << 25,     // the falling piece
    };
    enum GameState : U32 { Idle = 0, GameOverAfterGame = 1, GameOverWhileIdle = 2, Playing = 3 };

    static constexpr U32 ScoreBits = 20;
    static constexpr U32 LevelBits = 5;
    static constexpr U32 StateBits = 2;
    static constexpr U32 GameOverTicks = 160;
    static constexpr U32 BaseDropIntervalTicks = 16;

    BlockGameBase();
    ~BlockGameBase() override;

    static void registerFields();
    static void registerGlobals();

    // Empties the process-wide piece dictionary and appends the seven pieces.
    static void setupPieceDictionary();
    static const Vector<Piece*>& pieceDictionary();

    bool isClassBlockGameBase() const override { return true; }
    bool onNewDataBlock(GameBaseData* dataBlock) override;
    void tick(const MoveCommand* move) override;
    void inspectPostApply() override;
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    // The station's shape, then the panel, the field with the falling piece, the next piece
    // and the text, in the station's frame.
    void drawShape(SceneRenderPass* pass, SceneRenderImage* image) override;

    // ---- Virtual operations introduced here, in their fixed order ----
    virtual void updateFlicker();
    virtual void newPiece();
    virtual void chooseNextPiece();
    virtual void advancePieces();
    virtual bool tickDropTimer();
    virtual void finishCurrentPiece();
    virtual bool finishIfLanded();
    virtual void reset();
    virtual void gameStart();
    virtual void gameOver();
    virtual void movePiece(const Point2I& delta, S32 turn);
    virtual void hardDrop();
    virtual bool canMoveBy(const ActivePiece& piece, const Point2I& delta, S32 turn);
    virtual bool fitsAt(const ActivePiece& piece, const Point2I& position, S32 orientation);
    virtual U32 dropIntervalTicks() { return BaseDropIntervalTicks; }
    virtual const char* hudText() { return ""; }

    // The flicker of one frame for the random draw r (0..N, or 0..N / 2 in flicker mode 2):
    // the multipliers and skew offset it sets; rows that set only the offset keep the
    // multipliers. Its further draws come from random.
    static void applyFlickerRow(U32 r, bool modeTwo, MRandomGenerator& random,
                                ColorF& multipliers, F32& offset);
    const ColorF& flickerMultipliers() const { return mFlicker; }
    F32 flickerOffset() const { return mFlickerOffset; }

    // Stores the path; a ghost loads "<path>0" .. "<path>7" as its cell textures.
    void setTexturesPath(const char* path);

    PlayField& playField() { return *mField; }
    const ActivePiece& fallingPiece() const { return *mPiece; }
    const ActivePiece& nextPiece() const { return *mNextPiece; }
    GameState gameState() const { return mState; }
    U32 dropTimer() const { return mDropTimer; }
    BlockGameBaseData* gameData() const { return mGameData; }
    const TextureHandle& cellTexture(U32 colorIndex) const { return mTextures[colorIndex]; }
    bool isGameOver() const { return mState == GameOverAfterGame || mState == GameOverWhileIdle; }

    U32 gameStationId = 0;
    U32 score = 0;
    Point3F cellStep = Point3F(0.1f, 0.1f, 0.1f);
    Point3F cellSize = Point3F(0.08f, 0.08f, 0.08f);
    Matrix44F playFieldTransform;
    Matrix44F playFieldTransformNoPlayer;
    F32 playFieldScaleNoPlayer = 1.0f;
    bool outline = true;
    bool fill = true;
    StringTableEntry texturesPath = nullptr;
    bool collapse = false;
    U32 blinkInterval = 100;
    U32 level = 1;
    U32 fontSize = 48;
    Matrix44F textTransform;
    Matrix44F lineFeedTransform;
    F32 textScale = 0.003f;

protected:
    void callback(const char* name);

    // The drawing steps; origins are in cells of the play-field frame.
    void renderBackground(const PlayField& grid, const ColorF& fillColor,
                          const ColorF& borderColor, const Point2I& origin);
    void renderCells(const PlayField& grid, bool drawEmpty, const Point2I& origin);
    // The outline segments of the cell whose corner is at (x, z) of the field.
    void renderCellOutline(U32 segments, const Point2F& at = Point2F(0.0f, 0.0f));
    // At position, or at the piece's own place when position is null.
    void renderPiece(const ActivePiece& piece, const Point2I* position);
    void renderText();
    // The states and station matrix every drawing step starts from, and their undoing.
    void beginFieldDrawing();
    void endFieldDrawing();

    std::unique_ptr<PlayField> mField;
    std::unique_ptr<ActivePiece> mPiece;
    std::unique_ptr<ActivePiece> mNextPiece;
    GameState mState = Idle;
    U32 mDropTimer = BaseDropIntervalTicks;
    BlockGameBaseData* mGameData = nullptr;
    TextureHandle mTextures[BlockGameBaseData::ColorCount];
    // The multipliers kept from frame to frame, and those drawn: with the game-over tint.
    ColorF mFlickerBase = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
    ColorF mFlicker = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
    F32 mFlickerOffset = 0.0f;
    ResourceHandle mFont;
};
