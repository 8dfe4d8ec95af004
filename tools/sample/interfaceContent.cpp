// The sample world's pictures the engine and the editors load by fixed names: texture
// placeholders, lighting pictures, the world editor's handles, cursors, tree icons and scroll
// bars.
#include "sampleContent.h"

#include "content/cursorFiles.h"
#include "content/pictureBytes.h"
#include "content/pictureFiles.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using PictureFiles::paint;

// Brightness 1 at the centre falling to 0 at the rim, 0 outside it.
F32 radial(U32 x, U32 y, U32 side) {
    const F32 middle = F32(side) * 0.5f;
    const F32 d = std::hypot(F32(x) + 0.5f - middle, F32(y) + 0.5f - middle) / middle;
    return std::clamp(1.0f - d, 0.0f, 1.0f);
}

GBitmap checks(U32 side, U32 cell, const ColorI& a, const ColorI& b) {
    return paint(side, side, GBitmap::RGB,
                 [=](U32 x, U32 y) { return ((x / cell + y / cell) % 2) ? a : b; });
}

GBitmap solid(U32 side, GBitmap::BitmapFormat format, const ColorI& color) {
    return paint(side, side, format, [=](U32, U32) { return color; });
}

// A square handle: a dark outline around a coloured middle.
GBitmap handle(const ColorI& fill) {
    return paint(8, 8, GBitmap::RGBA, [=](U32 x, U32 y) {
        const bool rim = x == 0 || y == 0 || x == 7 || y == 7;
        return rim ? ColorI(0, 0, 0, 255) : fill;
    });
}

// A 16 x 16 icon of the tree view: a framed tile in the colour.
GBitmap icon(const ColorI& color) {
    return paint(16, 16, GBitmap::RGBA, [=](U32 x, U32 y) {
        if (x < 2 || y < 2 || x > 13 || y > 13) {
            return ColorI(0, 0, 0, 0);
        }
        const bool rim = x == 2 || y == 2 || x == 13 || y == 13;
        return rim ? ColorI(40, 40, 40, 255) : color;
    });
}

// One 16 x 16 cell of the tree view's bitmap array at (x, y) within the cell: nothing, the
// last leaf, a leaf, four expanded and four collapsed parents, the line to the next sibling
// and the mouse-over mark.
ColorI treeViewGlyph(U32 index, S32 x, S32 y) {
    const ColorI line(110, 110, 130, 255);
    const ColorI none(0, 0, 0, 0);
    const bool across = y == 8 && x >= 8;
    const bool upper = x == 8 && y <= 8;
    const bool lower = x == 8 && y > 8;
    const bool box = std::abs(x - 8) <= 4 && std::abs(y - 8) <= 4;
    const bool boxRim = box && (std::abs(x - 8) == 4 || std::abs(y - 8) == 4);
    const bool minus = y == 8 && std::abs(x - 8) <= 2;
    const bool plus = minus || (x == 8 && std::abs(y - 8) <= 2);
    const ColorI boxFill = box ? ColorI(255, 255, 255, 255) : none;
    if (index == 1) {
        return across || upper ? line : none;
    }
    if (index == 2) {
        return across || upper || lower ? line : none;
    }
    if (index >= 3 && index <= 6) {
        return boxRim || minus ? line : boxFill;
    }
    if (index >= 7 && index <= 10) {
        return boxRim || plus ? line : boxFill;
    }
    if (index == 11) {
        return upper || lower ? line : none;
    }
    return index == 12 ? ColorI(200, 210, 240, 120) : none;
}

// A bitmap array of count cells of side x side in a row, each followed by a separator
// column, between two separator rows; glyph(index, x, y) paints within a cell.
template <typename Glyph> GBitmap cellRow(U32 count, U32 side, Glyph glyph) {
    const ColorI separator(255, 0, 255, 255);
    return paint(count * (side + 1), side + 2, GBitmap::RGBA, [=](U32 x, U32 y) {
        const S32 inCellX = S32(x % (side + 1));
        if (y == 0 || y == side + 1 || inCellX == S32(side)) {
            return separator;
        }
        return glyph(x / (side + 1), inCellX, S32(y) - 1);
    });
}

// The tree view's bitmap array: 13 cells of 16 x 16.
GBitmap treeViewCells() {
    return cellRow(13, 16, treeViewGlyph);
}

