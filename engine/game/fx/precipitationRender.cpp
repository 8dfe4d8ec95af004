// Precipitation: queuing as one translucent image of its own sort and drawing the drops
// and splashes as textured quads through the batch.
#include "game/fx/precipitation.h"

#include "audio/audio.h"
#include "game/gameConnection.h"
#include "game/shapeBase.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneRenderImage.h"
#include "sceneGraph/sceneRenderPass.h"

namespace {

// 16 drop frames of a 4 x 4 grid, then 4 splash frames of a 2 x 2 grid.
struct FrameTable {
    Precipitation::FrameCorners frames[Precipitation::DropFrames + Precipitation::SplashFrames];

    // The corners run around the cell, not row by row, to match the order in which writeQuad
    // places its points.
    static void fill(Precipitation::FrameCorners& frame, F32 u0, F32 v0, F32 u1, F32 v1) {
        frame.corner[0] = Point2F(u0, v0);
        frame.corner[1] = Point2F(u1, v0);
        frame.corner[2] = Point2F(u1, v1);
        frame.corner[3] = Point2F(u0, v1);
    }
    FrameTable() {
        for (U32 f = 0; f < Precipitation::DropFrames; ++f) {
            const F32 column = F32(f % 4);
            const F32 row = F32(f / 4);
            // Frame 6 has column 2 and row 1, so it covers u 0.5 to 0.75 and v 0.25 to 0.5.
            fill(frames[f], column / 4.0f, row / 4.0f, (column + 1.0f) / 4.0f, (row + 1.0f) / 4.0f);
        }
        for (U32 f = 0; f < Precipitation::SplashFrames; ++f) {
            const F32 column = F32(f % 2);
            const F32 row = F32(f / 2);
            // Splash frames sit behind the drop frames, so readers must add DropFrames to the
            // index.
            fill(frames[Precipitation::DropFrames + f], column / 2.0f, row / 2.0f,
                 (column + 1.0f) / 2.0f, (row + 1.0f) / 2.0f);
        }
    }
};

// For a world-to-camera rotation, row 0 is the camera's right and row 2 its up, both in world
// space.
Point3F rowOf(const Matrix44F& matrix, U32 row) {
    return Point3F(matrix(row, 0), matrix(row, 1), matrix(row, 2));
}

Point3F crossed(const Point3F& a, const Point3F& b) {
    Point3F out;
    mCrossProduct(a, b, out);
    return out;
}

// One quad around centre in the corner order of the frame table.
void writeQuad(DropQuadBatch::Vertex* quad, const Point3F& centre, const Point3F& right,
               const Point3F& up, const Precipitation::FrameCorners& frame) {
    // right and up are half extents: a size of 0.5 gives a quad one unit across.
    const Point3F corners[4] = {centre + right + up, centre - right + up, centre - right - up,
                                centre + right - up};
    for (U32 i = 0; i < 4; ++i) {
        quad[i] = {corners[i].x, corners[i].y, corners[i].z, frame.corner[i].x, frame.corner[i].y};
    }
}

} // namespace

// The table is built on the first call and shared by all precipitation objects. The index is not
// checked here; both callers reduce theirs with a modulo first.
const Precipitation::FrameCorners& Precipitation::frameCorners(U32 index) {
    static const FrameTable table;
    return table.frames[index];
}

// The key lets the object queue once per state key, even when it is reached again, for instance
// through another zone.
bool Precipitation::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32, bool) {
    if (mLastRenderKey == stateKey) {
        return false;
    }
    mLastRenderKey = stateKey;
    if (pass->isObjectVisible(this)) {
        auto* image = new SceneRenderImage;
        image->obj = this;
        image->isTranslucent = true;
        image->sortType = SceneRenderImage::Precipitation;
        pass->queueImage(image);
    }
    // Stands outside the visibility test, so the sound is started even when the object itself is
    // not in view.
    startAmbientSound();
    return false;
}

void Precipitation::renderImage(SceneRenderPass* pass, SceneRenderImage*) {
    renderObject(pass);
}

