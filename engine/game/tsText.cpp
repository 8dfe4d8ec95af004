// TSText: fields, layout of the lines on either side, the ghost update and the drawing.
#include "game/tsText.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "core/bitStream.h"
#include "dgl/draw2D.h"
#include "dgl/gFont.h"
#include "dgl/viewGL.h"
#include "math/mMatrix.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneRenderImage.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"

#include <algorithm>

// Puts lines of text into the world and keeps clients in step with the server. The fields travel
// from packTextState to unpackTextState, and a good update on the ghost ends in layOut, which
// splits the text, loads the font and derives the object box. Drawing then uses the lines, font
// and line height left by that layout. The server runs layOut too, but without a font, so its box
// is an estimate from the font size.
IMPLEMENT_CO_NETOBJECT(TSText);

namespace {

// x' = 0.015 x, y' = 0.015 z, z' = -0.015 y: pixel rows run down the object's -z.
const Matrix44F& textMatrix() {
    // Built once, on the first call. The pixel point (100, 40, 0) maps to (1.5, 0, -0.6).
    static const Matrix44F matrix = [] {
        Matrix44F m(false);
        m(0, 0) = TSText::PixelSize;
        m(1, 2) = TSText::PixelSize;
        m(2, 1) = -TSText::PixelSize;
        m(3, 3) = 1.0f;
        return m;
    }();
    return matrix;
}

} // namespace

TSText::TSText() : mFontName(internString("Arial")), mText(internString("text", true)) {
    addTypeMask(StaticObjectType | StaticTSObjectType | StaticRenderedObjectType);
    setNetFlags(Ghostable);
}

TSText::~TSText() = default;

void TSText::registerFields() {
    Parent::registerFields();
    beginFieldGroup("TSText");
    declareScalarField("fontName", TypeString, Offset(mFontName, TSText));
    declareScalarField("fontSize", TypeU32, Offset(mFontSize, TSText));
    declareScalarField("color", TypeColorF, Offset(mColor, TSText));
    // Kept in its own case: a sign shows what was written.
    declareScalarField("text", TypeCaseString, Offset(mText, TSText));
    endFieldGroup("TSText");
}

bool TSText::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    // The server needs its box before it enters the world. A ghost is laid out by unpackUpdate
    // instead.
    if (isServerObject()) {
        layOut();
    }
    addToWorld();
    return true;
}

void TSText::onRemove() {
    mLines.clear();
    removeFromWorld();
    Parent::onRemove();
}

void TSText::inspectPostApply() {
    Parent::inspectPostApply();
    layOut();
    // PlacementMask carries the text state as well as the transform and scale, so one bit covers
    // an edit of any of these fields.
    markDirty(PlacementMask);
}

void TSText::touch() {
    if (isServerObject()) {
        markDirty(TextMask);
    }
}

void TSText::layOut() {
    mLines.clear();
    const std::string text = mText ? mText : "";
    // Splitting keeps empty lines: a text ending in a newline gets an empty last line, and an
    // empty text gives one empty line.
    for (size_t start = 0;;) {
        const size_t end = text.find('\n', start);
        // On the last line npos is passed on as the count, which makes substr take the rest of the
        // text.
        mLines.pushBack(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    GFont* font = nullptr;
    if (isGhost()) {
        mFont.assign(GFont::acquire(mFontName, mFontSize,
                                    Con::getVariableValue("$GUI::fontCacheDirectory")));
        font = GFont::fromEntry(mFont.getEntry());
        // The lines are already replaced at this point, but the line height and box keep their
        // earlier values. renderImage draws nothing while the font is missing.
        if (!font) {
            return;
        }
        mLineHeight = F32(font->fontHeight);
    } else {
        mLineHeight = F32(mFontSize);
    }
    if (mFontSize == 0 || mLines.empty()) {
        return;
    }
    // On a ghost the bounds start inverted, so the first line replaces them. The server starts
    // from the origin.
    Point3F low = font ? Point3F(1e7f, 1e7f, 0.0f) : Point3F(0, 0, 0);
    Point3F high = font ? Point3F(-1e7f, -1e7f, 0.0f) : Point3F(0, 0, 0);
    F32 offset = 0.0f;
    for (const std::string& line : mLines) {
        // The server counts each character as mFontSize wide. At size 40, the lines "abcd" and
        // "ab" are 160 and 80 wide and 80 high together, so the box runs from (0, 0, -1.2) to
        // (2.4, 0, 0).
        const F32 width = font ? F32(font->widthOfChars(line.c_str(), U32(line.size())))
                               : F32(line.size() * mFontSize);
        const F32 height = font ? mLineHeight : F32(mFontSize);
        low.x = std::min(low.x, 0.0f);
        low.y = std::min(low.y, offset);
        high.x = std::max(high.x, width);
        high.y = std::max(high.y, offset + height);
        offset += height;
    }
    Point3F a, b;
    textMatrix().transformPointTo(low, a);
    textMatrix().transformPointTo(high, b);
    // Minimum and maximum are sorted again because the matrix negates the row axis: the bottom
    // row, with the larger pixel y, ends up with the smaller z.
    const Box3F box(Point3F(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)),
                    Point3F(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)));
    setObjBox(box);
    mHalfExtents = (box.max - box.min) * 0.5f;
    // The world box follows from the object box, so this has to come after setObjBox.
    recomputeWorldBox();
    applyRenderTransform(getTransform());
}

