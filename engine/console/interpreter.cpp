// The interpreter's dispatch loop and the instructions on numbers, variables and texts;
// objects and fields are in interpreterObjects.cpp, calls in interpreterCalls.cpp.
#include "console/interpreter.h"

#include "console/consoleObject.h"
#include "console/consoleVariables.h"
#include "console/callStack.h"
#include "console/dictionary.h"
#include "console/codeBlockRuns.h"
#include "console/elementTable.h"
#include "console/interpreterPlace.h"
#include "console/interpreterRuns.h"
#include "console/scriptEvalState.h"
#include "console/scriptInterrupts.h"
#include "console/scriptNumbers.h"
#include "console/taggedStringHook.h"
#include "core/log.h"
#include "platform/platformAssert.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

#include <cmath>
#include <cstdarg>
#include <type_traits>

namespace Interpreter {

ValueStack<U32> gIntStack("the integer stack overflowed", "the integer stack underflowed");
ValueStack<F64> gFloatStack("the float stack overflowed", "the float stack underflowed");

U32 gNestedRuns = 0;

namespace {

// The fault ending the running scripts; cleared when the outermost run ends.
const char* gFault = nullptr;
bool gFaultReported = false;

} // namespace

void raiseFault(const char* reason) {
    if (!gFault) {
        gFault = reason;
        ScriptInterrupts::raise(ScriptInterrupts::Fault);
    }
}

// A number becomes the current text held as that number, as its entry would write it.
void loadVariableText(Dictionary::Entry* variable) {
    if (!variable) {
        gStringStack.setStringValue("");
    } else if (variable->type == Dictionary::Entry::TypeInt) {
        gStringStack.setIntegerNumber(variable->intValue);
    } else if (variable->type == Dictionary::Entry::TypeFloat) {
        gStringStack.setFloatValue(variable->floatValue);
    } else if (variable->type == Dictionary::Entry::TypeString && variable->textIsInteger) {
        gStringStack.setIntegerNumber(variable->textInteger); // the same text
    } else if (variable->type == Dictionary::Entry::TypeString && variable->textUnwritten) {
        gStringStack.setFloatText(variable->textFloat);
    } else if (variable->type == Dictionary::Entry::TypeString) {
        gStringStack.setStringValueN(variable->stringValue, variable->textLength);
    } else {
        gStringStack.setStringValue(variable->getStringValue());
    }
}

void logAt(const Registers& r, U32 level, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    CodeBlock::logAtV(r.block, r.opIp, level, format, arguments);
    va_end(arguments);
}

void endNestingTooDeep(const Registers& r) {
    if (gFault) {
        return;
    }
    Con::logErrorIn(Con::LogSystem::Script,
                    "CodeBlock::interpret: %s: calls nested deeper than %u; the script ends",
                    r.block->getFileLine(r.ip), MaxNestedRuns);
    raiseFault("calls nested too deep");
    gFaultReported = true;
}

void endOutermostRun() {
    if (gFault && !gFaultReported) {
        Con::logErrorIn(Con::LogSystem::Script, "CodeBlock::interpret: %s; the script ends",
                        gFault);
    }
    gFault = nullptr;
    ScriptInterrupts::clear(ScriptInterrupts::Fault);
    gFaultReported = false;
    gStringStack.clearOverflow();
}

namespace {

void reportFault(const Registers& r) {
    if (gFaultReported) {
        return;
    }
    gFaultReported = true;
    Con::logErrorIn(Con::LogSystem::Script, "CodeBlock::interpret: %s: %s; the script ends",
                    r.block->getFileLine(r.opIp), gFault);
}

// Checked before every instruction but the second of a fused pair (below): the stop flag,
// faults, and, unless the block's code is known to be sound, whether the words at ip make
// a whole instruction inside the code.
bool mustLeaveChecked(Registers& r) {
    if (ScriptInterrupts::stopRequested()) {
        return true;
    }
    if (gStringStack.overflowed()) {
        raiseFault("the string stack overflowed");
    }
    if (!gFault && r.checkEach && instructionSize(r.code, r.codeSize, r.ip) == 0) {
        raiseFault(r.ip < r.codeSize ? "a word that is no whole instruction"
                                     : "the code ended without a return");
    }
    if (gFault) {
        reportFault(r);
        return true;
    }
    return false;
}

// Whether the next instruction of sound code may run without the checks of
// mustLeaveChecked: no stop request, exhausted text workspace or fault.
ENV_ALWAYS_INLINE bool mayRunOn() {
    return !ScriptInterrupts::any();
}

// Checked: the run's code is not known to be sound (the registers' checkEach).
template <bool Checked> ENV_ALWAYS_INLINE bool mustLeave(Registers& r, Place& p) {
    if (!Checked && mayRunOn()) {
        return false;
    }
    r.ip = p.ip;
    r.opIp = p.opIp;
    return mustLeaveChecked(r);
}

// ---- Variables --------------------------------------------------------------------------

bool warnsOfUndefined() {
    return Con::getVariableBool("$Con::WarnUndefinedVariables", false);
}

void reportUndefined(StringTableEntry name) {
    Con::logWarningIn(Con::LogSystem::Script, "Variable referenced before assignment: \"%s\". %s",
                      name, Con::getCallStackString(-1, nullptr, 0));
}

void warnUndefined(StringTableEntry name) {
    if (warnsOfUndefined()) {
        reportUndefined(name);
    }
}

// Globals begin with "$"; any other name is a local of the top call frame.
void selectVariable(StringTableEntry name, bool create) {
    AssertFatal(gEvalState.onMainThread(), "CodeBlock::interpret: script runs on the main thread");
    Dictionary::Entry* found = nullptr;
    if (name && name[0] == '$') {
        found = create ? gEvalState.globalVars.add(name) : gEvalState.globalVars.lookup(name);
    } else if (Dictionary* frame = gEvalState.topFrame()) {
        found = name ? (create ? frame->add(name) : frame->lookup(name)) : nullptr;
    } else if (create) {
        Con::logWarningIn(Con::LogSystem::Script,
                          "Accessing local variable in global scope... failed: %s",
                          name ? name : "");
    }
    if (!found && !create) {
        warnUndefined(name ? name : "");
    }
    gEvalState.currentVariable = found;
}

// Out of line: a loop over an array finds its elements in selectElement.
__attribute__((noinline)) void selectUntakenElement(Dictionary* table, StringTableEntry base,
                                                    S32 index, bool create) {
    bool byName = true;
    Dictionary::Entry* found = table ? table->element(base, index, create, &byName) : nullptr;
    if (byName) {
        selectVariable(gStringStack.getSTValue(), create);
        return;
    }
    // Named as interned, as a lookup by name names it: the table keeps the spelling it met
    // first.
    if (!found && warnsOfUndefined()) {
        reportUndefined(gStringStack.getSTValue());
    }
    gEvalState.currentVariable = found;
}

// The element of a name built in the texts: out of line, which keeps the instruction that
// asks for it small enough to run inline in the loop.
__attribute__((noinline)) void selectNamedElement(StringTableEntry base, S32 index,
                                                  bool create) {
    selectElement(base, index, create);
}

// OpSetCurVarArray and OpSetCurVarArrayCreate: the variable named by the current text.
void selectArrayVariable(bool create) {
    StringTableEntry base = nullptr;
    S32 index = 0;
    if (gStringStack.currentElement(&base, &index)) {
        selectNamedElement(base, index, create);
    } else {
        selectVariable(gStringStack.getSTValue(), create);
    }
}

// A local not yet found in its slot: defined there while the frame has entered no local
// under its name; else found in the frame, and in the slot from then on. Out of the
// dispatch loop: each local comes here once a call.
__attribute__((noinline)) void selectLocalOutOfSlot(Registers& r, StringTableEntry name,
                                                    U32 slot, bool create) {
    Dictionary::Entry*& local = r.locals[slot - 1];
    if (r.frame->slotsUnnamed()) {
        if (create) {
            local = r.frame->defineSlot(slot - 1, name);
        } else {
            warnUndefined(name);
        }
        gEvalState.currentVariable = local;
        return;
    }
    selectVariable(name, create);
    Dictionary::Entry* found = gEvalState.currentVariable;
    if (found && found->name == name) {
        local = found;
    }
}

// OpSetCurVar and OpSetCurVarCreate: a local with a slot is found there once defined.
ENV_ALWAYS_INLINE void selectNamedVariable(Registers& r, Place& p, bool create) {
    StringTableEntry name = takeIdent(p);
    U32 slot = r.localSlots ? r.localSlots[p.opIp] : 0;
    if (slot == 0 || slot > r.localCount) {
        selectVariable(name, create);
        return;
    }
    if (Dictionary::Entry* local = r.locals[slot - 1]) {
        gEvalState.currentVariable = local;
        return;
    }
    selectLocalOutOfSlot(r, name, slot, create);
}

ENV_ALWAYS_INLINE void loadVariableUInt(Place& p) {
    Dictionary::Entry* variable = gEvalState.currentVariable;
    p.ints.push(variable ? static_cast<U32>(variable->getIntValue()) : 0);
}

ENV_ALWAYS_INLINE void loadVariableFloat(Place& p) {
    Dictionary::Entry* variable = gEvalState.currentVariable;
    p.floats.push(variable ? variable->getFloatValue() : 0.0);
}

// A local holding an integer's text, the commonest, is loaded inline.
ENV_ALWAYS_INLINE void loadVariableString() {
    Dictionary::Entry* variable = gEvalState.currentVariable;
    if (variable && variable->textIsInteger && variable->type == Dictionary::Entry::TypeString) {
        gStringStack.setIntegerNumber(variable->textInteger);
        return;
    }
    loadVariableText(variable);
}

ENV_ALWAYS_INLINE void saveVariableUInt(Place& p) {
    if (Dictionary::Entry* variable = gEvalState.currentVariable) {
        variable->setIntValue(static_cast<S32>(p.ints.top()));
    }
}

ENV_ALWAYS_INLINE void saveVariableFloat(Place& p) {
    if (Dictionary::Entry* variable = gEvalState.currentVariable) {
        variable->setFloatValue(narrowToF32(p.floats.top()));
    }
}

// A native variable's type may use the text area at the current text while it converts,
// so the text is first ended and kept below that area.
void saveVariableString() {
    Dictionary::Entry* variable = gEvalState.currentVariable;
    if (!variable) {
        return;
    }
    if (!variable->isNative()) {
        // A number's text is kept as its number, the digits written when first read.
        if (const S32* integer = gStringStack.heldOrMarkedInteger()) {
            variable->setIntegerText(*integer);
        } else if (const F64* number = gStringStack.heldFloat()) {
            variable->setFloatText(*number);
        } else {
            variable->setStringValue(gStringStack.getStringValue());
        }
        return;
    }
    const char* text = gStringStack.getStringValue();
    gStringStack.push();
    variable->setStringValue(text);
    gStringStack.rewind();
}

// ---- Fused pairs ------------------------------------------------------------------------
// In sound code some instructions are run in the same turn as the one before them, which
// always runs first and can neither stop the run nor raise a fault the second would not
// meet the same way: the use of a variable just selected, the object its text names, the
// drop of the value a store keeps, the jump on a comparison's result.

// Takes the instruction at ip when its opcode is op, making it the one being run.
ENV_ALWAYS_INLINE bool takeNext(Registers& r, U32 op) {
    if (r.checkEach || gFault || static_cast<U32>(r.code[r.ip]) != op) {
        return false;
    }
    r.opIp = r.ip++;
    return true;
}

ENV_ALWAYS_INLINE bool takeNext(const Registers& r, Place& p, U32 op) {
    if (r.checkEach || gFault || static_cast<U32>(p.code[p.ip]) != op) {
        return false;
    }
    p.opIp = p.ip++;
    return true;
}

// A comparison, and the jump on its result when one follows.
ENV_ALWAYS_INLINE void compareAndJump(const Registers& r, Place& p, U32 op) {
    compareTop(p, op);
    if (takeNext(r, p, OpJumpIfFalse)) {
        jumpIf(p, p.ints.pop() == 0);
    } else if (takeNext(r, p, OpJumpIfTrue)) {
        jumpIf(p, p.ints.pop() != 0);
    }
}

// Whether the instruction at ip is op and may run in this turn (see takeNext).
ENV_ALWAYS_INLINE bool nextIs(const Registers& r, const Place& p, U32 op) {
    return !r.checkEach && !gFault && static_cast<U32>(p.code[p.ip]) == op;
}

// In sound code, takes the instruction at ip when its opcode is op and mustLeave would let it
// run: it runs in the same turn, as if dispatched.
template <bool Checked> ENV_ALWAYS_INLINE bool takeNextChecked(Place& p, U32 op) {
    if (Checked || static_cast<U32>(p.code[p.ip]) != op || !mayRunOn()) {
        return false;
    }
    p.opIp = p.ip++;
    return true;
}

// After a step that made a text current: its push as an argument, or its return, when that
// follows, in the same turn. True when the run returned.
template <bool Checked> ENV_ALWAYS_INLINE bool passTextOn(Registers& r, Place& p) {
    if (takeNextChecked<Checked>(p, OpPush)) {
        gStringStack.push();
        return false;
    }
    if (takeNextChecked<Checked>(p, OpReturn)) {
        r.returned = true;
        return true;
    }
    return false;
}

// A float operation on the two floats on top. When OpFloatToString follows, its result
// becomes the current text in the same turn, without passing the stack, and its push or
// return follows too. True when the run returned.
template <bool Checked>
ENV_ALWAYS_INLINE bool floatOperationToText(Registers& r, Place& p, U32 op) {
    F64 left = p.floats.pop();
    F64 right = p.floats.pop();
    F64 value = combineFloats(op, left, right);
    // The conversion that ends an argument of a call of numbers leaves the number.
    bool endsNumberArgument = !Checked && p.ops[p.ip] == FusedCode::NumberArgument;
    if (endsNumberArgument || !takeNextChecked<Checked>(p, OpFloatToString)) {
        p.floats.push(value);
        return false;
    }
    setCurrentTextFloat(value);
    return passTextOn<Checked>(r, p);
}

// After a call: the conversion of its result to a number, when that follows, in the same
// turn; false when none does.
template <bool Checked> ENV_ALWAYS_INLINE bool convertCallResult(Place& p) {
    if (takeNextChecked<Checked>(p, OpStringToFloat)) {
        p.floats.push(gStringStack.getFloatValue());
        return true;
    }
    if (takeNextChecked<Checked>(p, OpStringToUInt)) {
        p.ints.push(static_cast<U32>(gStringStack.getIntValue()));
        return true;
    }
    return false;
}

void rewindText(const Registers& r, bool terminate);

// After the current object is set: the field named next, and its use when that follows at
// once, in the same turn: a number or text load, or the store of the text the object's name
// was built behind (which ends that name first).
void useObjectField(Registers& r) {
    if (!takeNext(r, OpSetCurField)) {
        return;
    }
    setCurrentField(r);
    switch (r.code[r.ip]) {
    case OpLoadFieldUInt:
        r.opIp = r.ip++;
        loadFieldUInt(r);
        return;
    case OpLoadFieldFloat:
        r.opIp = r.ip++;
        loadFieldFloat(r);
        return;
    case OpLoadFieldString:
        r.opIp = r.ip++;
        loadFieldString(r);
        return;
    case OpTerminateRewindString:
        break;
    default:
        return;
    }
    U32 save = static_cast<U32>(r.code[r.ip + 1]);
    if (save != OpSaveFieldUInt && save != OpSaveFieldFloat && save != OpSaveFieldString) {
        return;
    }
    r.opIp = r.ip++;
    rewindText(r, true);
    if (gFault || gStringStack.overflowed()) {
        return;
    }
    r.opIp = r.ip++;
    if (save == OpSaveFieldUInt) {
        saveFieldUInt(r);
    } else if (save == OpSaveFieldFloat) {
        saveFieldFloat(r);
    } else {
        saveFieldString(r);
    }
}

void setObjectAndField(Registers& r) {
    setCurrentObject(r);
    useObjectField(r);
}

void setNewObjectAndField(Registers& r) {
    setCurrentObjectNew(r);
    useObjectField(r);
}

// The load of a field found at once (useFoundField): a number's load leaves the id as the
// current text; a text load writes over it.
void loadFoundField(SimFieldDictionary::Entry* entry, U32 load, S32 id) {
    if (load == OpLoadFieldString) {
        // An entry whose digits are unwritten keeps its integer.
        if (entry->hasInteger) {
            gStringStack.setIntValue(entry->integer);
        } else {
            gStringStack.setStringValueN(entry->value, entry->length);
        }
        return;
    }
    gStringStack.setIntValueDeferred(id);
    if (load == OpLoadFieldUInt) {
        gIntStack.push(static_cast<U32>(SimFieldDictionary::integerOf(entry)));
    } else {
        gFloatStack.push(SimFieldDictionary::floatOf(entry));
    }
}

// The store of a field found at once (useFoundField), from OpTerminateRewindString at
// r.opIp, which ends the id's text unread: an integer's text goes into the entry, any other
// text is stored by name as OpSaveFieldString stores it.
void storeFoundField(Registers& r, SimFieldDictionary::Entry* entry) {
    rewindText(r, true);
    if (gFault || gStringStack.overflowed()) {
        return;
    }
    r.opIp = r.ip++;
    if (const S32* integer = gStringStack.currentInteger()) {
        SimFieldDictionary::setEntryInteger(entry, *integer);
    } else {
        saveFieldString(r);
    }
}

// OpSetCurObject of the object of id (the current text), OpSetCurField and the field's use,
// at ip, in one step, when the field is the one found lately (SimObject::getFoundField):
// its load, or the store of the text the id was built behind ("%object.field = <text>" as
// compiled: OpTerminateRewindString and OpSaveFieldString). Everything is left as those
// instructions leave it. False, with nothing done, for any other instructions or field. The
// id's text must fit the workspace: it is made current only where something may read it.
bool useFoundField(Registers& r, S32 id) {
    const CodeWord* code = r.code;
    U32 ip = r.ip;
    if (static_cast<U32>(code[ip]) != OpSetCurObject ||
        static_cast<U32>(code[ip + 1]) != OpSetCurField) {
        return false;
    }
    U32 use = static_cast<U32>(code[ip + 3]);
    bool store = use == OpTerminateRewindString;
    if (store ? static_cast<U32>(code[ip + 4]) != OpSaveFieldString
              : use != OpLoadFieldString && use != OpLoadFieldUInt && use != OpLoadFieldFloat) {
        return false;
    }
    SimObject* object = Sim::lookupObjectById(static_cast<SimObjectId>(id));
    StringTableEntry name = wordIdent(code[ip + 2]);
    SimFieldDictionary::Entry* entry = object ? object->getFoundField(name) : nullptr;
    if (!entry) {
        return false;
    }
    r.currentObject = object;
    setCurrentFieldName(r, name);
    r.opIp = ip + 3;
    r.ip = ip + 4;
    if (store) {
        storeFoundField(r, entry);
    } else {
        loadFoundField(entry, use, id);
    }
    return true;
}

// The text of a variable just selected, and the object it names, which the next
// instruction asks for: a variable holding a non-negative integer's text names the object
// of that id, found by the id, and the digits are only written if something reads them.
void loadVariableAndObject(Registers& r) {
    Dictionary::Entry* variable = gEvalState.currentVariable;
    S32 id = 0;
    bool byId = variable && variableObjectId(variable, &id);
    if (byId && !r.checkEach && !gFault && !gStringStack.overflowed() &&
        gStringStack.fitsNumber() && useFoundField(r, id)) {
        return;
    }
    if (byId) {
        gStringStack.setIntValueDeferred(id);
    } else {
        loadVariableString();
    }
    if (gStringStack.overflowed() || !takeNext(r, OpSetCurObject)) {
        return;
    }
    if (byId) {
        setCurrentObjectById(r, static_cast<SimObjectId>(id));
    } else {
        setCurrentObject(r);
    }
    useObjectField(r);
}

// OpUIntToString, and in sound code the store of its text in a field of the object an
// integer local names (FusedCode::storesInLocalObjectField), in the same turn: the local's digits,
// which the store would write behind the number's text and cut off again unread, are not
// written, and the number's own digits only when something reads them. The drop of the
// store's result, which does nothing, follows in the same turn as the loop would run it.
template <bool StoreChecked> void storeIntegerText(Registers& r, U32 value) {
    U32 ip = r.ip;
    Dictionary::Entry* variable = nullptr;
    if (!gFault && (StoreChecked || (!r.checkEach && FusedCode::storesInLocalObjectField(
                                                        r.code, r.codeSize, ip)))) {
        variable = r.localSlots ? slotLocal(r, ip + 1) : nullptr;
    }
    S32 id = 0;
    if (!variable || !variableObjectId(variable, &id)) {
        gStringStack.setIntValue(static_cast<S32>(value));
        return;
    }
    gStringStack.setIntValueDeferred(static_cast<S32>(value));
    if (gStringStack.overflowed() || !gStringStack.roomForNumberBehind()) {
        return;
    }
    gEvalState.currentVariable = variable;
    setCurrentObjectById(r, static_cast<SimObjectId>(id));
    r.opIp = ip + 5;
    r.ip = ip + 6;
    setCurrentField(r);
    r.opIp = ip + 8;
    r.ip = ip + 9;
    saveFieldString(r);
    if (r.ip < r.codeSize && static_cast<U32>(r.code[r.ip]) == OpStringToNone &&
        !ScriptInterrupts::any()) {
        r.opIp = r.ip++;
    }
}

void uintToStringAndStore(Registers& r) {
    storeIntegerText<false>(r, gIntStack.pop());
}

// The end of an argument of a call of numbers, at p.opIp: a number stays on its stack, a
// local is noted; its OpPush is taken too.
ENV_ALWAYS_INLINE void takeNumberArgument(Registers& r, Place& p) {
    if (static_cast<U32>(p.code[p.opIp]) == OpLoadVarString &&
        r.numberLocalCount < FusedCode::MaxNumberArguments) {
        r.numberLocals[r.numberLocalCount++] = gEvalState.currentVariable;
    }
    p.opIp = p.ip++;
}

// A first argument of a call of numbers read as a field's text (FusedCode::NumberFieldText)
// in one step, when the variable selected at r.opIp is a local in its slot naming its object
// by id and the field is one found lately: the field's integer, or its text when short, is
// kept aside as keepFieldTextArgument keeps it, and the variable, object and field are left
// current as the instructions leave them. Their text, the object's id, is not written: the
// text current before the call is made current again before anything reads it. False,
// with nothing done, otherwise: the instructions then run one by one.
bool readFieldTextArgument(Registers& r) {
    U32 ip = r.opIp;
    Dictionary::Entry* local = slotLocal(r, ip);
    S32 id = 0;
    if (!local || !variableObjectId(local, &id)) {
        return false;
    }
    SimObject* object = Sim::lookupObjectById(static_cast<SimObjectId>(id));
    StringTableEntry name = wordIdent(r.code[ip + 5]);
    SimFieldDictionary::Entry* entry = object ? object->getFoundField(name) : nullptr;
    if (!entry) {
        return false;
    }
    FieldTextArgument& kept = r.fieldText;
    if (entry->hasInteger) {
        kept.isInteger = true;
        kept.integer = entry->integer;
    } else {
        U32 length = stringLength(entry->value);
        if (length >= FieldTextArgument::TextBytes) {
            return false;
        }
        kept.isInteger = false;
        memoryCopy(kept.text, entry->value, length + 1);
    }
    gEvalState.currentVariable = local;
    r.currentObject = object;
    setCurrentFieldName(r, name);
    r.opIp = ip + FusedCode::FieldTextArgumentSize - 1;
    r.ip = ip + FusedCode::FieldTextArgumentSize;
    return true;
}

// Runs the use of the variable just selected in the same turn.
ENV_ALWAYS_INLINE void useSelectedVariable(Registers& r, Place& p) {
    if (r.checkEach) {
        return;
    }
    switch (p.code[p.ip]) {
    case OpLoadVarUInt:
        p.opIp = p.ip++;
        loadVariableUInt(p);
        return;
    case OpLoadVarFloat:
        p.opIp = p.ip++;
        loadVariableFloat(p);
        return;
    case OpLoadVarString:
        if (p.ops && p.ops[p.ip] == FusedCode::NumberArgument) {
            p.opIp = p.ip++;
            takeNumberArgument(r, p);
            return;
        }
        p.opIp = p.ip++;
        if (nextIs(r, p, OpSetCurObject)) {
            runOutOfLine(r, p, loadVariableAndObject);
        } else {
            loadVariableString();
        }
        return;
    case OpSaveVarUInt:
        p.opIp = p.ip++;
        saveVariableUInt(p);
        if (takeNext(r, p, OpUIntToNone)) {
            p.ints.pop();
        }
        return;
    case OpSaveVarFloat:
        p.opIp = p.ip++;
        saveVariableFloat(p);
        if (takeNext(r, p, OpFloatToNone)) {
            p.floats.pop();
        }
        return;
    case OpSaveVarString:
        p.opIp = p.ip++;
        saveVariableString();
        takeNextChecked<false>(p, OpStringToNone); // which does nothing
        return;
    default:
        return;
    }
}

// The texts of an element's name when a step runs out of room: its instructions' steps one
// by one, the run ending after the one that ran out, as it would. False when it did.
bool buildElementName(Place& p, StringTableEntry base, S32 index, Dictionary::Entry* local) {
    U32 ip = p.opIp;
    auto stoppedAfter = [&](U32 opIp, U32 nextIp) {
        if (!gStringStack.overflowed()) {
            return false;
        }
        p.opIp = opIp;
        p.ip = nextIp;
        return true;
    };
    gStringStack.setIdentText(base);
    if (stoppedAfter(ip, ip + 2)) {
        return false;
    }
    gStringStack.advance();
    if (stoppedAfter(ip + 2, ip + 3)) {
        return false;
    }
    gEvalState.currentVariable = local;
    gStringStack.setIntValue(index);
    if (stoppedAfter(ip + 5, ip + 6)) {
        return false;
    }
    gStringStack.rewind();
    return true;
}

// An array element numbered by a local (FusedCode::SelectElement): the base's identifier, the
// local's integer behind it and the element they name. The texts are left as the
// instructions leave them; the element is found by base and number without reading its
// name back.
template <bool Create> bool selectElementOfLocal(Registers& r, Place& p) {
    U32 ip = p.opIp;
    Dictionary::Entry* local = slotLocal(r, ip + 3);
    StringTableEntry base = wordIdent(p.code[ip + 1]);
    S32 index = 0;
    if (!local || !base || !localIntegerText(local, &index)) {
        return false;
    }
    if (gStringStack.setElementName(base, index)) {
        gEvalState.currentVariable = local;
    } else if (!buildElementName(p, base, index, local)) {
        return true;
    }
    p.opIp = ip + 7;
    p.ip = ip + 8;
    selectElement(base, index, Create);
    return true;
}

// ---- Texts and constants ----------------------------------------------------------------

// Rewinds and compares pop a text this run pushed; anything else is not sound code.
bool canPopText(const Registers& r) {
    if (gStringStack.startCount() > r.stringMark.startCount) {
        return true;
    }
    raiseFault("a text was popped that the run did not push");
    return false;
}

void rewindText(const Registers& r, bool terminate) {
    if (!canPopText(r)) {
        return;
    }
    if (terminate) {
        gStringStack.rewindTerminate();
    } else {
        gStringStack.rewind();
    }
}

ENV_ALWAYS_INLINE void compareTexts(const Registers& r, Place& p) {
    if (canPopText(r)) {
        p.ints.push(gStringStack.compare());
    }
}

// A constant of the string table in use; null, with a fault, for an offset outside it.
char* stringConstant(Registers& r) {
    U32 offset = takeWord(r);
    if (offset >= r.stringsSize) {
        raiseFault("a string constant outside its table");
        return nullptr;
    }
    return r.strings + offset;
}

// A constant that is an integer's text is kept as that integer, its digits written when
// read.
void loadString(Registers& r) {
    const char* constant = stringConstant(r);
    S32 integer = 0;
    if (constant && integerOfText(constant, &integer)) {
        gStringStack.setIntValue(integer);
    } else if (constant) {
        gStringStack.setStringValue(constant);
    }
}

ENV_ALWAYS_INLINE void loadFloat(const Registers& r, Place& p) {
    U32 index = takeWord(p);
    if (index >= r.floatCount) {
        raiseFault("a float constant outside its table");
        return;
    }
    p.floats.push(r.floats[index]);
}

// The first run at a tagged constant interns it in the tagged-string table and writes its
// run-time form (byte 1 and the decimal id) over it; the instruction then becomes a plain
// load. Without a table the constant reads as written, and is tagged once there is one.
void tagString(Registers& r) {
    U32 offset = static_cast<U32>(r.code[r.ip]);
    char* constant = stringConstant(r);
    if (!constant) {
        return;
    }
    if (constant[0] != 1) {
        U32 id = 0;
        if (!Con::internTaggedString(constant, &id)) {
            logAt(r, Con::LevelWarn, "no tagged-string table; \"%s\" stays untagged", constant);
            gStringStack.setStringValue(constant);
            return;
        }
        // An id that does not fit the reserved bytes is logged; the text stays as written.
        CodeBlock::storeTagId(r.strings, r.stringsSize, offset, id);
    }
    r.code[r.opIp] = OpLoadImmString;
    gStringStack.setStringValue(constant);
}

// ---- Conversions ------------------------------------------------------------------------

ENV_ALWAYS_INLINE void floatToString(Place& p) {
    setCurrentTextFloat(p.floats.pop());
}

ENV_ALWAYS_INLINE void uintToString(Place& p) {
    gStringStack.setIntegerNumber(static_cast<S32>(p.ints.pop()));
}

} // namespace

} // namespace Interpreter

