// EditTSCtrl's drawing: the mission area as four translucent walls up to above the highest
// terrain, and the spheres, circles, triangles and lines script draws during the "onEditorRender" pass.
#include "editor/editTSCtrl.h"

#include "console/consoleFunctions.h"
#include "console/sim.h"
#include "game/missionArea.h"
#include "math/mGeodesicSphere.h"
#include "math/mQuat.h"
#include "math/mScalar.h"
#include "platform/glEntryTable.h"
#include "platform/platformString.h"
#include "terrain/terrData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

// Heights are kept in 1/32 units; the walls rise ten units above the highest point.
constexpr F32 HeightScale = 1.0f / 32.0f;
// Added after the highest point is scaled to world units, so a stored height of 3200 gives walls
// that end at 3200 / 32 + 10 = 110.
constexpr F32 WallHeadroom = 10.0f;

void color(const ColorI& c) {
    glColor4ub(c.red, c.green, c.blue, c.alpha);
}

void vertex(const Point3F& p) {
    glVertex3f(p.x, p.y, p.z);
}

// Source alpha blending, so a colour's alpha sets how much of the scene shows through. Pair it
// with endBlend, which also puts the line width back to 1 for whatever draws next.
void beginBlend() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void endBlend() {
    glLineWidth(1.0f);
    glDisable(GL_BLEND);
}

// Components the text does not supply keep their 0, so "5 6" gives (5, 6, 0). The null test is
// there because sscanf must not be handed a null pointer.
Point3F pointOf(const char* text) {
    Point3F p(0.0f, 0.0f, 0.0f);
    std::sscanf(text ? text : "", "%g %g %g", &p.x, &p.y, &p.z);
    return p;
}

// The icosahedron's levels, built once per process.
GeodesicSphereGenerator& sphereMesh() {
    // A function-local static, so the generator is constructed on the first sphere drawn and the
    // same one serves every later call and every control.
    static GeodesicSphereGenerator generator(20);
    return generator;
}

} // namespace

// Draws nothing unless both named objects exist and have the expected types. The terrain supplies
// only the height of the walls; their ground outline comes from the mission area's rectangle, and
// each wall stands on z = 0.
void EditTSCtrl::renderMissionArea() {
    MissionArea* area = dynamic_cast<MissionArea*>(Sim::lookupObject("MissionArea"));
    TerrainBlock* terrain = dynamic_cast<TerrainBlock*>(Sim::lookupObject("Terrain"));
    if (!area || !terrain) {
        return;
    }
    U16 lowest = 0;
    U16 highest = 0;
    terrain->heightRange(lowest, highest);
    const F32 top = F32(highest) * HeightScale + WallHeadroom;
    const RectI& r = area->getArea();
    const F32 x0 = F32(r.point.x);
    const F32 y0 = F32(r.point.y);
    const F32 x1 = F32(r.point.x + r.extent.x);
    const F32 y1 = F32(r.point.y + r.extent.y);
    // Each wall from its first corner to its second along the ground.
    const F32 walls[4][4] = {{x0, y0, x1, y0}, {x0, y1, x1, y1}, {x0, y0, x0, y1}, {x1, y0, x1, y1}};
    glDisable(GL_CULL_FACE);
    beginBlend();
    // All four outlines are drawn first and the fills second, so the translucent fill blends over
    // the frame lines. Both passes use the same four corners and differ only in colour and
    // primitive.
    for (U32 pass = 0; pass < 2; ++pass) {
        color(pass == 0 ? mMissionAreaFrameColor : mMissionAreaFillColor);
        for (const auto& w : walls) {
            glBegin(pass == 0 ? GL_LINE_LOOP : GL_QUADS);
            glVertex3f(w[0], w[1], 0.0f);
            glVertex3f(w[2], w[3], 0.0f);
            glVertex3f(w[2], w[3], top);
            glVertex3f(w[0], w[1], top);
            glEnd();
        }
    }
    glDisable(GL_BLEND);
}

