// The script methods of AdvertShape.
#include "console/consoleFunctions.h"
#include "game/net/advertShape.h"
#include "platform/platformString.h"

// Passes script calls straight to the shape's setters and getters. The argument counts include the
// method name and the object, so a setter asks for exactly 3 and finds its value in argv[2], while
// a getter asks for 2.
ConsoleMethod(AdvertShape, setTitle, void, 3, 3, "obj.setTitle(text)") {
    object->setTitle(argv[2]);
}

ConsoleMethod(AdvertShape, getTitle, const char*, 2, 2, "obj.getTitle()") {
    return object->getTitle();
}

ConsoleMethod(AdvertShape, setBasicURL, void, 3, 3, "obj.setBasicURL(text)") {
    object->setBasicURL(argv[2]);
}

ConsoleMethod(AdvertShape, getBasicURL, const char*, 2, 2, "obj.getBasicURL()") {
    return object->getBasicURL();
}

ConsoleMethod(AdvertShape, setImageURL, void, 3, 3, "obj.setImageURL(text)") {
    object->setImageURL(argv[2]);
}

ConsoleMethod(AdvertShape, getImageURL, const char*, 2, 2, "obj.getImageURL()") {
    return object->getImageURL();
}

ConsoleMethod(AdvertShape, setAppendInfo, void, 3, 3, "obj.setAppendInfo(bool)") {
    // The script value comes as text and is converted before the setter sees it.
    object->setAppendInfo(stringToBool(argv[2]));
}

ConsoleMethod(AdvertShape, getAppendInfo, bool, 2, 2, "obj.getAppendInfo()") {
    return object->getAppendInfo();
}
