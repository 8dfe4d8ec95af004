// Native calls: the argument-count check, the class check of methods and the callback.
#include "console/nativeCall.h"

#include "console/callStack.h"
#include "console/codeBlock.h"
#include "console/consoleObject.h"
#include "console/simObject.h"
#include "core/log.h"

#include <cstdarg>

namespace {

// Holds the slow side of native calls: the class check of methods, and the logging of calls that
// were refused. A refusal first works out which check failed, then writes its lines through one
// helper that adds the route's calling instruction. The route also sets the level of the
// argument-count lines and the name shown for the global namespace.
constexpr U32 NativeCallFrameTextSize = 512;

// Declared apart from its definition to carry the format attribute: the format is parameter 3 and
// its values start at 4.
void report(const NativeCallRoute& route, U32 level, const char* format, ...)
    ENV_PRINTF_FORMAT(3, 4);

void report(const NativeCallRoute& route, U32 level, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    CodeBlock::logAtV(route.block, route.ip, level, format, arguments);
    va_end(arguments);
}

const char* spaceName(const Namespace::Entry& entry, const NativeCallRoute& route) {
    // A namespace without a name is the global one, so the route's wording stands in for it.
    const char* name = entry.owner->name();
    return name ? name : route.globalSpaceName;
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

} // namespace

// An entry whose namespace has no class fits with any object, even null. With a class, a null
// object fails before getClassRep is reached.
bool nativeObjectFits(const Namespace::Entry& entry, SimObject* object) {
    const AbstractClassRep* rep = entry.owner->classRep();
    return !rep || (object && object->getClassRep()->isClassOrSubclassOf(rep));
}

// A method called without an object, or with one of another class, is refused.
NativeResult refuseNativeCall(const Namespace::Entry& entry, S32 argc,
                              const NativeCallRoute& route) {
    // The count is tested again to learn which check failed. If it fits, the class check did the
    // refusing, so classRep() is not null in the other branch.
    if (!nativeArgumentCountFits(entry, argc)) {
        reportArgumentCount(entry, route);
    } else {
        report(route, Con::LevelError, "%s::%s needs an object of class %s; not called.",
               spaceName(entry, route), entry.name, entry.owner->classRep()->className());
    }
    return {NativeResult::Refused, "", 0, 0.0f};
}