// Draws only while mConsoleRendering is set and at least one of the two colours has some alpha.
// Frame and fill are then tested separately, so an alpha of 0 switches off just that part.
void EditTSCtrl::renderTriangle(const Point3F& a, const Point3F& b, const Point3F& c) {
    if (!mConsoleRendering || (mConsoleFrameColor.alpha == 0 && mConsoleFillColor.alpha == 0)) {
        return;
    }
    beginBlend();
    if (mConsoleFrameColor.alpha) {
        color(mConsoleFrameColor);
        glLineWidth(F32(mConsoleLineWidth));
        glBegin(GL_LINE_LOOP);
        vertex(a);
        vertex(b);
        vertex(c);
        glEnd();
    }
    if (mConsoleFillColor.alpha) {
        color(mConsoleFillColor);
        glBegin(GL_TRIANGLES);
        vertex(a);
        vertex(b);
        vertex(c);
        glEnd();
    }
    endBlend();
}

// Scales and moves a shared mesh instead of building one per call: each vertex is multiplied by
// the radius and shifted by the centre. Negative levels count as level 0.
void EditTSCtrl::renderSphere(const Point3F& centre, F32 radius, S32 level) {
    if (!mConsoleRendering || (mConsoleFrameColor.alpha == 0 && mConsoleFillColor.alpha == 0)) {
        return;
    }
    const GeodesicMesh& mesh = sphereMesh().getLevel(U32(std::max(level, 0)));
    Point3F towardsCamera = cameraPosition - centre;
    towardsCamera.normalize();
    // Faces turned away from the camera first.
    std::vector<std::pair<F32, U32>> order;
    order.reserve(mesh.triangles.size());
    for (U32 i = 0; i < mesh.triangles.size(); ++i) {
        Point3F normal = mesh.triangles[i].normal;
        // Unit normals make the dot product depend on the angle alone, from -1 for a face turned
        // straight away from the camera to 1 for one facing it. Differences in normal length would
        // otherwise upset the order.
        normal.normalize();
        order.emplace_back(mDot(normal, towardsCamera), i);
    }
    // Ascending order puts the far side before the near side, which blending needs because a
    // nearer translucent face must be laid over a farther one. The stable sort keeps faces with
    // equal values in mesh order, so the result is repeatable.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto drawTriangles = [&] {
        glBegin(GL_TRIANGLES);
        for (const auto& entry : order) {
            for (const Point3F& v : mesh.triangles[entry.second].vertices) {
                vertex(v * radius + centre);
            }
        }
        glEnd();
    };
    beginBlend();
    if (mConsoleFrameColor.alpha) {
        // Line mode turns the same triangles into a wireframe. It is global GL state, so it has to
        // return to GL_FILL before the fill pass below and before any other drawing.
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glLineWidth(F32(mConsoleLineWidth));
        color(mConsoleFrameColor);
        drawTriangles();
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    if (mConsoleFillColor.alpha) {
        // The fill is still depth tested but leaves no depth behind, so the translucent faces
        // cannot hide each other or things drawn later. The mask must be turned on again
        // afterwards, as it also governs depth clears.
        glDepthMask(GL_FALSE);
        color(mConsoleFillColor);
        drawTriangles();
        glDepthMask(GL_TRUE);
    }
    endBlend();
}

// A line has no fill, so only the frame colour decides whether it is drawn. The width comes from
// the caller and not from mConsoleLineWidth; the script method passes the control's own width when
// none is given.
void EditTSCtrl::renderLine(const Point3F& start, const Point3F& end, S32 width) {
    if (!mConsoleRendering || mConsoleFrameColor.alpha == 0) {
        return;
    }
    beginBlend();
    glLineWidth(F32(width));
    color(mConsoleFrameColor);
    glBegin(GL_LINES);
    vertex(start);
    vertex(end);
    glEnd();
    endBlend();
}

