// ScreenShot: captures of the canvas for script, into a JPEG, BMP or PNG file or into
// memory. A capture draws one canvas frame without presenting it and reads the back buffer.
#pragma once

#include "console/scriptClassLinks.h"
#include "console/simObject.h"
#include "dgl/gBitmap.h"
#include "math/mRect.h"

#include <vector>

class ScreenShot : public SimObject {
public:
    DECLARE_CONOBJECT(ScreenShot, SimObject);
    static void registerFields();

    enum class FileType { None, Jpeg, Bmp, Png };

    ScreenShot();

    bool onAdd() override;
    void onRemove() override;

    // ---- Operations added here ----
    // Null rect: the whole canvas.
    virtual bool shoot(const RectI* rect);

    // By extension anywhere in the lower-cased name: ".jpg"/".jpeg", ".bmp", ".png".
    static FileType fileTypeOf(const char* fileName);
    // Writes the capture to the file, or with memory into its bytes (at most width x
    // height x 3 of them). Errors are logged for the "screenshot" system.
    static bool captureScreen(const char* fileName, const RectI* rect,
                              std::vector<U8>* memory);

    // The whole back buffer as RGB into the embedded bitmap, without a new frame; grey
    // turns it grey in place.
    bool shootMemory(bool grey);

    void setFileName(const char* name);
    const char* getFileName() const { return mFileName; }
    const GBitmap& getBitmap() const { return mBitmap; }

protected:
    GBitmap mBitmap;
    StringTableEntry mFileName;
    StringTableEntry mClassName;
    ScriptClassLinks mLinks;
};
