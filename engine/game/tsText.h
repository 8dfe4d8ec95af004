// TSText: a few lines of flat text in the world (signs, labels, captions). The server keeps
// the text, face, size and colour and replicates them; each client lays the lines out with
// its font cache and draws them as translucent glyph quads in the object's x-z plane, one
// font pixel being 0.015 world units. The object box follows the laid-out lines.
#pragma once

#include "core/resManager.h"
#include "core/stringTable.h"
#include "core/vector.h"
#include "math/mColor.h"
#include "sim/sceneObject.h"

#include <string>

class TSText : public SceneObject {
public:
    DECLARE_CONOBJECT(TSText, SceneObject);

    enum TSTextMask : U32 {
        PlacementMask = 0x2, // transform, scale and text state
        TextMask = 0x4,      // text state only
    };
    // Font pixels to object space.
    static constexpr F32 PixelSize = 0.015f;

    TSText();
    ~TSText() override;

    static void registerFields();

    bool onAdd() override;
    void onRemove() override;
    void inspectPostApply() override;
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override;

    // Sends the text state again; a client does nothing.
    void touch();
    // Splits the text into lines and derives the line height and the object box; a client
    // without its font leaves the box as it was.
    void layOut();

    const Vector<std::string>& lines() const { return mLines; }
    F32 lineHeight() const { return mLineHeight; }
    StringTableEntry text() const { return mText; }

private:
    void packTextState(BitStream* stream);
    bool unpackTextState(BitStream* stream);

    StringTableEntry mFontName;
    ResourceHandle mFont;
    ColorF mColor = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
    U32 mFontSize = 40;
    F32 mLineHeight = 0.0f;
    Point3F mHalfExtents;
    StringTableEntry mText;
    Vector<std::string> mLines;
};
