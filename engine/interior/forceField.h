// ForceField: a force-field volume of an interior file, with its own small BSP over its
// own planes, points and surfaces, the triggers that switch it and its colour.
#pragma once

#include "core/vector.h"
#include "math/mBox.h"
#include "math/mColor.h"
#include "math/mPlane.h"
#include "math/mPoint.h"
#include "platform/types.h"

class Stream;

// Plane references and BSP child references use the encodings of Interior; solid-leaf
// surface entries index surfaces.
class ForceField {
public:
    static constexpr U32 FileVersion = 0;

    struct BSPNode {
        U16 planeRef = 0;
        U16 frontIndex = 0;
        U16 backIndex = 0;
    };

    struct BSPSolidLeaf {
        U32 surfaceIndex = 0; // first entry in solidLeafSurfaces
        U16 surfaceCount = 0;
    };

    struct Surface {
        U32 windingStart = 0;
        U8 windingCount = 0;
        U16 planeRef = 0;
        U8 surfaceFlags = 0;
        U32 fanMask = 0;
    };

    // Reads the record after its version word and checks its indices; false (logged) when
    // the version is not 0, the record is cut short or an index lies outside its table.
    bool read(Stream& stream);

    StringTableEntry name = nullptr;
    Vector<StringTableEntry> triggerNames;
    Box3F boundingBox;
    Point3F boundingSphereCenter;
    F32 boundingSphereRadius = 0.0f;
    Vector<Plane3F> planes;
    Vector<Point3F> points;
    Vector<BSPNode> bspNodes;
    Vector<BSPSolidLeaf> solidLeaves;
    Vector<U32> windings;
    Vector<Surface> surfaces;
    Vector<U32> solidLeafSurfaces;
    ColorF color;

private:
    bool readTables(Stream& stream);
    bool checkTables() const;
};
