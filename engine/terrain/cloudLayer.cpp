// CloudLayer: the dome grid, its scroll, the cloud storm and drawing clipped by four planes.
#include "terrain/cloudLayer.h"

#include "math/mScalar.h"
#include "platform/glEntryTable.h"
#include "terrain/skyTexture.h"

#include <cmath>

namespace {

// The single storm state of the process: every layer reads its radius, but only the layer whose
// index equals currentLayer advances the storm, from render. computeStorm must follow both
// setPoints and startStorm, because it reads the grid points and the storm state.
CloudStormState gStorm;

} // namespace

CloudStormState& CloudLayer::storm() {
    return gStorm;
}

// Constructing a layer ends a running storm for all layers and puts the shared radius back to 1,
// so set the radius after the last layer is built. A storm alpha of 1 leaves the fade to the base
// alpha alone until a storm runs.
CloudLayer::CloudLayer() {
    for (U32 i = 0; i < PointCount; ++i) {
        mBaseAlpha[i] = 1.0f;
        mStormAlpha[i] = 1.0f;
        mFloorAlpha[i] = 0.0f;
        mTexCoords[i][0] = 0.0f;
        mTexCoords[i][1] = 0.0f;
    }
    gStorm.updating = false;
    gStorm.stormState = 0;
    gStorm.fadeSpeed = 0.0f;
    gStorm.currentLayer = 3;
    gStorm.radius = 1.0f;
}

void CloudLayer::setHeights(F32 centre, F32 inner, F32 edge) {
    mCentreHeight = centre;
    mInnerHeight = inner;
    mEdgeHeight = edge;
}

void CloudLayer::setSpeed(F32 u, F32 v) {
    mSpeed[0] = u;
    mSpeed[1] = v;
}

void CloudLayer::setTexture(const TextureHandle& texture) {
    // A null handle keeps the previous texture; a layer that has none at all is skipped by render.
    if (!texture.isNull()) {
        mTexture = texture;
    }
}

void CloudLayer::setPoints() {
    const F32 r = gStorm.radius;
    for (U32 row = 0; row < Side; ++row) {
        for (U32 column = 0; column < Side; ++column) {
            F32 height = mEdgeHeight;
            if (row >= 1 && row <= 3 && column >= 1 && column <= 3) {
                height = (row == 2 && column == 2) ? mCentreHeight : mInnerHeight;
            }
            // Row 0 lies at y = +r and column 0 at x = -r, in steps of r / 2: with r = 1 the
            // columns stand at -1, -0.5, 0, 0.5 and 1. Heights are fractions of the radius, so a
            // new radius or height takes effect only when setPoints runs again.
            mPoints[row * Side + column] =
                Point3F(-r + F32(column) * r / 2.0f, r - F32(row) * r / 2.0f, height * r);
        }
    }
    // Corners continue the slope from the inner ring through the edge.
    const F32 corner = (2.0f * mEdgeHeight - mInnerHeight) * r;
    // With the default heights a corner gets 2 x 0.4 - 0.45 = 0.35 of the radius.
    for (U32 index : {0u, Side - 1, PointCount - Side, PointCount - 1}) {
        mPoints[index].z = corner;
    }
    computeBaseAlpha();
}

void CloudLayer::computeBaseAlpha() {
    const F32 r = gStorm.radius;
    for (U32 i = 0; i < PointCount; ++i) {
        const Point3F& p = mPoints[i];
        // The alpha falls with horizontal distance and snaps at both ends: the centre's 1.3
        // becomes 1, and the inner diagonal points at 0.707 r keep about 0.59. The 16 outer points
        // lie at least r away, so their 0.3 or less becomes 0 and the dome ends without a visible
        // edge.
        F32 a = 1.3f - std::sqrt(p.x * p.x + p.y * p.y) / r;
        if (a < 0.4f) {
            a = 0.0f;
        } else if (a > 0.8f) {
            a = 1.0f;
        }
        mBaseAlpha[i] = a;
    }
}

void CloudLayer::updateScroll() {
    for (U32 axis = 0; axis < 2; ++axis) {
        mOffset[axis] += mStep * mSpeed[axis];
        // Dropping whole texture repeats keeps the offset small, whichever way it runs: 0.9 + 0.3
        // becomes 0.2, and -0.9 - 0.3 becomes -0.2.
        mOffset[axis] -=
            mSpeed[axis] >= 0.0f ? std::floor(mOffset[axis]) : std::ceil(mOffset[axis]);
    }
}

void CloudLayer::computeTextureCoordinates() {
    for (U32 row = 0; row < Side; ++row) {
        for (U32 column = 0; column < Side; ++column) {
            F32* uv = mTexCoords[row * Side + column];
            uv[0] = F32(column) * mTextureScale[0] + mOffset[0];
            uv[1] = F32(row) * mTextureScale[1] + mOffset[1];
        }
    }
}

// ---- The cloud storm ----------------------------------------------------------------------

