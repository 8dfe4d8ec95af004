// Counted tables of interior files and the shared-normal plane table.
#include "interior/interiorStreamRead.h"

#include "core/log.h"
#include "math/mPlane.h"
#include "math/mPoint.h"

namespace InteriorStreamRead {

// Checks sizes before memory is taken and reads versions, counts and plane tables from interior
// files. readCount compares a table's claimed size with bytesLeft, which gives 0 rather than
// wrapping when the position is past the end. Failures come back as false, and callers stop at the
// first one.
U32 bytesLeft(const Stream& stream) {
    return stream.size() > stream.tell() ? stream.size() - stream.tell() : 0;
}

// A failed read returns false without a log line; only a wrong version logs the message.
bool readVersion(Stream& stream, U32 expected, const char* message) {
    U32 version = 0;
    if (!stream.read(&version)) {
        return false;
    }
    if (version != expected) {
        Con::logError("%s", message);
        return false;
    }
    return true;
}

bool readCount(Stream& stream, U32 elementBytes, const char* owner, const char* table, U32& count) {
    count = 0;
    if (!stream.read(&count)) {
        Con::logError("%s: the file ends before the %s count", owner, table);
        return false;
    }
    const U32 left = bytesLeft(stream);
    // Multiplied in 64 bits: a count of 1073741824 times 12 bytes would wrap to 0 in 32 bits and
    // pass.
    if (U64(count) * elementBytes > left) {
        Con::logError("%s: %u %s cannot fit in the %u bytes left", owner, count, table, left);
        count = 0;
        return false;
    }
    return true;
}

bool readPoint(Stream& stream, Point3F& point) {
    return stream.readPoint3F(&point);
}

bool readPlane(Stream& stream, Plane3F& plane) {
    return stream.read(&plane.x) && stream.read(&plane.y) && stream.read(&plane.z) &&
           stream.read(&plane.d);
}

// If the normals fail, out is left untouched; if a plane fails, it keeps its full size with only
// the earlier entries read.
bool readSharedNormalPlanes(Stream& stream, const char* owner, Vector<Plane3F>& out) {
    Vector<Point3F> normals;
    if (!readTable(stream, 12, owner, "normals", normals, readPoint)) {
        return false;
    }
    // readTable passes no index to its reader, so the lambda counts entries itself for the log.
    U32 entry = 0;
    return readTable(stream, 6, owner, "planes", out, [&](Stream& s, Plane3F& plane) {
        U16 normalIndex = 0;
        F32 distance = 0.0f;
        if (!s.read(&normalIndex) || !s.read(&distance)) {
            return false;
        }
        if (normalIndex >= normals.size()) {
            Con::logError("%s: planes entry %u names normal %u of %u", owner, entry,
                          U32(normalIndex), normals.size());
            return false;
        }
        const Point3F& normal = normals[normalIndex];
        plane.set(normal.x, normal.y, normal.z, distance);
        ++entry;
        return true;
    });
}

} // namespace InteriorStreamRead
