// The runs of instructions the dispatch loop takes in one step in sound code (see
// codeBlockRuns.h). Internal to interpreter.cpp.
#pragma once

#include "console/codeBlockRuns.h"
#include "console/elementTable.h"
#include "console/interpreterPlace.h"
#include "console/scriptEvalState.h"
#include "console/scriptNumbers.h"
#include "console/sim.h"

namespace Interpreter {

// ---- Runs taken in one step -------------------------------------------------------------
// Each returns false, having changed nothing, when its run must go instruction by
// instruction (see codeBlockRuns.h); else it leaves everything as those instructions would, the
// last of them as the one being run.

// The numbers of a local (never native), read once from its text.
ENV_ALWAYS_INLINE F64 localFloat(Dictionary::Entry* local) {
    return local->numbersRead ? local->floatValue : local->getFloatValue();
}
ENV_ALWAYS_INLINE U32 localUInt(Dictionary::Entry* local) {
    return static_cast<U32>(local->numbersRead ? local->intValue : local->getIntValue());
}

// The integer whose text a local's load writes (as loadVariableString does), if it writes
// one.
ENV_ALWAYS_INLINE bool localIntegerText(const Dictionary::Entry* local, S32* value) {
    switch (local->type) {
    case Dictionary::Entry::TypeInt:
        *value = local->intValue;
        return true;
    case Dictionary::Entry::TypeFloat:
        // From the truncation a float store keeps beside the float.
        return truncatedFloatTextIsInteger(local->floatValue, local->intValue, value);
    case Dictionary::Entry::TypeString:
        *value = local->textInteger;
        return local->textIsInteger;
    default:
        return false;
    }
}

namespace {
// interpreter.cpp: the array element of base numbered index in table (null for none) becomes
// the current variable when the table has not taken the base in; OpUIntToString of value
// at r.opIp, with the store of its text in a field and the drop of the store's result when
// they follow (StoreChecked: the block's operations found them there,
// FusedCode::StoreInField).
void selectUntakenElement(Dictionary* table, StringTableEntry base, S32 index, bool create);
template <bool StoreChecked> void storeIntegerText(Registers& r, U32 value);
} // namespace

// The array element of base numbered index becomes the current variable: found by base and
// number where its table keeps arrays, inline, as a loop over an array finds its elements;
// otherwise by its name, the current text.
ENV_ALWAYS_INLINE void selectElement(StringTableEntry base, S32 index, bool create) {
    Dictionary* table = base[0] == '$' ? &gEvalState.globalVars : gEvalState.topFrame();
    if (Dictionary::Entry* taken = table ? findTakenElement(*table, base, index) : nullptr) {
        gEvalState.currentVariable = taken;
        return;
    }
    selectUntakenElement(table, base, index, create);
}

// An element operand of a run (FusedCode::Element), selected and read only once everything
// else of the run is known to go ahead: selecting it writes its name and may warn.
struct PendingElement {
    StringTableEntry base;
    S32 index;
};

// A field operand of a run (FusedCode::Field), read at once from the field found lately;
// what its instructions leave (the object's id as the current text, the object and the
// field current) is left once everything else of the run is known to go ahead.
struct PendingField {
    Dictionary::Entry* local; // naming the object by its id
    S32 id;
    SimObject* object;
    StringTableEntry name;
    SimFieldDictionary::Entry* entry; // the field's, found lately (SimObject::getFoundField)
};

// What an element or field operand leaves to be done once its run goes ahead; written by
// the operand it belongs to before it is read.
struct PendingOperands {
    PendingElement element;
    PendingField rightField;
    PendingField leftField;
};

// Where a run keeps what its operands leave pending: in the run for one with an element or
// a field; for any other, which never touches it, in one place shared by all (so that the
// many runs of the loop keep no room of their own for it).
inline PendingOperands gNothingPending;
template <bool Pends> struct PendingPlace {
    PendingOperands value;
    PendingOperands& get() { return value; }
};
template <> struct PendingPlace<false> {
    PendingOperands& get() { return gNothingPending; }
};
template <FusedCode::Source Right, FusedCode::Source Left>
using PendingOf = PendingPlace<FusedCode::runsApart(Right, Left)>;

// The two operands of a run and the last variable they select, with what is pending. The
// pending parts are kept apart, so that runs on locals and constants, which never touch
// them, hold the three values in machine registers.
struct Operands {
    F64 right;
    F64 left;
    Dictionary::Entry* last;
    PendingOperands& pending;
};

// A field of an object an integer local names by its id, when it is the one found lately
// (SimObject::getFoundField), read as OpLoadFieldFloat reads it; false for any other, which
// its instructions find one by one. The object is found once for a run whose other field
// (sameLocal) is of the object the same local names.
ENV_ALWAYS_INLINE bool readFoundField(const Registers& r, const Place& p, U32 ip, F64& value,
                                      PendingField& field, const PendingField* sameLocal) {
    Dictionary::Entry* local = slotLocal(r, ip);
    if (!local) {
        return false;
    }
    S32 id = 0;
    SimObject* object = nullptr;
    if (sameLocal && sameLocal->local == local) { // whose id's text fits
        id = sameLocal->id;
        object = sameLocal->object;
    } else if (!gStringStack.fitsNumber()) {
        return false;
    } else if (variableObjectId(local, &id)) {
        object = Sim::lookupObjectById(static_cast<SimObjectId>(id));
    }
    StringTableEntry name = wordIdent(p.code[ip + 5]);
    SimFieldDictionary::Entry* entry = object ? object->getFoundField(name) : nullptr;
    if (!entry) {
        return false;
    }
    value = F64(SimFieldDictionary::floatOf(entry));
    field = {local, id, object, name, entry};
    return true;
}

// What a field operand's instructions leave, as they leave it.
ENV_ALWAYS_INLINE void leaveField(Registers& r, const PendingField& field) {
    gStringStack.setIntValueDeferred(field.id);
    r.currentObject = field.object;
    setCurrentFieldName(r, field.name);
}

// A run reads its words and its locals' slots at fixed distances from its first instruction
// ("at", below): from words and slots at that instruction, without adding to its ip.
ENV_ALWAYS_INLINE U32 opAt(const CodeWord* words, U32 at) {
    return static_cast<U32>(words[at]);
}
// The float constant loaded at at, within the function's table (the block's operations
// checked it). Read only once a local of the run is found in its slot, which shows the
// function's table is the one in use.
ENV_ALWAYS_INLINE F64 constantAt(const Registers& r, const CodeWord* words, U32 at) {
    return r.floats[opAt(words, at + 1)];
}

// Whether both value stacks have room for what any run pushes, found with one test: each
// holds fewer than half its entries. Deeper stacks, which sound code hardly reaches, have
// their runs' instructions run one by one.
ENV_ALWAYS_INLINE bool stacksHaveRunRoom(const Place& p) {
    static_assert((StackSize & (StackSize - 1)) == 0, "the test of both takes a power of two");
    return (p.ints.size() | p.floats.size()) < StackSize / 2;
}

// A float operand of a run at at, the left one when IsLeft; moves at past it. A local read,
// or the local naming a field's object, becomes the last variable selected; an element is
// left pending.
template <FusedCode::Source Kind, bool IsLeft, bool AfterRightField = false>
ENV_ALWAYS_INLINE bool readOperand(const Registers& r, const Place& p, const CodeWord* words,
                                   const U16* slots, U32& at, Operands& operands) {
    F64& value = IsLeft ? operands.left : operands.right;
    if constexpr (Kind == FusedCode::Field) {
        PendingField& field = IsLeft ? operands.pending.leftField : operands.pending.rightField;
        const PendingField* sameLocal = AfterRightField ? &operands.pending.rightField : nullptr;
        if (!readFoundField(r, p, p.opIp + at, value, field, sameLocal)) {
            return false;
        }
        operands.last = field.local;
        at += 7;
        return true;
    } else if constexpr (Kind == FusedCode::Const) {
        value = constantAt(r, words, at);
        at += 2;
        return true;
    } else if constexpr (Kind == FusedCode::Element) {
        Dictionary::Entry* local = localInSlot(r, slots[at + 3]);
        PendingElement& element = operands.pending.element;
        element.base = wordIdent(words[at + 1]);
        if (!local || !element.base || !localIntegerText(local, &element.index)) {
            return false;
        }
        at += 9;
        return true;
    } else {
        Dictionary::Entry* local = localInSlot(r, slots[at]);
        if (!local) {
            return false;
        }
        value = localFloat(local);
        operands.last = local;
        at += 3;
        return true;
    }
}

// The two float operands of a run at at, the right one first, a constant once the other
// is found (constantAt); moves at past them.
template <FusedCode::Source Right, FusedCode::Source Left>
ENV_ALWAYS_INLINE bool readOperands(const Registers& r, const Place& p, const CodeWord* words,
                                    const U16* slots, U32& at, Operands& operands) {
    U32 rightAt = at;
    if constexpr (Right == FusedCode::Const) {
        at += 2;
    } else if (!readOperand<Right, false>(r, p, words, slots, at, operands)) {
        return false;
    }
    if (!readOperand<Left, true, Right == FusedCode::Field>(r, p, words, slots, at, operands)) {
        return false;
    }
    if constexpr (Right == FusedCode::Const) {
        operands.right = constantAt(r, words, rightAt);
    }
    return true;
}

// Leaves what the operands' instructions leave once the run is known to go ahead, in their
// order: selects and reads a pending element (its name written as its instructions write
// it), or leaves the fields. False, with nothing done, when an element's name does not fit
// the text workspace: the run then goes instruction by instruction.
//
// What fields leave is not left when the run itself leaves other texts, objects and fields
// over it before anything can read it (LeaveFields false).
template <FusedCode::Source Right, FusedCode::Source Left, bool LeaveFields = true>
ENV_ALWAYS_INLINE bool leaveOperands(Registers& r, Operands& operands) {
    // A left field leaves all a right one would, over it.
    if constexpr (LeaveFields && Right == FusedCode::Field && Left != FusedCode::Field) {
        leaveField(r, operands.pending.rightField);
    }
    if constexpr (LeaveFields && Left == FusedCode::Field) {
        leaveField(r, operands.pending.leftField);
    }
    if constexpr (Right != FusedCode::Element && Left != FusedCode::Element) {
        return true;
    }
    PendingElement& element = operands.pending.element;
    if (!gStringStack.setElementName(element.base, element.index)) {
        return false;
    }
    selectElement(element.base, element.index, false);
    Dictionary::Entry* variable = gEvalState.currentVariable;
    F64 value = 0.0;
    if (variable && !variable->isNative() && variable->numbersRead) {
        value = variable->floatValue; // read once from its text, as getFloatValue reads it
    } else if (variable) {
        value = variable->getFloatValue();
    }
    (Left == FusedCode::Element ? operands.left : operands.right) = value;
    // The variable selected last: a local on the left is selected after a right element.
    if (Left == FusedCode::Element || Left == FusedCode::Const) {
        operands.last = variable;
    }
    return true;
}

// A local's select and its load onto a value stack.
template <class T, class Read>
ENV_ALWAYS_INLINE bool loadLocal(const Registers& r, Place& p, ValueStack<T>& stack, Read read) {
    Dictionary::Entry* local = slotLocal(r, p.opIp);
    if (!local || !stack.hasRoom(1)) {
        return false;
    }
    gEvalState.currentVariable = local;
    stack.push(read(local));
    p.opIp += 2;
    p.ip = p.opIp + 1;
    return true;
}

ENV_ALWAYS_INLINE bool loadLocalFloat(const Registers& r, Place& p) {
    return loadLocal(r, p, p.floats, localFloat);
}

ENV_ALWAYS_INLINE bool loadLocalUInt(const Registers& r, Place& p) {
    return loadLocal(r, p, p.ints, localUInt);
}

// A local's select, the store of the value on top of a value stack and its drop.
template <class T, class Write>
ENV_ALWAYS_INLINE bool storeLocal(const Registers& r, Place& p, ValueStack<T>& stack, Write write) {
    Dictionary::Entry* local = slotLocal(r, p.opIp);
    if (!local || stack.size() == 0) {
        return false;
    }
    gEvalState.currentVariable = local;
    write(local, stack.pop());
    p.opIp += 3;
    p.ip = p.opIp + 1;
    return true;
}

ENV_ALWAYS_INLINE bool storeLocalUInt(const Registers& r, Place& p) {
    return storeLocal(r, p, p.ints, [](Dictionary::Entry* local, U32 value) {
        local->setOwnIntValue(static_cast<S32>(value));
    });
}

ENV_ALWAYS_INLINE bool storeLocalFloat(const Registers& r, Place& p) {
    return storeLocal(r, p, p.floats, [](Dictionary::Entry* local, F64 value) {
        local->setOwnFloatValue(narrowToF32(value));
    });
}

// An integer operation on the two integers on top and the store of its result in a local.
ENV_ALWAYS_INLINE bool storeIntegerOperation(const Registers& r, Place& p) {
    Dictionary::Entry* local = slotLocal(r, p.opIp + 1);
    if (!local || p.ints.size() < 2) {
        return false;
    }
    U32 op = static_cast<U32>(p.code[p.opIp]);
    U32 left = p.ints.pop();
    U32 right = p.ints.pop();
    gEvalState.currentVariable = local;
    local->setOwnIntValue(static_cast<S32>(combineIntegers(op, left, right)));
    p.opIp += 4;
    p.ip = p.opIp + 1;
    return true;
}

// Two operands, a comparison and the jump on its result.
template <FusedCode::Source Right, FusedCode::Source Left>
ENV_ALWAYS_INLINE bool compareOperands(Registers& r, Place& p) {
    if (!stacksHaveRunRoom(p)) {
        return false;
    }
    U32 start = p.opIp;
    const CodeWord* words = p.code + start;
    const U16* slots = r.localSlots + start;
    U32 at = 0;
    PendingOf<Right, Left> pending;
    Operands operands = {0.0, 0.0, nullptr, pending.get()};
    if (!readOperands<Right, Left>(r, p, words, slots, at, operands) ||
        !leaveOperands<Right, Left>(r, operands)) {
        return false;
    }
    bool result = compareFloats(opAt(words, at), operands.left, operands.right) != 0;
    bool whenTrue = opAt(words, at + 1) == OpJumpIfTrue;
    gEvalState.currentVariable = operands.last;
    p.opIp = start + at + 1;
    p.ip = result == whenTrue ? opAt(words, at + 2) : start + at + 3;
    return true;
}

// Two operands, an arithmetic opcode and what is done with the result.
template <FusedCode::Result Result, FusedCode::Source Right, FusedCode::Source Left>
ENV_ALWAYS_INLINE bool combineOperands(Registers& r, Place& p) {
    if (Result == FusedCode::PushToUInt ? !stacksHaveRunRoom(p) : !p.floats.hasRoom(2)) {
        return false;
    }
    U32 start = p.opIp;
    const CodeWord* words = p.code + start;
    const U16* slots = r.localSlots + start;
    U32 at = 0;
    PendingOf<Right, Left> pending;
    Operands operands = {0.0, 0.0, nullptr, pending.get()};
    if (!readOperands<Right, Left>(r, p, words, slots, at, operands)) {
        return false;
    }
    Dictionary::Entry* target = nullptr;
    if (Result == FusedCode::StoreLocal) {
        target = localInSlot(r, slots[at + 1]);
        if (!target) {
            return false;
        }
    }
    if (!leaveOperands<Right, Left>(r, operands)) {
        return false;
    }
    if (Result != FusedCode::StoreLocal) {
        target = operands.last;
    }
    F64 value = combineFloats(opAt(words, at), operands.left, operands.right);
    gEvalState.currentVariable = target;
    switch (Result) {
    case FusedCode::Push:
        p.floats.push(value);
        p.opIp = start + at;
        break;
    case FusedCode::PushToUInt:
        p.ints.push(truncateToU32Bits(value));
        p.opIp = start + at + 1;
        break;
    case FusedCode::SaveCurrent:
        if constexpr (FusedCode::withElement(Right, Left)) {
            if (target) { // an element may be missing, or native
                target->setFloatValue(narrowToF32(value));
            }
        } else {
            target->setOwnFloatValue(narrowToF32(value)); // a local
        }
        p.opIp = start + at + 2;
        break;
    case FusedCode::StoreLocal:
        target->setOwnFloatValue(narrowToF32(value));
        p.opIp = start + at + 4;
        break;
    case FusedCode::SetText:
        setCurrentTextFloat(value);
        p.opIp = start + at + 1;
        break;
    }
    p.ip = p.opIp + 1;
    return true;
}

// A local's step and the comparison of the local with a constant or another local right
// after it, and its jump (FusedCode::StepThenCompare): the local, on the comparison's left,
// is the one the step stores (the operations checked their slots match). Both locals are
// found first, and the comparison reads them once the step has stored.
template <FusedCode::Source Right, U32 Comparison, bool WhenTrue>
ENV_ALWAYS_INLINE bool stepThenCompare(Registers& r, Place& p) {
    // The step: its constant, the local's select and load, the operation, the save and
    // the drop; then the comparison's right operand, the local's select and load, the
    // comparison and the jump.
    U32 start = p.opIp;
    const CodeWord* words = p.code + start;
    const U16* slots = r.localSlots + start;
    constexpr U32 CompareIp = 8;
    constexpr U32 JumpIp = CompareIp + (Right == FusedCode::Const ? 2 : 3) + 4;
    Dictionary::Entry* local = localInSlot(r, slots[2]);
    Dictionary::Entry* rightLocal = local;
    if constexpr (Right == FusedCode::Local) {
        rightLocal = localInSlot(r, slots[CompareIp]);
    }
    if (!local || !rightLocal || !stacksHaveRunRoom(p)) {
        return false;
    }
    F64 step = combineFloats(opAt(words, 5), localFloat(local), constantAt(r, words, 0));
    gEvalState.currentVariable = local; // selected last by both
    local->setOwnFloatValue(narrowToF32(step));
    F64 right =
        Right == FusedCode::Const ? constantAt(r, words, CompareIp) : localFloat(rightLocal);
    bool result = compareFloats(Comparison, localFloat(local), right) != 0;
    p.opIp = start + JumpIp;
    p.ip = result == WhenTrue ? opAt(words, JumpIp + 1) : start + JumpIp + 2;
    return true;
}

// OpUIntToString of a run's integer and its store at storeIp in a field of the object a
// local names (FusedCode::StoreInField), when the run read that very field: its entry takes
// the integer at once, and everything is left as storeIntegerText leaves it. False, with
// nothing done, for any other store.
template <FusedCode::Source Right, FusedCode::Source Left>
ENV_ALWAYS_INLINE bool storeInFieldRead(Registers& r, Place& p, U32 storeIp, U32 value,
                                        const PendingOperands& pending) {
    Dictionary::Entry* local = slotLocal(r, storeIp + 1);
    StringTableEntry name = wordIdent(p.code[storeIp + 6]);
    const PendingField* field = nullptr;
    if constexpr (Left == FusedCode::Field) {
        if (pending.leftField.local == local && pending.leftField.name == name) {
            field = &pending.leftField;
        }
    }
    if constexpr (Right == FusedCode::Field) {
        if (!field && pending.rightField.local == local && pending.rightField.name == name) {
            field = &pending.rightField;
        }
    }
    if (!field) { // no fault is raised while a run goes ahead
        return false;
    }
    gStringStack.setIntValueDeferred(static_cast<S32>(value));
    if (gStringStack.overflowed() || !gStringStack.roomForNumberBehind()) {
        return false; // storeIntegerText defers the same text, then stops
    }
    gEvalState.currentVariable = local;
    r.currentObject = field->object;
    setCurrentFieldName(r, name);
    SimFieldDictionary::setEntryInteger(field->entry, static_cast<S32>(value));
    p.opIp = storeIp + 8;
    p.ip = storeIp + 9;
    // The drop of the store's result, which does nothing.
    if (p.ip < r.codeSize && static_cast<U32>(p.code[p.ip]) == OpStringToNone &&
        !ScriptInterrupts::any()) {
        p.opIp = p.ip++;
    }
    return true;
}

// An arithmetic run on a field whose result's text is stored in a field of the object a
// local names (FusedCode::TextInField): an integer's text stored in a field the run read
// goes into its entry at once, as an integer run's does (storeInFieldRead); any other
// result becomes the current text as the SetText run makes it, and the store's
// instructions follow.
template <FusedCode::Source Right, FusedCode::Source Left>
ENV_ALWAYS_INLINE bool textInField(Registers& r, Place& p) {
    static_assert(FusedCode::withField(Right, Left) && !FusedCode::withElement(Right, Left),
                  "a run of fields, constants and locals");
    if (!p.floats.hasRoom(2)) {
        return false;
    }
    U32 start = p.opIp;
    const CodeWord* words = p.code + start;
    const U16* slots = r.localSlots + start;
    U32 at = 0;
    PendingOf<Right, Left> pending;
    Operands operands = {0.0, 0.0, nullptr, pending.get()};
    if (!readOperands<Right, Left>(r, p, words, slots, at, operands)) {
        return false;
    }
    U32 ip = start + at;
    F64 value = combineFloats(opAt(words, at), operands.left, operands.right);
    // OpFloatToString at ip + 1 writes an integer's text just as OpUIntToString does.
    S32 whole = 0;
    if (floatTextIsInteger(value, &whole) &&
        storeInFieldRead<Right, Left>(r, p, ip + 2, static_cast<U32>(whole), pending.get())) {
        return true;
    }
    leaveOperands<Right, Left>(r, operands);
    gEvalState.currentVariable = operands.last;
    setCurrentTextFloat(value);
    p.opIp = ip + 1;
    p.ip = ip + 2;
    return true;
}

// The integer a local's number is when its float is exactly that integer, at most 2^24 in
// magnitude: float sums and differences of two such are exact, so they truncate to the
// integers' own (a local keeping a negative integer as its unsigned float is not one).
ENV_ALWAYS_INLINE bool exactSmallInteger(const Dictionary::Entry* local, S32* value) {
    S32 whole = local->intValue;
    *value = whole;
    return local->numbersRead && static_cast<F32>(whole) == local->floatValue &&
           static_cast<U32>(whole) + (1u << 24) <= (2u << 24);
}

// The truncated sum or difference of two locals in a whole statement, in integers when both
// hold exact small integers: the same value the floats give, without their conversions on
// the way from one turn's result to the next. False, having changed nothing, otherwise.
template <FusedCode::Source Right, FusedCode::Source Left, U32 Arithmetic>
ENV_ALWAYS_INLINE bool exactIntegerSum(const Registers& r, const U16* slots, U32* sum,
                                       Operands& operands) {
    if constexpr (Right != FusedCode::Local || Left != FusedCode::Local ||
                  (Arithmetic != OpAdd && Arithmetic != OpSub)) {
        return false;
    } else {
        Dictionary::Entry* rightLocal = localInSlot(r, slots[2]);
        Dictionary::Entry* leftLocal = localInSlot(r, slots[5]);
        S32 right = 0;
        S32 left = 0;
        if (!rightLocal || !leftLocal || !exactSmallInteger(rightLocal, &right) ||
            !exactSmallInteger(leftLocal, &left)) {
            return false;
        }
        *sum = static_cast<U32>(Arithmetic == OpAdd ? left + right : left - right);
        operands.last = leftLocal;
        return true;
    }
}

// An integer constant, the integer left of it (an arithmetic run of a pair truncated, or a
// local's integer), their integer operation and what is done with the result. The
// operations are read from the code, or are Arithmetic and Integer when the kind carries
// them (FusedCode::IntegerStatement).
template <U32 Load, FusedCode::IntegerResult Result, U32 Arithmetic = 0, U32 Integer = 0>
ENV_ALWAYS_INLINE bool constantIntegerOperation(Registers& r, Place& p) {
    if (!stacksHaveRunRoom(p)) {
        return false;
    }
    U32 start = p.opIp;
    const CodeWord* words = p.code + start;
    const U16* slots = r.localSlots + start;
    U32 constant = opAt(words, 1);
    U32 at = 2;
    // A local's integer stands as a pair of locals here, which is never read.
    constexpr FusedCode::Pair Taken =
        FusedCode::TakenPairs[Load == FusedCode::LocalUInt
                                  ? FusedCode::pairOf(FusedCode::Local, FusedCode::Local)
                                  : Load];
    constexpr FusedCode::Source Right = Taken.right;
    constexpr FusedCode::Source Left = Taken.left;
    PendingOf<Right, Left> pending;
    Operands operands = {0.0, 0.0, nullptr, pending.get()};
    U32 left = 0;
    bool exact = false;
    if (Load == FusedCode::LocalUInt) {
        operands.last = localInSlot(r, slots[at]);
        if (!operands.last) {
            return false;
        }
        left = localUInt(operands.last);
        at += 3;
    } else if ((exact = exactIntegerSum<Right, Left, Arithmetic>(r, slots, &left, operands))) {
        at += 6;
    } else if (!readOperands<Right, Left>(r, p, words, slots, at, operands)) {
        return false;
    }
    Dictionary::Entry* target = nullptr;
    if (Result == FusedCode::StoreInLocal) {
        U32 storeAt = Load == FusedCode::LocalUInt ? at + 1 : at + 3;
        // A store into the local read on the left ("%a = (%a + %b) % 7"), whose select is
        // the last three words read, has its local found already.
        constexpr bool LeftLocal = Load == FusedCode::LocalUInt || Left == FusedCode::Local;
        if (LeftLocal && slots[storeAt] == slots[at - 3]) {
            target = operands.last;
        } else {
            target = localInSlot(r, slots[storeAt]);
        }
        if (!target) {
            return false;
        }
    }
    if (Load != FusedCode::LocalUInt && !exact) {
        // The number's text and the store's object and field go over what fields leave.
        constexpr bool LeaveFields = Result != FusedCode::StoreInField;
        if (!leaveOperands<Right, Left, LeaveFields>(r, operands)) {
            return false;
        }
        U32 arithmetic = Arithmetic ? Arithmetic : opAt(words, at);
        left = truncateToU32Bits(combineFloats(arithmetic, operands.left, operands.right));
        at += 2;
    }
    if (exact) {
        at += 2; // past the arithmetic and its truncation, as below
    }
    if (Result != FusedCode::StoreInLocal) {
        target = operands.last;
    }
    U32 value = combineIntegers(Integer ? Integer : opAt(words, at), left, constant);
    gEvalState.currentVariable = target;
    switch (Result) {
    case FusedCode::PushInteger:
        p.ints.push(value);
        p.opIp = start + at;
        break;
    case FusedCode::StoreInLocal:
        target->setOwnIntValue(static_cast<S32>(value));
        p.opIp = start + at + 4;
        break;
    case FusedCode::StoreInField:
        // OpUIntToString after the operation, its store behind it.
        if constexpr (Load != FusedCode::LocalUInt && FusedCode::withField(Right, Left)) {
            if (storeInFieldRead<Right, Left>(r, p, start + at + 2, value, pending.get())) {
                return true;
            }
        }
        r.opIp = start + at + 1;
        r.ip = start + at + 2;
        storeIntegerText<true>(r, value);
        p.opIp = r.opIp;
        p.ip = r.ip;
        return true;
    }
    p.ip = p.opIp + 1;
    return true;
}

// A run of two operands: inline, or apart (runApart) when one of them is an element or a
// field.
template <FusedCode::Source Right, FusedCode::Source Left, bool (*Run)(Registers&, Place&),
          bool Apart = FusedCode::runsApart(Right, Left)>
ENV_ALWAYS_INLINE bool takeRun(Registers& r, Place& p) {
    if constexpr (Apart) {
        return runOutOfLine(r, p, runApart<Run>);
    } else {
        return Run(r, p);
    }
}

} // namespace Interpreter
