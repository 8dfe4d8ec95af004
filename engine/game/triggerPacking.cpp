// Trigger: the datablock and its stream, the ghost update that carries the hull whole, and
// the "TypeTriggerPolyhedron" console type: an origin and three edge vectors as text.
#include "game/trigger.h"

#include "console/consoleBaseType.h"
#include "console/consoleTypeText.h"
#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "platform/platformString.h"
#include "sim/netConnection.h"

#include <cstdlib>

// Carries a trigger's datablock values and its volume between script text, the network stream and
// memory. Script gives the volume as twelve numbers, which parallelepiped expands into the points,
// planes and edges of a hull, and getData reduces such a hull to numbers again. On the wire the
// hull follows the transform and scale, and reader and writer must keep the same order. A received
// hull is built in a local object and its indices are checked before applyHull puts it on the
// trigger.
IMPLEMENT_CO_DATABLOCK(TriggerData);
IMPLEMENT_DATABLOCK_PTR_TYPE(TriggerData);

S32 TypeTriggerPolyhedron = -1;

// ---- TriggerData ----------------------------------------------------------------------------

namespace {

// One table drives the script fields and both stream directions, so an entry added or moved here
// changes registerFields, packToStream and unpackFromStream together.
const DataBlockField TriggerFields[] = {
    dataBlockField("tickPeriodMS", TypeS32, Offset(tickPeriodMS, TriggerData))
        .sent(DataBlockField::Wire::S32, 1),
    dataBlockField("bboxColor", TypeColorF, Offset(bboxColor, TriggerData))
        .sent(DataBlockField::Wire::Color, 2),
};

// No field travels as a change from the default, so the list needs none.
const DataBlockFieldList TriggerFieldList = {
    TriggerFields, sizeof(TriggerFields) / sizeof(TriggerFields[0]), nullptr};

} // namespace

void TriggerData::registerFields() {
    Parent::registerFields();
    declareFieldList(TriggerFieldList);
}

void TriggerData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(TriggerFieldList, this, stream);
}

void TriggerData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(TriggerFieldList, this, stream);
}

// ---- Ghost update -----------------------------------------------------------------------------

U32 Trigger::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    // The mask is not consulted for the trigger's own data: transform, scale and hull are written
    // in each update, and unpackUpdate reads them without flags. Leaving one out would shift the
    // reads that follow.
    const U32 result = Parent::packUpdate(connection, mask, stream);
    stream->writeTransformQuat(getTransform());
    const Point3F& scale = getScale();
    stream->writePoint3F(scale);
    stream->write(U32(mHull.points.size()));
    for (const Point3F& point : mHull.points) {
        stream->writePoint3F(point);
    }
    stream->write(U32(mHull.planes.size()));
    for (const Plane3F& plane : mHull.planes) {
        stream->write(plane.x);
        stream->write(plane.y);
        stream->write(plane.z);
        stream->write(plane.d);
    }
    stream->write(U32(mHull.edges.size()));
    for (const PlaneHull::Edge& edge : mHull.edges) {
        stream->write(edge.face[0]);
        stream->write(edge.face[1]);
        stream->write(edge.vertex[0]);
        stream->write(edge.vertex[1]);
    }
    return result;
}

