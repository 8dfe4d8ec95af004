// AdvertTextureAdvert: the cell's part of the update, its binding and the texture drawn.
#include "game/net/adverts/advertTextureAdvert.h"

#include "core/bitStream.h"
#include "sim/netConnection.h"

// Joins a screen's replication and texture choice to a cell held through two pointers, both null
// until a derived class sets them. The server packs the cell and the ghost unpacks it; the ghost's
// registration binds it and loads the first picture. After that getTextureHandle picks between the
// cell's picture and the parent's.
IMPLEMENT_CO_NETOBJECT(AdvertTextureAdvert);

bool AdvertTextureAdvert::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    // A failed DFInit does not fail the registration: the screen stays and shows the parent's
    // picture.
    if (isGhost() && mCell && mCell->DFInit()) {
        reloadTexture();
    }
    return true;
}

void AdvertTextureAdvert::onRemove() {
    if (isGhost() && mCell) {
        mCell->DFUninit();
    }
    Parent::onRemove();
}

U32 AdvertTextureAdvert::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 retained = Parent::packUpdate(connection, mask, stream);
    if (stream->writeBool((mask & CellMask) != 0 && mCell)) {
        mCell->pack(stream);
    }
    return retained;
}

void AdvertTextureAdvert::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    // The order of the tests matters: the flag is read only if the parent's part left no error.
    if (stream->hasError() || NetConnection::getPacketError()[0] || !stream->readBool()) {
        return;
    }
    // Only a screen with a cell sends one: a screen without cannot tell where its bits end.
    if (!mCell) {
        NetConnection::setPacketError(
            "Invalid packet AdvertTextureAdvert::unpackUpdate() -- no cell");
        return;
    }
    mCell->unpack(stream);
}

void AdvertTextureAdvert::reloadTexture() {
    if (isGhost() && mCell && mCell->isReady() && mTextureCell) {
        mTextureCell->reload();
    }
}

U32 AdvertTextureAdvert::getTextureHandle() {
    if (!isGhost()) {
        return 0;
    }
    if (mCell && mTextureCell && mCell->isReady() && !mTextureCell->getTexture().isNull()) {
        const U32 name = mTextureCell->getTexture().glName();
        // GL name 0 means no texture of its own, so that case also falls back to the parent's
        // picture.
        if (name != 0) {
            return name;
        }
    }
    return Parent::getTextureHandle();
}
