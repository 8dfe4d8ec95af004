// The interpreter's call instructions: function declarations, the one-time resolution of
// global calls, and calls of script and native functions, methods and parent methods.
// Native integer, float and bool results go straight to the number stacks when the
// instruction after the call converts the text to a number; script functions called with
// numbers and locals take them without an argument frame. Also CodeBlock::run, which
// runs a block's top level or one of its functions in a new call frame, and the run's
// bookkeeping around the dispatch loop: a script call runs them inline.
#include "console/interpreter.h"

#include "console/callStack.h"
#include "console/codeBlock.h"
#include "console/codeBlockRuns.h"
#include "console/compiledFile.h"
#include "console/namespace.h"
#include "console/nativeCall.h"
#include "console/scriptEvalState.h"
#include "console/scriptNumbers.h"
#include "console/sim.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "platform/platformAssert.h"
#include "platform/platformString.h"
#include "platform/platformTime.h"

#include <cstring>

ENV_ALWAYS_INLINE bool CodeBlock::isSoundFrom(U32 ip) {
    if (!mCodeChecked) {
        checkCode();
    }
    return mCodeMap && mCodeMap->startsInstruction(ip);
}

ENV_ALWAYS_INLINE void CodeBlock::becomeCurrent(CodeBlock* block) {
    smCurrentCodeBlock = block;
    if (!block || !block->mFileName) {
        return;
    }
    const RunningFileBinding& binding = smRunningFileBinding;
    if (binding.fileText && binding.removalCount == gEvalState.globalVars.removalCount() &&
        binding.table == StringTable::global()) {
        *binding.fileText = block->mRunningFile;
        *binding.rootText = block->mModPath;
        return;
    }
    nameRunningFile(block);
}

// The same for the block a run gives back to as it ends: the string table stays the one the
// run began with, so only a removal of a global since can have undone the binding.
ENV_ALWAYS_INLINE void CodeBlock::becomeCurrentAgain(CodeBlock* block) {
    smCurrentCodeBlock = block;
    if (!block || !block->mFileName) {
        return;
    }
    const RunningFileBinding& binding = smRunningFileBinding;
    if (binding.fileText && binding.removalCount == gEvalState.globalVars.removalCount()) {
        *binding.fileText = block->mRunningFile;
        *binding.rootText = block->mModPath;
        return;
    }
    nameRunningFile(block);
}

ENV_ALWAYS_INLINE bool CodeBlock::bindsInSlotsOnceChecked(U32 ip) {
    if (!mCodeChecked) {
        checkCode();
    }
    return bindsInSlots(ip);
}

// Inline in its one caller, the script call below.
ENV_ALWAYS_INLINE bool CodeBlock::runFunction(U32 ip, StringTableEntry functionName,
                                              Namespace* thisNamespace, U32 argc, const char** argv,
                                              StringTableEntry packageName,
                                              const StringStack::ArgumentIntegers& integers) {
    return runInline(ip, functionName, thisNamespace, argc, argv, false, packageName, &integers);
}

