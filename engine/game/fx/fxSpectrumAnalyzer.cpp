// fxSpectrumAnalyzer: its fields, life, ghost update, the rebuild of its pictures and band
// table, the script drawing into the picture and the script methods.
#include "game/fx/fxSpectrumAnalyzer.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "dgl/gBitmap.h"
#include "dgl/textureManager.h"
#include "math/mathTypes.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Keeps a picture that scripts draw into, along with a table of band values they can read. The
// fields travel to the ghost in one block; unpackUpdate checks it as a whole, stores it and calls
// rebuild, which makes the textures, resizes the table and refits the box. The script methods at
// the end then work on the display texture's bitmap with the current fill colour. While there is
// no such bitmap, drawing does nothing and the width reads 0.
IMPLEMENT_CO_NETOBJECT(fxSpectrumAnalyzer);

namespace {

S32 signOf(S32 v) {
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// Base 10, stopping at the first character that does not fit: "3.7" gives 3, and text without a
// leading number gives 0.
S32 argInt(const char* text) {
    return S32(std::strtol(text, nullptr, 10));
}

} // namespace

fxSpectrumAnalyzer::fxSpectrumAnalyzer() : mBandValues(20, 0.0f) {
    addTypeMask(StaticObjectType | StaticTSObjectType | StaticRenderedObjectType);
    setNetFlags(Ghostable);
    // rebuild reads the first character of both names without a null test, so both pointers must
    // be set from the start.
    texture = internString("", true);
    mask = texture;
}

fxSpectrumAnalyzer::~fxSpectrumAnalyzer() = default;

void fxSpectrumAnalyzer::registerFields() {
    Parent::registerFields();
    typedef fxSpectrumAnalyzer S;
    declareScalarField("CanvasSize", TypePoint2I, Offset(canvasSize, S));
    declareScalarField("Texture", TypeFilename, Offset(texture, S));
    declareScalarField("Mask", TypeFilename, Offset(mask, S));
    declareScalarField("Bands", TypeU32, Offset(bands, S));
    declareScalarField("Multiplier", TypeF32, Offset(multiplier, S));
    declareScalarField("FillColor", TypeColorI, Offset(fillColor, S));
}

bool fxSpectrumAnalyzer::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    // The quad stands upright in the object's x and z, centred on it: a size of 4 reaches from -2
    // to 2. The box is half a unit deep each way in y so that it has volume.
    const F32 h = mQuadSize * 0.5f;
    setObjBox(Box3F(Point3F(-h, -0.5f, -h), Point3F(h, 0.5f, h)));
    recomputeWorldBox();
    applyRenderTransform(getTransform());
    addToWorld();
    return true;
}

void fxSpectrumAnalyzer::onRemove() {
    removeFromWorld();
    Parent::onRemove();
}

void fxSpectrumAnalyzer::inspectPostApply() {
    Parent::inspectPostApply();
    // Only marks the block for sending; the textures and the band table are remade on the ghost
    // when the update arrives.
    markDirty(FieldsMask);
}

// ---- Network ----------------------------------------------------------------------------

U32 fxSpectrumAnalyzer::packUpdate(NetConnection* connection, U32 updateMask, BitStream* stream) {
    const U32 remaining = Parent::packUpdate(connection, updateMask, stream);
    // writeBool hands back the flag it wrote, so the reader always learns whether a block follows.
    if (!stream->writeBool((updateMask & FieldsMask) != 0)) {
        return remaining;
    }
    stream->writeTransformQuat(getTransform());
    stream->writeSizedString(texture ? texture : "", MaxFileLength);
    stream->writeSizedString(mask ? mask : "", MaxFileLength);
    stream->write(mQuadSize);
    // The reader takes this float into a local and drops it; removing it on one side would shift
    // everything after it.
    stream->write(0.0f);
    // A negative side turns into a huge unsigned number, -1 into 4294967295, which the reader's
    // size limit is there to catch.
    stream->write(U32(canvasSize.x));
    stream->write(U32(canvasSize.y));
    stream->writeColorI(fillColor);
    stream->write(bands);
    stream->write(multiplier);
    return remaining;
}

void fxSpectrumAnalyzer::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    if (!stream->readBool()) {
        return;
    }
    Matrix44F transform;
    stream->readTransformQuat(transform);
    char textureName[Stream::SizedStringBufferSize];
    char maskName[Stream::SizedStringBufferSize];
    stream->readSizedString(textureName);
    stream->readSizedString(maskName);
    F32 quadSize = 0.0f;
    F32 reserved = 0.0f;
    stream->read(&quadSize);
    stream->read(&reserved);
    U32 width = 0;
    U32 height = 0;
    stream->read(&width);
    stream->read(&height);
    ColorI colour;
    stream->readColorI(&colour);
    U32 bandCount = 0;
    F32 scale = 0.0f;
    stream->read(&bandCount);
    stream->read(&scale);
    // An oversized canvas, or more bands than fit in memory, is refused like a short update.
    if (stream->hasError() || width > MaxCanvasSide || height > MaxCanvasSide || bandCount > MaxBands || !std::isfinite(quadSize)) {
        NetConnection::setPacketErrorAt(__FILE__, __LINE__);
        return;
    }
    setTransform(transform);
    texture = internString(textureName, true);
    mask = internString(maskName, true);
    mQuadSize = quadSize;
    canvasSize = Point2I(S32(width), S32(height));
    fillColor = colour;
    bands = bandCount;
    multiplier = scale;
    // Comes last, as it works entirely from the fields just stored.
    rebuild();
}