// Sets the state that renderDrops and renderSplashes share and undoes it afterwards, so neither
// can be called alone.
void Precipitation::renderObject(SceneRenderPass* pass) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    // Runs between push and pop, so whatever it does to the projection ends with this object.
    pass->objectZoneExtent(this);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glColor3f(1.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The quads are not sorted among themselves; if they wrote depth, a near one could hide those
    // drawn later behind its transparent parts.
    glDepthMask(GL_FALSE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    renderDrops(pass);
    renderSplashes(pass);
    glDisable(GL_TEXTURE_2D);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    // Each pop acts on the current matrix mode, so the mode is set before it; drawing ends in
    // modelview mode.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// quad is the free slot in the batch: it is filled first, and nextQuad then hands out the next
// one.
void Precipitation::renderDrops(SceneRenderPass* pass) {
    DropQuadBatch::Vertex* quad = mBatch.begin();
    GameConnection* connection = GameConnection::getConnectionToServer();
    ShapeBase* view = connection ? connection->viewObject() : nullptr;
    if (!view || !mPrecipitationData) {
        return;
    }
    const Point3F camera = pass->camera();
    const Point3F cameraVelocity = view->getVelocity();
    const Point3F wind = getWindVelocity();
    const PrecipitationData& data = *mPrecipitationData;
    mDropHandle.noteInView();
    glBindTexture(GL_TEXTURE_2D, mDropHandle.glName());
    for (const PrecipitationDrop* drop = mDropHead; drop; drop = drop->next) {
        // blendTicks skips the same drops, so their renderPosition is out of date.
        if (!drop->drawn) {
            continue;
        }
        const Point3F p = drop->renderPosition;
        Point3F d = p - camera;
        const F32 distance = d.length();
        d.normalize();
        Point3F v = wind * (1.0f / drop->mass);
        if (rotateWithCamVel && !cameraVelocity.isNearlyZero()) {
            // Tilts the streaks against the camera's motion, more so for near drops: the factor is
            // 0.03 at 10 units and stops growing at 0.15 from 2 units inwards, which also avoids a
            // division by zero.
            v = v - cameraVelocity * (0.3f / (distance > 2.0f ? distance : 2.0f));
        }
        v.z -= drop->speed;
        v.normalize();
        Point3F right;
        Point3F up;
        if (data.useTrueBillboards) {
            right = rowOf(pass->worldToCamera(), 0);
            up = rowOf(pass->worldToCamera(), 2);
        } else {
            // The streak is square to both the path and the line of sight. A drop falling along -z
            // and seen along +y gets right (-1, 0, 0) and up (0, 0, 1).
            right = crossed(-v, d);
            right.normalize();
            // Half of up faces the viewer and half runs back along the path; where the two differ
            // the sum is shorter than one, hence the normalising below.
            up = crossed(d, right) * 0.5f - v * 0.5f;
        }
        right.normalize();
        up.normalize();
        writeQuad(quad, p, right * data.dropSize, up * data.dropSize,
                  frameCorners(drop->frame % DropFrames));
        quad = mBatch.nextQuad();
    }
    // Sends the quads still waiting in the batch while the drop texture is bound; renderSplashes
    // binds another.
    mBatch.flush();
}

// Draws each splash at the point where the drop's path met the world, not at the drop, which keeps
// falling. The quads all face the camera, so one pair of axes serves them all.
void Precipitation::renderSplashes(SceneRenderPass* pass) {
    DropQuadBatch::Vertex* quad = mBatch.begin();
    if (!mPrecipitationData) {
        return;
    }
    const F32 size = mPrecipitationData->splashSize;
    Point3F right = rowOf(pass->worldToCamera(), 0);
    Point3F up = rowOf(pass->worldToCamera(), 2);
    right.normalize();
    up.normalize();
    mSplashHandle.noteInView();
    glBindTexture(GL_TEXTURE_2D, mSplashHandle.glName());
    for (const PrecipitationDrop* drop = mSplashHead; drop; drop = drop->nextSplash) {
        writeQuad(quad, drop->cutoff, right * size, up * size,
                  frameCorners(DropFrames + drop->splashFrame % SplashFrames));
        quad = mBatch.nextQuad();
    }
    mBatch.flush();
}