void CloudLayer::startStorm(S32 state) {
    gStorm.updating = true;
    gStorm.stormState = state;
    if (state == 2) {
        gStorm.fadingOut = true;
        gStorm.fadingIn = false;
        // Clouds leave from the highest layer down and arrive from layer 0 up. render writes
        // layerCount, so it must be set before this; at 0 the current layer would be -1 and render
        // would skip every layer.
        gStorm.currentLayer = S32(gStorm.layerCount) - 1;
    } else {
        gStorm.fadingIn = false;
        gStorm.fadingOut = false;
        gStorm.currentLayer = 0;
    }
}

void CloudLayer::computeStorm(F32 stormSpeed, F32 fadeSpeed) {
    const F32 r = gStorm.radius;
    const F32 su = mSpeed[0];
    const F32 sv = mSpeed[1];
    const F32 ratio = su != 0.0f ? sv / su : 0.0f;
    // The faster scroll axis leads. Two zero speeds also take this branch, with a ratio of 0, so
    // the other branch divides by sv only when it is not zero.
    if (std::fabs(su) >= std::fabs(sv)) {
        gStorm.axis = CloudStormState::AxisX;
        // Two radii out, a front of radius r touches no grid point, since their x stays within
        // -r..r. The velocity's sign then carries the centre back towards 0.
        mStormCentre[0] = su < 0.0f ? -2.0f * r : 2.0f * r;
        mStormCentre[1] = ratio * mStormCentre[0];
        mStormVelocity[0] = mStormCentre[0] > 0.0f ? -stormSpeed : stormSpeed;
        mStormVelocity[1] =
            ratio * mStormCentre[0] > 0.0f ? -(ratio * stormSpeed) : ratio * stormSpeed;
    } else {
        gStorm.axis = CloudStormState::AxisY;
        mStormCentre[1] = sv < 0.0f ? 2.0f * r : -2.0f * r;
        mStormCentre[0] = mStormCentre[1] * su / sv;
        mStormVelocity[1] = mStormCentre[1] > 0.0f ? -stormSpeed : stormSpeed;
        mStormVelocity[0] = stormSpeed * su / sv;
        if (mStormCentre[0] > 0.0f) {
            mStormVelocity[0] = -mStormVelocity[0];
        }
    }
    gStorm.fadeSpeed = fadeSpeed;
    for (U32 i = 0; i < PointCount; ++i) {
        // The same alpha that a front standing at the dome's centre gives, so the moving front can
        // take over from the fade without a jump.
        mFloorAlpha[i] = Math::clampUnit(1.0f - mPoints[i].length() / r);
    }
    if (gStorm.stormState == 2) {
        // Outgoing clouds start with the front in the middle; the velocity found above then
        // carries it off the dome.
        mStormCentre[0] = 0.0f;
        mStormCentre[1] = 0.0f;
    }
}

void CloudLayer::updateStorm() {
    // The front stands still during a fade, when only the alphas change.
    if (!gStorm.fadingIn && !gStorm.fadingOut) {
        mStormCentre[0] += mStep * mStormVelocity[0];
        mStormCentre[1] += mStep * mStormVelocity[1];
        const U32 axis = gStorm.axis == CloudStormState::AxisX ? 0 : 1;
        const F32 p = mStormCentre[axis];
        const F32 v = mStormVelocity[axis];
        const F32 r = gStorm.radius;
        if (gStorm.stormState != 1) {
            if ((v > 0.0f && p > 2.0f * r) || (v < 0.0f && p < -2.0f * r)) {
                gStorm.currentLayer -= 1;
                gStorm.updating = gStorm.currentLayer >= 0;
                if (gStorm.updating) {
                    gStorm.fadingOut = true;
                    // Returning here keeps the new fadingOut flag off this layer: the fade would
                    // lift its almost vanished alphas back up to the floor. The next lower layer
                    // starts with that fade instead.
                    return;
                }
            }
        } else if ((v > 0.0f && p > 0.0f) || (v < 0.0f && p < 0.0f)) {
            // Once an incoming front has passed the centre, all points rise together to full
            // alpha.
            gStorm.fadingIn = true;
        }
    }
    updateStormAlpha();
}

void CloudLayer::updateStormAlpha() {
    const F32 change = mStep * gStorm.fadeSpeed;
    if (gStorm.fadingIn) {
        bool full = true;
        for (F32& alpha : mStormAlpha) {
            // The clamp stores exactly 1, which is what makes the equality test below reliable.
            alpha = alpha + change > 1.0f ? 1.0f : alpha + change;
            full = full && alpha == 1.0f;
        }
        if (full) {
            gStorm.currentLayer += 1;
            gStorm.updating = gStorm.currentLayer < S32(gStorm.layerCount);
            gStorm.fadingIn = false;
        }
    } else if (gStorm.fadingOut) {
        bool atFloor = true;
        for (U32 i = 0; i < PointCount; ++i) {
            const F32 lowered = mStormAlpha[i] - change;
            mStormAlpha[i] = lowered < mFloorAlpha[i] ? mFloorAlpha[i] : lowered;
            atFloor = atFloor && mStormAlpha[i] == mFloorAlpha[i];
        }
        if (atFloor) {
            gStorm.fadingOut = false;
        }
    } else {
        const Point3F centre(mStormCentre[0], mStormCentre[1], 0.0f);
        for (U32 i = 0; i < PointCount; ++i) {
            // The distance includes the point's height, so a point 0.5 r straight above the
            // front's centre gets 0.5, not 1.
            mStormAlpha[i] = Math::clampUnit(1.0f - (mPoints[i] - centre).length() / gStorm.radius);
        }
    }
}

