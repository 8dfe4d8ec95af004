// Reading the counted tables of interior files: a u32 count checked against the bytes left
// before anything is allocated, then the elements one by one.
#pragma once

#include "core/stream.h"
#include "core/vector.h"
#include "math/mPlane.h"
#include "platform/types.h"

namespace InteriorStreamRead {

// The bytes after the stream's position.
U32 bytesLeft(const Stream& stream);

// Reads a record's u32 version; anything but expected logs the message and fails.
bool readVersion(Stream& stream, U32 expected, const char* message);

// Reads a count of elements taking at least elementBytes each in the file; false (logged,
// naming owner and table) when the read fails or they cannot fit in the bytes left.
bool readCount(Stream& stream, U32 elementBytes, const char* owner, const char* table, U32& count);

// A counted table of elements read by readElement (stream, element) -> bool. The table is
// emptied first; false when the count or an element fails.
template <class T, class ReadElement>
bool readTable(Stream& stream, U32 elementBytes, const char* owner, const char* table,
               Vector<T>& out, ReadElement readElement) {
    out.clear();
    U32 count = 0;
    if (!readCount(stream, elementBytes, owner, table, count)) {
        return false;
    }
    out.setSize(count);
    for (U32 i = 0; i < count; ++i) {
        if (!readElement(stream, out[i])) {
            return false;
        }
    }
    return stream.getStatus() == IoStatus::Ok;
}

// A counted table of plain numbers (U8, U16, U32).
template <class T>
bool readNumbers(Stream& stream, const char* owner, const char* table, Vector<T>& out) {
    return readTable(stream, sizeof(T), owner, table, out,
                     [](Stream& s, T& value) { return s.read(&value); });
}

// Three f32 x, y, z; four f32 x, y, z, d.
bool readPoint(Stream& stream, Point3F& point);
bool readPlane(Stream& stream, Plane3F& plane);

// A counted table of planes stored as a table of unit normals, then per plane a u16 normal
// index and an f32 distance; a normal index past the normals refuses the table.
bool readSharedNormalPlanes(Stream& stream, const char* owner, Vector<Plane3F>& out);

} // namespace InteriorStreamRead