// Builds a unit circle in the xy plane, rotates it to face along the normal, then scales and moves
// it. The normal may have any non-zero length, and a segment count of 0 or less draws nothing.
void EditTSCtrl::renderCircle(const Point3F& centre, const Point3F& normalIn, F32 radius,
                              S32 segments) {
    if (!mConsoleRendering || (mConsoleFrameColor.alpha == 0 && mConsoleFillColor.alpha == 0) ||
        segments <= 0) {
        return;
    }
    Point3F normal = normalIn;
    normal.normalize();
    Point3F axis;
    mCrossProduct(normal, Point3F(0.0f, 0.0f, 1.0f), axis);
    if (axis.length() < 0.01f) {
        axis.set(0.0f, 0.0f, 0.0f);
    } else {
        axis.normalize();
    }
    // Rounding can leave a normalised z just outside -1 to 1, where acos returns NaN; the clamp
    // prevents that. A normal of (0, 0, 1) gives angle 0, and (1, 0, 0) gives a quarter turn.
    const F32 angle = std::acos(std::clamp(normal.z, -1.0f, 1.0f));
    if (angle == 0.0f) {
        axis.set(0.0f, 0.0f, 1.0f);
    }
    Matrix44F rotation;
    AngleAxis4F(axis, angle).toMatrix(rotation);
    std::vector<Point3F> points;
    for (S32 k = 0; k < segments; ++k) {
        // With 4 segments the angles are 0, 90, 180 and 270 degrees in radians. The starting point
        // is not repeated at the end, because the line loop and the modulo in the fill both close
        // the ring.
        const F32 a = F32(k) * 2.0f * Math::Pi / F32(segments);
        Point3F p(std::cos(a), std::sin(a), 0.0f);
        rotation.rotateVector(p);
        points.push_back(p * radius + centre);
    }
    beginBlend();
    if (mConsoleFrameColor.alpha) {
        color(mConsoleFrameColor);
        glLineWidth(F32(mConsoleLineWidth));
        glBegin(GL_LINE_LOOP);
        for (const Point3F& p : points) {
            vertex(p);
        }
        glEnd();
    }
    if (mConsoleFillColor.alpha) {
        glDepthMask(GL_FALSE);
        color(mConsoleFillColor);
        glBegin(GL_TRIANGLES);
        for (size_t k = 0; k < points.size(); ++k) {
            vertex(points[k]);
            // The modulo joins the last point to the first: with 4 points, k = 3 makes the
            // triangle of points 3 and 0 and the centre.
            vertex(points[(k + 1) % points.size()]);
            vertex(centre);
        }
        glEnd();
        glDepthMask(GL_TRUE);
    }
    endBlend();
}

ConsoleMethod(EditTSCtrl, renderSphere, void, 4, 5, "(pos, radius[, level])") {
    // argv[0] and argv[1] are taken up by the call itself, so script arguments start at argv[2]
    // and argc > 4 means that the optional level was passed. The other methods here count in the
    // same way.
    const S32 level = argc > 4 ? stringToInt(argv[4]) : object->consoleSphereLevel();
    object->renderSphere(pointOf(argv[2]), stringToFloat(argv[3]), level);
}

ConsoleMethod(EditTSCtrl, renderCircle, void, 5, 6, "(pos, normal, radius[, segments])") {
    const S32 segments = argc > 5 ? stringToInt(argv[5]) : object->consoleCircleSegments();
    object->renderCircle(pointOf(argv[2]), pointOf(argv[3]), stringToFloat(argv[4]), segments);
}

ConsoleMethod(EditTSCtrl, renderTriangle, void, 5, 5, "(a, b, c)") {
    object->renderTriangle(pointOf(argv[2]), pointOf(argv[3]), pointOf(argv[4]));
}

ConsoleMethod(EditTSCtrl, renderLine, void, 4, 5, "(start, end[, width])") {
    const S32 width = argc > 4 ? stringToInt(argv[4]) : object->consoleLineWidth();
    object->renderLine(pointOf(argv[2]), pointOf(argv[3]), width);
}
