// Draw2D's text: glyph quads of one sheet gathered in vertices from the scratch block and
// drawn with one call per sheet, colour codes, shadows and rotation.
#include "dgl/draw2D.h"

#include "dgl/gFont.h"
#include "platform/glEntryTable.h"
#include "platform/platformString.h"
#include "platform/scratchBlock.h"

#include <cmath>

namespace {

// One vertex of a glyph quad in the scratch block.
struct TextVertex {
    F32 x, y, z;
    F32 u, v;
    U8 color[4];
};
static_assert(sizeof(TextVertex) == 24, "text vertices are 24 bytes");

const ColorI ShadowColor(0, 0, 0, 255);

// The vertices of the glyphs of one sheet, drawn when the sheet changes, the storage is full
// or the text ends. Texts longer than the scratch block holds are drawn in several batches.
class GlyphBatch {
public:
    GlyphBatch(GFont& font, bool linearFiltering) : mFont(font), mLinear(linearFiltering) {}
    ~GlyphBatch();

    // Takes storage for up to the given number of vertices, as much as the block has free
    // in whole glyphs of perGlyph vertices; false when there is none.
    bool begin(U32 vertices, U32 perGlyph);
    // Flushes when the glyph's sheet is not the batch's, or no room is left for it.
    void prepareFor(U16 sheet, U32 vertices);
    void emit(F32 x, F32 y, F32 u, F32 v, const ColorI& color);
    void flush();
    bool isDrawing() const { return mVertices != nullptr; }

private:
    GFont& mFont;
    const bool mLinear;
    TextVertex* mVertices = nullptr;
    U32 mCapacity = 0;
    U32 mCount = 0;
    U32 mTakenBytes = 0;
    U16 mSheet = GFont::NoGlyph;
};

// Where text is drawn: the rotation and translation of every corner and the emitted box.
struct TextPlacement {
    F32 cosine = 1.0f;
    F32 sine = 0.0f;
    Point2F origin;
    bool any = false;
    Point2F boundsMin;
    Point2F boundsMax;

    Point2F place(F32 x, F32 y) {
        const Point2F at(origin.x + cosine * x - sine * y, origin.y + sine * x + cosine * y);
        include(at);
        return at;
    }

    void include(const Point2F& at) {
        if (!any) {
            boundsMin = boundsMax = at;
            any = true;
        }
        boundsMin.x = std::fmin(boundsMin.x, at.x);
        boundsMin.y = std::fmin(boundsMin.y, at.y);
        boundsMax.x = std::fmax(boundsMax.x, at.x);
        boundsMax.y = std::fmax(boundsMax.y, at.y);
    }
};

GlyphBatch::~GlyphBatch() {
    if (!mVertices) {
        return;
    }
    flush();
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    ScratchBlock::giveBack(mTakenBytes);
}

bool GlyphBatch::begin(U32 vertices, U32 perGlyph) {
    const U32 room = ScratchBlock::bytesFree() / sizeof(TextVertex) / perGlyph * perGlyph;
    mCapacity = vertices < room ? vertices : room;
    if (mCapacity == 0) {
        return false;
    }
    mTakenBytes = mCapacity * U32(sizeof(TextVertex));
    mVertices = reinterpret_cast<TextVertex*>(ScratchBlock::take(mTakenBytes));
    if (!mVertices) {
        return false;
    }
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(TextVertex), &mVertices[0].x);
    glTexCoordPointer(2, GL_FLOAT, sizeof(TextVertex), &mVertices[0].u);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(TextVertex), mVertices[0].color);
    return true;
}

void GlyphBatch::prepareFor(U16 sheet, U32 vertices) {
    if (mCount > 0 && (sheet != mSheet || mCount + vertices > mCapacity)) {
        flush();
    }
    mSheet = sheet;
}

void GlyphBatch::emit(F32 x, F32 y, F32 u, F32 v, const ColorI& color) {
    TextVertex& vertex = mVertices[mCount++];
    vertex.x = x;
    vertex.y = y;
    vertex.z = 0.0f;
    vertex.u = u;
    vertex.v = v;
    vertex.color[0] = color.red;
    vertex.color[1] = color.green;
    vertex.color[2] = color.blue;
    vertex.color[3] = color.alpha;
}

void GlyphBatch::flush() {
    if (mCount == 0 || mSheet >= mFont.sheets.size()) {
        mCount = 0;
        return;
    }
    glBindTexture(GL_TEXTURE_2D, mFont.sheets[mSheet].glName());
    // Each draw states its filter, so a linear draw leaves no sheet blurred for the next.
    const GLint filter = mLinear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glDrawArrays(GL_QUADS, 0, GLsizei(mCount));
    mCount = 0;
}

// The colour a code byte sets; false for a byte that is no code.
bool applyColorCode(U8 byte, const ColorI* colors, U32 lastIndex, ColorI& current,
                    ColorI& modulation, ColorI& stack) {
    const S32 index = Draw2D::colorIndexOfCode(byte);
    if (index >= 0) {
        if (colors && U32(index) <= lastIndex) {
            modulation = current = colors[index];
        }
        return true;
    }
    switch (byte) {
    case Draw2D::RestoreAnchorCode:
        modulation = current = Draw2D::getTextAnchorColor();
        return true;
    case Draw2D::PushColorCode:
        stack = modulation;
        return true;
    case Draw2D::PopColorCode:
        modulation = current = stack;
        return true;
    default:
        return false;
    }
}

