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
    if (binding.boundFor == gEvalState.globalVars.removalCount() &&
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
    if (block) {
        block->nameRunningFileAgain();
    }
}

// The running block's file named again, as when a call of the block's own begins or ends:
// script may have overwritten the variables meanwhile.
ENV_ALWAYS_INLINE void CodeBlock::nameRunningFileAgain() {
    if (!mFileName) {
        return;
    }
    const RunningFileBinding& binding = smRunningFileBinding;
    if (binding.boundFor == gEvalState.globalVars.removalCount()) {
        *binding.fileText = mRunningFile;
        *binding.rootText = mModPath;
        return;
    }
    nameRunningFile(this);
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
// resultHeld: the result is taken as the current text it is (ConsoleArguments::letResultStayHeld).
ENV_ALWAYS_INLINE NativeResult runNative(const Registers& r, const Namespace::Entry& entry,
                                         CallArguments& call, bool resultHeld = false) {
    const NativeCallRoute route = {Con::LevelError, "", r.block, r.opIp};
    ConsoleArguments args(static_cast<S32>(call.argc), call.argv, call.integers.values,
                          call.integers.mask, call.integers.unwritten);
    if (resultHeld) {
        args.letResultStayHeld();
    }
    return callNative(entry, gEvalState.thisObject, args, route);
}

// Whether a native's text result is the current text as a number store left it: a script
// run's integer result handed on, as "call" hands it on. (A text a native wrote into the
// return buffer is at the current text too, but no number's.)
const S32* integerOfNativeText(const char* text) {
    const S32* integer = gStringStack.currentInteger();
    return integer && text == gStringStack.getStringValue() ? integer : nullptr;
}

// Such a result goes on as the integer it is.
CallResult nativeTextResult(const char* text) {
    if (const S32* integer = integerOfNativeText(text)) {
        return {CallResult::Integer, nullptr, *integer, 0.0};
    }
    return textResult(text);
}

CallResult callNativeEntry(Registers& r, const Namespace::Entry& entry, CallArguments& call) {
    NativeResult value = runNative(r, entry, call);
    switch (value.kind) {
    case NativeResult::Text:
        return nativeTextResult(value.text);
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
        // An integral float is told from the truncation its store keeps beside it.
        *isInteger = truncatedFloatTextIsInteger(local->floatValue, local->intValue, integer) ||
                     floatArgument(double(local->floatValue), buffer, integer);
    } else if (local->type == Dictionary::Entry::TypeString && local->textIsInteger) {
        *isInteger = true;
        *integer = local->textInteger;
    } else {
        *text = local->getStringValue();
    }
}

// A first argument kept aside from a field's text (FusedCode::FieldTextArgument), as
// localArgument gives a local's: an integer's, or the text.
ENV_ALWAYS_INLINE void fieldTextArgument(const FieldTextArgument& kept, const char** text,
                                         S32* integer, bool* isInteger) {
    *isInteger = kept.isInteger;
    *integer = kept.integer;
    *text = kept.text;
}

// Arguments first and on of the call of numbers, off their stacks and out of the registers,
// as takeCallArguments would give them had they been pushed. Those before first are left
// where they are (the registers' locals are let go of all the same).
ENV_ALWAYS_INLINE void takeNumberArgumentsFrom(Registers& r, const FusedCode::NumberCallSite& site,
                                               U32 first, NumberTexts& texts, CallArguments& call) {
    U32 localCount = r.numberLocalCount;
    r.numberLocalCount = 0;
    for (U32 i = site.count; i-- > first;) {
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
        case FusedCode::FieldTextArgument:
            fieldTextArgument(r.fieldText, &text, &whole, &integer);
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

// Every argument of the call of numbers so.
ENV_ALWAYS_INLINE void takeNumberArguments(Registers& r, const FusedCode::NumberCallSite& site,
                                           StringTableEntry name, NumberTexts& texts,
                                           CallArguments& call) {
    call.argc = site.count + 1;
    call.argv[0] = name;
    call.integers.mask = 0;
    takeNumberArgumentsFrom(r, site, 0, texts, call);
}

// A parameter bound to a text argument: an integer's by its integer, or the text itself.
void bindTextArgument(Dictionary::Entry* parameter, bool isInteger, S32 integer,
                      const char* text) {
    if (isInteger) {
        parameter->setIntegerText(integer);
    } else {
        parameter->setStringValue(text);
    }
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
        parameter->setOwnIntegerText(local->textInteger);
    } else if (local && local->type == Dictionary::Entry::TypeInt) {
        parameter->setOwnIntegerText(local->intValue);
    } else {
        bindOtherLocalArgument(parameter, local);
    }
}

// The arguments of a call of numbers, off their stacks and out of the caller's registers,
// bound straight into the callee's parameter slots (locals, of the frame's slots unnamed),
// as takeNumberArguments and a bind of their texts would: surplus arguments are dropped,
// and of a name given twice the last one's argument holds, as the last bind of it.
// names and slots are the declaration's parameter words and their slot numbers. A float
// is kept as its number, its digits written when first read.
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
        // An integral float's text is its integer's: such an argument binds as one.
        bool isInteger = true;
        if (kind == FusedCode::IntegerArgument) {
            integer = static_cast<S32>(gIntStack.pop());
        } else if (kind == FusedCode::LocalArgument) {
            local = localCount > 0 ? caller.numberLocals[--localCount] : nullptr;
        } else if (kind == FusedCode::FloatArgument) {
            number = gFloatStack.pop();
            isInteger = floatTextIsInteger(number, &integer);
        }
        U32 slot = i < declared ? U32(slots[i]) - 1 : 0;
        if (i >= declared || locals[slot]) {
            continue;
        }
        Dictionary::Entry* parameter = frame.bindSlot(slot, wordIdent(names[i]));
        if (kind == FusedCode::LocalArgument) {
            bindLocalArgument(parameter, local);
        } else if (kind == FusedCode::FieldTextArgument) {
            const char* text = "";
            fieldTextArgument(caller.fieldText, &text, &integer, &isInteger);
            bindTextArgument(parameter, isInteger, integer, text);
        } else if (isInteger) {
            parameter->setOwnIntegerText(integer);
        } else {
            parameter->setOwnFloatText(number);
        }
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

// A native's result as the current text, as no conversion follows the call
// (takesNumberArguments).
ENV_ALWAYS_INLINE void setNativeResult(const Registers& r, const Namespace::Entry& entry,
                                       const NativeResult& value) {
    switch (value.kind) {
    case NativeResult::Integer:
        gStringStack.setIntValue(value.integer);
        break;
    case NativeResult::Text:
        // A script run's number result handed on is the current text already, perhaps held
        // unwritten. (A text in the return buffer is at the current text's place too, but no
        // number is held or marked there once the buffer is taken.)
        if (value.text != gStringStack.currentTextPlace() ||
            (!gStringStack.heldOrMarkedInteger() && !gStringStack.heldFloat())) {
            gStringStack.setStringValue(value.text);
        }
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

// Such a native runs where the call's result goes, from the empty text as behind a frame,
// as a script callee does; its result becomes the current text at once. Out of line:
// inline, it crowds the script call out of registers. A script callee's result that "call"
// hands on is taken as the current text it is.
__attribute__((noinline)) void runNativeInPlace(Registers& r, const Namespace::Entry& entry,
                                                CallArguments& call) {
    gStringStack.clearCurrentText();
    setNativeResult(r, entry, runNative(r, entry, call, true));
}

// Whether the native method of a method call of numbers passes callNative's checks with the
// object: found once for the entry and the object's class, and kept in the site until they
// or a definition, link or package change. argc counts the name and the object.
ENV_ALWAYS_INLINE bool siteNativeFits(CodeBlock::CallSite& site, const Namespace::Entry& entry,
                                      SimObject* object, U32 argc) {
    const AbstractClassRep* rep = object->getClassRep();
    if (site.fitNative == &entry && site.fitClass == rep &&
        site.fitGeneration == Namespace::generation()) {
        return true;
    }
    if (!nativeCallFits(entry, object, static_cast<S32>(argc))) {
        return false;
    }
    site.fitNative = &entry;
    site.fitClass = rep;
    site.fitGeneration = Namespace::generation();
    return true;
}

// An integer result, the current text, saved at once in a local of its slot that the next
// instructions select and save it in, with the drop of the save's result
// ("%o = %set.getObject(%i);"), as the loop runs them in sound code. r.ip is the
// instruction after the call.
ENV_ALWAYS_INLINE void saveIntegerResultInLocal(Registers& r, S32 value) {
    U32 ip = r.ip;
    if (r.checkEach || !r.localSlots || ip + 2 >= r.codeSize ||
        static_cast<U32>(r.code[ip]) != OpSetCurVarCreate ||
        static_cast<U32>(r.code[ip + 2]) != OpSaveVarString || ScriptInterrupts::any()) {
        return;
    }
    Dictionary::Entry* local = slotLocal(r, ip);
    if (!local) {
        return;
    }
    gEvalState.currentVariable = local;
    local->setIntegerText(value); // as the save keeps a held integer's text
    r.opIp = ip + 2;
    r.ip = ip + 3;
    if (r.ip < r.codeSize && static_cast<U32>(r.code[r.ip]) == OpStringToNone &&
        !ScriptInterrupts::any()) {
        r.opIp = r.ip++; // which does nothing
    }
}

// A native method of an Arguments form that fits the site (siteNativeFits) runs in place
// as runNativeInPlace runs it, past the checks, with the object's id as its first argument:
// the object's local is not read again.
__attribute__((noinline)) void runNativeMethodInPlace(Registers& r, const Namespace::Entry& entry,
                                                      SimObject* object,
                                                      const FusedCode::NumberCallSite& site,
                                                      StringTableEntry name) {
    NumberTexts texts;
    CallArguments call;
    call.argv[0] = name;
    call.argv[1] = texts.texts[0];
    call.integers.mask = 2u;
    call.integers.values[1] = static_cast<S32>(object->getId());
    takeNumberArgumentsFrom(r, site, 1, texts, call);
    ConsoleArguments args(static_cast<S32>(site.count + 1), call.argv, call.integers.values,
                          call.integers.mask, call.integers.unwritten);
    gStringStack.clearCurrentText();
    NativeResult value = callNativeArguments(entry, object, args);
    setNativeResult(r, entry, value);
    if (value.kind == NativeResult::Integer) {
        saveIntegerResultInLocal(r, value.integer);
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

// The entry a parent call of numbers finds in the parent of the namespace of the function
// running it (see functionEntry), kept in the call site while that function's namespace
// stays the site's and no definition, link or package changed.
ENV_ALWAYS_INLINE const CodeBlock::CallSite& siteParentEntry(const Registers& r, U32 siteIndex,
                                                             StringTableEntry name) {
    CodeBlock::CallSite& site = r.block->numberMethodSite(siteIndex);
    if (site.space != r.thisNamespace || site.generation != Namespace::generation()) {
        site.space = r.thisNamespace;
        site.entry = lookUpIn(r.thisNamespace ? r.thisNamespace->parent() : nullptr, name);
        site.direct = bindsStraight(site.entry);
        site.generation = Namespace::generation();
    }
    return site;
}

// The object a method call of numbers names by its first argument, found as methodObject
// finds it from the argument's text: by its id when the argument is a local or a field's
// text holding a non-negative integer, by its text when it is another text (a name, a
// path, an id's text). Null for a first argument of another kind, or one naming no object:
// the call then goes the way of methodObject.
ENV_ALWAYS_INLINE SimObject* objectOfLocalArgument(const Registers& r,
                                                   const FusedCode::NumberCallSite& site) {
    U32 kind = site.count > 0 ? FusedCode::argumentKind(site.kinds, 0) : FusedCode::FloatArgument;
    if (kind == FusedCode::FieldTextArgument) {
        const FieldTextArgument& kept = r.fieldText;
        if (kept.isInteger) {
            return kept.integer >= 0 ? Sim::lookupObjectById(static_cast<SimObjectId>(kept.integer))
                                     : nullptr;
        }
        return Sim::lookupObject(kept.text);
    }
    if (kind != FusedCode::LocalArgument || r.numberLocalCount == 0 || !r.numberLocals[0]) {
        return nullptr;
    }
    Dictionary::Entry* local = r.numberLocals[0];
    S32 id = 0;
    if (variableObjectId(local, &id)) {
        return Sim::lookupObjectById(static_cast<SimObjectId>(id));
    }
    if (local->type == Dictionary::Entry::TypeString && !local->textIsInteger) {
        return Sim::lookupObject(local->getStringValue());
    }
    return nullptr; // a negative integer or a float names no object here
}

// Whether the object text of a method call of numbers is its object's id as written (a
// local or a kept field text holding the integer): a native run in place is handed the id
// as argv[1], which must then be the text the call wrote.
ENV_ALWAYS_INLINE bool firstArgumentIsId(const Registers& r, const FusedCode::NumberCallSite& site) {
    U32 kind = FusedCode::argumentKind(site.kinds, 0);
    if (kind == FusedCode::FieldTextArgument) {
        return r.fieldText.isInteger;
    }
    const Dictionary::Entry* local = r.numberLocalCount > 0 ? r.numberLocals[0] : nullptr;
    S32 id = 0;
    return kind == FusedCode::LocalArgument && local && variableObjectId(local, &id);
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
    if (entry && methodSite.inPlace && firstArgumentIsId(r, site) &&
        siteNativeFits(methodSite, *entry, object, site.count + 1)) {
        gEvalState.thisObject = object;
        runNativeMethodInPlace(r, *entry, object, site, name);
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

void keepTextBeforeCall(Registers& r) {
    gStringStack.keepCurrent(r.textBeforeCall);
}

void takeBackTextBeforeCall(Registers& r) {
    gStringStack.takeBackKept(r.textBeforeCall);
}

void keepFieldTextArgument(Registers& r) {
    FieldTextArgument& kept = r.fieldText;
    if (const S32* integer = gStringStack.currentInteger()) {
        kept.isInteger = true;
        kept.integer = *integer;
        return;
    }
    const char* text = gStringStack.getStringValue();
    U32 length = gStringStack.length();
    if (!gStringStack.overflowed() && length < FieldTextArgument::TextBytes) {
        kept.isInteger = false;
        std::memcpy(kept.text, text, length);
        kept.text[length] = '\0';
        return;
    }
    // The frame the call would have opened before the argument, with the text pushed in it.
    Vector<char> copy;
    copy.setSize(length + 1);
    std::memcpy(copy.data(), text, length);
    copy[length] = '\0';
    r.block->takeApartNumberCallFramedAt(r.opIp - FusedCode::FieldTextArgumentSize);
    gStringStack.takeBackKept(r.textBeforeCall); // the text before the call
    gStringStack.pushFrame();
    gStringStack.setStringValueN(copy.data(), length);
    gStringStack.push();
}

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
        const CodeBlock::CallSite& parentSite = siteParentEntry(r, siteIndex, name);
        entry = parentSite.entry;
        direct = parentSite.direct;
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

// The arguments of a call bound into the parameters' slots of a function whose parameters
// all have slots (CodeBlock::bindsInSlots), in its frame just begun, as a bind of each in
// turn would bind them: an integer by its integer, any other by its text; of a name given
// twice the last one's argument holds. names and slots are the declaration's parameter
// words and their slot numbers; bound is the count of parameters with an argument.
ENV_ALWAYS_INLINE void bindArgumentsInSlots(Dictionary& frame, Dictionary::Entry** locals,
                                            const CodeWord* names, const U16* slots, U32 bound,
                                            ConsoleArguments& args) {
    for (U32 i = bound; i-- > 0;) {
        U32 slot = U32(slots[i]) - 1;
        if (locals[slot]) {
            continue;
        }
        Dictionary::Entry* parameter = frame.bindSlot(slot, wordIdent(names[i]));
        S32 index = static_cast<S32>(i + 1);
        if (args.isInteger(index)) {
            parameter->setIntegerText(args.integer(index));
        } else {
            parameter->setStringValue(args.text(index));
        }
    }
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
ENV_ALWAYS_INLINE void CodeBlock::interpret(Interpreter::Registers& r, const U8* ops) {
    using namespace Interpreter;
    r.opIp = r.ip;
    RunScope scope(r);
    if (ops) {
        runInstructions<false>(r, ops);
        return;
    }
    // Every constant must be a whole text inside its table; sound code's tables were
    // checked with the code (checkCode), and tagging a constant keeps the final NUL.
    if (r.checkEach && r.stringsSize > 0 && r.strings[r.stringsSize - 1] != '\0') {
        raiseFault("a string table without its final NUL");
    }
    runInstructions<true>(r, nullptr);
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
    r.localCount = 0;
    r.locals = nullptr;
    r.frame = nullptr;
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
    runSetUp(r, withFrame, packageName, false, r.checkEach ? nullptr : operations());
    return true;
}

// The call of a function whose parameters all bind in their slots: bind fills them in the
// new frame, given (frame, slots' entries, parameter names, their slot numbers, declared).
template <class Bind>
ENV_ALWAYS_INLINE void CodeBlock::runBound(const Namespace::Entry& entry,
                                           StringTableEntry functionName, bool fromThisBlock,
                                           Bind bind) {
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
    r.strings = mFunctionStrings;
    r.stringsSize = mFunctionStringsSize;
    r.floats = mFunctionFloats;
    r.floatCount = mFunctionFloatCount;
    r.checkEach = false;
    r.localSlots = mLocalSlots.data();
    r.frame = gEvalState.pushCallFrame(wordIdent(mCode[ip + FuncDeclOperand::Name]), entry.owner);
    r.localCount = mLocalSlots[ip];
    r.locals = r.frame->beginSlots(r.localCount);
    bind(*r.frame, r.locals, mCode + parametersIp, r.localSlots + parametersIp, declared);
    // Code whose calls bind straight is sound (bindsInSlots): it runs on its operations.
    runSetUp(r, true, entry.package, fromThisBlock, operations());
}

// The arguments are bound inline in the call, with no nested function of their own.
ENV_ALWAYS_INLINE void CodeBlock::runWithNumbers(const Namespace::Entry& entry,
                                                 StringTableEntry functionName,
                                                 Interpreter::Registers& caller,
                                                 const FusedCode::NumberCallSite& site) {
    runBound(entry, functionName, caller.block == this,
             [&](Dictionary& frame, Dictionary::Entry** locals, const CodeWord* names,
                 const U16* slots, U32 declared) __attribute__((always_inline)) {
                 Interpreter::bindNumberArguments(caller, site, frame, locals, names, slots,
                                                  declared);
             });
}

// A call from a run of this block finds the block current and referenced by that run,
// which outlasts the call: only the file's variables are named again.
ENV_ALWAYS_INLINE void CodeBlock::runSetUp(Interpreter::Registers& r, bool withFrame,
                                           StringTableEntry packageName, bool fromThisBlock,
                                           const U8* ops) {
    bool timed = withFrame && gEvalState.callTiming != 0;
    U32 startMs = timed ? getRealMilliseconds() : 0;
    CodeBlock* previous = this;
    if (fromThisBlock) {
        nameRunningFileAgain();
    } else {
        incRefCount();
        previous = smCurrentCodeBlock;
        becomeCurrent(this);
    }
    gStringStack.clearScratch();
    interpret(r, ops);
    if (withFrame) {
        leaveFunction(r, packageName, timed, startMs);
    } else {
        freeGlobalTables();
    }
    if (fromThisBlock) {
        nameRunningFileAgain();
        return;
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
    if (!r.checkEach && bindsInSlots(ip)) {
        ConsoleArguments args(static_cast<S32>(argc), argv, integers ? integers->values : nullptr,
                              integers ? integers->mask : 0);
        bindArgumentsInSlots(*r.frame, r.locals, mCode + parametersIp, r.localSlots + parametersIp,
                             bound, args);
        bound = 0;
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

namespace {

// A call from native code run as runFrom runs it: integer arguments are bound by their
// integers, and the trace shows the texts.
const char* runFromArguments(const Namespace::Entry& entry, ConsoleArguments& args) {
    S32 argc = args.count();
    StringStack::ArgumentIntegers integers;
    // Bit i for argv[i]: the name is no argument, and none beyond the callee's count.
    U32 mask = argc <= S32(StringStack::MaxArgs) + 1 ? args.integerMask() & ~1u : 0;
    integers.mask = mask == 0 ? 0 : mask & ((1u << argc) - 1u);
    for (U32 bits = integers.mask; bits != 0; bits &= bits - 1) {
        S32 i = __builtin_ctz(bits);
        integers.values[i] = args.integer(i);
    }
    const char** argv = integers.mask == 0 || gEvalState.traceOn() ? args.texts()
                                                                   : args.textsBesideIntegers();
    return entry.codeBlock->runFrom(entry.codeOffset, entry.name, entry.owner,
                                    static_cast<U32>(argc), argv, false, entry.package,
                                    &integers);
}

} // namespace

const char* CodeBlock::runWithArguments(const Namespace::Entry& entry, ConsoleArguments& args) {
    AssertFatal(gEvalState.onMainThread(), "CodeBlock::runFrom: script runs on the main thread");
    U32 argc = static_cast<U32>(args.count());
    U32 ip = entry.codeOffset;
    if (gEvalState.traceOn() || argc > StringStack::MaxArgs + 1 || !bindsInSlotsOnceChecked(ip)) {
        return runFromArguments(entry, args);
    }
    runBound(entry, entry.name, false,
             [&](Dictionary& frame, Dictionary::Entry** locals, const CodeWord* names,
                 const U16* slots, U32 declared) {
                 U32 bound = argc - 1 < declared ? argc - 1 : declared;
                 bindArgumentsInSlots(frame, locals, names, slots, bound, args);
             });
    return args.resultMayStayHeld() ? gStringStack.currentTextPlace()
                                    : gStringStack.getStringValue();
}
