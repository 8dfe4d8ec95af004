// Namespace entries and code: the code-block reference a script function's entry holds,
// and calling an entry from native code (script functions run through their code block,
// native ones through the one native-call routine, their results turned into text).
#include "console/namespace.h"

#include "console/codeBlock.h"
#include "console/nativeCall.h"
#include "console/scriptEvalState.h"
#include "core/log.h"
#include "platform/platformString.h"

namespace {

// Integer, float and bool results share one buffer, valid until the next native call.
char gResultBuffer[32];

// A wrong argument count is a warning here; the global namespace prints as "(null)".
const NativeCallRoute InvokeRoute = {Con::LevelWarn, "(null)", nullptr, 0};

} // namespace

// The entry holds a reference on the unit of its code while it names it.
void Namespace::addScriptEntry(StringTableEntry name, CodeBlock* codeBlock, U32 codeOffset,
                               StringTableEntry package) {
    Entry* entry = entryFor(name);
    invalidateTables();
    entry->package = package;
    entry->usage = nullptr;
    entry->codeBlock = codeBlock;
    entry->codeOffset = codeOffset;
    if (codeBlock) {
        codeBlock->incRefCount();
    }
    entry->kind = Entry::ScriptKind;
}

void Namespace::Entry::clearCode() {
    if (codeBlock) {
        codeBlock->decRefCount();
    }
    codeBlock = nullptr;
    codeOffset = 0;
}

const char* Namespace::Entry::invoke(S32 argc, const char** argv, ScriptEvalState* state) {
    ConsoleArguments args(argc, argv);
    return invoke(args, state);
}

// A script function declared without body (code offset 0) does nothing.
const char* Namespace::Entry::invoke(ConsoleArguments& args, ScriptEvalState* state) {
    S32 argc = args.count();
    if (kind == ScriptKind) {
        if (argc < 1 || !codeOffset || !codeBlock) {
            return "";
        }
        return codeBlock->runWithArguments(*this, args);
    }
    if (!isNative()) {
        return "";
    }
    SimObject* object = state ? state->thisObject : nullptr;
    NativeResult value = callNative(*this, object, args, InvokeRoute);
    switch (value.kind) {
    case NativeResult::Text:
        return value.text;
    case NativeResult::Integer:
        formatBuffer(gResultBuffer, sizeof(gResultBuffer), "%d", value.integer);
        return gResultBuffer;
    case NativeResult::Float:
        formatBuffer(gResultBuffer, sizeof(gResultBuffer), "%g", double(value.number));
        return gResultBuffer;
    default:
        return "";
    }
}
