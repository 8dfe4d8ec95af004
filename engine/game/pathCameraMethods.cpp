// The script methods of PathCamera.
#include "game/pathCamera.h"

#include "console/consoleFunctions.h"
#include "platform/platformString.h"

#include <cstdio>

namespace {

// Knots from script: "x y z ax ay az angle", speed, type name, path name.
CameraSpline::Knot* knotFromScript(const char* const* argv) {
    Point3F position;
    AngleAxis4F angleAxis;
    // The script's arguments start at argv[2]. Fields missing from a short text keep the values
    // they were constructed with.
    std::sscanf(argv[2], "%g %g %g %g %g %g %g", &position.x, &position.y, &position.z,
                &angleAxis.axis.x, &angleAxis.axis.y, &angleAxis.axis.z, &angleAxis.angle);
    Quat4F rotation;
    rotation.setFromAngleAxis(angleAxis);
    // A type name that matches neither test below leaves the knot Normal; case is ignored.
    S32 type = CameraSpline::Knot::Normal;
    if (stringCompareNoCase(argv[4], "Position Only") == 0) {
        type = CameraSpline::Knot::PositionOnly;
    } else if (stringCompareNoCase(argv[4], "Kink") == 0) {
        type = CameraSpline::Knot::Kink;
    }
    // Any path name other than "Linear" means Spline.
    const S32 path = stringCompareNoCase(argv[5], "Linear") == 0 ? CameraSpline::Knot::Linear
                                                        : CameraSpline::Knot::Spline;
    return new CameraSpline::Knot(position, rotation, stringToFloat(argv[3]), type, path);
}

} // namespace

// The fixed count of 6 guarantees that argv[2] to argv[5] exist for knotFromScript. The camera
// takes ownership of the new knot.
ConsoleMethod(PathCamera, pushBack, void, 6, 6, "(transform, speed, type, path)") {
    object->pushBack(knotFromScript(argv));
}

ConsoleMethod(PathCamera, pushFront, void, 6, 6, "(transform, speed, type, path)") {
    object->pushFront(knotFromScript(argv));
}

ConsoleMethod(PathCamera, popFront, void, 2, 2, "()") {
    object->popFront();
}

// The index is absolute, counted with the window's base, and the camera clamps it to the knots it
// holds.
ConsoleMethod(PathCamera, setPosition, void, 3, 3, "(index)") {
    object->setPosition(stringToFloat(argv[2]));
}

ConsoleMethod(PathCamera, setTarget, void, 3, 3, "(index)") {
    object->setTarget(stringToFloat(argv[2]));
}

ConsoleMethod(PathCamera, setState, void, 3, 3, "(forward|backward|stop)") {
    if (stringCompareNoCase(argv[2], "forward") == 0) {
        object->setState(PathCamera::Forward);
    } else if (stringCompareNoCase(argv[2], "backward") == 0) {
        object->setState(PathCamera::Backward);
    } else {
        // Any word other than forward or backward stops the camera.
        object->setState(PathCamera::Stop);
    }
}

ConsoleMethod(PathCamera, reset, void, 2, 3, "([speed])") {
    // Without an argument the speed is 1, while an explicit 0 keeps the speed at the camera's
    // present place.
    object->reset(argc == 3 ? stringToFloat(argv[2]) : 1.0f);
}
