// Quat4F and AngleAxis4F conversions, products and blends.
#include "math/mQuat.h"

#include "core/stream.h"
#include "math/mMathFn.h"
#include "math/mathBackend.h"

#include <cmath>

namespace {

// Blends closer than this to the same rotation are linear.
constexpr F32 BlendLinearLimit = 0.00001f;

// a . b with its sign split off: cosine is |a . b| and sign makes a blend take the
// shorter arc.
void shorterArc(const Quat4F& a, const Quat4F& b, F32& cosine, F32& sign) {
    cosine = a.dot(b);
    // q and -q are the same rotation, so b may be negated freely: a dot of -0.8 becomes a cosine
    // of 0.8 with sign -1.
    sign = cosine < 0.0f ? -1.0f : 1.0f;
    cosine = std::fabs(cosine);
}

// Does not renormalise; the length of the result depends on the weights.
Quat4F weightedSum(F32 wa, const Quat4F& a, F32 wb, const Quat4F& b) {
    return {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
}

} // namespace

void Quat4F::setFromAngleAxis(const AngleAxis4F& angleAxis) {
    // The axis must have unit length for a unit result; an angle of pi about z gives (0, 0, 1, 0)
    // up to rounding.
    const F32 sinHalf = std::sin(angleAxis.angle * 0.5f);
    set(angleAxis.axis.x * sinHalf, angleAxis.axis.y * sinHalf, angleAxis.axis.z * sinHalf,
        std::cos(angleAxis.angle * 0.5f));
}

void Quat4F::setFromMatrix(const Matrix44F& m) {
    const F32 trace = m(0, 0) + m(1, 1) + m(2, 2);
    if (trace > 0.0f) {
        // For a rotation, trace + 1 is 4w^2, so s is 2w and k is 1 / (4w). The identity has trace
        // 3, giving s = 2 and w = 1.
        const F32 s = std::sqrt(trace + 1.0f);
        const F32 k = 0.5f / s;
        set((m(1, 2) - m(2, 1)) * k, (m(2, 0) - m(0, 2)) * k, (m(0, 1) - m(1, 0)) * k, s * 0.5f);
        return;
    }
    // Around half a turn the trace says too little: start from the largest diagonal
    // element instead (ties keep the lower index).
    U32 i = m(0, 0) < m(1, 1) ? 1 : 0;
    if (m(2, 2) > m(i, i)) {
        i = 2;
    }
    const U32 j = (i + 1) % 3;
    const U32 k = (j + 1) % 3;
    // Here s is twice the size of q[i], the largest of x, y and z, which keeps the division by s
    // well away from zero. A half turn about z has the diagonal (-1, -1, 1): i is 2, s is 2 and
    // q[2] is 1.
    const F32 s = std::sqrt(m(i, i) - (m(k, k) + m(j, j)) + 1.0f);
    const F32 f = 0.5f / s;
    F32 q[3];
    q[i] = s * 0.5f;
    q[j] = (m(j, i) + m(i, j)) * f;
    q[k] = (m(k, i) + m(i, k)) * f;
    set(q[0], q[1], q[2], (m(j, k) - m(k, j)) * f);
}

void Quat4F::setFromEuler(const Point3F& angles) {
    // The angles are negated before halving, so an x angle of pi/2 alone gives x of about -0.707
    // and w of about 0.707.
    const F32 sx = std::sin(-angles.x * 0.5f);
    const F32 cx = std::cos(-angles.x * 0.5f);
    const F32 sy = std::sin(-angles.y * 0.5f);
    const F32 cy = std::cos(-angles.y * 0.5f);
    const F32 sz = std::sin(-angles.z * 0.5f);
    const F32 cz = std::cos(-angles.z * 0.5f);
    set(sx * cy * cz + cx * sy * sz, cx * sy * cz - sx * cy * sz, cx * cy * sz - sx * sy * cz,
        sx * sy * sz + cx * cy * cz);
}

void Quat4F::toMatrix(Matrix44F& out) const {
    // Without a vector part there is no axis to turn about, so the result is the identity whatever
    // w is, even for the all-zero quaternion.
    if (x * x + y * y + z * z < 1e-19f) {
        MathBackend::matrixIdentity(out);
        return;
    }
    MathBackend::quatToMatrix(x, y, z, w, out);
}

void Quat4F::normalizeInPlace() {
    const F32 length = std::sqrt(dot(*this));
    // A zero length would make every component not-a-number; the identity is used instead.
    if (length == 0.0f) {
        set(0.0f, 0.0f, 0.0f, 1.0f);
        return;
    }
    set(x / length, y / length, z / length, w / length);
}

void Quat4F::inverse() {
    const F32 norm = dot(*this);
    // At unit length the conjugate is already the inverse.
    if (norm == 1.0f) {
        set(-x, -y, -z, w);
        return;
    }
    // (0, 0, 0, 2) has norm 4 and inverts to w = 0.5; a zero quaternion stays zero instead of
    // dividing by 0.
    const F32 f = norm == 0.0f ? 1.0f : 1.0f / norm;
    set(-x * f, -y * f, -z * f, w * f);
}

void Quat4F::multiply(const Quat4F& a, const Quat4F& b) {
    const Quat4F l = a; // this may be a or b
    const Quat4F r = b;
    set(l.x * r.w + l.w * r.x + l.y * r.z - l.z * r.y,
        l.y * r.w + l.w * r.y + l.z * r.x - l.x * r.z,
        l.z * r.w + l.w * r.z + l.x * r.y - l.y * r.x,
        l.w * r.w - l.x * r.x - l.y * r.y - l.z * r.z);
}

void Quat4F::rotatePoint(const Point3F& p, Point3F& out) const {
    Quat4F turned = *this;
    // Computes inverse(q) p q, in that order. A quarter turn about z therefore takes (1, 0, 0) to
    // (0, -1, 0); swapping the factors would turn the other way.
    turned.inverse();
    turned.multiply(turned, Quat4F(p.x, p.y, p.z, 0.0f));
    turned.multiply(turned, *this);
    out.set(turned.x, turned.y, turned.z);
}

void Quat4F::sphericalBlend(const Quat4F& a, const Quat4F& b, F32 t) {
    F32 cosine = 0.0f;
    F32 sign = 1.0f;
    shorterArc(a, b, cosine, sign);
    F32 wa = 1.0f - t;
    F32 wb = sign * t;
    // sinTheta nears 0 as the two rotations meet, so close pairs keep the linear weights set
    // above.
    if (1.0f - cosine > BlendLinearLimit) {
        const F32 theta = std::acos(cosine);
        const F32 sinTheta = std::sin(theta);
        // With theta at 90 degrees and t = 0.5, both weights are about 0.707.
        wa = std::sin((1.0f - t) * theta) / sinTheta;
        wb = sign * std::sin(t * theta) / sinTheta;
    }
    *this = weightedSum(wa, a, wb, b);
}

void Quat4F::sphericalBlendTowards(const Quat4F& other, F32 t) {
    sphericalBlend(Quat4F(*this), other, t);
}

// Undoes a blend: b is taken to lie the fraction t along the arc from a, and this becomes the
// arc's far end. t must not be 0, as both forms divide by it; t = 0.5 gives the linear weights 2b
// - a.
void Quat4F::projectForward(const Quat4F& a, const Quat4F& b, F32 t) {
    F32 cosine = 0.0f;
    F32 sign = 1.0f;
    shorterArc(a, b, cosine, sign);
    F32 wa = (1.0f - t) / t;
    F32 wb = sign / t;
    if (1.0f - cosine > BlendLinearLimit) {
        // omega is the whole arc: 30 degrees between a and b at t = 0.5 makes it 60.
        const F32 omega = std::acos(cosine) / t;
        const F32 sinTOmega = std::sin(t * omega);
        wb = sign * std::sin(omega) / sinTOmega;
        wa = std::sin((1.0f - t) * omega) / sinTOmega;
    }
    *this = weightedSum(-wa, a, wb, b);
}

void AngleAxis4F::setFromQuat(const Quat4F& q) {
    // A w rounded a step past +-1 counts as +-1: no angle or axis becomes not-a-number.
    angle = 2.0f * mAcosClamped(q.w);
    const F32 sSquared = 1.0f - q.w * q.w;
    const F32 s = sSquared > 0.0f ? std::sqrt(sSquared) : 0.0f;
    // At w = +-1 the angle is 0 or 2 pi and the axis is arbitrary; x is used to avoid dividing by
    // 0.
    if (s == 0.0f) {
        axis.set(1.0f, 0.0f, 0.0f);
        return;
    }
    axis.set(q.x / s, q.y / s, q.z / s);
}

void AngleAxis4F::setFromMatrix(const Matrix44F& m) {
    Quat4F q;
    q.setFromMatrix(m);
    setFromQuat(q);
}

void AngleAxis4F::toMatrix(Matrix44F& out) const {
    Quat4F q;
    // Needs a unit axis, as setFromAngleAxis does not normalise it.
    q.setFromAngleAxis(*this);
    q.toMatrix(out);
}

bool readQuaternion(Stream& stream, Quat4F& q) {
    // Separate results let every component be attempted; after a false return q may be partly
    // overwritten.
    const bool readX = stream.read(&q.x);
    const bool readY = stream.read(&q.y);
    const bool readZ = stream.read(&q.z);
    const bool readW = stream.read(&q.w);
    return readX && readY && readZ && readW;
}

bool writeQuaternion(Stream& stream, const Quat4F& q) {
    // The order x, y, z, w must match readQuaternion.
    const bool wroteX = stream.write(q.x);
    const bool wroteY = stream.write(q.y);
    const bool wroteZ = stream.write(q.z);
    const bool wroteW = stream.write(q.w);
    return wroteX && wroteY && wroteZ && wroteW;
}
