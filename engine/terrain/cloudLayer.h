// CloudLayer: one scrolling cloud texture on a 5 x 5 dome above the camera, faded towards
// its rim and clipped below the fog bands; and the one cloud storm that sweeps every
// layer of the process in or out, layer after layer, with a moving soft-edged front.
// Coordinates are camera-relative.
#pragma once

#include "dgl/textureHandle.h"
#include "math/mPlane.h"
#include "math/mPoint.h"
#include "platform/types.h"

// The cloud storm shared by all layers.
struct CloudStormState {
    enum Axis : S32 { AxisX = 0, AxisY = 1 };
    bool updating = false;
    bool fadingIn = false;
    bool fadingOut = false;
    S32 currentLayer = 3;
    Axis axis = AxisX;
    U32 layerCount = 0;
    F32 fadeSpeed = 0.0f;
    S32 stormState = 0; // 1 clouds come in, 2 clouds go out
    F32 radius = 1.0f;
};

class CloudLayer {
public:
    static constexpr U32 Side = 5;
    static constexpr U32 PointCount = Side * Side;
    static constexpr U32 MaxPolygonPoints = 128;
    static constexpr F32 ClipEpsilon = 0.005f;
    static constexpr F32 StepMs = 32.0f;

    // One corner of a polygon being clipped.
    struct Vertex {
        Point3F point;
        F32 u = 0.0f;
        F32 v = 0.0f;
        F32 baseAlpha = 1.0f;
        F32 stormAlpha = 1.0f;
    };
    struct Polygon {
        Vertex vertices[MaxPolygonPoints];
        U32 count = 0;
    };

    // Resets the shared storm state.
    CloudLayer();

    static CloudStormState& storm();

    void setHeights(F32 centre, F32 inner, F32 edge);
    void setSpeed(F32 u, F32 v);
    void setTexture(const TextureHandle& texture);
    // Builds the grid from the shared radius and the heights.
    void setPoints();

    // Starts a storm on all layers: state 1 brings the clouds in, 2 takes them out.
    static void startStorm(S32 state);
    void computeStorm(F32 stormSpeed, F32 fadeSpeed);

    // Steps, animates and draws the layer, clipped by the four planes.
    void render(U32 now, U32 layerIndex, U32 layerCount, const Plane3F planes[4]);

    // ---- The steps of drawing, also used alone ----
    void updateScroll();
    void updateStorm();
    void updateStormAlpha();
    // The quad whose upper-left grid index is a, corners a, a + 5, a + 6, a + 1.
    void quadCorners(U32 a, Polygon& out) const;
    // Keeps the part of the polygon in front of the plane (within ClipEpsilon counts as on
    // it); a polygon with nothing in front becomes empty.
    static void clipToPlane(Polygon& polygon, const Plane3F& plane);

    const Point3F& point(U32 index) const { return mPoints[index]; }
    F32 baseAlpha(U32 index) const { return mBaseAlpha[index]; }
    F32 stormAlpha(U32 index) const { return mStormAlpha[index]; }
    F32 floorAlpha(U32 index) const { return mFloorAlpha[index]; }
    F32 offset(U32 axis) const { return mOffset[axis]; }
    F32 step() const { return mStep; }
    void setStep(F32 step) { mStep = step; }
    Point2F stormCentre() const { return Point2F(mStormCentre[0], mStormCentre[1]); }
    Point2F stormVelocity() const { return Point2F(mStormVelocity[0], mStormVelocity[1]); }
    const TextureHandle& texture() const { return mTexture; }

private:
    void computeBaseAlpha();
    void computeTextureCoordinates();

    Point3F mPoints[PointCount];
    F32 mSpeed[2] = {1.0f, 1.0f};
    F32 mCentreHeight = 0.5f;
    F32 mInnerHeight = 0.45f;
    F32 mEdgeHeight = 0.4f;
    F32 mBaseAlpha[PointCount];
    U32 mLastTime = 0;
    F32 mStep = 0.0f;
    F32 mOffset[2] = {0.0f, 0.0f};
    F32 mTexCoords[PointCount][2];
    F32 mTextureScale[2] = {1.0f, 1.0f};
    TextureHandle mTexture;
    F32 mStormCentre[2] = {0.0f, 0.0f};
    F32 mStormVelocity[2] = {0.0f, 0.0f};
    F32 mStormAlpha[PointCount];
    F32 mFloorAlpha[PointCount];
};
