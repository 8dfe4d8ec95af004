// FilterCurve: parsing the point values, the identity ramp and the clamped spline.
#include "math/mFilterCurve.h"

#include "math/mScalar.h"
#include "math/mathBackend.h"
#include "platform/platformString.h"

#include <cmath>
#include <cstring>

namespace {

constexpr U32 ParseBufferSize = 1024;

} // namespace

void FilterCurve::parse(S32 argc, const char* const* argv) {
    clear();
    if (argc == 1) {
        // The text is copied because splitting writes terminators into it.
        char buffer[ParseBufferSize];
        std::strncpy(buffer, argv[0] ? argv[0] : "", sizeof(buffer) - 1);
        buffer[sizeof(buffer) - 1] = '\0';
        char* cursor = buffer;
        while (*cursor) {
            while (*cursor == ' ') {
                ++cursor;
            }
            if (!*cursor) {
                break;
            }
            char* end = cursor;
            while (*end && *end != ' ') {
                ++end;
            }
            // Must be read before the blank is overwritten; otherwise every value would look like
            // the last one.
            const bool last = *end == '\0';
            *end = '\0';
            pushBack(stringToFloat(cursor));
            cursor = last ? end : end + 1;
        }
        return;
    }
    for (S32 i = 0; i < argc; ++i) {
        pushBack(stringToFloat(argv[i] ? argv[i] : ""));
    }
}

void FilterCurve::setIdentity() {
    const U32 count = size();
    for (U32 i = 0; i < count; ++i) {
        (*this)[i] = count > 1 ? F32(i) / F32(count - 1) : 0.0f;
    }
}

F32 FilterCurve::sample(F32 t) const {
    const U32 n = size();
    if (n <= 1) {
        return 0.0f;
    }
    // With five points, t = 0.6 gives s = 2.4: segment 2, fraction 0.4.
    const F32 s = Math::clampUnitOrZero(t) * F32(n - 1);
    U32 i = U32(std::floor(s));
    // At t = 1 the floor is the last point, which starts no segment, so the last segment is used
    // with u = 1.
    if (i > n - 2) {
        i = n - 2;
    }
    const F32 u = s - F32(i);
    const Vector<F32>& points = *this;
    const F32 p1 = points[i];
    const F32 p2 = points[i + 1];
    // An end point lacks an outer neighbour, so the end segment is extended in a straight line:
    // first points 0.2 and 0.5 give p0 = -0.1.
    const F32 p0 = i == 0 ? p1 + (p1 - p2) : points[i - 1];
    const F32 p3 = i + 2 == n ? p2 + (p2 - p1) : points[i + 2];
    // The spline can overshoot its points, hence the second clamp.
    return Math::clampUnitOrZero(MathBackend::catmullRom(u, p0, p1, p2, p3));
}
