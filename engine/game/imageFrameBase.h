// ImageFrameBase: a picture frame in the world, a TSDynamic one of whose surfaces shows a
// picture named by an address. The server holds the address and the surface's material
// name; a client tells its scripts when a new address arrives ("onImageTagChanged"), and
// its scripts hand the downloaded file to setPortraitTexture.
#pragma once

#include "game/tsStatic.h"

class ImageFrameBase : public TSDynamic {
public:
    DECLARE_CONOBJECT(ImageFrameBase, TSDynamic);

    enum ImageFrameMask : U32 {
        ImageMask = 0x8,
        NextFreeMask = 0x10,
    };
    // Pending work of an unpack: the scripts hear of the new address.
    static constexpr U32 PendingImageTag = 0x8;

    ImageFrameBase();

    static void registerFields();

    bool onAdd() override;
    U32 nextFreeMask() const override { return NextFreeMask; }
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void cleanDirtyUnpackMasks() override;

    // Without force an unchanged tag does nothing; a server sends the tag again. Addresses
    // are interned keeping their case, as servers tell paths apart by it.
    void setImageTag(StringTableEntry tag, bool force);
    void setReplacementTarget(StringTableEntry name);
    StringTableEntry imageTag() const { return mImageTag; }
    StringTableEntry replacementTarget() const { return mReplacementTarget; }
    // A ghost shows the file on its target surface; an empty name brings back the surface's
    // own texture. Nothing on the server.
    void setPortraitTexture(const char* file);

private:
    static bool setImageTagField(ConsoleObject* object, const char* data);
    static bool setReplacementTargetField(ConsoleObject* object, const char* data);

    StringTableEntry mImageTag = "";
    StringTableEntry mReplacementTarget = "";
};