// ---- Ghost update ------------------------------------------------------------------------

void TSText::packTextState(BitStream* stream) {
    // The order and types here must match the reads in unpackTextState, or everything after them
    // in the packet is misread.
    stream->writeSizedString(mFontName);
    stream->writeColorF(mColor);
    stream->write(mFontSize);
    stream->writeSizedString(mText);
}

bool TSText::unpackTextState(BitStream* stream) {
    char face[BitStream::StringHistorySize];
    char text[BitStream::StringHistorySize];
    ColorF color;
    U32 size = 0;
    stream->readSizedString(face);
    stream->readColorF(&color);
    stream->read(&size);
    stream->readSizedString(text);
    // Everything is read into locals first, so a short packet leaves the four fields unchanged.
    if (stream->hasError()) {
        return false;
    }
    mFontName = internString(face);
    mColor = color;
    mFontSize = size;
    mText = internString(text, true);
    return true;
}

U32 TSText::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 retry = Parent::packUpdate(connection, mask, stream);
    // The second flag is written only when the first is false, and the reader branches the same
    // way. Mask 0x6 sends true and the full state, 0x4 sends false, true and the text state, and a
    // mask with neither bit sends two false flags.
    if (stream->writeBool((mask & PlacementMask) != 0)) {
        writeMatrix(*stream, getTransform());
        const Point3F& scale = getScale();
        stream->writePoint3F(scale);
        packTextState(stream);
    } else if (stream->writeBool((mask & TextMask) != 0)) {
        packTextState(stream);
    }
    return retry;
}

void TSText::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    bool read = true;
    if (stream->readBool()) {
        Matrix44F transform;
        Point3F scale;
        readMatrix(*stream, transform);
        stream->readPoint3F(&scale);
        read = !stream->hasError() && unpackTextState(stream);
        // The placement is applied only once the text state behind it has been read too, so a
        // truncated update doesn't move the object.
        if (read) {
            setScale(scale);
            setTransform(transform);
        }
    } else if (stream->readBool()) {
        read = unpackTextState(stream);
    }
    if (!read) {
        NetConnection::setPacketError("TSText::unpackUpdate: short update");
        return;
    }
    // This also runs when both flags were false, which just repeats the layout with the current
    // fields.
    layOut();
}

// ---- Drawing -----------------------------------------------------------------------------

bool TSText::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32, bool) {
    if (mLastRenderPass == pass && mLastRenderKey == stateKey) {
        return false;
    }
    // Pass and key are recorded before the visibility test, so a repeated call with the same pair
    // returns early for a hidden object as well.
    mLastRenderPass = pass;
    mLastRenderKey = stateKey;
    if (pass->isObjectVisible(this)) {
        auto* image = new SceneRenderImage;
        image->obj = this;
        image->isTranslucent = true;
        image->sortType = SceneRenderImage::Point;
        pass->setImageSortPoint(this, image);
        pass->queueImage(image);
    }
    return false;
}

void TSText::renderImage(SceneRenderPass* pass, SceneRenderImage*) {
    GFont* font = GFont::fromEntry(mFont.getEntry());
    if (!font || mLines.empty()) {
        return;
    }
    // The viewport and both matrices are saved before objectZoneExtent and put back at the end, so
    // later images don't inherit this object's view setup.
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    pass->objectZoneExtent(this);
    // OpenGL applies the last multiplied matrix first: a glyph point goes from pixels to object
    // space, is then scaled, and is placed in the world last.
    ViewGL::multiplyCurrentMatrix(getRenderTransform());
    const Point3F& scale = getScale();
    glScalef(scale.x, scale.y, scale.z);
    ViewGL::multiplyCurrentMatrix(textMatrix());
    glDisable(GL_LIGHTING);
    // With culling off, the text can be seen from behind, where it reads mirrored.
    glDisable(GL_CULL_FACE);
    // Blended glyphs don't write depth, so their transparent parts can't hide what is drawn later.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    Draw2D::setTint(mColor);
    for (const std::string& line : mLines) {
        Draw2D::text(font, Point2I(0, 0), line.c_str());
        // The shifts add up, so each line can be drawn at the origin; the text matrix turns the
        // positive y step into a step down. The matrix pop below undoes them all.
        glTranslatef(0.0f, mLineHeight, 0.0f);
    }
    glDepthMask(GL_TRUE);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

ConsoleMethod(TSText, touch, void, 2, 2, "()") {
    object->touch();
}
