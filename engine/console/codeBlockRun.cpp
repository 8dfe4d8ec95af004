// Running a code block: compile-and-run of a text, and runFrom, which runs a block's top
// level or one of its functions in a new call frame around the interpreter.
#include "console/codeBlock.h"

#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "console/dictionary.h"
#include "console/namespace.h"
#include "console/scriptEvalState.h"
#include "console/stringStack.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "platform/platformAssert.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"
#include "platform/platformTime.h"

namespace {

constexpr U32 TraceLineBytes = 1024;

void appendText(char* line, const char* text) {
    U32 used = stringLength(line);
    formatBuffer(line + used, TraceLineBytes - used, "%s", text);
}

const char* namespaceName(Namespace* space) {
    return space ? space->name() : nullptr;
}

// "[package]" when there is one, then "namespace::function" or "function".
void appendCallName(char* line, StringTableEntry packageName, Namespace* space,
                    StringTableEntry functionName) {
    if (packageName) {
        appendText(line, "[");
        appendText(line, packageName);
        appendText(line, "]");
    }
    if (const char* spaceName = namespaceName(space)) {
        appendText(line, spaceName);
        appendText(line, "::");
    }
    appendText(line, functionName ? functionName : "");
}

void logEntering(StringTableEntry packageName, Namespace* space, StringTableEntry functionName,
                 U32 boundCount, const char** argv) {
    char line[TraceLineBytes] = "Entering ";
    appendCallName(line, packageName, space, functionName);
    appendText(line, "(");
    for (U32 i = 0; i < boundCount; ++i) {
        if (i > 0) {
            appendText(line, ", ");
        }
        appendText(line, argv[i + 1]);
    }
    appendText(line, ")");
    Con::logInfo("%s", line);
}

void logLeaving(StringTableEntry packageName, Namespace* space, StringTableEntry functionName,
                const char* result) {
    char line[TraceLineBytes] = "Leaving ";
    appendCallName(line, packageName, space, functionName);
    appendText(line, "() - return ");
    appendText(line, result);
    Con::logInfo("%s", line);
}

void warnIfSlow(U32 startMs, Namespace* space, StringTableEntry functionName) {
    S32 elapsedMs = static_cast<S32>(getRealMilliseconds() - startMs);
    if (elapsedMs < gEvalState.callTiming) {
        return;
    }
    const char* spaceName = namespaceName(space);
    Con::logWarning("slow codeblock - %5dms - %-*s%s%s%s()", elapsedMs,
                    static_cast<S32>(gEvalState.frameCount()) - 1, "", spaceName ? spaceName : "",
                    spaceName ? "::" : "", functionName ? functionName : "(no functionName)");
}

// One of "$Con::File" and "$Con::Root": its name, interned once for the string table in
// use, and its entry among the globals while no global has been removed since it was found.
struct RunningFileVariable {
    const char* text;
    StringTableEntry name = nullptr;
    Dictionary::Entry* entry = nullptr;
    U32 removalCount = 0;

    explicit RunningFileVariable(const char* variableText) : text(variableText) {}

    Dictionary::Entry* find() {
        Dictionary& globals = gEvalState.globalVars;
        if (entry && removalCount == globals.removalCount()) {
            return entry;
        }
        entry = globals.lookup(name);
        removalCount = globals.removalCount();
        return entry;
    }

    // Sets the variable to text at every call, so a callee sees its own file even after
    // script overwrote it. Bound as TypeString (as the console binds it), the variable
    // takes the text's case-insensitive intern, which is what that type's store would
    // intern; otherwise the text is stored as any script store does.
    StringTableEntry* set(StringTableEntry value, StringTableEntry internedNoCase) {
        Dictionary::Entry* found = find();
        if (found && found->type == TypeString && found->nativeData) {
            StringTableEntry* bound = static_cast<StringTableEntry*>(found->nativeData);
            *bound = internedNoCase;
            return bound;
        }
        gEvalState.globalVars.setVariable(name, value);
        return nullptr;
    }
};

struct RunningFileVariables {
    const StringTable* table = nullptr;
    RunningFileVariable file{"$Con::File"};
    RunningFileVariable root{"$Con::Root"};
    // The program data both are bound to, while the globals' removalCount stays
    // boundRemovalCount (binding a variable again raises it too): a call then names its
    // file with two stores.
    StringTableEntry* fileText = nullptr;
    StringTableEntry* rootText = nullptr;
    U32 boundRemovalCount = 0;

    bool bound() const {
        return fileText && boundRemovalCount == gEvalState.globalVars.removalCount() &&
               table == StringTable::global();
    }
};

RunningFileVariables gRunningFileVariables;

RunningFileVariables& runningFileVariables() {
    RunningFileVariables& variables = gRunningFileVariables;
    if (variables.table != StringTable::global()) {
        variables.file = RunningFileVariable("$Con::File");
        variables.root = RunningFileVariable("$Con::Root");
        variables.file.name = internString(variables.file.text, false);
        variables.root.name = internString(variables.root.text, false);
        variables.table = StringTable::global();
    }
    return variables;
}

} // namespace

const char* CodeBlock::compileAndRun(StringTableEntry name, const char* text, bool noCalls) {
    if (!compileText(name, text)) {
        delete this;
        return "";
    }
    return runFrom(0, name, nullptr, 0, nullptr, noCalls, nullptr);
}

