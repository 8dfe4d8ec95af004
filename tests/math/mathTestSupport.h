// Near-equality checks for the math tests (failures print both values) and the numbers of a
// script result text.
#pragma once

#include "math/mMatrix.h"
#include "math/mPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

// Shared helpers that turn a comparison of points, matrices or number lists into a gtest assertion
// result, so that a failing EXPECT_TRUE shows the values and not just "false". Tolerances are
// absolute and apply to each component, and a difference equal to the tolerance still passes.
// Result texts are parsed into numbers first, so spacing and number format do not matter. The
// functions are inline because several test files include them.
inline std::string describe(const Point3F& p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) +
           ")";
}

inline std::string describe(const Matrix44F& m) {
    std::string text;
    for (U32 r = 0; r < 4; ++r) {
        text += "\n  ";
        for (U32 c = 0; c < 4; ++c) {
            text += std::to_string(m(r, c)) + " ";
        }
    }
    return text;
}

inline testing::AssertionResult pointsNear(const Point3F& actual, const Point3F& expected,
                                           F32 tolerance = 1e-5f) {
    // A NaN in either point makes its comparison false, so the check fails.
    if (std::fabs(actual.x - expected.x) <= tolerance &&
        std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "got " << describe(actual) << ", expected " << describe(expected);
}

inline testing::AssertionResult matricesNear(const Matrix44F& actual, const Matrix44F& expected,
                                             F32 tolerance = 1e-5f) {
    for (U32 i = 0; i < 16; ++i) {
        // Negated on purpose: a NaN difference counts as a mismatch here, while a plain > would
        // let it pass.
        if (!(std::fabs(actual.m[i] - expected.m[i]) <= tolerance)) {
            return testing::AssertionFailure()
                   << "element " << i << " differs; got" << describe(actual) << "\nexpected"
                   << describe(expected);
        }
    }
    return testing::AssertionSuccess();
}

inline Matrix44F matrixFromRows(const F32 (&rows)[16]) {
    Matrix44F m;
    for (U32 i = 0; i < 16; ++i) {
        // Storage is row by row, so element 3 is row 0, column 3.
        m.m[i] = rows[i];
    }
    return m;
}

// The numbers of a text such as "1 0.5 -2", in order.
inline std::vector<double> numbersOf(const std::string& text) {
    std::istringstream stream(text);
    std::vector<double> numbers;
    double value = 0.0;
    // Reading ends at the first token that is no number: "1 x 2" gives just 1.
    while (stream >> value) {
        numbers.push_back(value);
    }
    return numbers;
}

inline testing::AssertionResult numbersNear(const std::string& actual,
                                            const std::vector<double>& expected, double tolerance) {
    const std::vector<double> numbers = numbersOf(actual);
    bool near = numbers.size() == expected.size();
    // A count mismatch has already cleared near, so the loop cannot index past the shorter list.
    for (size_t i = 0; near && i < numbers.size(); ++i) {
        near = std::fabs(numbers[i] - expected[i]) <= tolerance;
    }
    if (near) {
        return testing::AssertionSuccess();
    }
    std::string wanted;
    for (double value : expected) {
        wanted += std::to_string(value) + " ";
    }
    return testing::AssertionFailure() << "got \"" << actual << "\", expected " << wanted;
}
