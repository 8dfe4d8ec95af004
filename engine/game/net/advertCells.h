// What any advertising engine provides: an advert cell (a slot the engine fills, on the
// network side and as a texture) and the manager that lists the cells bound to it.
#pragma once

#include "dgl/textureHandle.h"

#include <vector>

class BitStream;

class AdvertBaseCell {
public:
    virtual ~AdvertBaseCell() = default;

    // ---- Virtual operations, in their fixed order ----
    // What the cell sends to ghosts; the base sends nothing.
    virtual void pack(BitStream* stream) {}
    virtual void unpack(BitStream* stream) {}
    // Binds the cell to the engine; true when it is ready.
    virtual bool DFInit() = 0;
    virtual void DFUninit() = 0;
    virtual bool isReady() = 0;

protected:
    bool mReady = false;
};

class AdvertTextureCell {
public:
    virtual ~AdvertTextureCell() = default;

    // Loads the engine's current picture into the texture; false in the base.
    virtual bool reload() { return false; }

    const TextureHandle& getTexture() const { return mTexture; }
    bool isDefault() const { return mDefault; }

protected:
    TextureHandle mTexture;
    bool mDefault = false;
};

class AdvertManager {
public:
    virtual ~AdvertManager() = default;

    virtual void init() = 0;
    virtual void uninit() = 0;

    // A cell already listed stays where it is.
    void addCell(AdvertBaseCell* cell);
    // Closes the gap, keeping the order.
    void removeCell(AdvertBaseCell* cell);
    U32 cellCount() const { return U32(mCells.size()); }

protected:
    std::vector<AdvertBaseCell*> mCells;
};