// One 16 x 16 piece of an upright scroll bar at (x, y): by piece the up arrow, the down arrow,
// the thumb's top, middle and bottom, and the track, each normal, pressed and disabled.
ColorI scrollBarGlyph(U32 piece, U32 state, S32 x, S32 y) {
    // Pressed pieces are darker, disabled ones lighter.
    const S32 shade = state == 1 ? 40 : (state == 2 ? -20 : 0);
    const auto tone = [shade](S32 r, S32 g, S32 b) {
        return ColorI(U8(r - shade), U8(g - shade), U8(b - shade), 255);
    };
    const ColorI rim(90, 90, 100, 255);
    const bool side = x == 0 || x == 15;
    if (piece == 5) {
        return tone(215, 215, 220);
    }
    const ColorI face = tone(185, 185, 195);
    if (piece <= 1) {
        // A triangle pointing away from the track: up for the first arrow, down for the second.
        const S32 fromTip = piece == 0 ? y - 4 : 11 - y;
        const bool arrow = fromTip >= 0 && fromTip <= 6 && std::abs(x - 8) <= fromTip / 2 + 1;
        const bool edge = side || y == 0 || y == 15;
        return edge ? rim : (arrow && state != 2 ? ColorI(40, 40, 50, 255) : face);
    }
    const bool end = (piece == 2 && y == 0) || (piece == 4 && y == 15);
    const ColorI thumb = tone(140, 150, 175);
    return side || end ? rim : thumb;
}

// The scroll bars' bitmap array: 18 pieces upright, the same 18 lying down, and the corner.
GBitmap scrollBarCells() {
    return cellRow(37, 16, [](U32 index, S32 x, S32 y) {
        if (index == 36) {
            return ColorI(200, 200, 205, 255);
        }
        const U32 piece = index % 18;
        return index < 18 ? scrollBarGlyph(piece / 3, piece % 3, x, y)
                          : scrollBarGlyph(piece / 3, piece % 3, y, x);
    });
}

struct Picture {
    std::string path; // below the output root, with its extension
    GBitmap picture;
};

bool writePictures(SampleOutput& out, const std::vector<Picture>& pictures) {
    for (const Picture& entry : pictures) {
        const bool jpeg =
            entry.path.size() > 4 && entry.path.compare(entry.path.size() - 4, 4, ".jpg") == 0;
        const std::string bytes =
            jpeg ? PictureBytes::jpegOf(entry.picture) : PictureBytes::pngOf(entry.picture);
        if (bytes.empty() || !out.writeFile(entry.path, bytes)) {
            return false;
        }
    }
    return true;
}

std::vector<Picture> enginePictures() {
    std::vector<Picture> pictures;
    pictures.push_back({"platform/client/ui/paperdolls/greychecks.png",
                        checks(32, 8, {150, 150, 150}, {110, 110, 110})});
    pictures.push_back(
        {"platform/client/ui/no_texture.jpg", checks(64, 16, {220, 40, 200}, {40, 40, 40})});
    pictures.push_back(
        {"platform/client/ui/blank.png", solid(8, GBitmap::RGBA, {255, 255, 255, 0})});
    pictures.push_back({"platform/client/ui/wlp/wlp_profile_default.png",
                        paint(64, 64, GBitmap::RGB, [](U32 x, U32 y) {
                            const F32 head = radial(x, y > 20 ? y - 12 : y + 12, 64);
                            return PictureFiles::mixColors({70, 80, 100}, {200, 200, 210},
                                                           head > 0.55f ? 1.0f : 0.0f);
                        })});
    pictures.push_back(
        {"common/lighting/lightFalloffMono.png", paint(64, 64, GBitmap::RGB, [](U32 x, U32 y) {
             const U8 v = U8(radial(x, y, 64) * 255.0f);
             return ColorI(v, v, v);
         })});
    pictures.push_back(
        {"common/lighting/whiteAlpha255.png", solid(8, GBitmap::RGBA, {255, 255, 255, 255})});
    pictures.push_back(
        {"common/lighting/whiteNoAlpha.png", solid(8, GBitmap::RGB, {255, 255, 255})});
    pictures.push_back(
        {"common/lighting/corona.png", paint(64, 64, GBitmap::RGBA, [](U32 x, U32 y) {
             const F32 glow = radial(x, y, 64);
             return ColorI(255, 250, 230, U8(glow * glow * 255.0f));
         })});
    pictures.push_back({"common/lighting/fxlighticon.png", icon({250, 220, 80, 255})});
    pictures.push_back({"common/editor/DefaultHandle.png", handle({255, 255, 255, 255})});
    pictures.push_back({"common/editor/SelectHandle.png", handle({255, 210, 0, 255})});
    pictures.push_back({"common/editor/LockedHandle.png", handle({220, 40, 40, 255})});
    pictures.push_back({"common/editor/treeView.png", treeViewCells()});
    pictures.push_back({"common/editor/scrollBar.png", scrollBarCells()});
    return pictures;
}

