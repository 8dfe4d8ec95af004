// Calling a namespace entry: script functions run through their code block; native ones
// get the argument-count check and their results converted to text.
#include "console/namespace.h"

#include "console/callStack.h"
#include "console/codeBlock.h"
#include "console/scriptEvalState.h"
#include "core/log.h"
#include "platform/platformString.h"

namespace {

// Integer, float and bool results share one buffer, valid until the next native call.
char gResultBuffer[32];

bool argumentCountFits(const Namespace::Entry& entry, S32 argc) {
    return !(entry.minArgs && argc < entry.minArgs) && !(entry.maxArgs && argc > entry.maxArgs);
}

void warnArgumentCount(const Namespace::Entry& entry) {
    char inner[512];
    char outer[512];
    Con::describeFrame(inner, sizeof(inner), 0);
    Con::describeFrame(outer, sizeof(outer), 1);
    const char* owner = entry.owner->name();
    Con::logWarningIn(Con::LogSystem::Script, "%s::%s - wrong number of arguments. %s() <- %s()",
                      owner ? owner : "(null)", entry.name, inner, outer);
    Con::logWarningIn(Con::LogSystem::Script, "usage: %s", entry.usage ? entry.usage : "");
}

} // namespace

// A script function declared without body (code offset 0) does nothing.
const char* Namespace::Entry::invoke(S32 argc, const char** argv, ScriptEvalState* state) {
    if (kind == ScriptKind) {
        if (argc < 1 || !codeOffset || !codeBlock) {
            return "";
        }
        return codeBlock->runFrom(codeOffset, name, owner, static_cast<U32>(argc), argv, false,
                                  package);
    }
    if (!isNative()) {
        return "";
    }
    if (!argumentCountFits(*this, argc)) {
        warnArgumentCount(*this);
        return "";
    }
    SimObject* object = state ? state->thisObject : nullptr;
    switch (kind) {
    case StringKind:
        return callback.stringCallback(object, argc, argv);
    case IntKind:
        formatBuffer(gResultBuffer, sizeof(gResultBuffer), "%d",
                     callback.intCallback(object, argc, argv));
        return gResultBuffer;
    case FloatKind:
        formatBuffer(gResultBuffer, sizeof(gResultBuffer), "%g",
                     double(callback.floatCallback(object, argc, argv)));
        return gResultBuffer;
    case VoidKind:
        callback.voidCallback(object, argc, argv);
        return "";
    case BoolKind:
        formatBuffer(gResultBuffer, sizeof(gResultBuffer), "%d",
                     callback.boolCallback(object, argc, argv) ? 1 : 0);
        return gResultBuffer;
    default:
        return "";
    }
}