// The four corners of a glyph box in the order the quads take them.
void emitGlyph(GlyphBatch& batch, TextPlacement& placement, const GFont& font,
               const GFont::Glyph& glyph, F32 pen, bool shadow, bool linear, const ColorI& color) {
    const F32 x0 = pen;
    const F32 y0 = F32(font.baseline) - F32(glyph.yOrigin);
    const F32 x1 = x0 + glyph.width;
    const F32 y1 = y0 + glyph.height;
    const TextureEntry* sheet = font.sheets[glyph.bitmapIndex].getEntry();
    const F32 sheetWidth = sheet && sheet->textureWidth ? F32(sheet->textureWidth) : 1.0f;
    const F32 sheetHeight = sheet && sheet->textureHeight ? F32(sheet->textureHeight) : 1.0f;
    const F32 inset = linear ? 0.5f : 0.0f;
    const F32 u0 = (glyph.xOffset + inset) / sheetWidth;
    const F32 u1 = (glyph.xOffset + glyph.width - inset) / sheetWidth;
    const F32 v0 = (glyph.yOffset + inset) / sheetHeight;
    const F32 v1 = (glyph.yOffset + glyph.height - inset) / sheetHeight;
    const Point2F corners[4] = {
        placement.place(x0, y1),
        placement.place(x1, y1),
        placement.place(x1, y0),
        placement.place(x0, y0),
    };
    const F32 us[4] = {u0, u1, u1, u0};
    const F32 vs[4] = {v1, v1, v0, v0};
    if (shadow) {
        for (U32 i = 0; i < 4; ++i) {
            placement.include(Point2F(corners[i].x + 1.0f, corners[i].y + 1.0f));
            batch.emit(corners[i].x + 1.0f, corners[i].y + 1.0f, us[i], vs[i], ShadowColor);
        }
    }
    for (U32 i = 0; i < 4; ++i) {
        batch.emit(corners[i].x, corners[i].y, us[i], vs[i], color);
    }
}

// The text walk shared by textN and textBounds.
U32 drawText(GFont* font, const Point2I& at, const char* text, U32 length, const ColorI* colors,
             U32 lastIndex, bool shadow, F32 angleDegrees, bool linear, TextPlacement& placement) {
    placement.origin = Point2F(F32(at.x), F32(at.y));
    placement.boundsMin = placement.boundsMax = placement.origin;
    if (!font || !text || length == 0) {
        return U32(at.x);
    }
    font->registerSheets();
    const F32 angle = angleDegrees * F32(M_PI) / 180.0f;
    placement.cosine = std::cos(angle);
    placement.sine = std::sin(angle);

    const U32 perGlyph = shadow ? 8 : 4;
    GlyphBatch batch(*font, linear);
    const U64 vertices = U64(length) * perGlyph;
    const bool drawing = batch.begin(vertices > U32_MAX ? U32_MAX : U32(vertices), perGlyph);
    ColorI modulation = Draw2D::getTint();
    ColorI stack = Draw2D::getStackColor();
    ColorI current = modulation;
    const GFont::Glyph* space = font->glyphOf(' ');
    S32 pen = 0;
    for (U32 i = 0; i < length; ++i) {
        const U8 byte = U8(text[i]);
        if (applyColorCode(byte, colors, lastIndex, current, modulation, stack)) {
            continue;
        }
        const GFont::Glyph* glyph = font->glyphOf(byte);
        if (!glyph) {
            pen += byte == '\t' && space ? S32(GFont::TabSpaces) * space->xIncrement : 0;
            continue;
        }
        if (glyph->isEmpty() || glyph->bitmapIndex >= font->sheets.size()) {
            pen += glyph->xIncrement;
            continue;
        }
        pen += glyph->xOrigin;
        if (drawing) {
            batch.prepareFor(glyph->bitmapIndex, perGlyph);
            emitGlyph(batch, placement, *font, *glyph, F32(pen), shadow, linear, current);
        }
        pen += glyph->xIncrement - glyph->xOrigin;
    }
    Draw2D::setTextColors(modulation, stack);
    return pen > 0 ? U32(pen) : 0;
}

} // namespace

namespace Draw2D {

U32 textN(GFont* font, const Point2I& at, const char* text, U32 length, const ColorI* colors,
          U32 lastIndex, bool shadow, F32 angleDegrees, bool linearFiltering) {
    TextPlacement placement;
    return drawText(font, at, text, length, colors, lastIndex, shadow, angleDegrees,
                    linearFiltering, placement);
}

U32 text(GFont* font, const Point2I& at, const char* text, const ColorI* colors, U32 lastIndex,
         bool shadow, F32 angleDegrees, bool linearFiltering) {
    const U32 length = text ? stringLength(text) : 0;
    return textN(font, at, text, length, colors, lastIndex, shadow, angleDegrees, linearFiltering);
}

U32 textBounds(GFont* font, const Point2I& at, const char* text, U32 length, const ColorI* colors,
               U32 lastIndex, bool shadow, F32 angleDegrees, bool linearFiltering,
               Point2F& boundsMin, Point2F& boundsMax) {
    TextPlacement placement;
    const U32 advance = drawText(font, at, text, length, colors, lastIndex, shadow, angleDegrees,
                                 linearFiltering, placement);
    boundsMin = placement.boundsMin;
    boundsMax = placement.boundsMax;
    return advance;
}

} // namespace Draw2D
