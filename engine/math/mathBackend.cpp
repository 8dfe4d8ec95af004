// The back-end table, statically filled with the portable versions, and the math start-up
// that installs the processor-specific ones.
#include "math/mathBackend.h"

#include "core/log.h"
#include "core/processor.h"
#include "math/mathPortable.h"

namespace MathBackend {

// The address of a function is a constant, so these pointers are filled before any constructor of
// a static object runs, whatever order the source files are initialised in. An initialiser that
// had to be computed at run time would lose that. A new operation needs its extern declaration in
// the header, an initialiser here and an assignment in installPortableMath.
S32 (*mulDivS32)(S32, S32, S32) = MathPortable::mulDivS32;
// The wide product matters here: 100000 * 100000 / 50000 gives 200000, although the product
// 10000000000 does not fit in 32 bits.
U32 (*mulDivU32)(U32, U32, U32) = MathPortable::mulDivU32;
F32 (*catmullRom)(F32, F32, F32, F32, F32) = MathPortable::catmullRom;
void (*point2FNormalize)(Point2F&) = MathPortable::point2FNormalize;
void (*point2FNormalizeTo)(Point2F&, F32) = MathPortable::point2FNormalizeTo;
void (*point2DNormalize)(Point2D&) = MathPortable::point2DNormalize;
void (*point2DNormalizeTo)(Point2D&, F64) = MathPortable::point2DNormalizeTo;
void (*point3DNormalizeTo)(Point3D&, F64) = MathPortable::point3DNormalizeTo;
void (*point3FNormalize)(Point3F&) = MathPortable::point3FNormalize;
void (*point3FNormalizeTo)(Point3F&, F32) = MathPortable::point3FNormalizeTo;
void (*point3FInterpolate)(const Point3F&, const Point3F&, F32,
                           Point3F&) = MathPortable::point3FInterpolate;
void (*point3DNormalize)(Point3D&) = MathPortable::point3DNormalize;
void (*point3DInterpolate)(const Point3D&, const Point3D&, F64,
                           Point3D&) = MathPortable::point3DInterpolate;
void (*dotProducts)(const Point3F&, const Point3F*, U32, U32, F32*) = MathPortable::dotProducts;
// Results are packed in the order of the index list: with a stride of 12 and indices {2, 0},
// out[0] uses the point 24 bytes after first and out[1] the first point itself.
void (*dotProductsIndexed)(const Point3F&, const Point3F*, U32, U32, const U32*,
                           F32*) = MathPortable::dotProductsIndexed;
// Takes four plain floats rather than a Quat4F, so the table does not depend on mQuat.h.
void (*quatToMatrix)(F32, F32, F32, F32, Matrix44F&) = MathPortable::quatToMatrix;
void (*eulerToMatrix)(const Point3F&, Matrix44F&) = MathPortable::eulerToMatrix;
void (*eulerPositionToMatrix)(const Point3F&, const Point3F&,
                              Matrix44F&) = MathPortable::eulerPositionToMatrix;
void (*matrixIdentity)(Matrix44F&) = MathPortable::matrixIdentity;
void (*matrixInverse)(Matrix44F&) = MathPortable::matrixInverse;
void (*matrixAffineInverse)(Matrix44F&) = MathPortable::matrixAffineInverse;
void (*matrixTranspose)(Matrix44F&) = MathPortable::matrixTranspose;
void (*matrixScale)(Matrix44F&, const Point3F&) = MathPortable::matrixScale;
void (*matrixNormalize)(Matrix44F&) = MathPortable::matrixNormalize;
F32 (*matrixDeterminant)(const Matrix44F&) = MathPortable::matrixDeterminant;
void (*matrixMultiply)(const Matrix44F&, const Matrix44F&,
                       Matrix44F&) = MathPortable::matrixMultiply;
void (*matrixMulPoint4F)(const Matrix44F&, const Point4F&,
                         Point4F&) = MathPortable::matrixMulPoint4F;
void (*mapPlane)(const Matrix44F&, const Point3F&, const Plane3F&,
                 Plane3F&) = MathPortable::mapPlane;
void (*transformBox)(const Matrix44F&, Point3F&, Point3F&) = MathPortable::transformBox;

} // namespace MathBackend

