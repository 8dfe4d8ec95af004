// BitStream encodings of directions, transforms and packed points.
#include "core/bitStream.h"

#include "math/mMatrix.h"
#include "math/mQuat.h"
#include "math/mScalar.h"

#include <cmath>

namespace {

constexpr U32 RawPointClass = 3;
// Bits of each offset in packed-point classes 0, 1 and 2.
constexpr U32 PackedPointBits[RawPointClass] = {9, 11, 13};

// The class of an offset of scaledLength units: 0 below 256, 1 below 1024, 2 below 4096.
U32 packedPointClass(F32 scaledLength) {
    if (scaledLength < 256.0f) {
        return 0;
    }
    if (scaledLength < 1024.0f) {
        return 1;
    }
    return scaledLength < 4096.0f ? 2 : RawPointClass;
}

// truncate(scaled), held to what bitCount sign-magnitude bits carry (rounding can push a
// component of an offset just past its length).
S32 packedOffset(F32 scaled, U32 bitCount) {
    const F32 limit = static_cast<F32>((1u << (bitCount - 1)) - 1);
    const F32 held = scaled > limit ? limit : scaled < -limit ? -limit : scaled;
    return static_cast<S32>(held);
}

bool allFinite(const F32* values, U32 count) {
    for (U32 i = 0; i < count; ++i) {
        if (!std::isfinite(values[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

void BitStream::writeDirection(const Point3F& direction, U32 bitCount) {
    const F32 azimuth = std::atan2(direction.x, direction.y) / Math::Pi;
    const F32 horizontal = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    const F32 elevation = std::atan2(direction.z, horizontal) / (Math::Pi / 2.0f);
    writeSignedUnitFloat(azimuth, bitCount + 1);
    writeSignedUnitFloat(elevation, bitCount);
}

void BitStream::readDirection(Point3F& direction, U32 bitCount) {
    const F32 azimuth = readSignedUnitFloat(bitCount + 1) * Math::Pi;
    const F32 elevation = readSignedUnitFloat(bitCount) * (Math::Pi / 2.0f);
    direction.set(std::cos(elevation) * std::sin(azimuth), std::cos(elevation) * std::cos(azimuth),
                  std::sin(elevation));
}

void BitStream::writeTransformQuat(const Matrix44F& transform) {
    Point3F position;
    transform.getColumn(3, position);
    Quat4F rotation;
    rotation.setFromMatrix(transform);
    rotation.normalizeInPlace();
    const F32 values[6] = {position.x, position.y, position.z, rotation.x, rotation.y, rotation.z};
    for (F32 value : values) {
        write(value);
    }
    writeBool(rotation.w < 0.0f);
}

// A transform that does not arrive whole, or holds a value that is not finite, leaves
// transform unchanged.
void BitStream::readTransformQuat(Matrix44F& transform) {
    F32 values[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    for (F32& value : values) {
        read(&value);
    }
    const bool negativeW = readBool();
    if (hasError() || !allFinite(values, 6)) {
        mError = true;
        return;
    }
    const F32 x = values[3];
    const F32 y = values[4];
    const F32 z = values[5];
    const F32 wSquared = 1.0f - (x * x + y * y + z * z);
    const F32 w = std::sqrt(wSquared > 0.0f ? wSquared : 0.0f);
    const Quat4F rotation(x, y, z, negativeW ? -w : w);
    rotation.toMatrix(transform);
    transform.setColumn(3, Point3F(values[0], values[1], values[2]));
}

void BitStream::setPackOrigin(const Point3F& origin) {
    mOrigin = origin;
    mOriginSet = true;
}

void BitStream::writePackedPoint(const Point3F& p, F32 scale) {
    const F32 inverse = 1.0f / scale;
    const Point3F offset = p - mOrigin;
    const U32 pointClass = mOriginSet ? packedPointClass(inverse * offset.length()) : RawPointClass;
    writeUnsigned(pointClass, 2);
    if (pointClass == RawPointClass) {
        write(p.x);
        write(p.y);
        write(p.z);
        return;
    }
    const U32 bitCount = PackedPointBits[pointClass];
    for (U32 axis = 0; axis < 3; ++axis) {
        writeSignMagnitude(packedOffset(inverse * offset[axis], bitCount), bitCount);
    }
}

// A point that does not arrive whole, or a raw point that is not finite, leaves p
// unchanged.
void BitStream::readPackedPoint(Point3F& p, F32 scale) {
    const U32 pointClass = readUnsigned(2);
    F32 values[3] = {0.0f, 0.0f, 0.0f};
    if (pointClass == RawPointClass) {
        for (F32& value : values) {
            read(&value);
        }
    } else {
        const U32 bitCount = PackedPointBits[pointClass];
        for (U32 axis = 0; axis < 3; ++axis) {
            values[axis] = mOrigin[axis] + static_cast<F32>(readSignMagnitude(bitCount)) * scale;
        }
    }
    if (hasError() || !allFinite(values, 3)) {
        mError = true;
        return;
    }
    p.set(values[0], values[1], values[2]);
}
