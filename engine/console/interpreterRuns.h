// The runs of instructions the dispatch loop takes in one step in sound code (see
// codeBlockRuns.h). Internal to interpreter.cpp.
#pragma once

#include "console/codeBlockRuns.h"
#include "console/interpreterPlace.h"
#include "console/scriptEvalState.h"
#include "console/scriptNumbers.h"

namespace Interpreter {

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

// The two float operands of a run at ip, the right one first; moves ip past them.
template <FusedCode::Source Right, FusedCode::Source Left>
ENV_ALWAYS_INLINE bool readOperands(const Registers& r, const Place& p, U32& ip, F64& right,
                                    F64& left, Dictionary::Entry*& last) {
    return readOperand<Right>(r, p, ip, right, last) && readOperand<Left>(r, p, ip, left, last);
}

// A local's select and its load onto a value stack.
template <class T, class Read>
ENV_ALWAYS_INLINE bool loadLocal(const Registers& r, Place& p, ValueStack<T>& stack, Read read) {
    Dictionary::Entry* local = slotLocal(r, p, p.opIp);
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
    Dictionary::Entry* local = slotLocal(r, p, p.opIp);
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
        local->setIntValue(static_cast<S32>(value));
    });
}

ENV_ALWAYS_INLINE bool storeLocalFloat(const Registers& r, Place& p) {
    return storeLocal(r, p, p.floats, [](Dictionary::Entry* local, F64 value) {
        local->setFloatValue(narrowToF32(value));
    });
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
    if (!readOperands<Right, Left>(r, p, ip, right, left, last)) {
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
    if (!readOperands<Right, Left>(r, p, ip, right, left, last)) {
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
    case FusedCode::SetText:
        setCurrentTextFloat(value);
        p.opIp = ip + 1;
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
        if (!readOperands<First, Second>(r, p, ip, right, leftValue, last)) {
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

} // namespace Interpreter
