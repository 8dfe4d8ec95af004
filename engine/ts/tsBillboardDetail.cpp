// TSBillboardDetail: building the ring of snapshots, choosing the image for the view and
// drawing it on a camera-facing square, plain or blended toward the fog on a second unit.
#include "ts/tsBillboardDetail.h"

#include "dgl/gBitmap.h"
#include "dgl/textureHandle.h"
#include "dgl/textureManager.h"
#include "math/mMatrix.h"
#include "math/mScalar.h"
#include "math/mathBackend.h"
#include "platform/glCapabilities.h"
#include "platform/glEntryTable.h"
#include "ts/tsMeshGL.h"
#include "ts/tsRenderState.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <cmath>

namespace {

// Listed in the same order as the constructor's corners, top left first and then clockwise; the
// two must change together.
const F32 TexCoords[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
const F32 Normals[4][3] = {{0, -1, 0}, {0, -1, 0}, {0, -1, 0}, {0, -1, 0}};

// Takes the angles in radians, one for each axis.
Matrix44F eulerRotation(F32 x, F32 y, F32 z) {
    Matrix44F out;
    MathBackend::eulerToMatrix(Point3F(x, y, z), out);
    return out;
}

// Reads three consecutive floats, which in OpenGL's column-major layout are one column's rotation
// part.
F32 dot3(const F32* column, const Point3F& v) {
    return column[0] * v.x + column[1] * v.y + column[2] * v.z;
}

// Both extensions must be present and neither switched off; otherwise render falls back to
// thinning the alpha.
bool foggedDrawAvailable() {
    const GLCapabilities& caps = gGLCapabilities;
    return caps.texEnvCombineSupported && !caps.disableEXTTexEnvCombine &&
           caps.multitextureSupported && !caps.disableARBMultitexture;
}

} // namespace

// Takes the pictures in the order chooseImage counts them: for each step around the equator, 2 *
// polarSteps + 1 tilts, then the two poles. With 8 equator steps, 2 polar steps and poles that
// makes 8 * 5 + 2 = 42 images.
TSBillboardDetail::TSBillboardDetail(TSShapeInstance* instance, S32 equatorSteps_, S32 polarSteps_,
                                     F32 polarAngle_, bool includePoles_, S32 detail, S32 imageSize)
    : equatorSteps(equatorSteps_), polarSteps(polarSteps_), polarAngle(polarAngle_),
      includePoles(includePoles_) {
    const TSShape* shape = instance->getShape();
    const F32 equatorStep = equatorSteps > 0 ? 2.0f * Math::Pi / F32(equatorSteps) : 0.0f;
    // The tilts run from polarAngle - pi / 2 up to pi / 2 - polarAngle, so polarSteps of them lie
    // on either side of the level view. Without polar steps the single tilt is 0.
    mPolarStep = polarSteps > 0 ? (Math::Pi * 0.5f - polarAngle) / F32(polarSteps) : 0.0f;
    const U32 side = imageSize > 0 ? U32(imageSize) : 0;
    for (S32 i = 0; i < equatorSteps; ++i) {
        const F32 theta = F32(i) * equatorStep;
        F32 phi = polarSteps > 0 ? polarAngle - Math::Pi * 0.5f : 0.0f;
        for (S32 j = 0; j < 2 * polarSteps + 1; ++j, phi += mPolarStep) {
            Matrix44F view = eulerRotation(0.0f, 0.0f, theta - Math::Pi);
            view.postMultiply(eulerRotation(phi, 0.0f, 0.0f));
            bitmaps.pushBack(instance->snapshot(side, side, true, view, detail, 1.0f, true));
        }
    }
    // The poles must stay the last two entries, because chooseImage finds them by counting back
    // from the end.
    if (includePoles) {
        bitmaps.pushBack(instance->snapshot(side, side, true, eulerRotation(Math::Pi * 0.5f, 0, 0),
                                            detail, 1.0f, true));
        bitmaps.pushBack(instance->snapshot(side, side, true, eulerRotation(-Math::Pi * 0.5f, 0, 0),
                                            detail, 1.0f, true));
    }
    for (GBitmap* bitmap : bitmaps) {
        // A missing bitmap or entry still gets a null texture, so that texture and bitmap indices
        // stay equal.
        TextureEntry* entry =
            bitmap ? TextureManager::registerBitmap(nullptr, bitmap, true) : nullptr;
        textures.pushBack(entry ? new TextureHandle(entry) : nullptr);
    }
    const F32 r = shape ? shape->radius : 0.0f;
    center = shape ? shape->center : Point3F(0.0f, 0.0f, 0.0f);
    // A square of side 2r in the xz plane, facing along -y like the normals, so the shape's
    // bounding sphere fits inside it.
    corners[0].set(-r, 0.0f, r);
    corners[1].set(r, 0.0f, r);
    corners[2].set(r, 0.0f, -r);
    corners[3].set(-r, 0.0f, -r);
}

TSBillboardDetail::~TSBillboardDetail() {
    // The texture entries own the bitmaps they were registered with.
    for (TextureHandle* texture : textures) {
        delete texture;
    }
    textures.clear();
    // The bitmap pointers are only forgotten here; deleting them too would free them twice.
    bitmaps.clear();
}

// ---- Image choice -------------------------------------------------------------------------

void TSBillboardDetail::chooseImage(const F32 m[16]) {
    const Point3F t(m[12], m[13], m[14]);
    // A dot product with each column undoes the view's rotation, giving the centre's offset from
    // the eye in the object's axes. y is measured along the first axis and x along the second,
    // which fits the angle used for the equator step.
    const F32 y = dot3(&m[0], t);
    const F32 x = dot3(&m[4], t);
    const F32 z = dot3(&m[8], t);
    F32 a = 0.0f;
    if (includePoles || polarSteps != 0) {
        const F32 length = std::sqrt(x * x + y * y + z * z);
        // The angle from the object's z axis, 0 to pi. The clamp keeps rounding in the division
        // from handing acos a value outside -1 to 1, and a zero length is not divided by.
        a = length > 0.0f ? std::acos(std::fmax(-1.0f, std::fmin(1.0f, z / length))) : 0.0f;
    }
    const S32 count = S32(bitmaps.size());
    S32 image = 0;
    // Within polarAngle of either end of the axis a pole picture is used: the second last when a
    // is small, the last near pi. With 42 images those are 40 and 41.
    if (includePoles && (a < polarAngle || a > Math::Pi - polarAngle)) {
        image = count - 2 + (a > polarAngle ? 1 : 0);
        rotation = std::atan2(m[5], m[4]);
    } else {
        const F32 equatorStep = equatorSteps > 0 ? 2.0f * Math::Pi / F32(equatorSteps) : 1.0f;
        // The 0.999 keeps a full turn below equatorSteps: with 8 steps the largest value is 7.992,
        // so e is at most 7. Without it an angle of exactly pi would give step 8.
        const S32 e = S32((std::atan2(y, x) + Math::Pi) * 0.999f / equatorStep);
        image = (2 * polarSteps + 1) * e;
        if (polarSteps != 0 && mPolarStep != 0.0f) {
            // Adds the tilt within the step: a equal to polarAngle adds 0, and a level view at pi
            // / 2 adds polarSteps, the middle picture.
            image = S32(F32(image) + (a - polarAngle) / mPolarStep);
        }
        rotation = std::atan2(m[2], m[10]);
    }
    // Keeps the index within the images. With no images count - 1 is -1, which the next test
    // raises to 0; beginDraw checks for an empty list before it indexes.
    chosenImage = image < 0 ? 0 : (image >= count ? count - 1 : image);
    if (chosenImage < 0) {
        chosenImage = 0;
    }
}

// ---- Drawing ------------------------------------------------------------------------------

void TSBillboardDetail::render(F32 alpha, bool fogOn) {
    // Expects the object's modelview matrix on the stack. The push lets the matrix be replaced
    // below and restored at the end.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    F32 m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    const Point3F placed(m[0] * center.x + m[4] * center.y + m[8] * center.z + m[12],
                         m[1] * center.x + m[5] * center.y + m[9] * center.z + m[13],
                         m[2] * center.x + m[6] * center.y + m[10] * center.z + m[14]);
    // The translation becomes the shape's centre in view space, as the square is built around its
    // own origin. It has to be set before chooseImage, which judges the angle to the centre.
    m[12] = placed.x;
    m[13] = placed.y;
    m[14] = placed.z;
    // Must run before the 3x3 part is overwritten, since it reads the object's orientation from it
    // and sets the rotation used next.
    chooseImage(m);

