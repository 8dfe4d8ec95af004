// AdvertTextureAdvert: an in-world screen whose picture comes from an advert cell, which a
// derived class provides (both sides of one cell). On ghosts the cell binds to the engine
// when the object registers and unbinds when it leaves; the quad's own picture is drawn
// while the cell has none.
#pragma once

#include "game/av/quadRenderer.h"
#include "game/net/advertCells.h"

class AdvertTextureAdvert : public QuadRenderer {
public:
    DECLARE_CONOBJECT(AdvertTextureAdvert, QuadRenderer);

    static constexpr U32 CellMask = QuadRenderer::PictureMask << 1; // 0x10

    bool onAdd() override;
    void onRemove() override;
    U32 nextFreeMask() const override { return CellMask << 1; }
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    // None on the server; on a ghost the cell's loaded texture, else the quad's own.
    U32 getTextureHandle() override;

    // Loads the cell's current picture (ghosts with a ready cell only).
    void reloadTexture();

protected:
    AdvertBaseCell* mCell = nullptr;
    AdvertTextureCell* mTextureCell = nullptr;
};