// Remakes everything derived from the fields, so whatever scripts have drawn is lost with each
// field update. The handles are emptied first, so a canvas without area and no texture name leave
// no picture behind.
void fxSpectrumAnalyzer::rebuild() {
    mBackgroundTexture = TextureHandle();
    mDisplayTexture = TextureHandle();
    if (canvasSize.x > 0 && canvasSize.y > 0) {
        auto* canvas = new GBitmap(U32(canvasSize.x), U32(canvasSize.y), false, GBitmap::RGB);
        // The new canvas starts black. It is handed to the texture manager below and not deleted
        // here.
        std::memset(canvas->pixels, 0, canvas->byteSize);
        mDisplayTexture =
            TextureHandle(TextureManager::registerBitmap(DisplayTextureName, canvas, true));
    }
    // A named texture takes the place of the blank canvas. It is loaded twice: the display handle
    // asks for the retained kind, since drawing needs its bitmap in memory, while the background
    // handle does not.
    if (texture[0]) {
        mBackgroundTexture = TextureHandle(texture, KindBitmapDeferred, true);
        mDisplayTexture = TextureHandle(texture, KindBitmapRetained, true);
    }
    mMaskTexture = TextureHandle();
    if (mask[0]) {
        mMaskTexture = TextureHandle(mask, KindBitmapDeferred, true);
    }
    mBandValues.assign(bands, 0.0f);
    // Adding 1 after the integer division makes the bands reach past the last bin: 100 bins in 30
    // bands would be 4 each, 120 in all, so a loop over them must also stop at SpectrumBins. Zero
    // bands skip the division.
    mBinsPerBand = bands > 0 ? SpectrumBins / bands + 1 : 1;
    const F32 h = mQuadSize * 0.5f;
    setObjBox(Box3F(Point3F(-h, -0.5f, -h), Point3F(h, 0.5f, h)));
    recomputeWorldBox();
    applyRenderTransform(getTransform());
}

// ---- Script drawing ---------------------------------------------------------------------

GBitmap* fxSpectrumAnalyzer::pictureOf(const TextureHandle& handle) {
    TextureEntry* entry = handle.getEntry();
    GBitmap* picture = entry ? entry->bitmaps[0] : nullptr;
    // Callers get either a bitmap with pixels and a real area or null, so null is their only test.
    return picture && picture->pixels && picture->width > 0 && picture->height > 0 ? picture
                                                                                   : nullptr;
}

GBitmap* fxSpectrumAnalyzer::displayPicture() const {
    return pictureOf(mDisplayTexture);
}

S32 fxSpectrumAnalyzer::pictureWidth() const {
    GBitmap* picture = displayPicture();
    return picture ? S32(picture->width) : 0;
}

// An index outside the table gives -1. Otherwise the multiplier is divided out and the result
// doubled: a stored 3 with a multiplier of 6 reads as 1.
F32 fxSpectrumAnalyzer::band(S32 index) const {
    if (index < 0 || U32(index) >= mBandValues.size()) {
        return -1.0f;
    }
    // With a zero multiplier every band is 0: answer 0 rather than 0 / 0.
    return multiplier != 0.0f ? mBandValues[U32(index)] / multiplier * 2.0f : 0.0f;
}

void fxSpectrumAnalyzer::plot(GBitmap* picture, S32 x, S32 y) {
    // Clips pixel by pixel, which lets the shape methods pass points off the picture. Formats with
    // fewer than three bytes a pixel are left alone, and a fourth byte is not touched.
    if (x < 0 || y < 0 || U32(x) >= picture->width || U32(y) >= picture->height ||
        picture->bytesPerPixel < 3) {
        return;
    }
    U8* pixel = picture->pixelAddress(U32(x), U32(y));
    pixel[0] = fillColor.red;
    pixel[1] = fillColor.green;
    pixel[2] = fillColor.blue;
}

void fxSpectrumAnalyzer::clearPicture() {
    // Black over the whole picture.
    if (GBitmap* picture = displayPicture()) {
        // Clears all bytes of a pixel, a fourth one included, unlike plot. Casting the width first
        // makes the product a size_t.
        std::memset(picture->pixels, 0,
                    size_t(picture->width) * picture->height * picture->bytesPerPixel);
    }
}

