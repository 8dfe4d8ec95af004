// ViewGL: the view set-up every 3-D renderer shares: the projection frustum (perspective or
// orthographic) as last set, the viewport from a GUI rectangle behind a one-entry cache,
// engine and GL matrices, the world-to-screen scale level-of-detail code turns radii into
// pixels with, and the fixed axis change from the engine's z-up world to GL's view space.
//
// "$pref::Render::orthoScale" widens the frustum the engine reads back (culling and detail
// see a larger view) while GL draws the frustum unscaled. Main thread only.
#pragma once

#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "math/mRect.h"
#include "platform/types.h"

class ViewGL {
public:
    // Multiplies the current GL matrix by the projection, then by the axis change.
    static void setFrustum(F64 left, F64 right, F64 bottom, F64 top, F64 nearDistance,
                           F64 farDistance, bool orthographic = false);
    // The stored frustum: the first four include the view scale.
    static void getFrustum(F64* left, F64* right, F64* bottom, F64* top, F64* nearDistance,
                           F64* farDistance);
    // The view scale exceeds 1.01 now.
    static bool isScaledView();
    // Was the view scale above 1.01 when the frustum was last set.
    static bool wasScaledView() { return smScaledView; }

    // Sets the GL viewport from a rectangle counted from the window's top; an unchanged
    // rectangle reaches GL only once.
    static void setViewportRect(const RectI& rect);
    static const RectI& getViewportRect() { return smViewportRect; }
    // Forgets the cached rectangle, so the next setViewportRect reaches GL (a new context).
    static void resetViewportCache();

    static F32 getScreenScale() { return smWorldToScreenScale; }
    static F32 getPixelScale() { return smPixelScale; }
    // A radius at a distance, in pixels.
    static F32 projectedSize(F32 distance, F32 radius);

    // Engine matrices are row-major with the translation in the fourth column; GL takes
    // the transpose. The caller's matrix is left as it was.
    static void replaceCurrentMatrix(const Matrix44F& matrix);
    static void multiplyCurrentMatrix(const Matrix44F& matrix);
    static void readModelview(Matrix44F& out);
    static void readProjection(Matrix44F& out);

    // The window position (x, y down from the top, depth) of a world point through GL's
    // current matrices and the viewport rectangle; false when GLU cannot project it.
    static bool project(const Point3F& world, Point3F& window);

    // Binds "$pref::Render::orthoScale" (platform start).
    static void registerPreferences();

    static F32 smViewScale;

private:
    static bool smScaledView;
    static F64 smFrustLeft, smFrustRight, smFrustBottom, smFrustTop, smFrustNear, smFrustFar;
    static RectI smViewportRect;
    static RectI smViewportCache;
    static F32 smWorldToScreenScale;
    static F32 smPixelScale;
};