// ---- Drawing ------------------------------------------------------------------------------

void CloudLayer::quadCorners(U32 a, Polygon& out) const {
    // The corners go round the quad, so that neighbours in the list share an edge; both the
    // clipper and the triangle fan depend on it.
    const U32 corners[4] = {a, a + Side, a + Side + 1, a + 1};
    out.count = 4;
    for (U32 k = 0; k < 4; ++k) {
        const U32 i = corners[k];
        Vertex& vertex = out.vertices[k];
        vertex.point = mPoints[i];
        vertex.u = mTexCoords[i][0];
        vertex.v = mTexCoords[i][1];
        vertex.baseAlpha = mBaseAlpha[i];
        vertex.stormAlpha = mStormAlpha[i];
    }
}

void CloudLayer::clipToPlane(Polygon& polygon, const Plane3F& plane) {
    const U32 count = polygon.count;
    if (count == 0) {
        return;
    }
    // The result is written over the polygon's own vertices, so the clipper works from a copy.
    Vertex input[MaxPolygonPoints];
    F32 distance[MaxPolygonPoints];
    bool anyFront = false;
    for (U32 i = 0; i < count; ++i) {
        input[i] = polygon.vertices[i];
        distance[i] = plane.distanceTo(input[i].point);
        anyFront = anyFront || distance[i] >= ClipEpsilon;
    }
    polygon.count = 0;
    if (!anyFront) {
        return;
    }
    auto side = [](F32 d) { return d >= ClipEpsilon ? 1 : (d <= -ClipEpsilon ? -1 : 0); };
    for (U32 i = 0; i < count && polygon.count < MaxPolygonPoints; ++i) {
        const U32 j = (i + 1) % count;
        const S32 here = side(distance[i]);
        const S32 next = side(distance[j]);
        if (here >= 0) {
            polygon.vertices[polygon.count++] = input[i];
        }
        // The product is negative only for ends on opposite sides, so a point on the plane is kept
        // without adding a crossing, and the divisor is at least twice ClipEpsilon. Distances 3
        // and -1 give t = 0.75.
        if (here * next < 0 && polygon.count < MaxPolygonPoints) {
            const F32 t = distance[i] / (distance[i] - distance[j]);
            const Vertex& a = input[i];
            const Vertex& b = input[j];
            Vertex& crossing = polygon.vertices[polygon.count++];
            crossing.point = a.point + (b.point - a.point) * t;
            crossing.u = a.u + (b.u - a.u) * t;
            crossing.v = a.v + (b.v - a.v) * t;
            crossing.baseAlpha = a.baseAlpha + (b.baseAlpha - a.baseAlpha) * t;
            crossing.stormAlpha = a.stormAlpha + (b.stormAlpha - a.stormAlpha) * t;
        }
    }
}

void CloudLayer::render(U32 now, U32 layerIndex, U32 layerCount, const Plane3F planes[4]) {
    gStorm.layerCount = layerCount;
    // The step counts units of 32 ms, so 16 ms gives 0.5; the first frame counts as one step.
    mStep = mLastTime != 0 ? F32(now - mLastTime) / StepMs : 1.0f;
    // Stored even when the layer is skipped below, so it does not leap ahead when it shows again.
    mLastTime = now;
    // Layers above the current one have not arrived yet or have already left. The cast to signed
    // matters because currentLayer can reach -1.
    if (mTexture.isNull() || (gStorm.updating && gStorm.currentLayer < S32(layerIndex))) {
        return;
    }
    updateScroll();
    computeTextureCoordinates();
    if (gStorm.updating && gStorm.currentLayer == S32(layerIndex)) {
        updateStorm();
    }

    bindSkyTexture(mTexture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    Polygon polygon;
    for (U32 row = 0; row < Side - 1; ++row) {
        for (U32 column = 0; column < Side - 1; ++column) {
            quadCorners(row * Side + column, polygon);
            for (U32 p = 0; p < 4; ++p) {
                clipToPlane(polygon, planes[p]);
            }
            if (polygon.count == 0) {
                continue;
            }
            glBegin(GL_TRIANGLE_FAN);
            for (U32 k = 0; k < polygon.count; ++k) {
                const Vertex& vertex = polygon.vertices[k];
                glColor4f(1.0f, 1.0f, 1.0f, vertex.baseAlpha * vertex.stormAlpha);
                glTexCoord2f(vertex.u, vertex.v);
                glVertex3f(vertex.point.x, vertex.point.y, vertex.point.z);
            }
            glEnd();
        }
    }
    glDisable(GL_BLEND);
}
