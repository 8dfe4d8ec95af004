// The script methods of AdvancedCamera.
#include "game/advancedCamera.h"

#include "console/consoleFunctions.h"
#include "console/sim.h"
#include "core/log.h"
#include "platform/platformString.h"

#include <cstdio>

namespace {

// Gives script its handle on the camera. Every value crosses as text: pointFrom parses "x y z"
// arguments, findGameBase turns a name into an object, and the results go to the camera's setters.
// Point getters go the other way through formatPoint. Text results live in static buffers, one per
// method, so a returned string holds until that same method runs again.
constexpr U32 ResultBytes = 200;

Point3F pointFrom(const char* text) {
    Point3F p;
    std::sscanf(text, "%f %f %f", &p.x, &p.y, &p.z);
    return p;
}

// Taking the array by reference keeps its size in the type, so sizeof gives 200 here and not the
// size of a pointer. The returned pointer is the caller's own buffer, which therefore has to
// outlive the call.
const char* formatPoint(char (&buffer)[ResultBytes], const Point3F& p) {
    formatBuffer(buffer, sizeof(buffer), "%f %f %f", p.x, p.y, p.z);
    return buffer;
}

// A name that finds nothing and a name that finds an object of another class both end as null,
// with the same log line, because dynamic_cast passes null through.
GameBase* findGameBase(const char* name) {
    GameBase* object = dynamic_cast<GameBase*>(Sim::lookupObject(name));
    if (!object) {
        Con::logError("Object not found");
    }
    return object;
}

} // namespace

ConsoleMethod(AdvancedCamera, getCameraPosition, const char*, 2, 2, "()") {
    static char buffer[ResultBytes];
    const Point3F p = object->getPosition();
    const Point3F& r = object->getRotation();
    // Position and rotation are parted by a comma, and the rotation's y is a literal 0: position
    // (1, 2, 3) with rotation x 0.5 and z 1.5 gives those six numbers as 1 2 3, 0.5 0 1.5.
    formatBuffer(buffer, sizeof(buffer), "%f %f %f, %f 0 %f", p.x, p.y, p.z, r.x, r.z);
    return buffer;
}

ConsoleMethod(AdvancedCamera, setCameraPosition, void, 3, 3, "(\"x y z\")") {
    // The static position must be stored first, since the next line reads it back as the place to
    // move to.
    object->setStaticPosition(pointFrom(argv[2]));
    object->moveTowards(object->staticPosition());
}

ConsoleMethod(AdvancedCamera, setPlayerObject, bool, 3, 3, "(object)") {
    GameBase* player = findGameBase(argv[2]);
    // A failed lookup leaves the present player object in place and returns false; dropping it
    // takes clearPlayerObject.
    if (player) {
        object->setPlayerObject(player);
    }
    return player != nullptr;
}

ConsoleMethod(AdvancedCamera, setTargetObject, bool, 3, 3, "(object)") {
    GameBase* target = findGameBase(argv[2]);
    if (target) {
        object->setTargetObject(target);
    }
    return target != nullptr;
}

ConsoleMethod(AdvancedCamera, clearPlayerObject, bool, 2, 2, "()") {
    object->setPlayerObject(nullptr);
    return true;
}

ConsoleMethod(AdvancedCamera, clearTargetObject, bool, 2, 2, "()") {
    object->setTargetObject(nullptr);
    return true;
}

// Expands to one complete script method per mode, so a further mode needs one more line below. Its
// value must also fit in the ModeBits that writeControlState sends.
#define ADVANCED_CAMERA_MODE_METHOD(name, mode)                                                    \
    ConsoleMethod(AdvancedCamera, name, bool, 2, 2, "()") {                                        \
        object->setMode(mode);                                                                     \
        return true;                                                                               \
    }

ADVANCED_CAMERA_MODE_METHOD(setTrackMode, AdvancedCamera::TrackMode)
ADVANCED_CAMERA_MODE_METHOD(setGodViewMode, AdvancedCamera::GodViewMode)
ADVANCED_CAMERA_MODE_METHOD(setThirdPersonMode, AdvancedCamera::ThirdPersonMode)
ADVANCED_CAMERA_MODE_METHOD(setThirdPersonTargetMode, AdvancedCamera::ThirdPersonTargetMode)
ADVANCED_CAMERA_MODE_METHOD(setOrbitMode, AdvancedCamera::OrbitMode)
ADVANCED_CAMERA_MODE_METHOD(setStaticMode, AdvancedCamera::StaticMode)

ConsoleMethod(AdvancedCamera, setFollowTerrainMode, bool, 3, 3, "(flag)") {
    object->setFollowTerrain(stringToBool(argv[2]));
    return true;
}

ConsoleMethod(AdvancedCamera, setVerticalFreedomMode, bool, 3, 3, "(flag)") {
    object->setVerticalFreedom(stringToBool(argv[2]));
    return true;
}

ConsoleMethod(AdvancedCamera, setLookAtOffset, void, 3, 3, "(\"x y z\")") {
    object->setLookAtOffset(pointFrom(argv[2]));
}

ConsoleMethod(AdvancedCamera, setThirdPersonOffset, void, 3, 3, "(\"x y z\")") {
    object->setThirdPersonOffset(pointFrom(argv[2]));
}

ConsoleMethod(AdvancedCamera, setGodViewOffset, void, 3, 3, "(\"x y z\")") {
    object->setGodViewOffset(pointFrom(argv[2]));
}

ConsoleMethod(AdvancedCamera, setOrbitOffset, void, 3, 3, "(\"x y z\")") {
    object->setOrbitOffset(pointFrom(argv[2]));
}

ConsoleMethod(AdvancedCamera, getLookAtOffset, const char*, 2, 2, "()") {
    // A buffer of its own lets script hold this result next to that of another getter.
    static char buffer[ResultBytes];
    return formatPoint(buffer, object->lookAtOffset());
}

ConsoleMethod(AdvancedCamera, getThirdPersonOffset, const char*, 2, 2, "()") {
    static char buffer[ResultBytes];
    return formatPoint(buffer, object->thirdPersonOffset());
}

ConsoleMethod(AdvancedCamera, getGodViewOffset, const char*, 2, 2, "()") {
    static char buffer[ResultBytes];
    return formatPoint(buffer, object->godViewOffset());
}

ConsoleMethod(AdvancedCamera, getOrbitOffset, const char*, 2, 2, "()") {
    static char buffer[ResultBytes];
    return formatPoint(buffer, object->orbitOffset());
}

ConsoleMethod(AdvancedCamera, setOrbitMinMaxZoom, void, 3, 3, "(\"min max\")") {
    // sscanf leaves a number it can't read untouched, so the zeros are the defaults: "2" gives 2
    // and 0, and empty text gives 0 and 0.
    F32 minimum = 0.0f;
    F32 maximum = 0.0f;
    std::sscanf(argv[2], "%f %f", &minimum, &maximum);
    object->setOrbitMinMaxZoom(minimum, maximum);
}

ConsoleMethod(AdvancedCamera, setOrbitMinMaxDeclination, void, 3, 3, "(\"min max\")") {
    // The same defaults hold here, and the numbers pass on with no change of unit.
    F32 minimum = 0.0f;
    F32 maximum = 0.0f;
    std::sscanf(argv[2], "%f %f", &minimum, &maximum);
    object->setOrbitMinMaxDeclination(minimum, maximum);
}
