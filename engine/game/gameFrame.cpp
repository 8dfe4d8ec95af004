// The camera query, the world and the screen filters of the game views.
#include "game/gameFrame.h"

#include "collision/collisionTest.h"
#include "game/gameConnection.h"
#include "game/screenWaveOverlay.h"
#include "math/mScalar.h"
#include "sceneGraph/cameraQuery.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneGraph.h"
#include "terrain/waterBlock.h"

namespace {

// Gives a view its camera, draws the world and lays tints over it. processCameraQuery fills the
// query from the connection to the server, renderWorld draws the client scene and, when the
// collision tool asks for it, a wire box, and renderFilters then uses the object stored in the
// query to decide whether the view gets tints at all. The tints go through drawFilter, which
// blends over what is already in the colour buffer, so the world has to be drawn first.
constexpr F32 GameFrameCameraStepSeconds = 0.032f;
constexpr F32 NearPlane = 0.1f;
constexpr F32 FarPlaneWithoutScene = 1000.0f;
// A damage flash of 0.9 is drawn at 0.76, so at least 24% of the picture below shows through.
constexpr F32 MaxFlashAlpha = 0.76f;

struct Filter {
    F32 red, green, blue;
    F32 maxAlpha;
};

const Filter kFlash = {1.0f, 0.0f, 0.0f, MaxFlashAlpha};
const Filter kWhiteOut = {1.0f, 1.0f, 0.92f, 1.0f};
const Filter kBlackout = {0.0f, 0.0f, 0.0f, 1.0f};
const Filter kInvincible = {0.0f, 0.0f, 1.0f, 1.0f};
// The camera inside water (liquid types 0 to 3) sees it tinted.
const Filter kWater = {0.2f, 0.6f, 0.6f, 1.0f};
constexpr F32 WaterAlpha = 0.3f;
constexpr S32 FirstWaterType = 0;
constexpr S32 LastWaterType = 3;
// Inside lava (types 4 to 6) the view wavers under the submerge textures; quicksand (7)
// draws nothing.
constexpr S32 FirstLavaType = 4;
constexpr S32 LastLavaType = 6;

// One quad over the whole screen, blended by its alpha, with the matrices and states put
// back afterwards.
void drawFilter(const Filter& filter, F32 alpha) {
    // Written as a negated comparison so that a NaN alpha is turned away along with zero and
    // negative ones.
    if (!(alpha > 0.0f)) {
        return;
    }
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // With both matrices at identity the vertices are clip coordinates, so corners at -1 and 1
    // reach the viewport's edges whatever camera was set.
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glColor4f(filter.red, filter.green, filter.blue,
              alpha > filter.maxAlpha ? filter.maxAlpha : alpha);
    glBegin(GL_TRIANGLE_FAN);
    glVertex3f(-1.0f, -1.0f, 0.0f);
    glVertex3f(-1.0f, 1.0f, 0.0f);
    glVertex3f(1.0f, 1.0f, 0.0f);
    glVertex3f(1.0f, -1.0f, 0.0f);
    glEnd();
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    // glClear obeys the depth mask, so leaving it off would keep renderWorld from clearing the
    // depth buffer.
    glDepthMask(GL_TRUE);
    // Each matrix mode has its own stack, so the mode must be selected before its pop; modelview
    // comes last and stays current.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

} // namespace

// The query is usable only after true: the matrix is fetched straight into it before the field of
// view is known, while the other fields are written once both calls have succeeded.
bool processCameraQuery(CameraQuery* query) {
    GameConnection* connection = GameConnection::getConnectionToServer();
    F32 fov = 0.0f;
    if (!connection ||
        !connection->getControlCameraTransform(GameFrameCameraStepSeconds, &query->cameraMatrix) ||
        !connection->getControlCameraFov(&fov)) {
        return false;
    }
    query->object = connection->getControlObject();
    query->nearPlane = NearPlane;
    query->farPlane =
        gClientSceneGraph ? gClientSceneGraph->getVisibleDistance() : FarPlaneWithoutScene;
    // The connection gives degrees and the query holds radians: 90 becomes about 1.571.
    query->fov = fov * Math::DegreesToRadians;
    return true;
}

bool getCameraTransform(Matrix44F* transform, Point3F* velocity) {
    GameConnection* connection = GameConnection::getConnectionToServer();
    return connection && connection->getControlCameraTransform(0.0f, transform) &&
           connection->getControlCameraVelocity(velocity);
}

void renderWorld() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_MODELVIEW);
    if (gClientSceneGraph) {
        gClientSceneGraph->renderView(~0u);
    }
    CollisionTestTool& collisionTests = CollisionTestTool::instance();
    if (collisionTests.render()) {
        // The size serves as a half extent, so 2 gives a box 4 units wide. It is drawn while depth
        // testing is still on, so nearer surfaces in the depth buffer hide its lines.
        const F32 half = CollisionTestTool::smBoxSize;
        drawWireCube(Point3F(half, half, half), collisionTests.drawCentre());
    }
    glDisable(GL_DEPTH_TEST);
}

void renderFilters(const CameraQuery& query) {
    GameConnection* connection = GameConnection::getConnectionToServer();
    // The cast gives null both for a null object and for one that is no ShapeBase, so one test
    // covers both.
    ShapeBase* shape = dynamic_cast<ShapeBase*>(query.object);
    if (!connection || !shape) {
        return;
    }
    // Each tint blends over the ones before it, so the order shows: a blackout of 1 hides the
    // flash and the white-out completely.
    drawFilter(kFlash, connection->damageFlash());
    drawFilter(kWhiteOut, connection->whiteOut());
    drawFilter(kBlackout, connection->getBlackOut());
    ShapeBase* control = connection->getControlObject();
    drawFilter(kInvincible, control ? control->getInvincibleEffect() : 0.0f);
    if (!WaterBlock::smCameraInLiquid) {
        return;
    }
    const S32 liquid = WaterBlock::smCameraLiquidType;
    if (liquid >= FirstWaterType && liquid <= LastWaterType) {
        drawFilter(kWater, WaterAlpha);
    } else if (liquid >= FirstLavaType && liquid <= LastLavaType) {
        ScreenWaveOverlay::render();
    }
}

void drawWireCube(const Point3F& size, const Point3F& centre) {
    // Corner i lies on the positive side of x, y, z for bits 1, 2, 4; each face lists its
    // corners in order around it.
    static const U32 Faces[6][4] = {
        {0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6},
    };
    glDisable(GL_CULL_FACE);
    for (const auto& face : Faces) {
        glBegin(GL_LINE_LOOP);
        for (U32 corner : face) {
            // Corner 5 has bits 1 and 4 set: with half extents of 1 about the origin it lies at
            // (1, -1, 1) and is coloured red plus blue.
            const F32 x = corner & 1 ? 1.0f : -1.0f;
            const F32 y = corner & 2 ? 1.0f : -1.0f;
            const F32 z = corner & 4 ? 1.0f : -1.0f;
            glColor3f(corner & 1 ? 1.0f : 0.0f, corner & 2 ? 1.0f : 0.0f, corner & 4 ? 1.0f : 0.0f);
            glVertex3f(centre.x + x * size.x, centre.y + y * size.y, centre.z + z * size.z);
        }
        glEnd();
    }
}
