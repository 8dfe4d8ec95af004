// Native calls: the argument-count check, the class check of methods and the callback.
#include "console/nativeCall.h"

#include "console/callStack.h"
#include "console/codeBlock.h"
#include "console/consoleObject.h"
#include "console/simObject.h"
#include "core/log.h"

#include <cstdarg>

namespace {

constexpr U32 NativeCallFrameTextSize = 512;

void report(const NativeCallRoute& route, U32 level, const char* format, ...)
    ENV_PRINTF_FORMAT(3, 4);

void report(const NativeCallRoute& route, U32 level, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    CodeBlock::logAtV(route.block, route.ip, level, format, arguments);
    va_end(arguments);
}

const char* spaceName(const Namespace::Entry& entry, const NativeCallRoute& route) {
    const char* name = entry.owner->name();
    return name ? name : route.globalSpaceName;
}

bool argumentCountFits(const Namespace::Entry& entry, S32 argc) {
    return !(entry.minArgs && argc < entry.minArgs) && !(entry.maxArgs && argc > entry.maxArgs);
}

void reportArgumentCount(const Namespace::Entry& entry, const NativeCallRoute& route) {
    char inner[NativeCallFrameTextSize];
    char outer[NativeCallFrameTextSize];
    Con::describeFrame(inner, sizeof(inner), 0);
    Con::describeFrame(outer, sizeof(outer), 1);
    report(route, route.countLevel, "%s::%s - wrong number of arguments. %s() <- %s()",
           spaceName(entry, route), entry.name, inner, outer);
    report(route, route.countLevel, "usage: %s", entry.usage ? entry.usage : "");
}

// A native method reads its object as its own class: it runs only with an object of that
// class (or a subclass) current. A method called without an object, or with one of
// another class, is refused.
bool objectFits(const Namespace::Entry& entry, SimObject* object) {
    const AbstractClassRep* rep = entry.owner->classRep();
    return !rep || (object && object->getClassRep()->isClassOrSubclassOf(rep));
}

bool hasObjectFor(const Namespace::Entry& entry, SimObject* object, const NativeCallRoute& route) {
    if (objectFits(entry, object)) {
        return true;
    }
    const AbstractClassRep* rep = entry.owner->classRep();
    report(route, Con::LevelError, "%s::%s needs an object of class %s; not called.",
           spaceName(entry, route), entry.name, rep->className());
    return false;
}

NativeResult result(NativeResult::Kind kind) {
    return {kind, "", 0, 0.0f};
}

} // namespace

bool nativeCallFits(const Namespace::Entry& entry, SimObject* object, S32 argc) {
    return argumentCountFits(entry, argc) && objectFits(entry, object);
}

NativeResult callNative(const Namespace::Entry& entry, SimObject* object, ConsoleArguments& args,
                        const NativeCallRoute& route) {
    S32 argc = args.count();
    if (!argumentCountFits(entry, argc)) {
        reportArgumentCount(entry, route);
        return result(NativeResult::Refused);
    }
    if (!hasObjectFor(entry, object, route)) {
        return result(NativeResult::Refused);
    }
    if (entry.takesArguments) {
        return callNativeArguments(entry, object, args);
    }
    const char** argv = args.texts();
    NativeResult value = result(NativeResult::Nothing);
    switch (entry.kind) {
    case Namespace::Entry::StringKind:
        if (const char* text = entry.callback.stringCallback(object, argc, argv)) {
            value.text = text;
        }
        value.kind = NativeResult::Text;
        return value;
    case Namespace::Entry::IntKind:
        value.integer = entry.callback.intCallback(object, argc, argv);
        value.kind = NativeResult::Integer;
        return value;
    case Namespace::Entry::FloatKind:
        value.number = entry.callback.floatCallback(object, argc, argv);
        value.kind = NativeResult::Float;
        return value;
    case Namespace::Entry::BoolKind:
        value.integer = entry.callback.boolCallback(object, argc, argv) ? 1 : 0;
        value.kind = NativeResult::Integer;
        return value;
    case Namespace::Entry::VoidKind:
        entry.callback.voidCallback(object, argc, argv);
        return value;
    default:
        return result(NativeResult::Refused);
    }
}