namespace {
// A count of records of recordBytes each that the rest of the update can hold.
bool readCount(BitStream* stream, U32 recordBytes, U32* count) {
    *count = 0;
    if (!stream->read(count)) {
        return false;
    }
    // The count of bytes left is signed, so a negative value is ruled out before the cast, which
    // would turn it into a huge allowance. The division rounds down: with 50 bytes left and
    // 12-byte points, a count of 4 passes and 5 is refused.
    const S32 left = stream->bytesLeft();
    return left >= 0 && *count <= U32(left) / recordBytes;
}

bool refuse(const char* what, Trigger* trigger) {
    NetConnection::setPacketError("Trigger::unpackUpdate: %s. %s", what, trigger->debugString());
    return false;
}

bool readHull(BitStream* stream, PlaneHull* hull, Trigger* trigger) {
    U32 count = 0;
    // The count is checked before setSize, so a corrupt one cannot ask for more records than the
    // update could hold. A point is three 4-byte numbers, hence 12; planes and edges have four,
    // hence 16.
    if (!readCount(stream, 12, &count)) {
        return refuse("point count past the update", trigger);
    }
    hull->points.setSize(count);
    for (Point3F& point : hull->points) {
        stream->readPoint3F(&point);
    }
    if (!readCount(stream, 16, &count)) {
        return refuse("plane count past the update", trigger);
    }
    hull->planes.setSize(count);
    for (Plane3F& plane : hull->planes) {
        stream->read(&plane.x);
        stream->read(&plane.y);
        stream->read(&plane.z);
        stream->read(&plane.d);
    }
    if (!readCount(stream, 16, &count)) {
        return refuse("edge count past the update", trigger);
    }
    hull->edges.setSize(count);
    for (PlaneHull::Edge& edge : hull->edges) {
        stream->read(&edge.face[0]);
        stream->read(&edge.face[1]);
        stream->read(&edge.vertex[0]);
        stream->read(&edge.vertex[1]);
        // Faces index the planes and vertices index the points, which is why edges are read last.
        // With 6 planes and 8 points, a face of 6 or a vertex of 8 is refused.
        const U32 planes = hull->planes.size();
        const U32 points = hull->points.size();
        if (edge.face[0] >= planes || edge.face[1] >= planes || edge.vertex[0] >= points ||
            edge.vertex[1] >= points) {
            return refuse("edge past the hull's planes or points", trigger);
        }
    }
    return !stream->hasError();
}
} // namespace

void Trigger::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    if (stream->hasError() || NetConnection::getPacketError()[0]) {
        return;
    }
    Matrix44F transform;
    stream->readTransformQuat(transform);
    Point3F scale;
    stream->readPoint3F(&scale);
    PlaneHull hull;
    if (!readHull(stream, &hull, this)) {
        return;
    }
    // Reached only with a complete hull, so a refused update leaves the previous hull, scale and
    // transform in place.
    applyHull(hull);
    setScale(scale);
    setTransform(transform);
}

// ---- TypeTriggerPolyhedron --------------------------------------------------------------------

namespace {

const U32 PolyhedronNumbers = 12;

// The twelve numbers of the text; false unless there are exactly twelve.
bool readPolyhedronNumbers(const char* text, F32* numbers) {
    U32 count = 0;
    const char* at = text;
    for (;;) {
        char* end = nullptr;
        const F32 value = std::strtof(at, &end);
        if (end == at) {
            break;
        }
        // A thirteenth number is refused before it is stored, since the caller's array holds
        // twelve.
        if (count == PolyhedronNumbers) {
            return false;
        }
        numbers[count++] = value;
        at = end;
    }
    // strtof skips white space before a number but not after the last one, so trailing blanks are
    // stepped over here. Other text left behind, such as an "x" after the twelfth number, makes
    // the result false.
    while (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r') {
        ++at;
    }
    return count == PolyhedronNumbers && *at == '\0';
}

Point3F triggerPackingCross(const Point3F& a, const Point3F& b) {
    Point3F result;
    mCrossProduct(a, b, result);
    result.normalize();
    return result;
}

// The parallelepiped of the origin and three edge vectors.
PlaneHull parallelepiped(const Point3F& origin, const Point3F& e1, const Point3F& e2,
                         const Point3F& e3) {
    PlaneHull hull;
    // Point 0 is the origin, points 1 to 3 add one edge vector, 4 to 6 add two and 7 adds all
    // three. The edge table below relies on these positions.
    const Point3F points[8] = {origin,           origin + e1,          origin + e2,
                               origin + e3,      origin + e1 + e2,     origin + e1 + e3,
                               origin + e2 + e3, origin + e1 + e2 + e3};
    for (const Point3F& point : points) {
        hull.points.pushBack(point);
    }
    // The normals point out of the volume when the edges form a left-handed set. With e1 =
    // (1,0,0), e2 = (0,-1,0) and e3 = (0,0,1), e3 x e1 is +y while the body extends towards -y.
    // The last three swap the operands of the first three, which flips the normal for the opposite
    // face.
    const Point3F normals[6] = {triggerPackingCross(e3, e1), triggerPackingCross(e1, e2),
                                triggerPackingCross(e2, e3), triggerPackingCross(e2, e1),
                                triggerPackingCross(e3, e2), triggerPackingCross(e1, e3)};
    for (U32 i = 0; i < 6; ++i) {
        Plane3F plane;
        plane.setFromPointNormal(points[i < 3 ? 0 : 7], normals[i]);
        hull.planes.pushBack(plane);
    }
    // Each row holds two planes, then two points: {0, 4, 1, 5} is the edge from point 1 to point
    // 5, where planes 0 and 4 meet. Row order matters to getData, which meets the rows touching
    // point 0 as e1, e3, e2.
    const U32 edges[12][4] = {{0, 1, 0, 1}, {0, 4, 1, 5}, {0, 3, 5, 3}, {0, 2, 3, 0},
                              {3, 2, 3, 6}, {2, 5, 6, 2}, {2, 1, 2, 0}, {4, 1, 1, 4},
                              {1, 5, 4, 2}, {4, 5, 4, 7}, {3, 4, 5, 7}, {3, 5, 7, 6}};
    for (const auto& edge : edges) {
        hull.edges.pushBack(PlaneHull::Edge{{edge[0], edge[1]}, {edge[2], edge[3]}});
    }
    return hull;
}

class TriggerPolyhedronType : public ConsoleBaseType {
public:
    TriggerPolyhedronType()
        : ConsoleBaseType(sizeof(PlaneHull), &TypeTriggerPolyhedron, "TypeTriggerPolyhedron") {}

