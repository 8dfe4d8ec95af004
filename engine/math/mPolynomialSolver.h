// The real roots of quadratic, cubic and quartic polynomials. The solvers are reached only
// through PolynomialSolverTable, by each other too. Coefficients run from the highest power
// down; the roots are written in ascending order into the caller's buffer of 2, 3 or 4
// values and their count is returned. A value within 1e-8 of zero (exclusive) counts as
// zero.
#pragma once

#include "platform/types.h"

namespace PolynomialSolverTable {

extern U32 (*const quadratic)(F64 a, F64 b, F64 c, F64* roots);
extern U32 (*const cubic)(F64 a, F64 b, F64 c, F64 d, F64* roots);
extern U32 (*const quartic)(F64 a, F64 b, F64 c, F64 d, F64 e, F64* roots);

} // namespace PolynomialSolverTable

// The real cube root: -(-x)^(1/3) below zero.
F64 cubeRoot(F64 x);
