// TSShapeInstance snapshots: the detail drawn twice, on black and on white, into the middle
// of the window and read back; where the two reads differ the shape let the background show
// through, which gives each texel its coverage (alpha) and its unblended colour.
#include "ts/tsShapeInstance.h"

#include "core/vector.h"
#include "dgl/gBitmap.h"
#include "dgl/viewGL.h"
#include "platform/glEntryTable.h"
#include "platform/platformVideo.h"

#include <algorithm>

namespace {

// A GL name the entry table's types leave out.
constexpr GLenum ColorClearValue = 0x0C22;

// The 32-bit float nearest 1/765: a sum of three channels over its full range. Products
// with it are taken in double precision, where it stays a little above 1/765, so a fully
// covered 255 comes out as 254.
constexpr F32 InverseFullSum = 0.0013071896f;

U8 clampedByte(F64 value) {
    return value >= 255.0 ? U8(255) : (value <= 0.0 ? U8(0) : U8(value));
}

U8 clampedByte(S32 value) {
    return U8(std::min(255, std::max(0, value)));
}

S32 channelSum(const U8* rgb) {
    return S32(rgb[0]) + S32(rgb[1]) + S32(rgb[2]);
}

// One texel from one sample of each read.
void combineSample(const U8* black, const U8* white, U8* out) {
    const S32 h = channelSum(black) - channelSum(white) + 765;
    if (h == 0) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    const F64 coverage = F64(h) * F64(InverseFullSum);
    for (U32 c = 0; c < 3; ++c) {
        out[c] = clampedByte(F64(black[c]) / coverage);
    }
    out[3] = clampedByte(h / 3);
}

// One texel from the factor x factor samples at (x, y) of reads rowSamples wide.
void combineBlock(const U8* black, const U8* white, U32 x, U32 y, U32 factor, U32 rowSamples,
                  U8* out) {
    S32 sums[3] = {0, 0, 0};
    S32 covered = 0;
    S32 total = 0;
    for (U32 sy = 0; sy < factor; ++sy) {
        for (U32 sx = 0; sx < factor; ++sx) {
            const U32 at = ((y * factor + sy) * rowSamples + x * factor + sx) * 3;
            const S32 h = channelSum(black + at) - channelSum(white + at) + 765;
            total += h;
            if (h != 0) {
                for (U32 c = 0; c < 3; ++c) {
                    sums[c] += black[at + c];
                }
                ++covered;
            }
        }
    }
    const F64 coverage = F64(total) * F64(InverseFullSum);
    for (U32 c = 0; c < 3; ++c) {
        out[c] = coverage > 0.01 ? clampedByte(F64(sums[c]) / coverage) : U8(0);
    }
    out[3] = covered > 0 ? clampedByte(total / (3 * covered)) : U8(0);
}

// The detail drawn on a cleared window of that colour, read as RGB into out.
void drawAndRead(TSShapeInstance* instance, F32 clear, const S32 viewport[4], Vector<U8>& out) {
    glClearColor(clear, clear, clear, clear);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    instance->renderDetail(instance->currentDetailIndex(), instance->currentDetailFraction(),
                           nullptr);
    out.setSize(U32(viewport[2]) * U32(viewport[3]) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(viewport[0], viewport[1], viewport[2], viewport[3], GL_RGB, GL_UNSIGNED_BYTE,
                 out.data());
}

} // namespace

GBitmap* TSShapeInstance::combineSnapshot(const U8* black, const U8* white, U32 width, U32 height,
                                          U32 factor, bool mipmaps) {
    GBitmap* result = new GBitmap(width, height, mipmaps, GBitmap::RGBA);
    for (U32 y = 0; y < height; ++y) {
        for (U32 x = 0; x < width; ++x) {
            U8* texel = result->pixelAddress(x, y);
            if (factor <= 1) {
                const U32 at = (y * width + x) * 3;
                combineSample(black + at, white + at, texel);
            } else {
                combineBlock(black, white, x, y, factor, width * factor, texel);
            }
        }
    }
    if (mipmaps) {
        result->buildMipChain(false);
    }
    return result;
}

GBitmap* TSShapeInstance::snapshot(U32 width, U32 height, bool mipmaps, const Matrix44F& view,
                                   S32 detail, F32 fraction, bool oversample) {
    const Resolution window = Video::getResolution();
    if (window.width == 0 || window.height == 0 || width == 0 || height == 0 || !shape) {
        return nullptr;
    }
    selectDetail(detail, fraction);
    reapplyCurrentDetail();
    const U32 factor =
        oversample && window.width >= 2 * width && window.height >= 2 * height ? 2 : 1;
    const S32 viewport[4] = {S32(window.width / 2) - S32(factor * width) / 2,
                             S32(window.height / 2) - S32(factor * height) / 2, S32(factor * width),
                             S32(factor * height)};
    F32 savedClear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glGetFloatv(ColorClearValue, savedClear);

    const F32 r = shape->radius;
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    ViewGL::resetViewportCache();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    ViewGL::setFrustum(-r, r, -r, r, 1.0, 20.0 * r, true);
    glMatrixMode(GL_MODELVIEW);
    // The camera 10 radii back along the view's y axis from the centre.
    Matrix44F camera = view;
    Point3F forward;
    camera.getColumn(1, forward);
    camera.setColumn(3, shape->center - forward * (10.0f * r));
    camera.fullInverse();
    ViewGL::replaceCurrentMatrix(camera);

    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    Vector<U8> black;
    Vector<U8> white;
    drawAndRead(this, 0.0f, viewport, black);
    drawAndRead(this, 1.0f, viewport, white);
    glDisable(GL_DEPTH_TEST);
    glClearColor(savedClear[0], savedClear[1], savedClear[2], savedClear[3]);
    return combineSnapshot(black.data(), white.data(), width, height, factor, mipmaps);
}
