// AdvertShape: a placed shape that carries an advert's title, link and image address. The
// server's fields travel to the ghosts, where script hears "onGotImageURL" after each
// update that brought them.
#pragma once

#include "core/stringTable.h"
#include "game/staticShape.h"

class AdvertShape : public StaticShape {
public:
    DECLARE_CONOBJECT(AdvertShape, StaticShape);

    // The advert fields; the first mask bit free above the static shape's, so that the
    // shape's own masks (its skins among them) are never re-sent with the advert.
    static constexpr U32 AdvertMask = StaticShape::NextFreeMask;
    static constexpr U32 NextFreeMask = AdvertMask << 1;
    static constexpr U32 MaxTextChars = 255;

    AdvertShape();
    static void registerFields();

    // The shape base drops the advert bit unless its datablock asks for it; an advert
    // shape keeps it.
    bool onAdd() override;
    U32 nextFreeMask() const override { return NextFreeMask; }
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    // Calls "onGotImageURL" once after an update that carried the advert fields.
    void cleanDirtyUnpackMasks() override;

    // Each setter sends the fields again, changed or not.
    void setTitle(const char* text);
    void setBasicURL(const char* text);
    void setImageURL(const char* text);
    void setAppendInfo(bool on);
    const char* getTitle() const { return mTitle ? mTitle : ""; }
    const char* getBasicURL() const { return mBasicURL ? mBasicURL : ""; }
    const char* getImageURL() const { return mImageURL ? mImageURL : ""; }
    bool getAppendInfo() const { return mAppendInfo; }

private:
    // Null until set: an empty text that was set is still sent.
    StringTableEntry mTitle = nullptr;
    StringTableEntry mBasicURL = nullptr;
    StringTableEntry mImageURL = nullptr;
    bool mAppendInfo = false;
    bool mImageArrived = false;
};
