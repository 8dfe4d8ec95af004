// The records an interior file carries besides its detail levels: designer properties,
// trigger volumes, moving parts with their paths, named points and game entities.
#pragma once

#include "core/vector.h"
#include "math/mPlane.h"
#include "math/mPoint.h"
#include "math/mQuat.h"
#include "platform/types.h"

class Stream;

// (name, value) pairs; each text keeps at most its first 31 characters.
class PropertyDictionary {
public:
    static constexpr U32 TextBufferSize = 32;

    struct Entry {
        char name[TextBufferSize];
        char value[TextBufferSize];
    };

    bool read(Stream& stream);

    Vector<Entry> entries;
};

class InteriorTriggerRecord {
public:
    static constexpr U32 NameBufferSize = 256;

    struct Edge {
        U32 face0 = 0;
        U32 face1 = 0;
        U32 vertex0 = 0;
        U32 vertex1 = 0;
    };

    // Reads the record; false when it is cut short or an edge names a face or corner the
    // polyhedron does not have.
    bool read(Stream& stream);

    char name[NameBufferSize] = {};
    StringTableEntry datablock = nullptr;
    PropertyDictionary properties;
    Vector<Point3F> points;
    Vector<Plane3F> planes;
    Vector<Edge> edges;
    Point3F offset;
};

class InteriorChildRecord {
public:
    struct WayPoint {
        Point3F position;
        Quat4F rotation;
        U32 msToNext = 0;
        U32 smoothingType = 0;
    };

    // Reads the record; the sub-object interior it names is checked by the resource.
    bool read(Stream& stream);

    StringTableEntry name = nullptr;
    StringTableEntry datablock = nullptr;
    U32 interiorIndex = 0; // into the resource's subObjectInteriors
    Point3F offset;
    PropertyDictionary properties;
    Vector<U32> triggerIds;
    Vector<WayPoint> wayPoints;
    U32 totalMilliseconds = 0;
};

class SpecNode {
public:
    bool read(Stream& stream);

    StringTableEntry name = nullptr;
    Point3F position;
};

class InteriorEntityRecord {
public:
    bool read(Stream& stream);

    StringTableEntry datablock = nullptr;
    StringTableEntry gameClass = nullptr;
    Point3F position; // in interior space
    PropertyDictionary properties;
};