    // The rotation becomes the roll about y alone; the translation stays.
    Matrix44F roll;
    if (rotation * rotation > 0.0001f) {
        roll = eulerRotation(0.0f, rotation, 0.0f);
    }
    for (U32 column = 0; column < 3; ++column) {
        for (U32 row = 0; row < 3; ++row) {
            m[column * 4 + row] = roll(row, column);
        }
    }
    glLoadMatrixf(m);
    const TSRenderState& rs = gTSRenderState;
    // Applied again because loading the roll matrix discarded any scale held in the old 3x3 part.
    if (rs.scale) {
        glScalef(rs.scale->x, rs.scale->y, rs.scale->z);
    }
    if (fogOn && foggedDrawAvailable()) {
        drawFogged(alpha);
    } else {
        // Without a second unit the square thins out as the fog thickens.
        drawPlain(fogOn ? alpha * (1.0f - rs.fogAmount) : alpha);
    }
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// Sets the arrays, material, blending and texture that both draws share, and returns the bound
// texture name so that drawFogged can bind it on unit 1. Needs chosenImage from chooseImage, and
// endDraw afterwards.
U32 TSBillboardDetail::beginDraw(F32 alpha) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, corners);
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, Normals);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, TexCoords);
    TSGL::envMode(GL_MODULATE);
    const F32 material[4] = {1.0f, 1.0f, 1.0f, alpha};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, material);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, material);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    const TSRenderState& rs = gTSRenderState;
    // An override replaces the chosen picture. The empty test protects the index, and a picture
    // that failed to load is null here and binds texture 0.
    const TextureHandle* texture = rs.overrideTextureOn ? &rs.overrideTexture
                                   : textures.empty()   ? nullptr
                                                        : textures[U32(chosenImage)];
    if (texture && !rs.overrideTextureOn) {
        texture->noteInView();
    }
    const U32 name = texture ? texture->glName() : 0;
    glBindTexture(GL_TEXTURE_2D, name);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // The square is blended, so it leaves the depth buffer alone; its see-through corners would
    // otherwise hide what is drawn later behind them.
    glDepthMask(GL_FALSE);
    return name;
}

