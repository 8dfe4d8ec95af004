// The script methods of GameConnection over its control object, camera, view, blackout and
// sound requests.
#include "game/gameConnection.h"

#include "audio/audioProfile.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypeText.h"
#include "console/sim.h"
#include "core/log.h"
#include "game/player.h"
#include "math/mathFunctionText.h"
#include "platform/platformString.h"
#include "sim/objectTypes.h"

// The argument counts include the method's name and the object, so the first script argument is
// argv[2]. An id that names no shape returns false and leaves the current control object in place.
ConsoleMethod(GameConnection, setControlObject, bool, 3, 3, "(object)") {
    ShapeBase* shape = dynamic_cast<ShapeBase*>(Sim::lookupObject(argv[2]));
    if (!shape) {
        Con::logDebugIn(Con::LogSystem::Network,
                        "GameConnection.setControlObject could not find sim object");
        return false;
    }
    object->setControlObject(shape);
    return true;
}

// Id 0 stands for no control object.
ConsoleMethod(GameConnection, getControlObject, S32, 2, 2, "()") {
    ShapeBase* control = object->getControlObject();
    return control ? S32(control->getId()) : 0;
}

ConsoleMethod(GameConnection, setPlayerObject, bool, 3, 3, "(player)") {
    Player* player = dynamic_cast<Player*>(Sim::lookupObject(argv[2]));
    if (!player) {
        return false;
    }
    object->setPlayerObject(player);
    return true;
}

ConsoleMethod(GameConnection, getPlayerObject, S32, 2, 2, "()") {
    Player* player = object->getPlayerObject();
    return player ? S32(player->getId()) : 0;
}

// The text is read as a whole number and then limited to 1 to 179 degrees, so "200" asks for 179.
// Without a view object nothing is set, and the script is not told.
ConsoleMethod(GameConnection, setControlCameraFov, void, 3, 3, "(degrees)") {
    object->setControlCameraFov(F32(stringToInt(argv[2])));
}

// The setter never passes on less than 1 degree, so 0 serves as the answer for no view object.
ConsoleMethod(GameConnection, getControlCameraFov, F32, 2, 2, "()") {
    F32 fov = 0.0f;
    return object->getControlCameraFov(&fov) ? fov : 0.0f;
}

ConsoleMethod(GameConnection, getCameraPosition, const char*, 2, 2, "()") {
    Matrix44F camera;
    // A time step of 0 reads the view without moving the first/third-person blend or advancing the
    // chase ring. Without a view object the matrix keeps its default value.
    object->getControlCameraTransform(0.0f, &camera);
    Point3F position;
    camera.getColumn(3, position);
    // Each number is padded to at least seven characters with three decimals, so 12.5 becomes "
    // 12.500".
    return Con::formatReturnText(64, "%7.3f %7.3f %7.3f", F64(position.x), F64(position.y),
                                 F64(position.z));
}

ConsoleMethod(GameConnection, getCameraTransform, const char*, 2, 2, "()") {
    Matrix44F camera;
    object->getControlCameraTransform(0.0f, &camera);
    return MathText::transformText(camera);
}

ConsoleMethod(GameConnection, getHere, const char*, 2, 2, "()") {
    return MathText::transformText(object->getHere());
}

ConsoleMethod(GameConnection, isPresentAtBody, bool, 2, 2, "()") {
    return object->isPresentAtBody();
}

// The ring is shared by all connections. True means a new ring was made; false covers a refused
// size, an unchanged size and also 0, which turns the delay off.
ConsoleMethod(GameConnection, chaseCam, bool, 3, 3, "(size)") {
    return GameConnection::setChaseCamSize(stringToInt(argv[2]));
}

// A duration of 0 or less applies the end state at once. With 1000 ms to black, the fade stands at
// 0.25 after 250 ms.
ConsoleMethod(GameConnection, setBlackOut, void, 4, 4, "(toBlack, ms)") {
    object->setBlackOut(stringToBool(argv[2]), stringToInt(argv[3]));
}

ConsoleMethod(GameConnection, play2D, bool, 3, 3, "(profile)") {
    AudioProfile* profile = dynamic_cast<AudioProfile*>(Sim::lookupObject(argv[2]));
    if (!profile) {
        return false;
    }
    object->play2D(profile);
    return true;
}

ConsoleMethod(GameConnection, play3D, bool, 4, 4, "(profile, transform)") {
    AudioProfile* profile = dynamic_cast<AudioProfile*>(Sim::lookupObject(argv[2]));
    if (!profile) {
        return false;
    }
    const Matrix44F transform = MathText::readTransform(argv[3]);
    // True tells only that the profile was found: the call may still drop the sound as out of
    // reach.
    object->play3D(profile, &transform);
    return true;
}

ConsoleMethod(GameConnection, takeImpressions, S32, 2, 3, "([typeMask])") {
    // The -1 keeps a missing control object apart from a result of 0.
    if (!object->getControlObject()) {
        return -1;
    }
    // A mask of 0 is treated like an omitted one, so both select AdvertObjectType.
    const U32 mask = argc > 2 ? stringToUnsigned(argv[2], nullptr, 0) : 0;
    return object->takeImpressions(mask ? mask : AdvertObjectType);
}
