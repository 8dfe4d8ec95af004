// MissionArea: its fields, the single-instance rule, the area in the ghost update and the
// script methods.
#include "game/missionArea.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypeText.h"
#include "console/consoleTypes.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "math/mathTypes.h"
#include "platform/platformString.h"
#include "sim/netConnection.h"

// Keeps the mission's rectangle and flight ceiling and sends them to clients as one block under a
// single mask bit. Both onAdd and the script method go through setArea, which also updates the
// process-wide smCurrentArea and, on the server, marks the object for sending.
IMPLEMENT_CO_NETOBJECT(MissionArea);

// Point and extent, not two corners: x and y each run from 768 to 1280. It matches the default of
// mArea.
RectI MissionArea::smCurrentArea = RectI(768, 768, 512, 512);

MissionArea::MissionArea() {
    setNetFlags(Ghostable | ScopeAlways);
}

void MissionArea::registerFields() {
    Parent::registerFields();
    beginFieldGroup("Dimensions");
    declareScalarField("area", TypeRectI, Offset(mArea, MissionArea));
    declareScalarField("flightCeiling", TypeF32, Offset(mFlightCeiling, MissionArea));
    declareScalarField("flightCeilingRange", TypeF32, Offset(mFlightCeilingRange, MissionArea));
    endFieldGroup("Dimensions");
}

MissionArea* MissionArea::find() {
    SimSet* set = Sim::ghostAlwaysSet();
    // The set is tested in the loop condition, so a missing set gives null.
    for (U32 i = 0; set && i < set->size(); ++i) {
        if (MissionArea* area = dynamic_cast<MissionArea*>(set->at(i))) {
            return area;
        }
    }
    return nullptr;
}

bool MissionArea::onAdd() {
    // Runs before Parent::onAdd, so a refused object has not gone through the base set-up. Ghosts
    // skip the test.
    if (isServerObject() && find()) {
        Con::logError("MissionArea::onAdd - MissionArea already instantiated!");
        return false;
    }
    if (!Parent::onAdd()) {
        return false;
    }
    // The member keeps its value; the call is for the process-wide copy and the server's dirty
    // mark.
    setArea(mArea);
    return true;
}

void MissionArea::setArea(const RectI& area) {
    smCurrentArea = area;
    mArea = area;
    if (isServerObject()) {
        markDirty(UpdateMask);
    }
}

U32 MissionArea::packUpdate(NetConnection*, U32 mask, BitStream* stream) {
    if (stream->writeBool((mask & UpdateMask) != 0)) {
        stream->write(mArea.point.x);
        stream->write(mArea.point.y);
        stream->write(mArea.extent.x);
        stream->write(mArea.extent.y);
        stream->write(mFlightCeiling);
        stream->write(mFlightCeilingRange);
    }
    return 0;
}

void MissionArea::unpackUpdate(NetConnection*, BitStream* stream) {
    if (!stream->readBool()) {
        return;
    }
    // Everything is read into locals first, so a short update leaves the old area and ceiling
    // whole. The order must match packUpdate.
    RectI area;
    F32 ceiling = 0.0f;
    F32 range = 0.0f;
    stream->read(&area.point.x);
    stream->read(&area.point.y);
    stream->read(&area.extent.x);
    stream->read(&area.extent.y);
    stream->read(&ceiling);
    stream->read(&range);
    if (stream->hasError()) {
        NetConnection::setPacketError("MissionArea::unpackUpdate: short update");
        return;
    }
    mArea = area;
    mFlightCeiling = ceiling;
    mFlightCeilingRange = range;
}

ConsoleMethod(MissionArea, getArea, const char*, 2, 2, "()") {
    const RectI& area = object->getArea();
    return Con::formatReturnText(4 * Con::NumberTextSize, "%d %d %d %d", area.point.x,
                                 area.point.y, area.extent.x, area.extent.y);
}

// The count of 6 includes the method name and the object, so the four numbers start at argv[2].
ConsoleMethod(MissionArea, setArea, void, 6, 6, "(x, y, width, height)") {
    if (object->isGhost()) {
        Con::logError("MissionArea::cSetArea - cannot alter client object!");
        return;
    }
    object->setArea(RectI(stringToInt(argv[2]), stringToInt(argv[3]), stringToInt(argv[4]),
                          stringToInt(argv[5])));
}
