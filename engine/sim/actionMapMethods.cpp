// The script methods of ActionMap and "setActionMapsEnabled".
#include "sim/actionMap.h"

#include "console/consoleFunctions.h"
#include "console/stringStack.h"
#include "core/log.h"
#include "platform/platformString.h"

namespace {

// Exposes ActionMap to scripts: each entry unpacks the script's arguments, calls the matching
// member and turns the outcome into a script value. In the methods the script's own arguments
// start at argv[2], and the two numbers in each declaration bound argc with the leading two
// entries included. The queries go through findBinding and read the node's flags before its
// values, falling back to neutral results. Text put together here is placed in buffers from
// Con::allocReturnString.
constexpr U32 BindingTextSize = 256;
constexpr U32 DeadZoneTextSize = 64;

void reportMissingBinding(const char* device, const char* descriptor) {
    Con::logError("The input event specified by %s %s is not in this action map!", device,
                  descriptor);
}

} // namespace

ConsoleMethod(ActionMap, bind, void, 5, 10, "") {
    // Drops the two leading entries, so the accepted 5 to 10 become 3 to 8 arguments for
    // processBind.
    object->processBind(argc - 2, argv + 2);
}

ConsoleMethod(ActionMap, bindCmd, void, 6, 6, "") {
    object->processBindCmd(argv[2], argv[3], argv[4], argv[5]);
}

ConsoleMethod(ActionMap, unbind, void, 4, 4, "") {
    object->unbind(argv[2], argv[3]);
}

ConsoleMethod(ActionMap, save, void, 2, 4, "") {
    // Both arguments are optional. Without a file name save gets null and lists the bindings in
    // the log; without the second argument a file is written anew.
    const char* fileName = argc > 2 ? argv[2] : nullptr;
    const bool append = argc > 3 && stringToBool(argv[3]);
    object->save(fileName, append);
}

ConsoleMethod(ActionMap, push, void, 2, 2, "") {
    object->push();
}

ConsoleMethod(ActionMap, pop, void, 2, 2, "") {
    object->pop();
}

ConsoleMethod(ActionMap, replaceAllOthers, void, 2, 2, "") {
    object->replaceAllOthers();
}

ConsoleMethod(ActionMap, restoreAllOthers, void, 2, 2, "") {
    object->restoreAllOthers();
}

ConsoleMethod(ActionMap, getBinding, const char*, 3, 3, "") {
    char* text = Con::allocReturnString(BindingTextSize);
    if (!object->describeBinding(argv[2], text, BindingTextSize)) {
        // Empties the text on failure, so the script gets "" and not whatever the buffer held.
        text[0] = '\0';
    }
    return text;
}

ConsoleMethod(ActionMap, getCommand, const char*, 4, 4, "") {
    const ActionMap::Node* node = object->findBinding(argv[2], argv[3]);
    if (!node) {
        return "";
    }
    // A plain binding has a function name and no commands, so that name is the whole answer.
    if (!(node->flags & ActionMap::BindCommand)) {
        return node->function ? node->function : "";
    }
    const char* make = node->makeCommand ? node->makeCommand.get() : "";
    const char* release = node->breakCommand ? node->breakCommand.get() : "";
    // The extra 2 covers the tab and the NUL: commands of 7 and 0 characters need 9. Sizing by the
    // commands keeps long ones whole.
    const U32 size = stringLength(make) + stringLength(release) + 2;
    char* text = Con::allocReturnString(size);
    formatBuffer(text, size, "%s\t%s", make, release);
    return text;
}

ConsoleMethod(ActionMap, isInverted, bool, 4, 4, "") {
    const ActionMap::Node* node = object->findBinding(argv[2], argv[3]);
    if (!node) {
        reportMissingBinding(argv[2], argv[3]);
        return false;
    }
    return (node->flags & ActionMap::Inverted) != 0;
}

ConsoleMethod(ActionMap, getScale, F32, 4, 4, "") {
    const ActionMap::Node* node = object->findBinding(argv[2], argv[3]);
    if (!node) {
        reportMissingBinding(argv[2], argv[3]);
        return 1.0f;
    }
    // A scale counts only when its flag is set; 1 leaves a value unchanged.
    return (node->flags & ActionMap::HasScale) ? node->scale : 1.0f;
}

ConsoleMethod(ActionMap, getDeadZone, const char*, 4, 4, "") {
    const ActionMap::Node* node = object->findBinding(argv[2], argv[3]);
    if (!node) {
        reportMissingBinding(argv[2], argv[3]);
        return "";
    }
    // Tells a binding without a dead zone, "0 0", from a missing binding, which gives "".
    if (!(node->flags & ActionMap::HasDeadZone)) {
        return "0 0";
    }
    char* text = Con::allocReturnString(DeadZoneTextSize);
    formatBuffer(text, DeadZoneTextSize, "%f %f", node->deadZoneBegin, node->deadZoneEnd);
    return text;
}

ConsoleMethod(ActionMap, isActive, bool, 2, 2, "") {
    return object->isActive();
}

ConsoleFunction(setActionMapsEnabled, void, 2, 2, "") {
    // A plain function has no object entry, so its argument is argv[1].
    ActionMap::setActionMapsEnabled(stringToBool(argv[1]));
}