// Repeats the initialisers above because Math::init can run again, for instance from the mathInit
// script function, after another version was installed. An entry missing from this list would keep
// whatever version it held before.
void installPortableMath() {
    MathBackend::mulDivS32 = MathPortable::mulDivS32;
    MathBackend::mulDivU32 = MathPortable::mulDivU32;
    MathBackend::catmullRom = MathPortable::catmullRom;
    MathBackend::point2FNormalize = MathPortable::point2FNormalize;
    MathBackend::point2FNormalizeTo = MathPortable::point2FNormalizeTo;
    MathBackend::point2DNormalize = MathPortable::point2DNormalize;
    MathBackend::point2DNormalizeTo = MathPortable::point2DNormalizeTo;
    MathBackend::point3DNormalizeTo = MathPortable::point3DNormalizeTo;
    MathBackend::point3FNormalize = MathPortable::point3FNormalize;
    MathBackend::point3FNormalizeTo = MathPortable::point3FNormalizeTo;
    MathBackend::point3FInterpolate = MathPortable::point3FInterpolate;
    MathBackend::point3DNormalize = MathPortable::point3DNormalize;
    MathBackend::point3DInterpolate = MathPortable::point3DInterpolate;
    MathBackend::dotProducts = MathPortable::dotProducts;
    MathBackend::dotProductsIndexed = MathPortable::dotProductsIndexed;
    MathBackend::quatToMatrix = MathPortable::quatToMatrix;
    MathBackend::eulerToMatrix = MathPortable::eulerToMatrix;
    MathBackend::eulerPositionToMatrix = MathPortable::eulerPositionToMatrix;
    MathBackend::matrixIdentity = MathPortable::matrixIdentity;
    MathBackend::matrixInverse = MathPortable::matrixInverse;
    MathBackend::matrixAffineInverse = MathPortable::matrixAffineInverse;
    MathBackend::matrixTranspose = MathPortable::matrixTranspose;
    MathBackend::matrixScale = MathPortable::matrixScale;
    MathBackend::matrixNormalize = MathPortable::matrixNormalize;
    MathBackend::matrixDeterminant = MathPortable::matrixDeterminant;
    // This assignment takes out an SSE product left by an earlier Math::init when the new choice
    // excludes SSE.
    MathBackend::matrixMultiply = MathPortable::matrixMultiply;
    MathBackend::matrixMulPoint4F = MathPortable::matrixMulPoint4F;
    MathBackend::mapPlane = MathPortable::mapPlane;
    MathBackend::transformBox = MathPortable::transformBox;
}

namespace Math {

void init(U32 flags) {
    const U32 offered = processorDescription().properties;
    // Only flags of exactly 0 ask for everything. A request that the processor cannot meet at all
    // leaves chosen at 0, which is not read as "everything" again: the portable versions then
    // stay. Asking for SSE and MMX where only MMX is offered leaves MMX.
    const U32 chosen = flags == 0 ? offered : flags & offered;
    Con::logInfo("Math Init:");
    Con::logInfo("   Installing Standard C extensions");
    // Must come before the SSE step, since it writes every entry and would otherwise undo that
    // installation.
    installPortableMath();
    // The 64-bit product and quotient the compiler emits are the processor's own multiply
    // and divide, so the portable multiply-divide stands for the assembly one.
    Con::logInfo("   Installing Assembly extensions");
    // This choice affects the log alone; no table entry changes.
    if (chosen & ProcessorDescription::FloatingPoint) {
        Con::logInfo("   Installing FPU extensions");
    }
    // 3DNow is looked at only inside this branch, so it is logged just when MMX is chosen as well.
    if (chosen & ProcessorDescription::Mmx) {
        Con::logInfo("   Installing MMX extensions");
        // No 3DNow product is carried: every processor this program runs on has SSE,
        // whose product is installed below.
        if (chosen & ProcessorDescription::ThreeDNow) {
            Con::logInfo("   Installing 3DNow extensions");
        }
    }
    // Tested independently of FPU and MMX, so SSE alone is enough to reach the installation.
    if (chosen & ProcessorDescription::Sse) {
        Con::logInfo("   Installing SSE extensions");
        // Runs last so that its matrix product replaces the portable one. The message above
        // records that SSE was chosen; whether the entry changes depends on what the build can
        // carry.
        installSSEMath();
    }
    Con::logInfo(" ");
}

} // namespace Math