const char* CodeBlock::runFrom(U32 ip, StringTableEntry functionName, Namespace* thisNamespace,
                               U32 argc, const char** argv, bool noCalls,
                               StringTableEntry packageName,
                               const StringStack::ArgumentIntegers* integers) {
    if (!run(ip, functionName, thisNamespace, argc, argv, noCalls, packageName, integers)) {
        return "";
    }
    return gStringStack.getStringValue();
}

bool CodeBlock::run(U32 ip, StringTableEntry functionName, Namespace* thisNamespace, U32 argc,
                    const char** argv, bool noCalls, StringTableEntry packageName,
                    const StringStack::ArgumentIntegers* integers) {
    AssertFatal(gEvalState.onMainThread(), "CodeBlock::runFrom: script runs on the main thread");
    bool withFrame = argc > 0;
    InterpretArgs args;
    args.ip = ip;
    args.functionName = functionName;
    args.thisNamespace = thisNamespace;
    args.noCalls = noCalls;
    args.withFrame = withFrame;
    args.floats = mGlobalFloats;
    args.floatCount = mGlobalFloatCount;
    args.strings = mGlobalStrings;
    args.stringsSize = mGlobalStringsSize;
    args.parameterCount = 0;
    if (withFrame && !enterFunction(argc, argv, integers, packageName, &args)) {
        return false;
    }
    bool timed = withFrame && gEvalState.callTiming != 0;
    U32 startMs = timed ? getRealMilliseconds() : 0;
    args.checkEach = !isSoundFrom(args.ip);
    args.localCount = withFrame && !args.checkEach ? mLocalSlots[ip] : 0;
    incRefCount();
    CodeBlock* previous = smCurrentCodeBlock;
    becomeCurrent(this);
    gStringStack.clearScratch();
    interpret(args);
    if (withFrame) {
        leaveFunction(args, packageName, timed, startMs);
    } else {
        freeGlobalTables();
    }
    becomeCurrent(previous);
    decRefCount();
    return true;
}

bool CodeBlock::enterFunction(U32 argc, const char** argv,
                              const StringStack::ArgumentIntegers* integers,
                              StringTableEntry packageName, InterpretArgs* args) {
    U32 ip = args->ip;
    U32 declared = 0;
    if (!declaredParameterCount(ip, &declared)) {
        Con::logError("CodeBlock::runFrom: no function declared at %u of %s", ip,
                      mFileName ? mFileName : "<input>");
        return false;
    }
    // Parameters without an argument stay undefined; surplus arguments are ignored.
    U32 bound = argc - 1 < declared ? argc - 1 : declared;
    if (gEvalState.traceOn()) {
        logEntering(packageName, args->thisNamespace, args->functionName, bound, argv);
    }
    gEvalState.pushFrame(wordIdent(mCode[ip + FuncDeclOperand::Name]), args->thisNamespace);
    Dictionary* frame = gEvalState.topFrame();
    args->parametersIp = ip + FuncDeclOperand::Parameters;
    args->parameterCount = bound < MaxLocalSlots ? bound : MaxLocalSlots;
    for (U32 i = 0; i < bound; ++i) {
        Dictionary::Entry* parameter = nullptr;
        if (StringTableEntry name = wordIdent(mCode[args->parametersIp + i])) {
            parameter = frame->add(name);
            if (integers && (integers->mask >> (i + 1)) & 1u) {
                parameter->setIntegerText(integers->values[i + 1]);
            } else {
                parameter->setStringValue(argv[i + 1]);
            }
        }
        if (i < args->parameterCount) {
            args->parameters[i] = parameter;
        }
    }
    args->ip = ip + FuncDeclOperand::Parameters + declared;
    args->floats = mFunctionFloats;
    args->floatCount = mFunctionFloatCount;
    args->strings = mFunctionStrings;
    args->stringsSize = mFunctionStringsSize;
    return true;
}

void CodeBlock::leaveFunction(const InterpretArgs& args, StringTableEntry packageName, bool timed,
                              U32 startMs) {
    if (timed) {
        warnIfSlow(startMs, args.thisNamespace, args.functionName);
    }
    gEvalState.popFrame();
    if (gEvalState.traceOn()) {
        logLeaving(packageName, args.thisNamespace, args.functionName,
                   gStringStack.getStringValue());
    }
}

// Top-level code runs once; its constants are not needed after it.
void CodeBlock::freeGlobalTables() {
    memoryFree(mGlobalStrings);
    memoryFree(mGlobalFloats);
    mGlobalStrings = nullptr;
    mGlobalFloats = nullptr;
    mGlobalStringsSize = 0;
    mGlobalFloatCount = 0;
}

void CodeBlock::becomeCurrent(CodeBlock* block) {
    smCurrentCodeBlock = block;
    if (!block || !block->mFileName) {
        return;
    }
    RunningFileVariables& variables = gRunningFileVariables;
    if (variables.bound()) {
        *variables.fileText = block->mRunningFile;
        *variables.rootText = block->mModPath;
        return;
    }
    nameRunningFile(block);
}

void CodeBlock::nameRunningFile(CodeBlock* block) {
    RunningFileVariables& variables = runningFileVariables();
    StringTableEntry* fileText = variables.file.set(block->mFileName, block->mRunningFile);
    StringTableEntry* rootText = variables.root.set(block->mModPath, block->mModPath);
    variables.fileText = rootText ? fileText : nullptr;
    variables.rootText = rootText;
    variables.boundRemovalCount = gEvalState.globalVars.removalCount();
}
