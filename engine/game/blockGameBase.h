// BlockGameBase: the falling-block game station, a static shape holding a play field, the
// falling and the next piece. Its grid, piece and dictionary types are declared here and
// defined in blockGamePlayField.h.
#pragma once

#include "game/staticShape.h"

class BlockGameBase : public StaticShape {
public:
    class PlayField;
    class Piece;
    struct ActivePiece;

    // Empties the process-wide piece dictionary and appends the seven pieces.
    static void setupPieceDictionary();
    static const Vector<Piece*>& pieceDictionary();
};
