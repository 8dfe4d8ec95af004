// TSBillboardDetail: one billboard detail level of a shape. Built once from an instance, it
// holds snapshots of the shape seen from a ring of directions around the vertical axis (and
// optionally from above and below); at draw time the snapshot whose direction best matches
// the view is drawn on a square facing the camera.
//
// Image order: for each equator step, its 2 x polarSteps + 1 polar images from the lowest
// to the highest; then, with includePoles, the image from above and the one from below.
#pragma once

#include "core/vector.h"
#include "math/mPoint.h"
#include "platform/types.h"

class GBitmap;
class TSShapeInstance;
class TextureHandle;

class TSBillboardDetail {
public:
    // Snapshots detail of the instance; imageSize is the side of each square image.
    TSBillboardDetail(TSShapeInstance* instance, S32 equatorSteps, S32 polarSteps, F32 polarAngle,
                      bool includePoles, S32 detail, S32 imageSize);
    ~TSBillboardDetail();
    TSBillboardDetail(const TSBillboardDetail&) = delete;
    TSBillboardDetail& operator=(const TSBillboardDetail&) = delete;

    // Draws the billboard at the current modelview, the shape's centre placed by it.
    void render(F32 alpha, bool fogOn);

    // The image and roll for a modelview (GL's column-major 16 floats) whose translation
    // already places the centre; sets chosenImage and rotation.
    void chooseImage(const F32 modelview[16]);

    U32 imageCount() const { return bitmaps.size(); }

    S32 equatorSteps;
    S32 polarSteps;
    F32 polarAngle;
    bool includePoles;
    Point3F center;
    S32 chosenImage = 0;
    F32 rotation = 0.0f;
    Vector<GBitmap*> bitmaps;        // held by their textures; null where none was taken
    Vector<TextureHandle*> textures; // owned; null where the bitmap is null
    Point3F corners[4];

private:
    void drawPlain(F32 alpha);
    void drawFogged(F32 alpha);
    // The arrays, material and blend set up; the GL name of the texture bound.
    U32 beginDraw(F32 alpha);
    void endDraw();

    F32 mPolarStep = 0.0f; // radians between polar images
};
