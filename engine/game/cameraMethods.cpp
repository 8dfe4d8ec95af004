// The script methods of Camera.
#include "game/camera.h"

#include "console/consoleFunctions.h"
#include "console/sim.h"
#include "core/log.h"
#include "platform/platformString.h"

#include <cstdio>

// Gives script access to the camera's position, its fly and orbit modes, and the id of the object
// it orbits.
ConsoleMethod(Camera, getPosition, const char*, 2, 2, "()") {
    // The buffer is shared by all cameras, so a result holds only until the next call overwrites
    // it.
    static char buffer[100];
    const Point3F position = object->getPosition();
    formatBuffer(buffer, sizeof(buffer), "%f %f %f", position.x, position.y, position.z);
    return buffer;
}

ConsoleMethod(Camera, setOrbitMode, void, 7, 8,
              "(object, transform, minDistance, maxDistance, curDistance, [locked])") {
    // An object that exists but is not a GameBase also gives null here, and the camera flies.
    GameBase* orbit = dynamic_cast<GameBase*>(Sim::lookupObject(argv[2]));
    if (!orbit) {
        Con::logWarning("Cannot orbit non-existing object.");
        object->setFlyMode();
        return;
    }
    Point3F position;
    AngleAxis4F rotation;
    std::sscanf(argv[3], "%f %f %f %f %f %f %f", &position.x, &position.y, &position.z,
                &rotation.axis.x, &rotation.axis.y, &rotation.axis.z, &rotation.angle);
    // argc is 8 only when the optional last argument is given; without it the orbit is unlocked.
    const bool locked = argc == 8 && stringToBool(argv[7]);
    object->setOrbitMode(orbit, position, rotation, stringToFloat(argv[4]),
                         stringToFloat(argv[5]), stringToFloat(argv[6]), locked);
}

ConsoleMethod(Camera, setFlyMode, void, 2, 2, "()") {
    object->setFlyMode();
}

ConsoleMethod(Camera, getOrbitObject, S32, 2, 2, "()") {
    GameBase* orbit = object->orbitObject();
    return orbit ? S32(orbit->getId()) : 0;
}