namespace Interpreter {

namespace {

// A run taken in one step (the step is false when it cannot be: its instructions then run
// one by one), and whether the next instruction may skip the checks after it. A run with a
// jump never lets it.
#define ENV_RUN(kind, step, quietAfter)                                                            \
    case kind:                                                                                     \
        if (!(step)) {                                                                             \
            goto unfused;                                                                          \
        }                                                                                          \
        quiet = quietAfter;                                                                        \
        break;
// Runs with an element or a field touch texts (the next instruction is checked) and are run
// apart, which keeps the loop small.
#define ENV_PAIR_RUN(kind, right, left, ...)                                                       \
    ENV_RUN(kind, (takeRun<FusedCode::right, FusedCode::left, __VA_ARGS__>(r, p)),                \
            !runsApart(FusedCode::right, FusedCode::left))
#define ENV_COMPARE_RUN(right, left)                                                               \
    ENV_RUN(FusedCode::compareKind(FusedCode::right, FusedCode::left),                             \
            (takeRun<FusedCode::right, FusedCode::left,                                            \
                     compareOperands<FusedCode::right, FusedCode::left>>(r, p)),                   \
            false)
#define ENV_ARITHMETIC_RUN(result, right, left)                                                    \
    ENV_PAIR_RUN(FusedCode::arithmeticKind(FusedCode::result, FusedCode::right, FusedCode::left),  \
                 right, left, combineOperands<FusedCode::result, FusedCode::right, FusedCode::left>)
// An integer run stored in a field writes texts and stores through the object: it is run
// apart too.
#define ENV_CONSTANT_INTEGER_RUN(load, result, right, left)                                        \
    ENV_RUN(FusedCode::constantIntegerKind(load, FusedCode::result),                               \
            (takeRun<FusedCode::right, FusedCode::left,                                            \
                     constantIntegerOperation<load, FusedCode::result>,                            \
                     FusedCode::runsApart(FusedCode::right, FusedCode::left) ||                    \
                         FusedCode::result == FusedCode::StoreInField>(r, p)),                     \
            !FusedCode::runsApart(FusedCode::right, FusedCode::left) &&                            \
                FusedCode::result != FusedCode::StoreInField)
#define ENV_CONSTANT_INTEGER_LOAD_RUNS(load, right, left)                                          \
    ENV_CONSTANT_INTEGER_RUN(load, PushInteger, right, left)                                       \
    ENV_CONSTANT_INTEGER_RUN(load, StoreInLocal, right, left)                                      \
    ENV_CONSTANT_INTEGER_RUN(load, StoreInField, right, left)
#define ENV_CONSTANT_INTEGER_RUNS(right, left)                                                     \
    ENV_CONSTANT_INTEGER_LOAD_RUNS(FusedCode::pairOf(FusedCode::right, FusedCode::left), right,    \
                                   left)
// A step and comparison of each comparison and jump (FusedCode::stepThenCompareKind).
#define ENV_STEP_THEN_COMPARE_RUN(right, comparison, whenTrue)                                     \
    ENV_RUN(FusedCode::stepThenCompareKind(FusedCode::right, comparison, whenTrue),                \
            (stepThenCompare<FusedCode::right, comparison, whenTrue>(r, p)), false)
#define ENV_STEP_THEN_COMPARE_JUMPS(right, comparison)                                             \
    ENV_STEP_THEN_COMPARE_RUN(right, comparison, false)                                            \
    ENV_STEP_THEN_COMPARE_RUN(right, comparison, true)
#define ENV_STEP_THEN_COMPARE_RUNS(right)                                                          \
    ENV_STEP_THEN_COMPARE_JUMPS(right, OpCmpEq)                                                    \
    ENV_STEP_THEN_COMPARE_JUMPS(right, OpCmpGreater)                                               \
    ENV_STEP_THEN_COMPARE_JUMPS(right, OpCmpGreaterEq)                                             \
    ENV_STEP_THEN_COMPARE_JUMPS(right, OpCmpLess)                                                  \
    ENV_STEP_THEN_COMPARE_JUMPS(right, OpCmpLessEq)                                                \
    ENV_STEP_THEN_COMPARE_JUMPS(right, OpCmpNotEq)
static_assert(OpCmpNotEq - OpCmpEq + 1 == FusedCode::ComparisonCount,
              "every comparison has its step and comparison runs");
// A whole integer statement on locals with the operations its kind carries
// (FusedCode::integerStatementKind).
#define ENV_INTEGER_STATEMENT_RUN(arithmetic, integer)                                             \
    ENV_RUN(FusedCode::integerStatementKind(arithmetic, integer),                                  \
            (constantIntegerOperation<FusedCode::pairOf(FusedCode::Local, FusedCode::Local),       \
                                      FusedCode::StoreInLocal, arithmetic, integer>(r, p)),        \
            true)
#define ENV_INTEGER_STATEMENT_RUNS(arithmetic)                                                     \
    ENV_INTEGER_STATEMENT_RUN(arithmetic, OpMod)                                                   \
    ENV_INTEGER_STATEMENT_RUN(arithmetic, OpBitAnd)
// Every pair of operands a run takes (FusedCode::pairOf).
#define ENV_OPERAND_PAIRS(run, ...)                                                                \
    run(__VA_ARGS__ Const, Local)                                                                  \
    run(__VA_ARGS__ Local, Const)                                                                  \
    run(__VA_ARGS__ Local, Local)                                                                  \
    run(__VA_ARGS__ Element, Local)                                                                \
    run(__VA_ARGS__ Local, Element)                                                                \
    run(__VA_ARGS__ Element, Const)                                                                \
    run(__VA_ARGS__ Const, Element)                                                                \
    run(__VA_ARGS__ Field, Local)                                                                  \
    run(__VA_ARGS__ Local, Field)                                                                  \
    run(__VA_ARGS__ Field, Const)                                                                  \
    run(__VA_ARGS__ Const, Field)                                                                  \
    run(__VA_ARGS__ Field, Field)
#define ENV_ARITHMETIC_RUNS(result) ENV_OPERAND_PAIRS(ENV_ARITHMETIC_RUN, result, )

// Every pair a run takes has its cases: a kind without one would be skipped unrun.
#define ENV_PAIR_ENTRY(right, left) FusedCode::pairOf(FusedCode::right, FusedCode::left),
constexpr U32 DispatchedPairs[] = {ENV_OPERAND_PAIRS(ENV_PAIR_ENTRY)};
#undef ENV_PAIR_ENTRY
constexpr bool dispatchesEveryPairTaken() {
    for (U32 right = 0; right < FusedCode::SourceCount; ++right) {
        for (U32 left = 0; left < FusedCode::SourceCount; ++left) {
            U32 taken = FusedCode::pairOf(FusedCode::Source(right), FusedCode::Source(left));
            bool dispatched = false;
            for (U32 pair : DispatchedPairs) {
                dispatched = dispatched || pair == taken;
            }
            if (dispatched != FusedCode::takesPair(FusedCode::Source(right),
                                                   FusedCode::Source(left))) {
                return false;
            }
        }
    }
    return true;
}
static_assert(dispatchesEveryPairTaken(), "the runs dispatched are the pairs taken");
// An arithmetic run whose result becomes the current text: its push or its return follows in
// the same turn.
#define ENV_ARITHMETIC_TEXT_RUN(right, left)                                                       \
    case FusedCode::arithmeticKind(FusedCode::SetText, FusedCode::right, FusedCode::left):         \
        if (!takeRun<FusedCode::right, FusedCode::left,                                            \
                     combineOperands<FusedCode::SetText, FusedCode::right, FusedCode::left>>(r,    \
                                                                                             p)) { \
            goto unfused;                                                                          \
        }                                                                                          \
        if (passTextOn<Checked>(r, p)) {                                                           \
            return;                                                                                \
        }                                                                                          \
        break;

// An arithmetic run whose result's text is stored in a field: run apart, as runs on fields
// are. Only pairs with a field make such runs.
#define ENV_TEXT_IN_FIELD_RUN(right, left)                                                         \
    ENV_RUN(FusedCode::arithmeticKind(FusedCode::TextInField, FusedCode::right, FusedCode::left),  \
            (runOutOfLine(r, p, runApart<textInField<FusedCode::right, FusedCode::left>>)), false)
#define ENV_TEXT_IN_FIELD_RUNS                                                                     \
    ENV_TEXT_IN_FIELD_RUN(Field, Local)                                                            \
    ENV_TEXT_IN_FIELD_RUN(Local, Field)                                                            \
    ENV_TEXT_IN_FIELD_RUN(Field, Const)                                                            \
    ENV_TEXT_IN_FIELD_RUN(Const, Field)                                                            \
    ENV_TEXT_IN_FIELD_RUN(Field, Field)

} // namespace

// Runs instructions until OpReturn, or until the run must end early. Checked runs dispatch
// on the code, the others on the block's operations. The place is this function's own, so
// that it lives in machine registers.
template <bool Checked> void runInstructions(Registers& r, const U8* ops) {
    Place p = {r.code, r.ip, r.opIp, gIntStack, gFloatStack, ops};
    // Set by a run on numbers and locals of sound code, which neither touches texts nor
    // meets a fault: the next instruction needs no check (the stop flag is read at every
    // jump).
    bool quiet = false;
    while (quiet || !mustLeave<Checked>(r, p)) {
        quiet = false;
        p.opIp = p.ip;
        // Sound code's operations are bytes: their switch needs no range check.
        typename std::conditional<Checked, U32, U8>::type op =
            Checked ? static_cast<U32>(p.code[p.ip]) : p.ops[p.ip];
        ++p.ip;
    dispatch:
        switch (op) {
        case OpFuncDecl:
            runOutOfLine(r, p, declareFunction);
            break;
        case OpCreateObject:
            runOutOfLine(r, p, createObject);
            break;
        case OpAddObject:
            runOutOfLine(r, p, addObject);
            break;
        case OpEndObject:
            runOutOfLine(r, p, endObject);
            break;
        case OpJumpIfFloatFalse:
            jumpIf(p, p.floats.pop() == 0.0);
            break;
        case OpJumpIfFalse:
            jumpIf(p, p.ints.pop() == 0);
            break;
        case OpJumpIfFloatTrue:
            jumpIf(p, p.floats.pop() != 0.0);
            break;
        case OpJumpIfTrue:
            jumpIf(p, p.ints.pop() != 0);
            break;
        case OpJumpIfFalseKeep:
            jumpKeeping(p, false);
            break;
        case OpJumpIfTrueKeep:
            jumpKeeping(p, true);
            break;
        case OpJump:
            p.ip = takeWord(p);
            break;
        case OpReturn:
        case OpInvalid:
            r.returned = true;
            return;
        case OpCmpEq:
            compareAndJump(r, p, OpCmpEq);
            break;
        case OpCmpGreater:
            compareAndJump(r, p, OpCmpGreater);
            break;
        case OpCmpGreaterEq:
            compareAndJump(r, p, OpCmpGreaterEq);
            break;
        case OpCmpLess:
            compareAndJump(r, p, OpCmpLess);
            break;
        case OpCmpLessEq:
            compareAndJump(r, p, OpCmpLessEq);
            break;
        case OpCmpNotEq:
            compareAndJump(r, p, OpCmpNotEq);
            break;
        case OpXor:
            integerOperation(p, OpXor);
            break;
        case OpMod:
            integerOperation(p, OpMod);
            break;
        case OpBitAnd:
            integerOperation(p, OpBitAnd);
            break;
        case OpBitOr:
            integerOperation(p, OpBitOr);
            break;
        case OpShiftRight:
            integerOperation(p, OpShiftRight);
            break;
        case OpShiftLeft:
            integerOperation(p, OpShiftLeft);
            break;
        case OpAnd:
            integerOperation(p, OpAnd);
            break;
        case OpOr:
            integerOperation(p, OpOr);
            break;
        case OpNot:
            p.ints.setTop(p.ints.top() == 0);
            break;
        case OpNotFloat:
            p.ints.push(p.floats.pop() == 0.0);
            break;
        case OpComplement:
            p.ints.setTop(~p.ints.top());
            break;
        case OpAdd:
            if (floatOperationToText<Checked>(r, p, OpAdd)) {
                return;
            }
            break;
        case OpSub:
            if (floatOperationToText<Checked>(r, p, OpSub)) {
                return;
            }
            break;
        case OpMul:
            if (floatOperationToText<Checked>(r, p, OpMul)) {
                return;
            }
            break;
        case OpDiv:
            if (floatOperationToText<Checked>(r, p, OpDiv)) {
                return;
            }
            break;
        case OpNeg:
            p.floats.setTop(-p.floats.top());
            break;
        case OpSetCurVar: {
            selectNamedVariable(r, p, false);
            useSelectedVariable(r, p);
            if (p.code[p.opIp] == OpLoadVarString && passTextOn<Checked>(r, p)) {
                return;
            }
            break;
        }
        case OpSetCurVarCreate: {
            selectNamedVariable(r, p, true);
            useSelectedVariable(r, p);
            break;
        }
        case OpSetCurVarArray:
            selectArrayVariable(false);
            break;
        case OpSetCurVarArrayCreate:
            selectArrayVariable(true);
            break;
        case OpLoadVarUInt:
            loadVariableUInt(p);
            break;
        case OpLoadVarFloat:
            loadVariableFloat(p);
            break;
        case OpLoadVarString:
            loadVariableString();
            if (passTextOn<Checked>(r, p)) {
                return;
            }
            break;
        case OpSaveVarUInt:
            saveVariableUInt(p);
            if (takeNext(r, p, OpUIntToNone)) {
                p.ints.pop();
            }
            break;
        case OpSaveVarFloat:
            saveVariableFloat(p);
            if (takeNext(r, p, OpFloatToNone)) {
                p.floats.pop();
            }
            break;
        case OpSaveVarString:
            saveVariableString();
            break;
        case OpSetCurObject:
            runOutOfLine(r, p, setObjectAndField);
            break;
        case OpSetCurObjectNew:
            runOutOfLine(r, p, setNewObjectAndField);
            break;
        case OpSetCurField:
            runOutOfLine(r, p, setCurrentField);
            break;
        case OpSetCurFieldArray:
            runOutOfLine(r, p, setCurrentFieldIndex);
            break;
        case OpLoadFieldUInt:
            runOutOfLine(r, p, loadFieldUInt);
            break;
        case OpLoadFieldFloat:
            runOutOfLine(r, p, loadFieldFloat);
            break;
        case OpLoadFieldString:
            runOutOfLine(r, p, loadFieldString);
            break;
        case OpSaveFieldUInt:
            runOutOfLine(r, p, saveFieldUInt);
            break;
        case OpSaveFieldFloat:
            runOutOfLine(r, p, saveFieldFloat);
            break;
        case OpSaveFieldString:
            runOutOfLine(r, p, saveFieldString);
            break;
        case OpStringToUInt:
            p.ints.push(static_cast<U32>(gStringStack.getIntValue()));
            break;
        case OpStringToFloat:
            p.floats.push(gStringStack.getFloatValue());
            break;
        case OpFloatToUInt:
            p.ints.push(truncateToU32Bits(p.floats.pop()));
            break;
        case OpFloatToString:
            floatToString(p);
            if (passTextOn<Checked>(r, p)) {
                return;
            }
            break;
        case OpFloatToNone:
            p.floats.pop();
            break;
        case OpUIntToFloat:
            p.floats.push(static_cast<F64>(p.ints.pop()));
            break;
        case OpUIntToString:
            if (p.ip + 9 <= r.codeSize && p.code[p.ip] == OpAdvanceString &&
                p.code[p.ip + 8] == OpSaveFieldString) {
                runOutOfLine(r, p, uintToStringAndStore);
            } else {
                uintToString(p);
                if (passTextOn<Checked>(r, p)) {
                    return;
                }
            }
            break;
        case OpUIntToNone:
            p.ints.pop();
            break;
        case OpLoadImmUInt:
            p.ints.push(takeWord(p));
            break;
        case OpLoadImmFloat:
            loadFloat(r, p);
            break;
        case OpTagToString:
            runOutOfLine(r, p, tagString);
            break;
        case OpLoadImmString:
            runOutOfLine(r, p, loadString);
            if (passTextOn<Checked>(r, p)) {
                return;
            }
            break;
        case FusedCode::IntegerText:
            gStringStack.setIntValue(r.block->integerConstant(p.ops[p.ip++]));
            if (passTextOn<Checked>(r, p)) {
                return;
            }
            break;
        case OpLoadImmIdent:
            gStringStack.setIdentText(takeIdent(p));
            break;
        case OpCallFuncResolve:
            runOutOfLine(r, p, resolveAndCall);
            break;
        case OpCallFunc:
            runOutOfLine(r, p, callFunction);
            // A result taken as a number is neither pushed nor returned.
            if (!convertCallResult<Checked>(p) && passTextOn<Checked>(r, p)) {
                return;
            }
            break;
        case FusedCode::NumberFrame:
            break; // the call of numbers opens no frame
        case FusedCode::NumberArgument:
            takeNumberArgument(r, p);
            break;
        case FusedCode::NumberFrameKeepingText:
            runOutOfLine(r, p, keepTextBeforeCall);
            break;
        case FusedCode::NumberFieldArgument:
            runOutOfLine(r, p, keepFieldTextArgument);
            break;
        case FusedCode::NumberCallKeepingText:
            takeBackTextBeforeCall(r);
            [[fallthrough]];
        case FusedCode::NumberCall:
            runOutOfLine(r, p, callNumbers, FusedCode::numberCallIndex(p.ops, p.opIp));
            if (!convertCallResult<Checked>(p) && passTextOn<Checked>(r, p)) {
                return;
            }
            break;
        case OpAdvanceString:
            gStringStack.advance();
            break;
        case OpAdvanceStringAppendChar:
            gStringStack.advanceChar(static_cast<char>(takeWord(p) & 0xFF));
            break;
        case OpAdvanceStringComma:
            gStringStack.advanceChar('_');
            break;
        case OpAdvanceStringNul:
            gStringStack.push();
            break;
        case OpRewindString:
            rewindText(r, false);
            break;
        case OpTerminateRewindString:
            rewindText(r, true);
            break;
        case OpCompareString:
            compareTexts(r, p);
            break;
        case OpPush:
            gStringStack.push();
            break;
        case OpPushFrame:
            gStringStack.pushFrame();
            break;
            ENV_RUN(FusedCode::LoadFloat, loadLocalFloat(r, p), true)
            ENV_RUN(FusedCode::LoadUInt, loadLocalUInt(r, p), true)
            ENV_RUN(FusedCode::StoreUInt, storeLocalUInt(r, p), true)
            ENV_RUN(FusedCode::StoreFloat, storeLocalFloat(r, p), true)
            ENV_RUN(FusedCode::IntegerStore, storeIntegerOperation(r, p), true)
            ENV_STEP_THEN_COMPARE_RUNS(Const)
            ENV_STEP_THEN_COMPARE_RUNS(Local)
            ENV_OPERAND_PAIRS(ENV_COMPARE_RUN)
            ENV_ARITHMETIC_RUNS(Push)
            ENV_ARITHMETIC_RUNS(PushToUInt)
            ENV_ARITHMETIC_RUNS(SaveCurrent)
            ENV_ARITHMETIC_RUNS(StoreLocal)
            ENV_OPERAND_PAIRS(ENV_ARITHMETIC_TEXT_RUN)
            ENV_TEXT_IN_FIELD_RUNS
            ENV_OPERAND_PAIRS(ENV_CONSTANT_INTEGER_RUNS)
            // A local's integer as the load: run inline, as a pair of locals is.
            ENV_CONSTANT_INTEGER_LOAD_RUNS(FusedCode::LocalUInt, Local, Local)
            ENV_INTEGER_STATEMENT_RUNS(OpAdd)
            ENV_INTEGER_STATEMENT_RUNS(OpSub)
            ENV_INTEGER_STATEMENT_RUNS(OpMul)
            ENV_INTEGER_STATEMENT_RUNS(OpDiv)
            ENV_RUN(FusedCode::NumberFieldText, runOutOfLine(r, p, readFieldTextArgument), false)
            ENV_RUN(FusedCode::SelectElement,
                    runOutOfLine(r, p, runApart<selectElementOfLocal<false>>), false)
            ENV_RUN(FusedCode::SelectElementCreate,
                    runOutOfLine(r, p, runApart<selectElementOfLocal<true>>), false)
        case FusedCode::ReadCode:
            op = static_cast<U32>(p.code[p.opIp]);
            if (op != FusedCode::ReadCode) {
                goto dispatch;
            }
            break;
        default:
            // OpStringToNone, OpBreak and the unused numbers do nothing.
            break;
        unfused:
            op = static_cast<U32>(p.code[p.opIp]);
            goto dispatch;
        }
    }
}

#undef ENV_TEXT_IN_FIELD_RUNS
#undef ENV_TEXT_IN_FIELD_RUN
#undef ENV_ARITHMETIC_TEXT_RUN
#undef ENV_STEP_THEN_COMPARE_RUNS
#undef ENV_INTEGER_STATEMENT_RUNS
#undef ENV_INTEGER_STATEMENT_RUN
#undef ENV_STEP_THEN_COMPARE_JUMPS
#undef ENV_STEP_THEN_COMPARE_RUN
#undef ENV_ARITHMETIC_RUNS
#undef ENV_OPERAND_PAIRS
#undef ENV_CONSTANT_INTEGER_RUNS
#undef ENV_CONSTANT_INTEGER_LOAD_RUNS
#undef ENV_CONSTANT_INTEGER_RUN
#undef ENV_PAIR_RUN
#undef ENV_ARITHMETIC_RUN
#undef ENV_COMPARE_RUN
#undef ENV_RUN

template void runInstructions<false>(Registers& r, const U8* ops);
template void runInstructions<true>(Registers& r, const U8* ops);

} // namespace Interpreter
