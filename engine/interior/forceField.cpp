// ForceField: the record and the checks of its indices.
#include "interior/forceField.h"

#include "core/log.h"
#include "core/stream.h"
#include "interior/interior.h"
#include "interior/interiorStreamRead.h"
#include "interior/interiorTableCheck.h"

using InteriorStreamRead::readNumbers;
using InteriorStreamRead::readTable;
namespace Check = InteriorTableCheck;

namespace {

const char* const Owner = "ForceField::read";

} // namespace

// Each step runs only after the one before succeeded, so the checks see only tables that were read
// to the end. Nothing is rolled back on failure: fields already read keep their values, and the
// indices among them are unchecked.
bool ForceField::read(Stream& stream) {
    return InteriorStreamRead::readVersion(stream, FileVersion,
                                           "ForceField::read: incompatible file version found.") &&
           readTables(stream) && checkTables();
}

bool ForceField::readTables(Stream& stream) {
    name = stream.readInternedString(true);
    if (!readTable(stream, 1, Owner, "triggerNames", triggerNames,
                   [](Stream& s, StringTableEntry& trigger) {
                       // The returned string does not say whether the read worked, so the stream's
                       // status decides whether this entry counts.
                       trigger = s.readInternedString(true);
                       return s.getStatus() == IoStatus::Ok;
                   })) {
        return false;
    }
    // The results of these four reads are not looked at one by one; the status test that opens the
    // return expression below answers for them.
    stream.readPoint3F(&boundingBox.min);
    stream.readPoint3F(&boundingBox.max);
    stream.readPoint3F(&boundingSphereCenter);
    stream.read(&boundingSphereRadius);
    // The chain follows the order of the record, each reader starting where the last one stopped,
    // so moving a term would misread everything after it.
    return stream.getStatus() == IoStatus::Ok &&
           InteriorStreamRead::readSharedNormalPlanes(stream, Owner, planes) &&
           readTable(stream, 12, Owner, "points", points, InteriorStreamRead::readPoint) &&
           readTable(stream, 6, Owner, "bspNodes", bspNodes,
                     [](Stream& s, BSPNode& node) {
                         return s.read(&node.planeRef) && s.read(&node.frontIndex) &&
                                s.read(&node.backIndex);
                     }) &&
           readTable(stream, 6, Owner, "solidLeaves", solidLeaves,
                     [](Stream& s, BSPSolidLeaf& leaf) {
                         return s.read(&leaf.surfaceIndex) && s.read(&leaf.surfaceCount);
                     }) &&
           readNumbers(stream, Owner, "windings", windings) &&
           readTable(stream, 12, Owner, "surfaces", surfaces,
                     [](Stream& s, Surface& surface) {
                         // Read field by field, since the struct in memory may hold padding: the
                         // stored widths 4 + 1 + 2 + 1 + 4 make the 12 given for this table.
                         return s.read(&surface.windingStart) && s.read(&surface.windingCount) &&
                                s.read(&surface.planeRef) && s.read(&surface.surfaceFlags) &&
                                s.read(&surface.fanMask);
                     }) &&
           readNumbers(stream, Owner, "solidLeafSurfaces", solidLeafSurfaces) &&
           stream.readColorF(&color);
}

bool ForceField::checkTables() const {
    // Nodes are checked against the sizes of planes and solidLeaves, the two tables their
    // references lead into.
    if (!Check::bspTree(Owner, "bspNodes", Check::linksOf(bspNodes), planes.size(),
                        solidLeaves.size(), nullptr)) {
        return false;
    }
    for (U32 i = 0; i < solidLeaves.size(); ++i) {
        // Only the span is tested here: a leaf starting at 10 with 3 surfaces needs at least 13
        // entries. The values of those entries are tested at the end.
        if (!Check::range(Owner, "solidLeaves", i, "solidLeafSurfaces", solidLeaves[i].surfaceIndex,
                          solidLeaves[i].surfaceCount, solidLeafSurfaces.size())) {
            return false;
        }
    }
    for (U32 i = 0; i < surfaces.size(); ++i) {
        // The winding count is a byte and could reach 255, so it is held to the limit of 32
        // separately from its span. The plane reference loses its flip bit first: 0x8005 is tested
        // as plane 5, where the raw value would be 32773.
        const Surface& s = surfaces[i];
        if (!Check::range(Owner, "surfaces", i, "windings", s.windingStart, s.windingCount,
                          windings.size()) ||
            !Check::atMost(Owner, "surfaces", i, "winding points", s.windingCount,
                           Interior::MaxSurfaceWinding) ||
            !Check::index(Owner, "surfaces", i, "plane", s.planeRef & Interior::PlaneIndexMask,
                          planes.size())) {
            return false;
        }
    }
    // The second half of each two-step lookup: the entries inside the spans checked above must
    // themselves name existing points and surfaces. With both halves passed, a leaf can be
    // followed to its surfaces and a surface to its points without further bounds tests.
    return Check::indices(Owner, "windings", windings, points.size()) &&
           Check::indices(Owner, "solidLeafSurfaces", solidLeafSurfaces, surfaces.size());
}