// The icons of the editors' tree view and inspector, one colour a kind.
std::vector<Picture> editorIcons() {
    const char* const names[] = {"default",
                                 "simgroup",
                                 "simgroup_closed",
                                 "simgroup_selected",
                                 "simgroup_selected_closed",
                                 "audio",
                                 "camera",
                                 "fxfoliage",
                                 "fxlight",
                                 "fxshapereplicator",
                                 "fxsunlight",
                                 "hidden",
                                 "interior",
                                 "lightning",
                                 "shll_icon_passworded_hi",
                                 "shll_icon_passworded",
                                 "mission_area",
                                 "particle",
                                 "path",
                                 "pathmarker",
                                 "physical_area",
                                 "precipitation",
                                 "shape",
                                 "sky",
                                 "static_shape",
                                 "sun",
                                 "terrain",
                                 "trigger",
                                 "water",
                                 "inspector_delete"};
    std::vector<Picture> pictures;
    U32 i = 0;
    for (const char* name : names) {
        const ColorI color(U8(80 + (i * 53) % 170), U8(80 + (i * 97) % 170),
                           U8(80 + (i * 31) % 170), 255);
        pictures.push_back({std::string("common/ui/") + name + ".png", icon(color)});
        ++i;
    }
    return pictures;
}

// An arrow-like cursor: a filled triangle from the hot spot, outlined in black.
GBitmap cursorPicture(U32 kind) {
    return paint(32, 32, GBitmap::RGBA, [kind](U32 x, U32 y) {
        const S32 dx = S32(x) - (kind == 0 ? 0 : 16);
        const S32 dy = S32(y) - (kind == 0 ? 0 : 16);
        if (kind == 0) {
            const bool inside = dx <= dy && dy < 20 && dx >= 0;
            const bool rim = inside && (dx == 0 || dx == dy || dy == 19);
            return inside ? (rim ? ColorI(0, 0, 0, 255) : ColorI(255, 255, 255, 255))
                          : ColorI(0, 0, 0, 0);
        }
        // A cross for the editors' move, size and rotate cursors.
        const bool bar =
            (std::abs(dx) <= 1 && std::abs(dy) <= 12) || (std::abs(dy) <= 1 && std::abs(dx) <= 12);
        const bool rim =
            (std::abs(dx) <= 2 && std::abs(dy) <= 13) || (std::abs(dy) <= 2 && std::abs(dx) <= 13);
        return bar ? ColorI(255, 255, 255, 255) : rim ? ColorI(0, 0, 0, 255) : ColorI(0, 0, 0, 0);
    });
}

bool writeCursors(SampleOutput& out) {
    const struct {
        const char* name;
        U32 kind;
    } cursors[] = {{"arrow", 0},  {"hand", 0},      {"move", 1},      {"rotate", 1},
                   {"updown", 1}, {"leftright", 1}, {"diagright", 1}, {"diagleft", 1}};
    for (const auto& cursor : cursors) {
        const GBitmap picture = cursorPicture(cursor.kind);
        const U32 hot = cursor.kind == 0 ? 0 : 16;
        const std::string path = std::string("common/ui/cursors/") + cursor.name;
        const std::string png = PictureBytes::pngOf(picture);
        if (png.empty() || !out.writeFile(path + ".png", png) ||
            !out.writeFile(path + ".cur", CursorFiles::buildCursorFile(picture, hot, hot))) {
            return false;
        }
    }
    return true;
}

} // namespace

bool writeInterfaceContent(SampleOutput& out) {
    return writePictures(out, enginePictures()) && writePictures(out, editorIcons()) &&
           writeCursors(out);
}
