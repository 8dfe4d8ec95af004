// The polynomial solvers through their table: roots ascending, counts, the zero limit, and
// the quartics whose depressed forms have q zero, negative and positive.
#include "math/mPolynomialSolver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
    std::vector<F64> coefficients; // highest power first
    std::vector<F64> roots;
};

std::vector<F64> solve(const std::vector<F64>& c) {
    F64 roots[4] = {};
    U32 count = 0;
    if (c.size() == 3) {
        count = PolynomialSolverTable::quadratic(c[0], c[1], c[2], roots);
    } else if (c.size() == 4) {
        count = PolynomialSolverTable::cubic(c[0], c[1], c[2], c[3], roots);
    } else {
        count = PolynomialSolverTable::quartic(c[0], c[1], c[2], c[3], c[4], roots);
    }
    return std::vector<F64>(roots, roots + count);
}

std::string describe(const std::vector<F64>& values) {
    std::string text;
    for (F64 v : values) {
        text += std::to_string(v) + " ";
    }
    return text;
}

// The coefficients of the monic polynomial with these roots.
std::vector<F64> expanded(const std::vector<F64>& roots) {
    std::vector<F64> c{1.0};
    for (F64 r : roots) {
        c.push_back(0.0);
        for (size_t i = c.size() - 1; i > 0; --i) {
            c[i] -= r * c[i - 1];
        }
    }
    return c;
}

void expectRoots(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.coefficients));
        const std::vector<F64> roots = solve(c.coefficients);
        ASSERT_EQ(roots.size(), c.roots.size()) << describe(roots);
        for (size_t i = 0; i < roots.size(); ++i) {
            EXPECT_NEAR(roots[i], c.roots[i], 1e-6) << describe(roots);
        }
    }
}

} // namespace

TEST(PolynomialSolvers, Quadratics) {
    expectRoots({
        {{1, -3, 2}, {1, 2}},
        {{1, 2, 1}, {-1}},
        {{0, 2, -4}, {2}},
        {{0, 0, 5}, {}},
        {{1, 0, 1}, {}},
        {{-1, 0, 4}, {-2, 2}}, // ascending whatever the sign of a
        {{5e-9, 2, -4}, {2}},  // a within the zero limit
    });
}

TEST(PolynomialSolvers, Cubics) {
    expectRoots({
        {{1, -6, 11, -6}, {1, 2, 3}},
        {{1, 0, 0, -8}, {2}},
        {{0, 1, -3, 2}, {1, 2}},
        {{1, 0, 0, 0}, {0}},
        {{2, -12, 22, -12}, {1, 2, 3}},
        {{1, -4, 5, -2}, {1, 2}}, // a double root counts once
    });
}

TEST(PolynomialSolvers, Quartics) {
    expectRoots({
        {expanded({1, 2, 3, 4}), {1, 2, 3, 4}},         // q = 0
        {expanded({-1, 2, -3, 5}), {-3, -1, 2, 5}},     // q < 0
        {expanded({3, 1, -0.5, -6}), {-6, -0.5, 1, 3}}, // q > 0
        {{1, 0, 1, 0, 1}, {}},
        {{1, -3, 2, 0, 0}, {0, 0, 1, 2}}, // r = 0: the cubic's roots and 0
        {{0, 1, -6, 11, -6}, {1, 2, 3}},
    });
}

TEST(PolynomialSolvers, CubeRoot) {
    EXPECT_NEAR(cubeRoot(8.0), 2.0, 1e-6);
    EXPECT_NEAR(cubeRoot(-27.0), -3.0, 1e-6);
    EXPECT_EQ(cubeRoot(0.0), 0.0);
}
