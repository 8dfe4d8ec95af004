// The polynomial solvers: the quadratic formula, Cardano's and the trigonometric cubic, and
// Ferrari's quartic over its resolvent cubic.
#include "math/mPolynomialSolver.h"

#include "math/mMathFn.h"

#include <cmath>

namespace {

constexpr F64 ZeroLimit = 1e-8;
constexpr F64 ThirdOfPi = 1.0471975511965976;

bool isZero(F64 value) {
    return -ZeroLimit < value && value < ZeroLimit;
}

U32 sortedRoots(F64* roots, U32 count) {
    for (U32 i = 1; i < count; ++i) {
        for (U32 j = i; j > 0 && roots[j] < roots[j - 1]; --j) {
            const F64 held = roots[j];
            roots[j] = roots[j - 1];
            roots[j - 1] = held;
        }
    }
    return count;
}

U32 solveQuadratic(F64 a, F64 b, F64 c, F64* roots) {
    if (isZero(a)) {
        if (isZero(b)) {
            return 0;
        }
        roots[0] = -c / b;
        return 1;
    }
    const F64 discriminant = b * b - 4.0 * a * c;
    if (isZero(discriminant)) {
        roots[0] = -b / (2.0 * a);
        return 1;
    }
    if (discriminant < 0.0) {
        return 0;
    }
    const F64 k = 1.0 / (2.0 * a);
    const F64 root = std::sqrt(discriminant);
    roots[0] = k * (-b + root);
    roots[1] = k * (-b - root);
    return sortedRoots(roots, 2);
}

// Solves the depressed cubic y^3 + 3p y + 2q = 0 of x = y - A/3.
U32 solveCubic(F64 a, F64 b, F64 c, F64 d, F64* roots) {
    if (isZero(a)) {
        return PolynomialSolverTable::quadratic(b, c, d, roots);
    }
    const F64 A = b / a;
    const F64 B = c / a;
    const F64 C = d / a;
    // The thirds are exact doubles: single-precision ones move the resolvent root of a
    // quartic far enough to lose all four of its real roots.
    const F64 p = (B - A * A / 3.0) / 3.0;
    const F64 q = (2.0 * A * A * A / 27.0 - A * B / 3.0 + C) / 2.0;
    const F64 discriminant = p * p * p + q * q;
    U32 count = 0;
    if (isZero(discriminant)) {
        if (isZero(q)) {
            roots[count++] = 0.0;
        } else {
            const F64 u = cubeRoot(-q);
            roots[count++] = 2.0 * u;
            roots[count++] = -u;
        }
    } else if (discriminant < 0.0) {
        const F64 phi = mAcosClamped(-q / std::sqrt(-p * p * p)) / 3.0;
        const F64 t = 2.0 * std::sqrt(-p);
        roots[count++] = t * std::cos(phi);
        roots[count++] = -t * std::cos(phi + ThirdOfPi);
        roots[count++] = -t * std::cos(phi - ThirdOfPi);
    } else {
        const F64 root = std::sqrt(discriminant);
        roots[count++] = cubeRoot(root - q) - cubeRoot(root + q);
    }
    for (U32 i = 0; i < count; ++i) {
        roots[i] -= A / 3.0;
    }
    return sortedRoots(roots, count);
}

// 0 for a value that counts as zero, its square root when positive; false when negative.
bool rootOfResolventTerm(F64& value) {
    if (isZero(value)) {
        value = 0.0;
        return true;
    }
    if (value < 0.0) {
        return false;
    }
    value = std::sqrt(value);
    return true;
}

// Solves the depressed quartic y^4 + p y^2 + q y + r = 0 of x = y - A/4.
U32 solveQuartic(F64 a, F64 b, F64 c, F64 d, F64 e, F64* roots) {
    if (isZero(a)) {
        return PolynomialSolverTable::cubic(b, c, d, e, roots);
    }
    const F64 A = b / a;
    const F64 B = c / a;
    const F64 C = d / a;
    const F64 D = e / a;
    const F64 A2 = A * A;
    const F64 p = B - 3.0 * A2 / 8.0;
    const F64 q = C + A2 * A / 8.0 - A * B / 2.0;
    const F64 r = -3.0 * A2 * A2 / 256.0 + A2 * B / 16.0 - A * C / 4.0 + D;
    U32 count = 0;
    if (isZero(r)) {
        count = PolynomialSolverTable::cubic(1.0, 0.0, p, q, roots);
        roots[count++] = 0.0;
    } else {
        F64 resolvent[3];
        PolynomialSolverTable::cubic(1.0, -p / 2.0, -r, r * p / 2.0 - q * q / 8.0, resolvent);
        const F64 z = resolvent[0];
        F64 u = z * z - r;
        F64 v = 2.0 * z - p;
        if (!rootOfResolventTerm(u) || !rootOfResolventTerm(v)) {
            return 0;
        }
        const F64 s = q < 0.0 ? -1.0 : 1.0;
        count = PolynomialSolverTable::quadratic(1.0, s * v, z - u, roots);
        count += PolynomialSolverTable::quadratic(1.0, -s * v, z + u, roots + count);
    }
    for (U32 i = 0; i < count; ++i) {
        roots[i] -= A / 4.0;
    }
    return sortedRoots(roots, count);
}

} // namespace

namespace PolynomialSolverTable {

U32 (*const quadratic)(F64, F64, F64, F64*) = solveQuadratic;
U32 (*const cubic)(F64, F64, F64, F64, F64*) = solveCubic;
U32 (*const quartic)(F64, F64, F64, F64, F64, F64*) = solveQuartic;

} // namespace PolynomialSolverTable

F64 cubeRoot(F64 x) {
    // The exponent is the single-precision third.
    const F64 third = 0.33333334f;
    return x < 0.0 ? -std::pow(-x, third) : std::pow(x, third);
}