// Undoes the switches beginDraw turned on. Unit 0 has to be active, or the texture switch would
// act on the wrong unit.
void TSBillboardDetail::endDraw() {
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDepthMask(GL_TRUE);
}

void TSBillboardDetail::drawPlain(F32 alpha) {
    beginDraw(alpha);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    endDraw();
}

// Unit 1 mixes the fog colour over the picture by the fog amount; the alpha is the picture's.
void TSBillboardDetail::drawFogged(F32 alpha) {
    const U32 bound = beginDraw(alpha);
    const TSRenderState& rs = gTSRenderState;
    TSGL::activeUnit(1);
    glEnable(GL_TEXTURE_2D);
    // The combiner does not sample this texture, but OpenGL treats a unit without a complete
    // texture as switched off, so something usable has to be bound.
    glBindTexture(GL_TEXTURE_2D, bound);
    TSGL::envColor(rs.fogColor[0], rs.fogColor[1], rs.fogColor[2], rs.fogAmount);
    // Interpolation gives the first source times the third plus the second times the rest. A fog
    // amount of 0.25, carried in the constant's alpha, makes a quarter fog colour and three
    // quarters picture.
    TSGL::combineRgb(
        GL_INTERPOLATE,
        {{GL_CONSTANT, GL_SRC_COLOR}, {GL_PREVIOUS, GL_SRC_COLOR}, {GL_CONSTANT, GL_SRC_ALPHA}});
    TSGL::combineAlpha(GL_REPLACE, {{GL_PREVIOUS, GL_SRC_ALPHA}});
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    // Puts unit 1 back to modulate and off before returning to unit 0, so later draws do not
    // inherit the fog mix.
    TSGL::envMode(GL_MODULATE);
    glDisable(GL_TEXTURE_2D);
    TSGL::activeUnit(0);
    endDraw();
}

// ---- The shape's billboard levels -----------------------------------------------------------

namespace {

// The parameters packed in a billboard level's objectDetailNum.
struct BillboardParameters {
    S32 equatorSteps;
    S32 polarSteps;
    F32 polarAngle;
    bool includePoles;
    S32 detail;
    S32 dimension;
};

// Works on unsigned bits, so a set top bit, which makes the packed number negative, is not smeared
// downward by the shifts. A packed value of 264 gives 8 equator steps (264 & 0x7F) and 2 polar
// steps (264 >> 7).
BillboardParameters unpackParameters(S32 packed) {
    const U32 bits = U32(packed);
    BillboardParameters p;
    p.equatorSteps = S32(bits & 0x7F);
    p.polarSteps = S32((bits >> 7) & 0x3F);
    // The largest field value, 63, comes to about 1.546, just under pi / 2, so the constructor's
    // polar step stays positive.
    p.polarAngle = F32((bits >> 13) & 0x3F) * 0.024543693f; // units of pi / 128
    p.detail = S32((bits >> 19) & 0xF);
    p.dimension = S32((bits >> 23) & 0xFF);
    p.includePoles = (bits & 0x80000000u) != 0;
    return p;
}

} // namespace

// Builds the billboards once: a list with entries makes later calls return at once until
// freeBillboardDetails empties it. The instance is needed to take the pictures.
void TSShape::setupBillboardDetails(TSShapeInstance* instance) {
    if (!billboardDetails.empty()) {
        return;
    }
    for (U32 i = 0; i < details.size(); ++i) {
        // A negative subshape number marks a billboard level; only then does objectDetailNum hold
        // packed parameters.
        if (details[i].subShapeNum >= 0) {
            continue;
        }
        // Pads with nulls so that a billboard has the same index as its detail level. If only
        // level 3 is one, entries 0 to 2 are null.
        while (billboardDetails.size() < i + 1) {
            billboardDetails.pushBack(nullptr);
        }
        const BillboardParameters p = unpackParameters(details[i].objectDetailNum);
        billboardDetails[i] =
            new TSBillboardDetail(instance, p.equatorSteps, p.polarSteps, p.polarAngle,
                                  p.includePoles, p.detail, p.dimension);
    }
}

// Deleting the null entries does nothing. Clearing the list lets setupBillboardDetails build it
// again.
void TSShape::freeBillboardDetails() {
    for (TSBillboardDetail* billboard : billboardDetails) {
        delete billboard;
    }
    billboardDetails.clear();
}