void fxSpectrumAnalyzer::line(S32 x1, S32 y1, S32 x2, S32 y2) {
    GBitmap* picture = displayPicture();
    if (!picture) {
        return;
    }
    const S32 w = S32(picture->width);
    const S32 h = S32(picture->height);
    // One end outside refuses the whole line rather than clipping it. Ends equal to the width or
    // height pass, and plot drops the pixels that fall there.
    if (x1 < 0 || x1 > w || y1 < 0 || y1 > h || x2 < 0 || x2 > w || y2 < 0 || y2 > h) {
        return;
    }
    const S32 dx = x2 - x1;
    const S32 dy = y2 - y1;
    const S32 sx = signOf(dx);
    const S32 sy = signOf(dy);
    const bool alongX = std::abs(dx) > std::abs(dy);
    const S32 longest = alongX ? std::abs(dx) : std::abs(dy);
    const S32 shortest = alongX ? std::abs(dy) : std::abs(dx);
    // Steps along the longer axis and carries the error of the shorter one, starting at half for
    // rounding. From (0,0) to (4,2) it plots (0,0), (1,1), (2,1) and (3,2): the end point is left
    // out, and a line of no length draws nothing.
    S32 numerator = longest / 2;
    S32 x = x1;
    S32 y = y1;
    for (S32 i = 0; i < longest; ++i) {
        plot(picture, x, y);
        numerator += shortest;
        if (numerator >= longest) {
            numerator -= longest;
            x += sx;
            y += sy;
        } else if (alongX) {
            x += sx;
        } else {
            y += sy;
        }
    }
}

void fxSpectrumAnalyzer::circle(S32 x, S32 y, S32 radius) {
    GBitmap* picture = displayPicture();
    // Only the centre has to lie within the picture; plot cuts off the parts of the rim that do
    // not.
    if (!picture || x < 0 || x > S32(picture->width) || y < 0 || y > S32(picture->height)) {
        return;
    }
    // Runs a little past 2 pi, about 6.283, so that the outline closes. Neighbouring samples stay
    // within one pixel of arc up to a radius of 200.
    for (F32 a = 0.0f; a <= 6.4f; a += 0.005f) {
        plot(picture, x + S32(std::floor(F32(radius) * std::cos(a))),
             y + S32(std::floor(F32(radius) * std::sin(a))));
    }
}

void fxSpectrumAnalyzer::rect(S32 x1, S32 y1, S32 x2, S32 y2) {
    GBitmap* picture = displayPicture();
    if (!picture) {
        return;
    }
    const S32 w = S32(picture->width);
    const S32 h = S32(picture->height);
    if (x1 < 0 || x1 > w || x2 < 0 || x2 > w || y1 < 0 || y1 > h || y2 < 0 || y2 > h) {
        return;
    }
    // Filled, with the far edges left out: (2,3) to (5,5) covers x 2 to 4 and y 3 to 4, six
    // pixels. That is why the check above admits the full width and height. Reversed corners draw
    // nothing.
    for (S32 y = y1; y < y2; ++y) {
        for (S32 x = x1; x < x2; ++x) {
            plot(picture, x, y);
        }
    }
}

// ---- Script methods ---------------------------------------------------------------------

ConsoleMethod(fxSpectrumAnalyzer, onRender, void, 2, 2, "") {
    (void)object;
    (void)argc;
    (void)argv;
}

ConsoleMethod(fxSpectrumAnalyzer, band, F32, 3, 3, "") {
    (void)argc;
    return object->band(argInt(argv[2]));
}

ConsoleMethod(fxSpectrumAnalyzer, clear, void, 2, 2, "") {
    (void)argc;
    (void)argv;
    object->clearPicture();
}

ConsoleMethod(fxSpectrumAnalyzer, color, void, 5, 5, "") {
    (void)argc;
    // Each value keeps its low 8 bits, so 256 becomes 0 and 300 becomes 44. The colour applies to
    // later drawing only, until a field update replaces it.
    object->fillColor.red = U8(argInt(argv[2]));
    object->fillColor.green = U8(argInt(argv[3]));
    object->fillColor.blue = U8(argInt(argv[4]));
}

ConsoleMethod(fxSpectrumAnalyzer, line, void, 6, 6, "") {
    (void)argc;
    object->line(argInt(argv[2]), argInt(argv[3]), argInt(argv[4]), argInt(argv[5]));
}

ConsoleMethod(fxSpectrumAnalyzer, circle, void, 5, 5, "") {
    (void)argc;
    object->circle(argInt(argv[2]), argInt(argv[3]), argInt(argv[4]));
}

ConsoleMethod(fxSpectrumAnalyzer, rect, void, 6, 6, "") {
    (void)argc;
    object->rect(argInt(argv[2]), argInt(argv[3]), argInt(argv[4]), argInt(argv[5]));
}

ConsoleMethod(fxSpectrumAnalyzer, width, S32, 2, 2, "") {
    (void)argc;
    (void)argv;
    return object->pictureWidth();
}

// The picture's width again, as the scripts expect.
ConsoleMethod(fxSpectrumAnalyzer, height, S32, 2, 2, "") {
    (void)argc;
    (void)argv;
    return object->pictureWidth();
}

ConsoleMethod(fxSpectrumAnalyzer, bandcount, S32, 2, 2, "") {
    (void)argc;
    (void)argv;
    // Answers from the field; the table that band reads takes this size when rebuild runs.
    return S32(object->bands);
}