namespace Interpreter {

namespace {

constexpr U32 FrameTextSize = 512;

// What a call leaves: a text (of a known length, or not), or a number (either already on
// a number stack, or still to be written as the current text).
struct CallResult {
    enum Kind : U8 { Text, SizedText, Integer, Float, Taken } kind;
    const char* text;
    S32 integer;
    F64 number;
    U32 length = 0; // of a SizedText
};

CallResult textResult(const char* text) {
    return {CallResult::Text, text ? text : "", 0, 0.0};
}

// A result already where it goes: a number on its stack, or the current text itself.
CallResult takenResult() {
    return {CallResult::Taken, nullptr, 0, 0.0};
}

// The arguments of one call: argv[0] the function name, argv[1...] the pushed texts. The
// texts stay on the string stack until the call ends; the pointers are the call's own, so
// nested calls cannot change them. The digits of integer arguments are written only for
// what reads the texts (writeTexts): a script function takes the integers.
struct CallArguments {
    U32 argc = 0;
    const char* argv[StringStack::MaxArgs + 1];
    StringStack::ArgumentIntegers integers;
};

bool takeArguments(StringTableEntry name, CallArguments& arguments) {
    arguments.argc = gStringStack.takeCallArguments(name, arguments.argv, arguments.integers);
    return !gStringStack.overflowed();
}

void writeTexts(CallArguments& call) {
    if (call.integers.unwritten) {
        StringStack::writeArgumentTexts(call.argv, call.integers);
    }
}

// Inline in both of its callers, whose call it ends.
ENV_ALWAYS_INLINE void applyResult(const CallResult& result) {
    switch (result.kind) {
    case CallResult::Text:
        gStringStack.setStringValue(result.text);
        break;
    case CallResult::SizedText:
        gStringStack.setStringValueN(result.text, result.length);
        break;
    case CallResult::Integer:
        gStringStack.setIntValue(result.integer);
        break;
    case CallResult::Float:
        setCurrentTextFloat(result.number);
        break;
    case CallResult::Taken:
        break;
    }
}

// ---- Native results ---------------------------------------------------------------------

// The conversion right after the call, taken when it turns the result text into a number
// or drops it; OpInvalid when the next instruction is anything else.
U32 takeConversion(Registers& r) {
    U32 next = r.ip < r.codeSize ? static_cast<U32>(r.code[r.ip]) : U32(OpInvalid);
    if (next != OpStringToUInt && next != OpStringToFloat && next != OpStringToNone) {
        return OpInvalid;
    }
    ++r.ip;
    return next;
}

CallResult integerResult(Registers& r, S32 value) {
    switch (takeConversion(r)) {
    case OpStringToUInt:
        gIntStack.push(static_cast<U32>(value));
        return takenResult();
    case OpStringToFloat:
        gFloatStack.push(value);
        return takenResult();
    case OpStringToNone:
        return takenResult();
    default:
        return {CallResult::Integer, nullptr, value, 0.0};
    }
}

CallResult floatResult(Registers& r, F32 value) {
    switch (takeConversion(r)) {
    case OpStringToUInt:
        gIntStack.push(truncateToU32Bits(value));
        return takenResult();
    case OpStringToFloat:
        gFloatStack.push(value);
        return takenResult();
    case OpStringToNone:
        return takenResult();
    default:
        return {CallResult::Float, nullptr, 0, value};
    }
}

const char* orEmpty(const char* text) {
    return text ? text : "";
}

// ---- Native calls -----------------------------------------------------------------------

void reportVoidResultUse(const Registers& r, StringTableEntry name) {
    U32 next = r.ip < r.codeSize ? static_cast<U32>(r.code[r.ip]) : U32(OpInvalid);
    if (next != OpStringToNone) {
        logAt(r, Con::LevelError, "Call to %s in %s uses result of void function call.", name,
              orEmpty(r.functionName));
    }
}

// Refusals name the instruction's place; a wrong argument count is an error here.
// Integer arguments reach a native of an Arguments form as they are.
ENV_ALWAYS_INLINE NativeResult runNative(const Registers& r, const Namespace::Entry& entry,
                                         CallArguments& call) {
    const NativeCallRoute route = {Con::LevelError, "", r.block, r.opIp};
    ConsoleArguments args(static_cast<S32>(call.argc), call.argv, call.integers.values,
                          call.integers.mask, call.integers.unwritten);
    return callNative(entry, gEvalState.thisObject, args, route);
}

CallResult callNativeEntry(Registers& r, const Namespace::Entry& entry, CallArguments& call) {
    NativeResult value = runNative(r, entry, call);
    switch (value.kind) {
    case NativeResult::Text:
        return textResult(value.text);
    case NativeResult::Integer:
        return integerResult(r, value.integer);
    case NativeResult::Float:
        return floatResult(r, value.number);
    case NativeResult::Nothing:
        reportVoidResultUse(r, entry.name);
        return textResult("");
    default:
        return textResult("");
    }
}

// ---- Finding the entry ------------------------------------------------------------------

void reportUnknownCommand(const Registers& r, StringTableEntry name, bool method) {
    char inner[FrameTextSize];
    char outer[FrameTextSize];
    Con::describeFrame(inner, sizeof(inner), 0);
    Con::describeFrame(outer, sizeof(outer), 1);
    logAt(r, Con::LevelWarn, "Unknown command %s. %s <- %s", orEmpty(name), inner, outer);
    SimObject* object = gEvalState.thisObject;
    if (method && object) {
        Namespace* space = object->getNamespace();
        Con::logWarningIn(Con::LogSystem::Script, "  Object %s(%d) %s",
                          orEmpty(object->getObjectName()), S32(object->getId()),
                          space ? Namespace::describeChain(space) : "");
    }
}

// The object of a method call becomes the current object; null, with a warning, when the
// text names none.
SimObject* methodObject(const Registers& r, StringTableEntry name, CallArguments& call) {
    SimObject* object = nullptr;
    const char* objectText = call.argc > 1 ? call.argv[1] : "";
    if ((call.integers.mask & 2u) && call.integers.values[1] >= 0) {
        // An integer's text is its decimal id when not negative.
        object = Sim::lookupObjectById(static_cast<SimObjectId>(call.integers.values[1]));
    } else {
        writeTexts(call);
        object = Sim::lookupObject(objectText);
    }
    gEvalState.thisObject = object;
    if (!object) {
        writeTexts(call);
        logAt(r, Con::LevelWarn,
              "Unable to find object: '%s' attempting to call function '%s' : %s", objectText,
              orEmpty(name), Con::getCallStackString(-1, nullptr, 0));
    }
    return object;
}

// The entries method and parent calls found last, by namespace and name, while no
// definition, link or package changed (Namespace::generation): a chain is walked once per
// change instead of at every call.
struct FoundEntry {
    Namespace* space = nullptr;
    StringTableEntry name = nullptr;
    Namespace::Entry* entry = nullptr;
    S32 generation = 0;
};
constexpr U32 FoundEntryCount = 256;
FoundEntry gFoundEntries[FoundEntryCount];

Namespace::Entry* lookUpIn(Namespace* space, StringTableEntry name) {
    if (!space || !name) {
        return nullptr;
    }
    std::uintptr_t key = reinterpret_cast<std::uintptr_t>(space) * 31 +
                         reinterpret_cast<std::uintptr_t>(name);
    FoundEntry& found = gFoundEntries[(key * 0x9E3779B97F4A7C15ull) >> 56];
    if (found.space != space || found.name != name ||
        found.generation != Namespace::generation()) {
        found = {space, name, space->lookupEntry(name), Namespace::generation()};
    }
    return found.entry;
}

// Whether a call of numbers of the entry may bind its arguments straight into the script
// function's parameters (CodeBlock::runWithNumbers), tracing aside.
bool bindsStraight(const Namespace::Entry* entry) {
    return entry && entry->kind == Namespace::Entry::ScriptKind && entry->codeOffset &&
           entry->codeBlock && entry->codeBlock->bindsInSlotsOnceChecked(entry->codeOffset);
}

// Runs a script function; false when it has no body to run (its result is then empty).
// Inline in its callers: the script call runs in the same turn.
ENV_ALWAYS_INLINE bool runScriptEntry(const Namespace::Entry& entry, StringTableEntry name,
                                      CallArguments& call) {
    if (!entry.codeOffset || !entry.codeBlock) {
        return false;
    }
    if (gEvalState.traceOn()) {
        writeTexts(call); // the trace shows them
    }
    return entry.codeBlock->runFunction(entry.codeOffset, name, entry.owner, call.argc, call.argv,
                                        entry.package, call.integers);
}

// Inline in both of its callers: the script call runs in the same turn.
ENV_ALWAYS_INLINE CallResult callEntry(Registers& r, Namespace::Entry* entry, StringTableEntry name,
                                       bool method, CallArguments& call) {
    if (!entry || r.noCalls) {
        if (!r.noCalls) {
            reportUnknownCommand(r, name, method);
        }
        return textResult("");
    }
    if (entry->kind == Namespace::Entry::ScriptKind) {
        if (!runScriptEntry(*entry, name, call)) {
            return textResult("");
        }
        // A number's text is written again from the number, which gives the same text.
        if (const S32* integer = gStringStack.currentInteger()) {
            return {CallResult::Integer, nullptr, *integer, 0.0};
        }
        return {CallResult::SizedText, gStringStack.getStringValue(), 0, 0.0,
                gStringStack.length()};
    }
    if (!entry->isNative()) {
        return textResult("");
    }
    return callNativeEntry(r, *entry, call);
}

// The object of a method call is current while the method runs; the caller's object comes
// back afterwards (null when the call deleted it).
CallResult callMethod(Registers& r, StringTableEntry name, CallArguments& call) {
    SimObjectSlot callerObject(gEvalState.thisObject);
    SimObject* object = methodObject(r, name, call);
    CallResult result = textResult("");
    if (object) {
        result = callEntry(r, lookUpIn(object->getNamespace(), name), name, true, call);
    }
    gEvalState.thisObject = callerObject;
    return result;
}

// A resolved call site, its entry looked up again when definitions, links or packages
// changed since it was last found.
CodeBlock::CallSite* currentCallSite(CodeWord siteWord, StringTableEntry name) {
    CodeBlock::CallSite* site =
        reinterpret_cast<CodeBlock::CallSite*>(static_cast<std::uintptr_t>(siteWord));
    if (site->generation != Namespace::generation()) {
        site->entry = lookUpIn(site->space, name);
        site->direct = bindsStraight(site->entry);
        site->generation = Namespace::generation();
    }
    return site;
}

Namespace::Entry* callSiteEntry(CodeWord siteWord, StringTableEntry name) {
    return currentCallSite(siteWord, name)->entry;
}

// The entry of a plain or parent call: parent calls look the name up in the parent of the
// namespace of the function being run; plain calls use their call site.
Namespace::Entry* functionEntry(const Registers& r, StringTableEntry name, CodeWord entryWord,
                                U32 callType) {
    if (callType == CallType::Function) {
        return callSiteEntry(entryWord, name);
    }
    Namespace* parent = r.thisNamespace ? r.thisNamespace->parent() : nullptr;
    return lookUpIn(parent, name);
}

} // namespace

bool ownsArgumentFrame(const Registers& r) {
    if (gStringStack.frameCount() > r.stringMark.frameCount) {
        return true;
    }
    raiseFault("a call without its argument frame");
    return false;
}

// A function without body is declared with code offset 0; its calls do nothing.
void declareFunction(Registers& r) {
    U32 nameIp = r.ip;
    StringTableEntry name = takeIdent(r);
    StringTableEntry space = takeIdent(r);
    StringTableEntry package = takeIdent(r);
    bool hasBody = takeWord(r) != 0;
    U32 endIp = takeWord(r);
    if (!r.noCalls && name) {
        Namespace::addScriptFunction(package, space, name, r.block, hasBody ? nameIp : 0);
    }
    r.ip = endIp;
}

// Found, the entry is stored in the namespace word and the instruction becomes OpCallFunc,
// so later runs call it directly; not found, the next run tries again.
void resolveAndCall(Registers& r) {
    StringTableEntry name = wordIdent(r.code[r.ip + CallOperand::Name]);
    StringTableEntry spaceName = wordIdent(r.code[r.ip + CallOperand::Namespace]);
    Namespace* space =
        spaceName ? Namespace::findOrCreate(spaceName, nullptr) : Namespace::global();
    if (Namespace::Entry* entry = lookUpIn(space, name)) {
        CodeBlock::CallSite* site = r.block->newCallSite(space, entry);
        site->direct = bindsStraight(entry);
        r.code[r.ip + CallOperand::Namespace] =
            static_cast<CodeWord>(reinterpret_cast<std::uintptr_t>(site));
        r.code[r.opIp] = OpCallFunc;
        callFunction(r);
        return;
    }
    r.ip += CallOperand::Count;
    logAt(r, Con::LevelWarn, "Unable to find function %s%s%s - %s", orEmpty(spaceName),
          spaceName ? "::" : "", orEmpty(name), Con::getCallStackString(-1, nullptr, 0));
    if (!ownsArgumentFrame(r)) {
        return;
    }
    CallArguments ignored;
    if (takeArguments(name, ignored)) {
        gStringStack.endCall();
        gStringStack.setStringValue("");
    }
}

namespace {

// The texts the arguments of a call of numbers would have been pushed as, where they are
// no integer's or local's: the digits of integers and integral floats are left unwritten.
struct NumberTexts {
    char texts[FusedCode::MaxNumberArguments][NumberTextBytes];
};

// A float's argument: an integral value's digits, still unwritten (true), or its "%g"
// text written into buffer.
bool floatArgument(F64 value, char* buffer, S32* whole) {
    if (floatTextIsInteger(value, whole)) {
        return true;
    }
    formatFloatText(buffer, value);
    return false;
}

// What OpLoadVarString would make the current text from the local: an integer's, or a
// text (a float's written into buffer).
ENV_ALWAYS_INLINE void localArgument(Dictionary::Entry* local, char* buffer, const char** text,
                                     S32* integer, bool* isInteger) {
    *isInteger = false;
    if (!local) {
        *text = "";
    } else if (local->type == Dictionary::Entry::TypeInt) {
        *isInteger = true;
        *integer = local->intValue;
    } else if (local->type == Dictionary::Entry::TypeFloat) {
        *isInteger = floatArgument(double(local->floatValue), buffer, integer);
    } else if (local->type == Dictionary::Entry::TypeString && local->textIsInteger) {
        *isInteger = true;
        *integer = local->textInteger;
    } else {
        *text = local->getStringValue();
    }
}

// The arguments of the call of numbers, off their stacks and out of the registers, as
// takeCallArguments would give them had they been pushed.
ENV_ALWAYS_INLINE void takeNumberArguments(Registers& r, const FusedCode::NumberCallSite& site,
                         StringTableEntry name, NumberTexts& texts, CallArguments& call) {
    U32 localCount = r.numberLocalCount;
    r.numberLocalCount = 0;
    call.argc = site.count + 1;
    call.argv[0] = name;
    call.integers.mask = 0;
    for (U32 i = site.count; i-- > 0;) {
        char* buffer = texts.texts[i];
        const char* text = buffer;
        S32 whole = 0;
        bool integer = true;
        switch (FusedCode::argumentKind(site.kinds, i)) {
        case FusedCode::IntegerArgument:
            whole = static_cast<S32>(gIntStack.pop());
            break;
        case FusedCode::LocalArgument:
            localArgument(localCount > 0 ? r.numberLocals[--localCount] : nullptr, buffer,
                          &text, &whole, &integer);
            break;
        default:
            integer = floatArgument(gFloatStack.pop(), buffer, &whole);
            break;
        }
        call.argv[i + 1] = integer ? buffer : text;
        if (integer) {
            call.integers.mask |= 1u << (i + 1);
            call.integers.values[i + 1] = whole;
        }
    }
    call.integers.unwritten = call.integers.mask; // no integer's digits are written yet
}

// A parameter bound to a local argument of a call of numbers, as to the text OpLoadVarString
// would make current from the local: a number's text is kept as that number. Integers,
// the commonest, are bound inline.
void bindOtherLocalArgument(Dictionary::Entry* parameter, Dictionary::Entry* local) {
    if (!local) {
        parameter->setStringValue("");
    } else if (local->type == Dictionary::Entry::TypeFloat) {
        parameter->setFloatText(double(local->floatValue));
    } else if (local->type == Dictionary::Entry::TypeString && local->textUnwritten) {
        parameter->setFloatText(local->textFloat);
    } else {
        parameter->setStringValue(local->getStringValue());
    }
}

ENV_ALWAYS_INLINE void bindLocalArgument(Dictionary::Entry* parameter,
                                         Dictionary::Entry* local) {
    if (local && local->type == Dictionary::Entry::TypeString && local->textIsInteger) {
        parameter->setIntegerText(local->textInteger);
    } else if (local && local->type == Dictionary::Entry::TypeInt) {
        parameter->setIntegerText(local->intValue);
    } else {
        bindOtherLocalArgument(parameter, local);
    }
}

// A parameter bound to a float or local argument of a call of numbers, as to its text: a
// float is kept as its number, its digits written when first read.
ENV_ALWAYS_INLINE void bindArgument(Dictionary::Entry* parameter, U32 kind,
                                    Dictionary::Entry* local, F64 number) {
    if (kind == FusedCode::LocalArgument) {
        bindLocalArgument(parameter, local);
    } else {
        parameter->setOwnFloatText(number);
    }
}

// The arguments of a call of numbers, off their stacks and out of the caller's registers,
// bound straight into the callee's parameter slots (locals, of the frame's slots unnamed),
// as takeNumberArguments and a bind of their texts would: surplus arguments are dropped,
// and of a name given twice the last one's argument holds, as the last bind of it.
// names and slots are the declaration's parameter words and their slot numbers.
ENV_ALWAYS_INLINE void bindNumberArguments(Registers& caller, const FusedCode::NumberCallSite& site,
                                           Dictionary& frame, Dictionary::Entry** locals,
                                           const CodeWord* names, const U16* slots,
                                           U32 declared) {
    U32 localCount = caller.numberLocalCount;
    caller.numberLocalCount = 0;
    for (U32 i = site.count; i-- > 0;) {
        U32 kind = FusedCode::argumentKind(site.kinds, i);
        S32 integer = 0;
        F64 number = 0.0;
        Dictionary::Entry* local = nullptr;
        if (kind == FusedCode::IntegerArgument) {
            integer = static_cast<S32>(gIntStack.pop());
        } else if (kind == FusedCode::LocalArgument) {
            local = localCount > 0 ? caller.numberLocals[--localCount] : nullptr;
        } else {
            number = gFloatStack.pop();
        }
        U32 slot = i < declared ? U32(slots[i]) - 1 : 0;
        if (i >= declared || locals[slot]) {
            continue;
        }
        Dictionary::Entry* parameter = frame.bindSlot(slot, wordIdent(names[i]));
        if (kind == FusedCode::IntegerArgument) {
            parameter->setIntegerText(integer);
            continue;
        }
        bindArgument(parameter, kind, local, number);
    }
}

// The argument frame the arguments would have been pushed in, with the same texts.
void pushArgumentFrame(const CallArguments& call) {
    gStringStack.pushFrame();
    for (U32 i = 1; i < call.argc; ++i) {
        if ((call.integers.mask >> i) & 1u) {
            gStringStack.setIntValue(call.integers.values[i]);
        } else {
            gStringStack.setStringValue(call.argv[i]);
        }
        gStringStack.push();
    }
}

// A script callee of a call of numbers runs on the string stack where the call's result
// goes, from the empty text as behind a frame: what it leaves there, or the empty text
// when it has no body, is that result.
ENV_ALWAYS_INLINE void runScriptInPlace(const Namespace::Entry& entry, StringTableEntry name,
                                        CallArguments& call) {
    gStringStack.clearCurrentText();
    runScriptEntry(entry, name, call);
}

bool isScriptEntry(const Namespace::Entry* entry) {
    return entry && entry->kind == Namespace::Entry::ScriptKind;
}

// A native of an Arguments form reads the arguments of a call of numbers as they are, and
// needs no frame when its result becomes the current text: the text current before the
// call is written over either way. A result the next instruction converts (see
// takeConversion) leaves that text current, which a frame keeps from what the native runs.
// nextIp is the instruction after the call.
bool takesNumberArguments(const Registers& r, const Namespace::Entry* entry, U32 nextIp) {
    if (!entry || !entry->isNative() || !entry->takesArguments) {
        return false;
    }
    U32 next = nextIp < r.codeSize ? static_cast<U32>(r.code[nextIp]) : U32(OpInvalid);
    return next != OpStringToUInt && next != OpStringToFloat && next != OpStringToNone;
}

// Such a native runs where the call's result goes, from the empty text as behind a frame,
// as a script callee does; its result becomes the current text at once, as no conversion
// follows the call (takesNumberArguments). Out of line: inline, it crowds the script call
// out of registers.
__attribute__((noinline)) void runNativeInPlace(Registers& r, const Namespace::Entry& entry,
                                                CallArguments& call) {
    gStringStack.clearCurrentText();
    NativeResult value = runNative(r, entry, call);
    switch (value.kind) {
    case NativeResult::Integer:
        gStringStack.setIntValue(value.integer);
        break;
    case NativeResult::Text:
        gStringStack.setStringValue(value.text);
        break;
    case NativeResult::Float:
        setCurrentTextFloat(value.number);
        break;
    case NativeResult::Nothing:
        reportVoidResultUse(r, entry.name);
        gStringStack.setStringValue("");
        break;
    default:
        gStringStack.setStringValue("");
        break;
    }
}

// The method the object's namespace gives for the name, kept in the call site while its
// namespace stays the site's and no definition, link or package changed.
// r.ip is the instruction after the call.
ENV_ALWAYS_INLINE Namespace::Entry* siteMethodEntry(const Registers& r, CodeBlock::CallSite& site,
                                                    SimObject* object, StringTableEntry name) {
    Namespace* space = object->getNamespace();
    if (site.space != space || site.generation != Namespace::generation()) {
        site.space = space;
        site.entry = lookUpIn(space, name);
        site.direct = bindsStraight(site.entry);
        site.inPlace = takesNumberArguments(r, site.entry, r.ip);
        site.generation = Namespace::generation();
    }
    return site.entry;
}

// The object a method call of numbers names by its first argument when that is a local
// holding an object's id as an integer, found as methodObject finds it; null for any other
// first argument, or when it names no object (the call then goes the way of methodObject).
ENV_ALWAYS_INLINE SimObject* objectOfLocalArgument(const Registers& r,
                                                   const FusedCode::NumberCallSite& site) {
    if (site.count == 0 || r.numberLocalCount == 0 ||
        FusedCode::argumentKind(site.kinds, 0) != FusedCode::LocalArgument) {
        return nullptr;
    }
    const Dictionary::Entry* local = r.numberLocals[0];
    S32 id = -1;
    if (!local) {
        return nullptr;
    } else if (local->type == Dictionary::Entry::TypeInt) {
        id = local->intValue;
    } else if (local->type == Dictionary::Entry::TypeString && local->textIsInteger) {
        id = local->textInteger;
    }
    return id >= 0 ? Sim::lookupObjectById(static_cast<SimObjectId>(id)) : nullptr;
}

// A method: a script one whose parameters all have slots, of an object a local names by its
// id, runs with its object current and takes the arguments straight into them. Otherwise
// its object is found from the arguments as they are; a native one of a text form gets the
// frame, and the call is taken apart. Apart from the plain calls, which it would crowd out
// of registers.
__attribute__((noinline)) void callNumberMethod(Registers& r, U32 siteIndex,
                                                StringTableEntry name) {
    const FusedCode::NumberCallSite& site = r.block->numberCall(siteIndex);
    r.ip += CallOperand::Count;
    SimObjectSlot callerObject(gEvalState.thisObject);
    CodeBlock::CallSite& methodSite = r.block->numberMethodSite(siteIndex);
    SimObject* object = objectOfLocalArgument(r, site);
    Namespace::Entry* entry = object ? siteMethodEntry(r, methodSite, object, name) : nullptr;
    if (entry && methodSite.direct && !gEvalState.traceOn()) {
        gEvalState.thisObject = object;
        gStringStack.clearCurrentText();
        entry->codeBlock->runWithNumbers(*entry, name, r, site);
        gEvalState.thisObject = callerObject;
        return;
    }
    NumberTexts texts;
    CallArguments call;
    takeNumberArguments(r, site, name, texts, call);
    if (object) {
        gEvalState.thisObject = object;
    } else {
        object = methodObject(r, name, call);
        entry = object ? siteMethodEntry(r, methodSite, object, name) : nullptr;
    }
    CallResult result = textResult("");
    if (isScriptEntry(entry)) {
        runScriptInPlace(*entry, name, call);
        result = takenResult();
    } else if (object && methodSite.inPlace) {
        runNativeInPlace(r, *entry, call);
        result = takenResult();
    } else if (object) {
        r.block->takeApartNumberCall(siteIndex);
        pushArgumentFrame(call);
        CallArguments framed;
        if (!ownsArgumentFrame(r) || !takeArguments(name, framed)) {
            gEvalState.thisObject = callerObject;
            return;
        }
        result = callEntry(r, entry, name, true, framed);
        gStringStack.endCall();
    }
    gEvalState.thisObject = callerObject;
    applyResult(result);
}

} // namespace

// A script function binds the arguments as it would their texts, and runs on the string
// stack where its result goes, from the empty text as behind a frame: the text current
// before the call is written over by the result either way. So does a native of an
// Arguments form. Natives of text forms, whose number results may leave that text current,
// get the frame, and the call is taken apart; so do calls still to resolve, once.
// A script function whose parameters all have slots takes the arguments into them straight
// from where they are, untraced; so does a method of an object a local names.
void callNumbers(Registers& r, U32 siteIndex) {
    StringTableEntry name = wordIdent(r.code[r.ip + CallOperand::Name]);
    const FusedCode::NumberCallSite& site = r.block->numberCall(siteIndex);
    U32 callType = static_cast<U32>(r.code[r.ip + CallOperand::CallType]);
    bool resolved = static_cast<U32>(r.code[r.opIp]) == OpCallFunc && !r.noCalls;
    Namespace::Entry* entry = nullptr;
    bool direct = false;
    if (resolved && callType == CallType::Function) {
        CodeBlock::CallSite* callSite =
            currentCallSite(r.code[r.ip + CallOperand::Namespace], name);
        entry = callSite->entry;
        direct = callSite->direct;
    } else if (resolved && callType != CallType::Method) {
        entry = functionEntry(r, name, r.code[r.ip + CallOperand::Namespace], callType);
        direct = bindsStraight(entry);
    } else if (resolved) {
        callNumberMethod(r, siteIndex, name);
        return;
    }
    if (direct && !gEvalState.traceOn()) {
        r.ip += CallOperand::Count;
        gStringStack.clearCurrentText();
        entry->codeBlock->runWithNumbers(*entry, name, r, site);
        return;
    }
    NumberTexts texts;
    CallArguments call;
    takeNumberArguments(r, site, name, texts, call);
    if (isScriptEntry(entry)) {
        r.ip += CallOperand::Count;
        runScriptInPlace(*entry, name, call);
        return;
    }
    if (takesNumberArguments(r, entry, r.ip + CallOperand::Count)) {
        r.ip += CallOperand::Count;
        runNativeInPlace(r, *entry, call);
        return;
    }
    if (resolved) {
        r.block->takeApartNumberCall(siteIndex);
    }
    pushArgumentFrame(call);
    if (static_cast<U32>(r.code[r.opIp]) == OpCallFunc) {
        callFunction(r);
    } else {
        resolveAndCall(r);
    }
}

void callFunction(Registers& r) {
    StringTableEntry name = takeIdent(r);
    CodeWord entryWord = r.code[r.ip++];
    U32 callType = takeWord(r);
    CallArguments call;
    if (!ownsArgumentFrame(r) || !takeArguments(name, call)) {
        return;
    }
    CallResult result;
    switch (callType) {
    case CallType::Function:
    case CallType::Parent:
        result = callEntry(r, functionEntry(r, name, entryWord, callType), name, false, call);
        break;
    case CallType::Method:
        result = callMethod(r, name, call);
        break;
    default:
        raiseFault("a call of an unknown type");
        result = textResult("");
        break;
    }
    gStringStack.endCall();
    applyResult(result);
}

} // namespace Interpreter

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

} // namespace

