// The interpreter's dispatch loop and the instructions on numbers, variables and texts;
// objects and fields are in interpreterObjects.cpp, calls in interpreterCalls.cpp.
#include "console/interpreter.h"

#include "console/consoleObject.h"
#include "console/consoleVariables.h"
#include "console/callStack.h"
#include "console/dictionary.h"
#include "console/codeBlockRuns.h"
#include "console/scriptEvalState.h"
#include "console/scriptNumbers.h"
#include "console/taggedStringHook.h"
#include "core/log.h"
#include "platform/platformAssert.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

#include <cmath>
#include <cstdarg>

namespace Interpreter {

ValueStack<U32> gIntStack("the integer stack overflowed", "the integer stack underflowed");
ValueStack<F64> gFloatStack("the float stack overflowed", "the float stack underflowed");

namespace {

// The fault ending the running scripts; cleared when the outermost run ends.
const char* gFault = nullptr;
bool gFaultReported = false;
U32 gNestedRuns = 0;

} // namespace

void raiseFault(const char* reason) {
    if (!gFault) {
        gFault = reason;
    }
}

void setCurrentTextFloat(F64 value) {
    gStringStack.setFloatText(value);
}

void logAt(const Registers& r, U32 level, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    CodeBlock::logAtV(r.block, r.opIp, level, format, arguments);
    va_end(arguments);
}

namespace {

// ---- Runs -------------------------------------------------------------------------------

// One run: counts the nesting, and gives back the stacks as they were when the run ends
// early; the outermost run clears the fault once everything has ended.
class RunScope {
public:
    explicit RunScope(Registers& r)
        : mRegisters(r), mIntCount(gIntStack.size()), mFloatCount(gFloatStack.size()) {
        r.stringMark = gStringStack.mark();
        ++gNestedRuns;
        if (gNestedRuns > MaxNestedRuns && !gFault) {
            Con::logErrorIn(Con::LogSystem::Script,
                            "CodeBlock::interpret: %s: calls nested deeper than %u; the script "
                            "ends",
                            r.block->getFileLine(r.ip), MaxNestedRuns);
            raiseFault("calls nested too deep");
            gFaultReported = true;
        }
    }
    ~RunScope() {
        discardUnfinishedObjects(mRegisters);
        gEvalState.currentVariable = nullptr;
        if (!mRegisters.returned) {
            endEarly();
        }
        if (--gNestedRuns == 0) {
            reportUnlocatedFault();
            gFault = nullptr;
            gFaultReported = false;
            gStringStack.clearOverflow();
        }
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    void endEarly() {
        gIntStack.cutTo(mIntCount);
        gFloatStack.cutTo(mFloatCount);
        gStringStack.unwind(mRegisters.stringMark);
    }
    static void reportUnlocatedFault() {
        if (gFault && !gFaultReported) {
            Con::logErrorIn(Con::LogSystem::Script, "CodeBlock::interpret: %s; the script ends",
                            gFault);
        }
    }

    Registers& mRegisters;
    U32 mIntCount;
    U32 mFloatCount;
};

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
    if (scriptStopRequested()) {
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

// ---- The place in the code -------------------------------------------------------------

// Where the loop is: the instruction being run and the next word. The loop keeps it in a
// variable of its own, which never leaves it, so that the compiler holds it in machine
// registers rather than in memory between instructions; the registers' ip and opIp are
// written from it before any step runs out of line and read back after.
// The counts of the value stacks are kept there too, in the same way: every change is
// written through to the stack, so what runs out of line sees it whole, and the copies are
// read back after each step out of line (runs nested in it leave the stacks as they found
// them).
struct Place {
    CodeWord* code;
    U32 ip;
    U32 opIp;
    StackCursor<U32> ints;
    StackCursor<F64> floats;
    // What sound code run unchecked dispatches on (codeBlockRuns.h); null for code run checked.
    const U8* ops;

    void reloadStacks() {
        ints.reload();
        floats.reload();
    }
};

ENV_ALWAYS_INLINE U32 takeWord(Place& p) {
    return static_cast<U32>(p.code[p.ip++]);
}

ENV_ALWAYS_INLINE StringTableEntry takeIdent(Place& p) {
    return wordIdent(p.code[p.ip++]);
}

ENV_ALWAYS_INLINE void runOutOfLine(Registers& r, Place& p, void (*step)(Registers&)) {
    r.ip = p.ip;
    r.opIp = p.opIp;
    step(r);
    p.ip = r.ip;
    p.opIp = r.opIp;
    p.reloadStacks();
}

ENV_ALWAYS_INLINE bool mustLeave(Registers& r, Place& p) {
    if (!scriptStopRequested() && !gStringStack.overflowed() && !gFault && !r.checkEach) {
        return false;
    }
    r.ip = p.ip;
    r.opIp = p.opIp;
    return mustLeaveChecked(r);
}

// ---- Numbers ----------------------------------------------------------------------------

ENV_ALWAYS_INLINE U32 compareFloats(U32 op, F64 left, F64 right) {
    switch (op) {
    case OpCmpEq:
        return left == right;
    case OpCmpGreater:
        return left > right;
    case OpCmpGreaterEq:
        return left >= right;
    case OpCmpLess:
        return left < right;
    case OpCmpLessEq:
        return left <= right;
    default:
        return left != right;
    }
}

// Remainders by 0 and shifts by 32 or more give 0.
ENV_ALWAYS_INLINE U32 combineIntegers(U32 op, U32 left, U32 right) {
    switch (op) {
    case OpXor:
        return left ^ right;
    case OpMod:
        return right ? left % right : 0;
    case OpBitAnd:
        return left & right;
    case OpBitOr:
        return left | right;
    case OpShiftRight:
        return right < 32 ? left >> right : 0;
    case OpShiftLeft:
        return right < 32 ? left << right : 0;
    case OpAnd:
        return left && right;
    default:
        return left || right;
    }
}

// Division by 0 gives what IEEE 754 gives: an infinity of the quotient's sign, or NaN for
// 0 / 0 and NaN / 0.
F64 divideFloats(F64 left, F64 right) {
    if (right != 0.0) {
        return left / right;
    }
    if (left == 0.0 || std::isnan(left)) {
        return std::nan("");
    }
    bool negative = std::signbit(left) != std::signbit(right);
    return negative ? -HUGE_VAL : HUGE_VAL;
}

ENV_ALWAYS_INLINE F64 combineFloats(U32 op, F64 left, F64 right) {
    switch (op) {
    case OpAdd:
        return left + right;
    case OpSub:
        return left - right;
    case OpMul:
        return left * right;
    default:
        return divideFloats(left, right);
    }
}

// The left operand is on top, the right one below it.
ENV_ALWAYS_INLINE void compareTop(Place& p, U32 op) {
    F64 left = p.floats.pop();
    F64 right = p.floats.pop();
    p.ints.push(compareFloats(op, left, right));
}

ENV_ALWAYS_INLINE void integerOperation(Place& p, U32 op) {
    U32 left = p.ints.pop();
    U32 right = p.ints.pop();
    p.ints.push(combineIntegers(op, left, right));
}

ENV_ALWAYS_INLINE void floatOperation(Place& p, U32 op) {
    F64 left = p.floats.pop();
    F64 right = p.floats.pop();
    p.floats.push(combineFloats(op, left, right));
}

// ---- Jumps ------------------------------------------------------------------------------

ENV_ALWAYS_INLINE void jumpIf(Place& p, bool condition) {
    U32 target = takeWord(p);
    if (condition) {
        p.ip = target;
    }
}

// The integer on top stays when the jump is taken and is dropped otherwise.
ENV_ALWAYS_INLINE void jumpKeeping(Place& p, bool whenTrue) {
    U32 target = takeWord(p);
    if ((p.ints.top() != 0) == whenTrue) {
        p.ip = target;
    } else {
        p.ints.pop();
    }
}

// ---- Variables --------------------------------------------------------------------------

void warnUndefined(StringTableEntry name) {
    if (Con::getVariableBool("$Con::WarnUndefinedVariables", false)) {
        Con::logWarningIn(Con::LogSystem::Script,
                          "Variable referenced before assignment: \"%s\". %s", name,
                          Con::getCallStackString(-1, nullptr, 0));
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

// OpSetCurVar and OpSetCurVarCreate: a local with a slot is found there once found in
// the frame. True when it was found in its slot (nothing was looked up or logged).
ENV_ALWAYS_INLINE bool selectNamedVariable(Registers& r, Place& p, bool create) {
    StringTableEntry name = takeIdent(p);
    U32 slot = r.localSlots ? r.localSlots[p.opIp] : 0;
    if (slot == 0 || slot > r.localCount) {
        selectVariable(name, create);
        return false;
    }
    Dictionary::Entry*& local = r.locals[slot - 1];
    if (local && local->name == name) {
        gEvalState.currentVariable = local;
        return true;
    }
    selectVariable(name, create);
    Dictionary::Entry* found = gEvalState.currentVariable;
    if (found && found->name == name) {
        local = found;
    }
    return false;
}

// A call's parameters are in their slots from the start (a name bound twice keeps the
// entry of its last word, which is the one entry of that name).
void bindParameters(Registers& r, U32 parametersIp, U32 count,
                    Dictionary::Entry* const* parameters) {
    for (U32 i = 0; i < count; ++i) {
        U32 slot = r.localSlots[parametersIp + i];
        if (slot != 0 && slot <= r.localCount) {
            r.locals[slot - 1] = parameters[i];
        }
    }
}

ENV_ALWAYS_INLINE void loadVariableUInt(Place& p) {
    Dictionary::Entry* variable = gEvalState.currentVariable;
    p.ints.push(variable ? static_cast<U32>(variable->getIntValue()) : 0);
}

ENV_ALWAYS_INLINE void loadVariableFloat(Place& p) {
    Dictionary::Entry* variable = gEvalState.currentVariable;
    p.floats.push(variable ? variable->getFloatValue() : 0.0);
}

// A number is written straight as the current text, as its entry would write it.
void loadVariableString() {
    Dictionary::Entry* variable = gEvalState.currentVariable;
    if (!variable) {
        gStringStack.setStringValue("");
    } else if (variable->type == Dictionary::Entry::TypeInt) {
        gStringStack.setIntValue(variable->intValue);
    } else if (variable->type == Dictionary::Entry::TypeFloat) {
        gStringStack.setFloatValue(variable->floatValue);
    } else if (variable->type == Dictionary::Entry::TypeString && variable->textIsInteger) {
        gStringStack.setIntValue(variable->textInteger); // writes the same text
    } else if (variable->type == Dictionary::Entry::TypeString) {
        gStringStack.setStringValueN(variable->stringValue, variable->textLength);
    } else {
        gStringStack.setStringValue(variable->getStringValue());
    }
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
        if (const S32* integer = gStringStack.currentInteger()) {
            variable->setIntegerText(*integer);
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

// After an instruction that touched neither texts nor anything outside the run, whether
// the next may run without the checks of mustLeave: in sound code without a fault.
ENV_ALWAYS_INLINE bool runsQuietly(const Registers& r) {
    return !r.checkEach && !gFault;
}

// Whether the instruction at ip is op and may run in this turn (see takeNext).
ENV_ALWAYS_INLINE bool nextIs(const Registers& r, const Place& p, U32 op) {
    return !r.checkEach && !gFault && static_cast<U32>(p.code[p.ip]) == op;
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

// The text of a variable just selected, and the object it names, which the next
// instruction asks for: an integer variable's text is its decimal id when not negative, so
// its object is found by that id, and the digits are only written if something reads them.
void loadVariableAndObject(Registers& r) {
    Dictionary::Entry* variable = gEvalState.currentVariable;
    bool byId = variable && variable->type == Dictionary::Entry::TypeInt && variable->intValue >= 0;
    if (byId) {
        gStringStack.setIntValueDeferred(variable->intValue);
    } else {
        loadVariableString();
    }
    if (gStringStack.overflowed() || !takeNext(r, OpSetCurObject)) {
        return;
    }
    if (byId) {
        setCurrentObjectById(r, static_cast<SimObjectId>(variable->intValue));
    } else {
        setCurrentObject(r);
    }
    useObjectField(r);
}

// The local at its slot when the instruction at ip selects it (OpSetCurVar) and it was
// found there before; null otherwise.
Dictionary::Entry* localInSlot(const Registers& r, U32 ip) {
    U32 slot = r.localSlots ? r.localSlots[ip] : 0;
    if (slot == 0 || slot > r.localCount) {
        return nullptr;
    }
    Dictionary::Entry* local = r.locals[slot - 1];
    return local && local->name == wordIdent(r.code[ip + 1]) ? local : nullptr;
}

// Whether the words at ip store the text before them in a field of the object a local
// names: "%object.field = <number>" as compiled.
ENV_ALWAYS_INLINE bool storesInLocalObjectField(const CodeWord* code, U32 ip) {
    return code[ip] == OpAdvanceString && code[ip + 1] == OpSetCurVar &&
           code[ip + 3] == OpLoadVarString && code[ip + 4] == OpSetCurObject &&
           code[ip + 5] == OpSetCurField && code[ip + 7] == OpTerminateRewindString &&
           code[ip + 8] == OpSaveFieldString;
}

// OpUIntToString, and in sound code the store of its text in a field of the object an
// integer local names (storesInLocalObjectField), in the same turn: the local's digits,
// which the store would write behind the number's text and cut off again unread, are not
// written, and the number's own digits only when something reads them.
void uintToStringAndStore(Registers& r) {
    U32 value = gIntStack.pop();
    U32 ip = r.ip;
    Dictionary::Entry* variable = nullptr;
    if (!r.checkEach && !gFault && storesInLocalObjectField(r.code, ip)) {
        variable = localInSlot(r, ip + 1);
    }
    if (!variable || variable->type != Dictionary::Entry::TypeInt || variable->intValue < 0) {
        gStringStack.setIntValue(static_cast<S32>(value));
        return;
    }
    gStringStack.setIntValueDeferred(static_cast<S32>(value));
    if (gStringStack.overflowed() || !gStringStack.roomForNumberBehind()) {
        return;
    }
    gEvalState.currentVariable = variable;
    setCurrentObjectById(r, static_cast<SimObjectId>(variable->intValue));
    r.opIp = ip + 5;
    r.ip = ip + 6;
    setCurrentField(r);
    r.opIp = ip + 8;
    r.ip = ip + 9;
    saveFieldString(r);
}

// Runs the use of the variable just selected in the same turn. True when that was nothing,
// or a number load or store of a script variable (no native type's code ran).
ENV_ALWAYS_INLINE bool useSelectedVariable(Registers& r, Place& p) {
    if (r.checkEach) {
        return false;
    }
    Dictionary::Entry* variable = gEvalState.currentVariable;
    bool plain = variable && !variable->isNative();
    switch (p.code[p.ip]) {
    case OpLoadVarUInt:
        p.opIp = p.ip++;
        loadVariableUInt(p);
        return plain;
    case OpLoadVarFloat:
        p.opIp = p.ip++;
        loadVariableFloat(p);
        return plain;
    case OpLoadVarString:
        p.opIp = p.ip++;
        if (nextIs(r, p, OpSetCurObject)) {
            runOutOfLine(r, p, loadVariableAndObject);
        } else {
            loadVariableString();
        }
        return false;
    case OpSaveVarUInt:
        p.opIp = p.ip++;
        saveVariableUInt(p);
        if (takeNext(r, p, OpUIntToNone)) {
            p.ints.pop();
        }
        return plain;
    case OpSaveVarFloat:
        p.opIp = p.ip++;
        saveVariableFloat(p);
        if (takeNext(r, p, OpFloatToNone)) {
            p.floats.pop();
        }
        return plain;
    default:
        return true;
    }
}

// ---- Runs taken in one step -------------------------------------------------------------
// Each returns false, having changed nothing, when its run must go instruction by
// instruction (see codeBlockRuns.h); else it leaves everything as those instructions would, the
// last of them as the one being run.

// The local selected at ip when it is found in its slot (locals are never native).
ENV_ALWAYS_INLINE Dictionary::Entry* slotLocal(const Registers& r, const Place& p, U32 ip) {
    U32 index = U32(r.localSlots[ip]) - 1; // slot 0 (none) wraps past every count
    if (index >= r.localCount) {
        return nullptr;
    }
    Dictionary::Entry* local = r.locals[index];
    if (!local || local->name != wordIdent(p.code[ip + 1])) {
        return nullptr;
    }
    return local;
}

// The numbers of a local (never native), read once from its text.
ENV_ALWAYS_INLINE F64 localFloat(Dictionary::Entry* local) {
    return local->numbersRead ? local->floatValue : local->getFloatValue();
}
ENV_ALWAYS_INLINE U32 localUInt(Dictionary::Entry* local) {
    return static_cast<U32>(local->numbersRead ? local->intValue : local->getIntValue());
}

// A float operand of a run at ip; moves ip past it. A local read becomes the last one.
template <FusedCode::Source Kind>
ENV_ALWAYS_INLINE bool readOperand(const Registers& r, const Place& p, U32& ip, F64& value,
                                   Dictionary::Entry*& last) {
    if (Kind == FusedCode::Const) {
        U32 index = static_cast<U32>(p.code[ip + 1]);
        if (index >= r.floatCount) {
            return false;
        }
        value = r.floats[index];
        ip += 2;
        return true;
    }
    Dictionary::Entry* local = slotLocal(r, p, ip);
    if (!local) {
        return false;
    }
    value = localFloat(local);
    last = local;
    ip += 3;
    return true;
}

ENV_ALWAYS_INLINE bool loadLocalFloat(const Registers& r, Place& p) {
    Dictionary::Entry* local = slotLocal(r, p, p.opIp);
    if (!local || !p.floats.hasRoom(1)) {
        return false;
    }
    gEvalState.currentVariable = local;
    p.floats.push(localFloat(local));
    p.opIp += 2;
    p.ip = p.opIp + 1;
    return true;
}

ENV_ALWAYS_INLINE bool loadLocalUInt(const Registers& r, Place& p) {
    Dictionary::Entry* local = slotLocal(r, p, p.opIp);
    if (!local || !p.ints.hasRoom(1)) {
        return false;
    }
    gEvalState.currentVariable = local;
    p.ints.push(localUInt(local));
    p.opIp += 2;
    p.ip = p.opIp + 1;
    return true;
}

ENV_ALWAYS_INLINE bool storeLocalUInt(const Registers& r, Place& p) {
    Dictionary::Entry* local = slotLocal(r, p, p.opIp);
    if (!local || p.ints.size() == 0) {
        return false;
    }
    gEvalState.currentVariable = local;
    local->setIntValue(static_cast<S32>(p.ints.pop()));
    p.opIp += 3;
    p.ip = p.opIp + 1;
    return true;
}

ENV_ALWAYS_INLINE bool storeLocalFloat(const Registers& r, Place& p) {
    Dictionary::Entry* local = slotLocal(r, p, p.opIp);
    if (!local || p.floats.size() == 0) {
        return false;
    }
    gEvalState.currentVariable = local;
    local->setFloatValue(narrowToF32(p.floats.pop()));
    p.opIp += 3;
    p.ip = p.opIp + 1;
    return true;
}

// An integer operation on the two integers on top and the store of its result in a local.
ENV_ALWAYS_INLINE bool storeIntegerOperation(const Registers& r, Place& p) {
    Dictionary::Entry* local = slotLocal(r, p, p.opIp + 1);
    if (!local || p.ints.size() < 2) {
        return false;
    }
    U32 op = static_cast<U32>(p.code[p.opIp]);
    U32 left = p.ints.pop();
    U32 right = p.ints.pop();
    gEvalState.currentVariable = local;
    local->setIntValue(static_cast<S32>(combineIntegers(op, left, right)));
    p.opIp += 4;
    p.ip = p.opIp + 1;
    return true;
}

// Two operands, a comparison and the jump on its result.
template <FusedCode::Source Right, FusedCode::Source Left>
ENV_ALWAYS_INLINE bool compareOperands(const Registers& r, Place& p) {
    if (!p.floats.hasRoom(2) || !p.ints.hasRoom(1)) {
        return false;
    }
    U32 ip = p.opIp;
    F64 right = 0.0;
    F64 left = 0.0;
    Dictionary::Entry* last = nullptr;
    if (!readOperand<Right>(r, p, ip, right, last) || !readOperand<Left>(r, p, ip, left, last)) {
        return false;
    }
    bool result = compareFloats(static_cast<U32>(p.code[ip]), left, right) != 0;
    bool whenTrue = static_cast<U32>(p.code[ip + 1]) == OpJumpIfTrue;
    gEvalState.currentVariable = last;
    p.opIp = ip + 1;
    p.ip = result == whenTrue ? static_cast<U32>(p.code[ip + 2]) : ip + 3;
    return true;
}

// Two operands, an arithmetic opcode and what is done with the result.
template <FusedCode::Result Result, FusedCode::Source Right, FusedCode::Source Left>
ENV_ALWAYS_INLINE bool combineOperands(const Registers& r, Place& p) {
    if (!p.floats.hasRoom(2) || (Result == FusedCode::PushToUInt && !p.ints.hasRoom(1))) {
        return false;
    }
    U32 ip = p.opIp;
    F64 right = 0.0;
    F64 left = 0.0;
    Dictionary::Entry* last = nullptr;
    if (!readOperand<Right>(r, p, ip, right, last) || !readOperand<Left>(r, p, ip, left, last)) {
        return false;
    }
    Dictionary::Entry* target = last;
    if (Result == FusedCode::StoreLocal) {
        target = slotLocal(r, p, ip + 1);
        if (!target) {
            return false;
        }
    }
    F64 value = combineFloats(static_cast<U32>(p.code[ip]), left, right);
    gEvalState.currentVariable = target;
    switch (Result) {
    case FusedCode::Push:
        p.floats.push(value);
        p.opIp = ip;
        break;
    case FusedCode::PushToUInt:
        p.ints.push(truncateToU32Bits(value));
        p.opIp = ip + 1;
        break;
    case FusedCode::SaveCurrent:
        target->setFloatValue(narrowToF32(value));
        p.opIp = ip + 2;
        break;
    case FusedCode::StoreLocal:
        target->setFloatValue(narrowToF32(value));
        p.opIp = ip + 4;
        break;
    }
    p.ip = p.opIp + 1;
    return true;
}

// An integer constant, the integer left of it (an arithmetic run truncated, or a local's
// integer), their integer operation and, when stored, the store of the result in a local.
template <FusedCode::IntegerLoad Load, bool Stored>
ENV_ALWAYS_INLINE bool constantIntegerOperation(const Registers& r, Place& p) {
    if (!p.ints.hasRoom(2) || !p.floats.hasRoom(2)) {
        return false;
    }
    U32 ip = p.opIp;
    U32 constant = static_cast<U32>(p.code[ip + 1]);
    ip += 2;
    Dictionary::Entry* last = nullptr;
    U32 left = 0;
    if (Load == FusedCode::LocalUInt) {
        last = slotLocal(r, p, ip);
        if (!last) {
            return false;
        }
        left = localUInt(last);
        ip += 3;
    } else {
        constexpr FusedCode::Source First =
            Load == FusedCode::TruncatedConstLocal ? FusedCode::Const : FusedCode::Local;
        constexpr FusedCode::Source Second =
            Load == FusedCode::TruncatedLocalConst ? FusedCode::Const : FusedCode::Local;
        F64 right = 0.0;
        F64 leftValue = 0.0;
        if (!readOperand<First>(r, p, ip, right, last) ||
            !readOperand<Second>(r, p, ip, leftValue, last)) {
            return false;
        }
        left = truncateToU32Bits(combineFloats(static_cast<U32>(p.code[ip]), leftValue, right));
        ip += 2;
    }
    Dictionary::Entry* target = last;
    if (Stored) {
        target = slotLocal(r, p, ip + 1);
        if (!target) {
            return false;
        }
    }
    U32 value = combineIntegers(static_cast<U32>(p.code[ip]), left, constant);
    gEvalState.currentVariable = target;
    if (Stored) {
        target->setIntValue(static_cast<S32>(value));
        p.opIp = ip + 4;
    } else {
        p.ints.push(value);
        p.opIp = ip;
    }
    p.ip = p.opIp + 1;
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

void loadString(Registers& r) {
    if (const char* constant = stringConstant(r)) {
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
    gStringStack.setIntValue(static_cast<S32>(p.ints.pop()));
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
#define ENV_COMPARE_RUN(right, left)                                                               \
    ENV_RUN(FusedCode::compareKind(FusedCode::right, FusedCode::left),                             \
            (compareOperands<FusedCode::right, FusedCode::left>(r, p)), false)
#define ENV_ARITHMETIC_RUN(result, right, left)                                                    \
    ENV_RUN(FusedCode::arithmeticKind(FusedCode::result, FusedCode::right, FusedCode::left),       \
            (combineOperands<FusedCode::result, FusedCode::right, FusedCode::left>(r, p)), true)
#define ENV_CONSTANT_INTEGER_RUNS(load)                                                            \
    ENV_RUN(FusedCode::constantIntegerKind(FusedCode::load, false),                                \
            (constantIntegerOperation<FusedCode::load, false>(r, p)), true)                        \
    ENV_RUN(FusedCode::constantIntegerKind(FusedCode::load, true),                                 \
            (constantIntegerOperation<FusedCode::load, true>(r, p)), true)
#define ENV_ARITHMETIC_RUNS(result)                                                                \
    ENV_ARITHMETIC_RUN(result, Const, Local)                                                       \
    ENV_ARITHMETIC_RUN(result, Local, Const)                                                       \
    ENV_ARITHMETIC_RUN(result, Local, Local)

// Runs instructions until OpReturn, or until the run must end early. Checked runs dispatch
// on the code, the others on the block's operations.
template <bool Checked> void runInstructions(Registers& r, Place& p) {
    // Set by an instruction that touched neither texts nor anything outside the run: the
    // next one needs no checks but the fault's (the stop flag is read at every jump).
    bool quiet = false;
    while (quiet || !mustLeave(r, p)) {
        quiet = false;
        p.opIp = p.ip;
        U32 op = Checked ? static_cast<U32>(p.code[p.ip]) : p.ops[p.ip];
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
            quiet = runsQuietly(r);
            break;
        case OpMod:
            integerOperation(p, OpMod);
            quiet = runsQuietly(r);
            break;
        case OpBitAnd:
            integerOperation(p, OpBitAnd);
            quiet = runsQuietly(r);
            break;
        case OpBitOr:
            integerOperation(p, OpBitOr);
            quiet = runsQuietly(r);
            break;
        case OpShiftRight:
            integerOperation(p, OpShiftRight);
            quiet = runsQuietly(r);
            break;
        case OpShiftLeft:
            integerOperation(p, OpShiftLeft);
            quiet = runsQuietly(r);
            break;
        case OpAnd:
            integerOperation(p, OpAnd);
            quiet = runsQuietly(r);
            break;
        case OpOr:
            integerOperation(p, OpOr);
            quiet = runsQuietly(r);
            break;
        case OpNot:
            p.ints.setTop(p.ints.top() == 0);
            quiet = runsQuietly(r);
            break;
        case OpNotFloat:
            p.ints.push(p.floats.pop() == 0.0);
            quiet = runsQuietly(r);
            break;
        case OpComplement:
            p.ints.setTop(~p.ints.top());
            quiet = runsQuietly(r);
            break;
        case OpAdd:
            floatOperation(p, OpAdd);
            quiet = runsQuietly(r);
            break;
        case OpSub:
            floatOperation(p, OpSub);
            quiet = runsQuietly(r);
            break;
        case OpMul:
            floatOperation(p, OpMul);
            quiet = runsQuietly(r);
            break;
        case OpDiv:
            floatOperation(p, OpDiv);
            quiet = runsQuietly(r);
            break;
        case OpNeg:
            p.floats.setTop(-p.floats.top());
            quiet = runsQuietly(r);
            break;
        case OpSetCurVar: {
            bool inSlot = selectNamedVariable(r, p, false);
            quiet = useSelectedVariable(r, p) && inSlot && runsQuietly(r);
            break;
        }
        case OpSetCurVarCreate: {
            bool inSlot = selectNamedVariable(r, p, true);
            quiet = useSelectedVariable(r, p) && inSlot && runsQuietly(r);
            break;
        }
        case OpSetCurVarArray:
            selectVariable(gStringStack.getSTValue(), false);
            break;
        case OpSetCurVarArrayCreate:
            selectVariable(gStringStack.getSTValue(), true);
            break;
        case OpLoadVarUInt:
            loadVariableUInt(p);
            break;
        case OpLoadVarFloat:
            loadVariableFloat(p);
            break;
        case OpLoadVarString:
            loadVariableString();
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
            quiet = runsQuietly(r);
            break;
        case OpFloatToString:
            floatToString(p);
            break;
        case OpFloatToNone:
            p.floats.pop();
            quiet = runsQuietly(r);
            break;
        case OpUIntToFloat:
            p.floats.push(static_cast<F64>(p.ints.pop()));
            quiet = runsQuietly(r);
            break;
        case OpUIntToString:
            if (p.ip + 9 <= r.codeSize && p.code[p.ip] == OpAdvanceString &&
                p.code[p.ip + 8] == OpSaveFieldString) {
                runOutOfLine(r, p, uintToStringAndStore);
            } else {
                uintToString(p);
            }
            break;
        case OpUIntToNone:
            p.ints.pop();
            quiet = runsQuietly(r);
            break;
        case OpLoadImmUInt:
            p.ints.push(takeWord(p));
            quiet = runsQuietly(r);
            break;
        case OpLoadImmFloat:
            loadFloat(r, p);
            quiet = runsQuietly(r);
            break;
        case OpTagToString:
            runOutOfLine(r, p, tagString);
            break;
        case OpLoadImmString:
            runOutOfLine(r, p, loadString);
            break;
        case OpLoadImmIdent:
            gStringStack.setIdentText(takeIdent(p));
            break;
        case OpCallFuncResolve:
            runOutOfLine(r, p, resolveAndCall);
            break;
        case OpCallFunc:
            runOutOfLine(r, p, callFunction);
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
            ENV_COMPARE_RUN(Const, Local)
            ENV_COMPARE_RUN(Local, Const)
            ENV_COMPARE_RUN(Local, Local)
            ENV_ARITHMETIC_RUNS(Push)
            ENV_ARITHMETIC_RUNS(PushToUInt)
            ENV_ARITHMETIC_RUNS(SaveCurrent)
            ENV_ARITHMETIC_RUNS(StoreLocal)
            ENV_CONSTANT_INTEGER_RUNS(TruncatedConstLocal)
            ENV_CONSTANT_INTEGER_RUNS(TruncatedLocalConst)
            ENV_CONSTANT_INTEGER_RUNS(TruncatedLocalLocal)
            ENV_CONSTANT_INTEGER_RUNS(LocalUInt)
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

#undef ENV_ARITHMETIC_RUNS
#undef ENV_CONSTANT_INTEGER_RUNS
#undef ENV_ARITHMETIC_RUN
#undef ENV_COMPARE_RUN
#undef ENV_RUN

} // namespace

} // namespace Interpreter

void CodeBlock::interpret(const InterpretArgs& args) {
    using namespace Interpreter;
    Registers r;
    r.block = this;
    r.code = mCode;
    r.codeSize = mCodeSize;
    r.ip = args.ip;
    r.opIp = args.ip;
    r.functionName = args.functionName;
    r.thisNamespace = args.thisNamespace;
    r.noCalls = args.noCalls;
    r.strings = args.strings;
    r.stringsSize = args.stringsSize;
    r.floats = args.floats;
    r.floatCount = args.floatCount;
    r.checkEach = args.checkEach;
    r.localSlots = localSlots(); // also without a frame: its runs find no local in a slot
    if (args.localCount > 0) {
        r.localCount = args.localCount < MaxLocalSlots ? args.localCount : MaxLocalSlots;
        memorySet(r.locals, 0, r.localCount * sizeof(r.locals[0]));
        bindParameters(r, args.parametersIp, args.parameterCount, args.parameters);
    }
    RunScope scope(r);
    // Every constant must be a whole text inside its table.
    if (r.stringsSize > 0 && r.strings[r.stringsSize - 1] != '\0') {
        raiseFault("a string table without its final NUL");
    }
    Place p = {r.code,
               r.ip,
               r.opIp,
               StackCursor<U32>(gIntStack),
               StackCursor<F64>(gFloatStack),
               r.checkEach ? nullptr : operations()};
    if (p.ops) {
        runInstructions<false>(r, p);
    } else {
        runInstructions<true>(r, p);
    }
}
