// The dispatch loop's place in the code and its steps on numbers and jumps, which it runs
// inline. Internal to the interpreter (interpreter.cpp and interpreterRuns.h).
#pragma once

#include "console/interpreter.h"

#include <cmath>

namespace Interpreter {

// ---- The place in the code -------------------------------------------------------------

// Where the loop is: the instruction being run and the next word. The loop keeps it in a
// variable of its own, which never leaves it, so that the compiler can hold it in machine
// registers rather than in memory between instructions; the registers' ip and opIp are
// written from it before any step runs out of line and read back after.
struct Place {
    CodeWord* code;
    U32 ip;
    U32 opIp;
    ValueStack<U32>& ints;
    ValueStack<F64>& floats;
    // What sound code run unchecked dispatches on (codeBlockRuns.h); null for code run checked.
    const U8* ops;
};

ENV_ALWAYS_INLINE U32 takeWord(Place& p) {
    return static_cast<U32>(p.code[p.ip++]);
}

ENV_ALWAYS_INLINE StringTableEntry takeIdent(Place& p) {
    return wordIdent(p.code[p.ip++]);
}

template <class... Operands>
ENV_ALWAYS_INLINE void runOutOfLine(Registers& r, Place& p, void (*step)(Registers&, Operands...),
                                    Operands... operands) {
    r.ip = p.ip;
    r.opIp = p.opIp;
    step(r, operands...);
    p.ip = r.ip;
    p.opIp = r.opIp;
}

// The same for a run that may not be taken (false).
ENV_ALWAYS_INLINE bool runOutOfLine(Registers& r, Place& p, bool (*run)(Registers&)) {
    r.ip = p.ip;
    r.opIp = p.opIp;
    if (!run(r)) {
        return false;
    }
    p.ip = r.ip;
    p.opIp = r.opIp;
    return true;
}

// A run on a place of its own, for runOutOfLine: the loop's place is never passed by
// reference, which would take it out of the machine registers for good.
template <bool (*Run)(Registers&, Place&)> __attribute__((noinline)) bool runApart(Registers& r) {
    Place place = {r.code, r.ip, r.opIp, gIntStack, gFloatStack, nullptr};
    if (!Run(r, place)) {
        return false;
    }
    r.ip = place.ip;
    r.opIp = place.opIp;
    return true;
}
// ---- Numbers ----------------------------------------------------------------------------

// The commonest operation of each kind in loops is tried before the others' jump table.
ENV_ALWAYS_INLINE U32 compareFloats(U32 op, F64 left, F64 right) {
    if (op == OpCmpLess) {
        return left < right;
    }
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
    if (op == OpMod) [[likely]] {
        return right ? left % right : 0;
    }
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
inline F64 divideFloats(F64 left, F64 right) {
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
    if (op == OpAdd) [[likely]] {
        return left + right;
    }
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

} // namespace Interpreter