namespace Interpreter {

namespace {

// One run: counts the nesting, and gives back the stacks as they were when the run ends
// early; the outermost run clears the fault once everything has ended.
class RunScope {
public:
    explicit RunScope(Registers& r)
        : mRegisters(r), mIntCount(gIntStack.size()), mFloatCount(gFloatStack.size()) {
        r.stringMark = gStringStack.mark();
        if (++gNestedRuns > MaxNestedRuns) {
            endNestingTooDeep(r);
        }
    }
    ENV_ALWAYS_INLINE ~RunScope() {
        if (!mRegisters.objects.empty()) {
            discardUnfinishedObjects(mRegisters);
        }
        gEvalState.currentVariable = nullptr;
        if (!mRegisters.returned) {
            gIntStack.cutTo(mIntCount);
            gFloatStack.cutTo(mFloatCount);
            gStringStack.unwind(mRegisters.stringMark);
        }
        if (--gNestedRuns == 0) {
            endOutermostRun();
        }
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    Registers& mRegisters;
    U32 mIntCount;
    U32 mFloatCount;
};

} // namespace

} // namespace Interpreter

// Inline in the runs below: a script call then costs one nested function, the dispatch loop.
ENV_ALWAYS_INLINE void CodeBlock::interpret(Interpreter::Registers& r) {
    using namespace Interpreter;
    r.opIp = r.ip;
    RunScope scope(r);
    // Every constant must be a whole text inside its table; sound code's tables were
    // checked with the code (checkCode), and tagging a constant keeps the final NUL.
    if (r.checkEach && r.stringsSize > 0 && r.strings[r.stringsSize - 1] != '\0') {
        raiseFault("a string table without its final NUL");
    }
    if (const U8* ops = r.checkEach ? nullptr : operations()) {
        runInstructions<false>(r, ops);
    } else {
        runInstructions<true>(r, nullptr);
    }
}

ENV_ALWAYS_INLINE bool CodeBlock::runInline(U32 ip, StringTableEntry functionName,
                                            Namespace* thisNamespace, U32 argc, const char** argv,
                                            bool noCalls, StringTableEntry packageName,
                                            const StringStack::ArgumentIntegers* integers) {
    bool withFrame = argc > 0;
    Interpreter::Registers r;
    r.block = this;
    r.code = mCode;
    r.codeSize = mCodeSize;
    r.ip = ip;
    r.functionName = functionName;
    r.thisNamespace = thisNamespace;
    r.noCalls = noCalls;
    if (withFrame) {
        if (!enterFunction(argc, argv, integers, packageName, r)) {
            return false;
        }
    } else {
        r.floats = mGlobalFloats;
        r.floatCount = mGlobalFloatCount;
        r.strings = mGlobalStrings;
        r.stringsSize = mGlobalStringsSize;
        r.checkEach = !isSoundFrom(ip);
        r.localSlots = localSlots(); // its runs find no local in a slot
    }
    runSetUp(r, withFrame, packageName);
    return true;
}

ENV_ALWAYS_INLINE void CodeBlock::runWithNumbers(const Namespace::Entry& entry,
                                                 StringTableEntry functionName,
                                                 Interpreter::Registers& caller,
                                                 const FusedCode::NumberCallSite& site) {
    U32 ip = entry.codeOffset;
    U32 declared = static_cast<U32>(mCode[ip + FuncDeclOperand::ParameterCount]);
    U32 parametersIp = ip + FuncDeclOperand::Parameters;
    Interpreter::Registers r;
    r.block = this;
    r.code = mCode;
    r.codeSize = mCodeSize;
    r.ip = parametersIp + declared;
    r.functionName = functionName;
    r.thisNamespace = entry.owner;
    r.noCalls = false;
    r.localSlots = mLocalSlots.data();
    r.frame = gEvalState.pushCallFrame(wordIdent(mCode[ip + FuncDeclOperand::Name]), entry.owner);
    r.localCount = mLocalSlots[ip];
    r.locals = r.frame->beginSlots(r.localCount);
    Interpreter::bindNumberArguments(caller, site, *r.frame, r.locals, mCode + parametersIp,
                                     r.localSlots + parametersIp, declared);
    r.floats = mFunctionFloats;
    r.floatCount = mFunctionFloatCount;
    r.strings = mFunctionStrings;
    r.stringsSize = mFunctionStringsSize;
    runSetUp(r, true, entry.package);
}

ENV_ALWAYS_INLINE void CodeBlock::runSetUp(Interpreter::Registers& r, bool withFrame,
                                           StringTableEntry packageName) {
    bool timed = withFrame && gEvalState.callTiming != 0;
    U32 startMs = timed ? getRealMilliseconds() : 0;
    incRefCount();
    CodeBlock* previous = smCurrentCodeBlock;
    becomeCurrent(this);
    gStringStack.clearScratch();
    interpret(r);
    if (withFrame) {
        leaveFunction(r, packageName, timed, startMs);
    } else {
        freeGlobalTables();
    }
    becomeCurrentAgain(previous);
    decRefCount();
}

ENV_ALWAYS_INLINE bool CodeBlock::enterFunction(U32 argc, const char** argv,
                                                const StringStack::ArgumentIntegers* integers,
                                                StringTableEntry packageName,
                                                Interpreter::Registers& r) {
    U32 ip = r.ip;
    U32 declared = 0;
    if (!declaredParameterCount(ip, &declared)) {
        Con::logError("CodeBlock::runFrom: no function declared at %u of %s", ip,
                      mFileName ? mFileName : "<input>");
        return false;
    }
    // Parameters without an argument stay undefined; surplus arguments are ignored.
    U32 bound = argc - 1 < declared ? argc - 1 : declared;
    if (gEvalState.traceOn()) {
        logEntering(packageName, r.thisNamespace, r.functionName, bound, argv);
    }
    U32 parametersIp = ip + FuncDeclOperand::Parameters;
    r.ip = parametersIp + declared;
    r.checkEach = !isSoundFrom(r.ip);
    r.localSlots = localSlots();
    r.frame =
        gEvalState.pushCallFrame(wordIdent(mCode[ip + FuncDeclOperand::Name]), r.thisNamespace);
    if (!r.checkEach) {
        r.localCount = mLocalSlots[ip];
        r.locals = r.frame->beginSlots(r.localCount);
    }
    for (U32 i = 0; i < bound; ++i) {
        StringTableEntry name = wordIdent(mCode[parametersIp + i]);
        if (!name) {
            continue;
        }
        // A name bound twice keeps its one entry, in the slot of its words.
        U32 slot = r.localCount > 0 ? mLocalSlots[parametersIp + i] : 0;
        bool inSlot = slot != 0 && slot <= r.localCount;
        Dictionary::Entry* parameter = inSlot ? r.locals[slot - 1] : nullptr;
        if (!parameter && inSlot && r.frame->slotsUnnamed()) {
            parameter = r.frame->bindSlot(slot - 1, name);
        } else if (!parameter) {
            parameter = r.frame->add(name);
            if (inSlot) {
                r.locals[slot - 1] = parameter;
            }
        }
        if (integers && (integers->mask >> (i + 1)) & 1u) {
            parameter->setIntegerText(integers->values[i + 1]);
        } else {
            parameter->setStringValue(argv[i + 1]);
        }
    }
    r.floats = mFunctionFloats;
    r.floatCount = mFunctionFloatCount;
    r.strings = mFunctionStrings;
    r.stringsSize = mFunctionStringsSize;
    return true;
}

ENV_ALWAYS_INLINE void CodeBlock::leaveFunction(const Interpreter::Registers& r,
                                                StringTableEntry packageName, bool timed,
                                                U32 startMs) {
    if (timed) {
        warnIfSlow(startMs, r.thisNamespace, r.functionName);
    }
    gEvalState.popCallFrame();
    if (gEvalState.traceOn()) {
        logLeaving(packageName, r.thisNamespace, r.functionName, gStringStack.getStringValue());
    }
}

bool CodeBlock::run(U32 ip, StringTableEntry functionName, Namespace* thisNamespace, U32 argc,
                    const char** argv, bool noCalls, StringTableEntry packageName,
                    const StringStack::ArgumentIntegers* integers) {
    // Script calls nested in this run are on this thread too.
    AssertFatal(gEvalState.onMainThread(), "CodeBlock::runFrom: script runs on the main thread");
    return runInline(ip, functionName, thisNamespace, argc, argv, noCalls, packageName, integers);
}