    void setData(void* data, S32 argc, const char** argv, const EnumTable*, U32) override {
        if (!Con::isSingleArgument(argc, "(TypeTriggerPolyhedron) multiple args not supported for "
                                         "polyhedra")) {
            return;
        }
        F32 n[PolyhedronNumbers];
        // The text is parsed into a local array first, so bad text leaves the existing hull as it
        // was.
        if (!readPolyhedronNumbers(argv[0], n)) {
            Con::logInfo("Bad polyhedron!");
            return;
        }
        *static_cast<PlaneHull*>(data) =
            parallelepiped(Point3F(n[0], n[1], n[2]), Point3F(n[3], n[4], n[5]),
                           Point3F(n[6], n[7], n[8]), Point3F(n[9], n[10], n[11]));
    }

    // Point 0 and the vectors along the edges that touch it, in edge order, written first,
    // third, second.
    const char* getData(void* data, const EnumTable*, U32) override {
        const PlaneHull& hull = *static_cast<PlaneHull*>(data);
        if (hull.points.empty()) {
            return "";
        }
        const Point3F origin = hull.points[0];
        Point3F vectors[3];
        U32 found = 0;
        for (const PlaneHull::Edge& edge : hull.edges) {
            if (found < 3 && (edge.vertex[0] == 0 || edge.vertex[1] == 0)) {
                const U32 other = edge.vertex[0] == 0 ? edge.vertex[1] : edge.vertex[0];
                if (other < hull.points.size()) {
                    vectors[found++] = hull.points[other] - origin;
                }
            }
        }
        // Taking the found vectors as 0, 2, 1 undoes the row order of the edge table, so a hull
        // made by parallelepiped is written as e1, e2, e3, the order setData expects.
        const Point3F& a = vectors[0];
        const Point3F& b = vectors[2];
        const Point3F& c = vectors[1];
        return Con::formatReturnText(
            PolyhedronNumbers * Con::NumberTextSize,
            "%7.7f %7.7f %7.7f %7.7f %7.7f %7.7f %7.7f %7.7f %7.7f %7.7f %7.7f %7.7f", origin.x,
            origin.y, origin.z, a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z);
    }
    const char* getTypeClassName() override { return "TriggerPolyhedron"; }
};

TriggerPolyhedronType gTriggerPolyhedronType;

} // namespace
