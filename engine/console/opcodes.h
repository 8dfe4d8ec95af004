// The instruction set of compiled script: each opcode's number, name, operand form and
// meaning, declared once for the compiler, the interpreter and the listing.
//
// An instruction is one code word holding the opcode, followed by its operand words. The
// numbers are those of compiled files and never change.
#pragma once

#include "platform/types.h"

#include <cstdint>

// One word of compiled code. Identifier operands hold interned pointers in memory and 0
// in compiled files (which store every word as a U32), so a word is as wide as a pointer.
typedef U64 CodeWord;
static_assert(sizeof(CodeWord) >= sizeof(void*), "a code word holds a pointer");

inline CodeWord identWord(StringTableEntry ident) {
    return static_cast<CodeWord>(reinterpret_cast<std::uintptr_t>(ident));
}

inline StringTableEntry wordIdent(CodeWord word) {
    return reinterpret_cast<StringTableEntry>(static_cast<std::uintptr_t>(word));
}

enum Opcode : U32 {
    OpFuncDecl = 0,
    OpCreateObject = 1,
    OpUnused2 = 2,
    OpUnused3 = 3,
    OpAddObject = 4,
    OpEndObject = 5,
    OpJumpIfFloatFalse = 6,
    OpJumpIfFalse = 7,
    OpJumpIfFloatTrue = 8,
    OpJumpIfTrue = 9,
    OpJumpIfFalseKeep = 10,
    OpJumpIfTrueKeep = 11,
    OpJump = 12,
    OpReturn = 13,
    OpCmpEq = 14,
    OpCmpGreater = 15,
    OpCmpGreaterEq = 16,
    OpCmpLess = 17,
    OpCmpLessEq = 18,
    OpCmpNotEq = 19,
    OpXor = 20,
    OpMod = 21,
    OpBitAnd = 22,
    OpBitOr = 23,
    OpNot = 24,
    OpNotFloat = 25,
    OpComplement = 26,
    OpShiftRight = 27,
    OpShiftLeft = 28,
    OpAnd = 29,
    OpOr = 30,
    OpAdd = 31,
    OpSub = 32,
    OpMul = 33,
    OpDiv = 34,
    OpNeg = 35,
    OpSetCurVar = 36,
    OpSetCurVarCreate = 37,
    OpSetCurVarArray = 38,
    OpSetCurVarArrayCreate = 39,
    OpLoadVarUInt = 40,
    OpLoadVarFloat = 41,
    OpLoadVarString = 42,
    OpSaveVarUInt = 43,
    OpSaveVarFloat = 44,
    OpSaveVarString = 45,
    OpSetCurObject = 46,
    OpSetCurObjectNew = 47,
    OpSetCurField = 48,
    OpSetCurFieldArray = 49,
    OpLoadFieldUInt = 50,
    OpLoadFieldFloat = 51,
    OpLoadFieldString = 52,
    OpSaveFieldUInt = 53,
    OpSaveFieldFloat = 54,
    OpSaveFieldString = 55,
    OpStringToUInt = 56,
    OpStringToFloat = 57,
    OpStringToNone = 58,
    OpFloatToUInt = 59,
    OpFloatToString = 60,
    OpFloatToNone = 61,
    OpUIntToFloat = 62,
    OpUIntToString = 63,
    OpUIntToNone = 64,
    OpLoadImmUInt = 65,
    OpLoadImmFloat = 66,
    OpTagToString = 67,
    OpLoadImmString = 68,
    OpLoadImmIdent = 69,
    OpCallFuncResolve = 70,
    OpCallFunc = 71,
    OpUnused72 = 72,
    OpAdvanceString = 73,
    OpAdvanceStringAppendChar = 74,
    OpAdvanceStringComma = 75,
    OpAdvanceStringNul = 76,
    OpRewindString = 77,
    OpTerminateRewindString = 78,
    OpCompareString = 79,
    OpPush = 80,
    OpPushFrame = 81,
    OpBreak = 82,
    OpInvalid = 83,
};

constexpr U32 OpcodeCount = 84;

// What an operand word holds.
enum class OperandKind : U8 {
    None = 0,     // no further operand
    Ident,        // an identifier (null for none)
    Flag,         // 0 or 1
    Ip,           // an instruction index
    UInt,         // an unsigned value
    FloatIndex,   // an index into the float table in use
    StringOffset, // a byte offset into the string table in use
    Char,         // a character in the low byte
    CallType,     // 0 function, 1 method, 2 parent
    IdentList,    // a count, then that many identifier words
};

constexpr U32 MaxOperands = 6;

struct OpcodeInfo {
    const char* name;
    OperandKind operands[MaxOperands]; // in order, None after the last
    const char* meaning;
};

// The row of an opcode; null for a word that is no opcode.
const OpcodeInfo* findOpcode(CodeWord word);

// The number of words of the instruction at ip (opcode and operands), with an identifier
// list counted from its count word; 0 when the word at ip is no opcode or the instruction
// runs past codeSize.
U32 instructionSize(const CodeWord* code, U32 codeSize, U32 ip);
