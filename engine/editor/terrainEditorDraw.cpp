// TerrainEditor's drawing: the current selection filled, the brush outlined, and the border
// of the terrain as walls or as a line on the ground.
#include "editor/terrainEditor.h"

#include "editor/terrainActions.h"
#include "platform/glEntryTable.h"
#include "terrain/terrData.h"

#include <vector>

namespace {

// Draws the editor's overlay in the 3-D view with OpenGL. renderEditorScene is the entry: it needs
// an attached block that has a file, sends the selection and the brush through the same
// renderSelection, once filled and once outlined, and ends with the border. Grid positions become
// world points through gridToWorld, and colours come from the weights or the border fields. The
// terrain is only read here, and blending is off again when each routine ends.
constexpr S32 TerrainEditorDrawGridSide = S32(TerrainFile::BlockSize);
// Half the side of the marker drawn at a square's vertex, in metres.
constexpr F32 VertexMarkerHalf = 1.0f;

// Green at weight 0 to red at weight 1; red outside 0..1; blue at invalid positions.
ColorI weightColor(const GridInfo& info, bool valid) {
    if (!valid) {
        return ColorI(0, 0, 255, 255);
    }
    if (info.weight < 0.0f || info.weight > 1.0f) {
        return ColorI(255, 0, 0, 255);
    }
    // The range test above keeps both products within 0..255, where the conversion to U8 is
    // defined; fractions are cut off. Weight 0.25 gives red 63 and green 191.
    return ColorI(U8(info.weight * 255.0f), U8((1.0f - info.weight) * 255.0f), 0, 255);
}

void terrainEditorDrawSetColor(const ColorI& color) {
    glColor4ub(color.red, color.green, color.blue, color.alpha);
}

} // namespace

void TerrainEditor::renderEditorScene(const RectI&) {
    if (!mTerrainBlock || !mTerrainBlock->getFile()) {
        return;
    }
    if (!mSelectionHidden) {
        renderSelection(mSelection, false);
    }
    if (mInAction && !mBrush->empty()) {
        renderSelection(*mBrush, true);
    }
    if (mRenderBorder) {
        renderBorder();
    }
}

void TerrainEditor::renderSelection(const Selection& selection, bool outline) {
    std::vector<F32> vertices;
    std::vector<U8> colors;
    // Each square adds four corners, so 12 floats of position and 16 bytes of colour; with this
    // room reserved the inserts never reallocate.
    vertices.reserve(selection.size() * 12);
    colors.reserve(selection.size() * 16);
    for (U32 i = 0; i < selection.size(); ++i) {
        const GridInfo& info = selection[i];
        const Point2I& p = info.gridPos;
        Point3F corners[4];
        bool valid = gridToWorld(p, corners[0]);
        if (mRenderVertexSelection) {
            // The centre is copied first because corners[0] is overwritten on the next line. The
            // marker is a flat 2 m square at the vertex's height.
            const Point3F c = corners[0];
            corners[0].set(c.x - VertexMarkerHalf, c.y - VertexMarkerHalf, c.z);
            corners[1].set(c.x + VertexMarkerHalf, c.y - VertexMarkerHalf, c.z);
            corners[2].set(c.x + VertexMarkerHalf, c.y + VertexMarkerHalf, c.z);
            corners[3].set(c.x - VertexMarkerHalf, c.y + VertexMarkerHalf, c.z);
        } else {
            // The corners go around the square in order, so the same four vertices work both as a
            // quad and as a closed line loop.
            gridToWorld(Point2I(p.x + 1, p.y), corners[1]);
            gridToWorld(Point2I(p.x + 1, p.y + 1), corners[2]);
            gridToWorld(Point2I(p.x, p.y + 1), corners[3]);
        }
        const ColorI color = weightColor(info, valid);
        for (const Point3F& corner : corners) {
            vertices.insert(vertices.end(), {corner.x, corner.y, corner.z});
            colors.insert(colors.end(), {color.red, color.green, color.blue, color.alpha});
        }
    }
    if (vertices.empty()) {
        return;
    }
    glDisable(GL_CULL_FACE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    // OpenGL keeps only the pointers and reads the arrays when drawing, so both vectors must stay
    // unchanged until the last glDrawArrays.
    glVertexPointer(3, GL_FLOAT, 0, vertices.data());
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, colors.data());
    if (outline) {
        glDisable(GL_BLEND);
        for (U32 i = 0; i < selection.size(); ++i) {
            // One loop per square, since a single loop would join them all; square 3 uses vertices
            // 12 to 15.
            glDrawArrays(GL_LINE_LOOP, GLint(i * 4), 4);
        }
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_DST_ALPHA);
        glDrawArrays(GL_QUADS, 0, GLsizei(selection.size() * 4));
        glDisable(GL_BLEND);
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void TerrainEditor::renderBorder() {
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (mBorderLineMode) {
        // Along the four edges from (0, 0): +x, +y, -x, -y.
        const Point2I steps[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        terrainEditorDrawSetColor(mBorderFrameColor);
        glBegin(GL_LINE_STRIP);
        Point2I p(0, 0);
        for (const Point2I& step : steps) {
            // Each vertex is emitted before the step, so a corner belongs to the edge that leaves
            // it. With a side of 4, the first edge would emit x 0 to 3 and the second would begin
            // at (4, 0).
            for (S32 i = 0; i < TerrainEditorDrawGridSide; ++i) {
                Point3F world;
                gridToWorld(p, world);
                glVertex3f(world.x, world.y, world.z);
                p.set(p.x + step.x, p.y + step.y);
            }
        }
        Point3F start;
        gridToWorld(Point2I(0, 0), start);
        // The loops stop one step short of the start, so this repeated first point closes the
        // strip.
        glVertex3f(start.x, start.y, start.z);
        glEnd();
        glDisable(GL_BLEND);
        return;
    }
    // Without the depth test the walls also show through the terrain in front of them; it is
    // switched on again at the end.
    glDisable(GL_DEPTH_TEST);
    Point3F origin;
    mTerrainBlock->getTransform().getColumn(3, origin);
    const F32 side = F32(TerrainEditorDrawGridSide * mTerrainBlock->getSquareSize());
    const TerrainFile& file = *mTerrainBlock->getFile();
    // The top tree level's single block holds the highest point of the whole grid in stored units,
    // which HeightScale turns into metres.
    const F32 top = F32(file.gridBlock(TerrainFile::TreeLevels - 1, 0, 0).maxHeight) /
                        TerrainFile::HeightScale +
                    mBorderHeight;
    // The first corner is repeated at the end so that wall 3 can read ends[4] without wrapping its
    // index.
    const Point2F ends[5] = {{origin.x, origin.y},
                             {origin.x + side, origin.y},
                             {origin.x + side, origin.y + side},
                             {origin.x, origin.y + side},
                             {origin.x, origin.y}};
    for (U32 pass = 0; pass < 2; ++pass) {
        terrainEditorDrawSetColor(pass == 0 ? mBorderFrameColor : mBorderFillColor);
        for (U32 wall = 0; wall < 4; ++wall) {
            const Point2F& a = ends[wall];
            const Point2F& b = ends[wall + 1];
            glBegin(pass == 0 ? GL_LINE_LOOP : GL_QUADS);
            glVertex3f(a.x, a.y, 0.0f);
            glVertex3f(b.x, b.y, 0.0f);
            glVertex3f(b.x, b.y, top);
            glVertex3f(a.x, a.y, top);
            glEnd();
        }
    }
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}
