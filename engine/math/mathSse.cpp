// The SSE version of the matrix product.
#include "math/mathBackend.h"

#include "math/mMatrix.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#if defined(__SSE__)

namespace {

// Row r of the product is the sum over k of a(r, k) broadcast times row k of b. Loads and
// stores are unaligned, so matrices need no particular alignment.
void matrixMultiplySse(const Matrix44F& a, const Matrix44F& b, Matrix44F& out) {
    const __m128 row0 = _mm_loadu_ps(b.m);
    const __m128 row1 = _mm_loadu_ps(b.m + 4);
    const __m128 row2 = _mm_loadu_ps(b.m + 8);
    const __m128 row3 = _mm_loadu_ps(b.m + 12);
    for (U32 r = 0; r < 4; ++r) {
        const F32* left = a.m + 4 * r;
        __m128 sum = _mm_mul_ps(_mm_set1_ps(left[0]), row0);
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(left[1]), row1));
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(left[2]), row2));
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(left[3]), row3));
        _mm_storeu_ps(out.m + 4 * r, sum);
    }
}

} // namespace

void installSSEMath() {
    MathBackend::matrixMultiply = matrixMultiplySse;
}

#else

// A build for a processor without SSE keeps the portable product.
void installSSEMath() {}

#endif
