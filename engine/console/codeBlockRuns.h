// What the interpreter dispatches on in sound code: one byte per code word beside the
// code. At an instruction that starts a run of instructions taken in one step it is the
// kind of the run (below); at any other instruction it is the opcode, except where the
// interpreter may rewrite the instruction while it runs (tagged strings, calls: an opcode
// that is rewritten must be listed in isFixed) and at function declarations: there, and at
// operand words, it is ReadCode, and the loop reads the opcode from the code. The code
// itself is never changed by this, so ips, jumps, line numbers and listings stay those of
// the code, and a jump into the middle of a run lands on that instruction and runs on from
// there.
//
// Every run works on locals found in their slots and on float constants alone; when a run
// meets anything else at run time (a local not found yet, a constant outside its table, a
// value stack too full or too empty for the run) its instructions run one by one, as if
// there were no run.
#pragma once

#include "console/opcodes.h"
#include "platform/types.h"

namespace FusedCode {

// A float operand of a run: "const" is OpLoadImmFloat; "local" is OpSetCurVar or
// OpSetCurVarCreate of a numbered local followed by OpLoadVarFloat.
enum Source : U32 { Const = 0, Local = 1 };

// What an arithmetic run (two float operands, then OpAdd, OpSub, OpMul or OpDiv) does with
// its result.
enum Result : U32 {
    Push = 0,        // nothing more
    PushToUInt = 1,  // OpFloatToUInt
    SaveCurrent = 2, // OpSaveVarFloat, OpFloatToNone: into the last local read
    StoreLocal = 3,  // a local's select, OpSaveVarFloat, OpFloatToNone
    SetText = 4,     // OpFloatToString
};

enum Kind : U8 {
    None = 0, // while the runs are sought
    // A local's select and OpLoadVarFloat, OpLoadVarUInt, OpSaveVarUInt with
    // OpUIntToNone, or OpSaveVarFloat with OpFloatToNone.
    LoadFloat = 100,
    LoadUInt,
    StoreUInt,
    StoreFloat,
    // An integer operation (OpXor to OpOr) and a local's select, OpSaveVarUInt and
    // OpUIntToNone.
    IntegerStore,
    // Two float operands (the right one first), a comparison and OpJumpIfTrue or
    // OpJumpIfFalse: Compare + right * 2 + left.
    Compare = 110,
    // Two float operands and an arithmetic opcode: Arithmetic + result * 4 + right * 2 +
    // left.
    Arithmetic = 120,
    // OpLoadImmUInt, an integer's load (below), an integer operation (OpXor to OpOr) and,
    // when stored, a local's select, OpSaveVarUInt and OpUIntToNone: ConstantInteger +
    // load * 2 + stored.
    ConstantInteger = 140,
    // OpLoadImmIdent, OpAdvanceString, a local's select, OpLoadVarString, OpRewindString
    // and OpSetCurVarArray or OpSetCurVarArrayCreate: an array element numbered by a local.
    Element = ConstantInteger + 8,
    ElementCreate,
    LastKind = ElementCreate,
    ReadCode = 255,
};

// The load of the left operand of an integer operation with a constant: an arithmetic run
// truncated to an integer (Arithmetic + PushToUInt * 4 + its sources), or a local's
// OpLoadVarUInt.
enum IntegerLoad : U32 {
    TruncatedConstLocal = 0,
    TruncatedLocalConst = 1,
    TruncatedLocalLocal = 2,
    LocalUInt = 3,
};

constexpr U32 constantIntegerKind(IntegerLoad load, bool stored) {
    return ConstantInteger + load * 2 + (stored ? 1 : 0);
}

constexpr U32 compareKind(Source right, Source left) {
    return Compare + right * 2 + left;
}
constexpr U32 arithmeticKind(Result result, Source right, Source left) {
    return Arithmetic + result * 4 + right * 2 + left;
}
static_assert(arithmeticKind(SetText, Local, Local) < ConstantInteger,
              "the arithmetic runs' kinds stay below the next runs'");

// Fills ops (codeSize bytes) for sound code whose locals are numbered by localSlots.
void buildOperations(const CodeWord* code, U32 codeSize, const U16* localSlots, U8* ops);

} // namespace FusedCode
