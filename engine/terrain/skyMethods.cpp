// Script methods of the sky: the weather effects and the wind.
#include "terrain/sky.h"

#include "console/consoleFunctions.h"
#include "console/stringStack.h"
#include "platform/platformString.h"

#include <cstdio>
#include <cstdlib>

// Lets scripts drive the weather by turning their text arguments into numbers or flags and passing
// them to the sky; the arguments proper start at argv[2], and text that is not a number reads as
// 0.
ConsoleMethod(Sky, stormClouds, void, 4, 4, "") {
    object->setStormClouds(std::atoi(argv[2]) != 0, F32(std::atof(argv[3])));
}

ConsoleMethod(Sky, stormFog, void, 4, 4, "") {
    object->setStormFog(F32(std::atof(argv[2])), F32(std::atof(argv[3])));
}

ConsoleMethod(Sky, realFog, void, 6, 6, "") {
    object->setRealFog(std::atoi(argv[2]), F32(std::atof(argv[3])), F32(std::atof(argv[4])),
                       F32(std::atof(argv[5])));
}

ConsoleMethod(Sky, getWindVelocity, const char*, 2, 2, "") {
    const Point3F wind = object->getWindVelocity();
    char* text = Con::allocReturnString(96);
    // The length limit cuts off very large values instead of writing past the buffer.
    std::snprintf(text, 96, "%f %f %f", wind.x, wind.y, wind.z);
    return text;
}

ConsoleMethod(Sky, setWindVelocity, void, 5, 5, "") {
    // A call on a client ghost is ignored, because its wind comes from the server.
    if (object->isServerObject()) {
        object->setWindVelocity(
            Point3F(F32(std::atof(argv[2])), F32(std::atof(argv[3])), F32(std::atof(argv[4]))));
    }
}

ConsoleMethod(Sky, stormCloudsShow, void, 3, 3, "") {
    object->setCloudsVisible(stringToBool(argv[2]));
}

ConsoleMethod(Sky, stormFogShow, void, 3, 3, "") {
    object->setStormFogOn(stringToBool(argv[2]));
}
