// The instruction set of compiled script, declared once: ENV_SCRIPT_OPCODES lists every
// opcode with its number, operand forms and meaning, and the opcode enum and the table the
// compiler, the interpreter, the listing and the compiled-file check read are both made
// from that list.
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
    CallType,     // see CallType below
    IdentList,    // a count, then that many identifier words
};

constexpr U32 MaxOperands = 6;

// X(name, number, (operand forms, K being OperandKind), meaning), in number order.
#define ENV_SCRIPT_OPCODES(X)                                                                      \
    X(OpFuncDecl, 0, (K::Ident, K::Ident, K::Ident, K::Flag, K::Ip, K::IdentList),                 \
      "define function (name, namespace, package, has body, end, parameters) unless calls are "    \
      "off; go on at the end")                                                                     \
    X(OpCreateObject, 1, (K::Ident, K::Flag, K::Ip),                                               \
      "create the object of the argument frame (parent, datablock, failure ip)")                   \
    X(OpUnused2, 2, (), "nothing")                                                                 \
    X(OpUnused3, 3, (), "nothing")                                                                 \
    X(OpAddObject, 4, (K::Flag), "register the object being built and place it (at root)")         \
    X(OpEndObject, 5, (K::Flag), "end the object; pop its id unless kept")                         \
    X(OpJumpIfFloatFalse, 6, (K::Ip), "pop a float; jump when it is 0")                            \
    X(OpJumpIfFalse, 7, (K::Ip), "pop an integer; jump when it is 0")                              \
    X(OpJumpIfFloatTrue, 8, (K::Ip), "pop a float; jump when it is not 0")                         \
    X(OpJumpIfTrue, 9, (K::Ip), "pop an integer; jump when it is not 0")                           \
    X(OpJumpIfFalseKeep, 10, (K::Ip), "integer top 0: jump keeping it; else pop it")               \
    X(OpJumpIfTrueKeep, 11, (K::Ip), "integer top not 0: jump keeping it; else pop it")            \
    X(OpJump, 12, (K::Ip), "jump")                                                                 \
    X(OpReturn, 13, (), "leave; the result is the current text")                                   \
    X(OpCmpEq, 14, (), "pop two floats, push left == right")                                       \
    X(OpCmpGreater, 15, (), "pop two floats, push left > right")                                   \
    X(OpCmpGreaterEq, 16, (), "pop two floats, push left >= right")                                \
    X(OpCmpLess, 17, (), "pop two floats, push left < right")                                      \
    X(OpCmpLessEq, 18, (), "pop two floats, push left <= right")                                   \
    X(OpCmpNotEq, 19, (), "pop two floats, push left != right")                                    \
    X(OpXor, 20, (), "integers: left ^ right")                                                     \
    X(OpMod, 21, (), "integers: left % right, unsigned")                                           \
    X(OpBitAnd, 22, (), "integers: left & right")                                                  \
    X(OpBitOr, 23, (), "integers: left | right")                                                   \
    X(OpNot, 24, (), "integer top = 1 when it is 0, else 0")                                       \
    X(OpNotFloat, 25, (), "pop a float, push 1 when it is 0, else 0")                              \
    X(OpComplement, 26, (), "integer top = its bitwise complement")                                \
    X(OpShiftRight, 27, (), "integers: left >> right, logical")                                    \
    X(OpShiftLeft, 28, (), "integers: left << right")                                              \
    X(OpAnd, 29, (), "integers: 1 when both are not 0")                                            \
    X(OpOr, 30, (), "integers: 1 when either is not 0")                                            \
    X(OpAdd, 31, (), "floats: left + right")                                                       \
    X(OpSub, 32, (), "floats: left - right")                                                       \
    X(OpMul, 33, (), "floats: left * right")                                                       \
    X(OpDiv, 34, (), "floats: left / right")                                                       \
    X(OpNeg, 35, (), "float top = its negation")                                                   \
    X(OpSetCurVar, 36, (K::Ident), "current variable = the variable named, or none")               \
    X(OpSetCurVarCreate, 37, (K::Ident), "current variable = the variable named, created")         \
    X(OpSetCurVarArray, 38, (), "current variable = the variable named by the current text")       \
    X(OpSetCurVarArrayCreate, 39, (), "as OpSetCurVarArray, creating the variable")                \
    X(OpLoadVarUInt, 40, (), "push the current variable's integer value")                          \
    X(OpLoadVarFloat, 41, (), "push the current variable's float value")                           \
    X(OpLoadVarString, 42, (), "current text = the current variable's text")                       \
    X(OpSaveVarUInt, 43, (), "current variable = integer top (kept)")                              \
    X(OpSaveVarFloat, 44, (), "current variable = float top (kept)")                               \
    X(OpSaveVarString, 45, (), "current variable = current text")                                  \
    X(OpSetCurObject, 46, (), "current object = the object named by the current text")             \
    X(OpSetCurObjectNew, 47, (), "current object = the object being built")                        \
    X(OpSetCurField, 48, (K::Ident), "current field = the name; no field index")                   \
    X(OpSetCurFieldArray, 49, (), "field index = the current text")                                \
    X(OpLoadFieldUInt, 50, (), "push the current field's integer value")                           \
    X(OpLoadFieldFloat, 51, (), "push the current field's float value")                            \
    X(OpLoadFieldString, 52, (), "current text = the current field's text")                        \
    X(OpSaveFieldUInt, 53, (), "current field = integer top (kept)")                               \
    X(OpSaveFieldFloat, 54, (), "current field = float top (kept)")                                \
    X(OpSaveFieldString, 55, (), "current field = current text")                                   \
    X(OpStringToUInt, 56, (), "push the integer value of the current text")                        \
    X(OpStringToFloat, 57, (), "push the float value of the current text")                         \
    X(OpStringToNone, 58, (), "nothing")                                                           \
    X(OpFloatToUInt, 59, (), "pop a float, push it truncated toward zero")                         \
    X(OpFloatToString, 60, (), "pop a float; current text = its text")                             \
    X(OpFloatToNone, 61, (), "pop a float")                                                        \
    X(OpUIntToFloat, 62, (), "pop an integer, push it as a float")                                 \
    X(OpUIntToString, 63, (), "pop an integer; current text = its text")                           \
    X(OpUIntToNone, 64, (), "pop an integer")                                                      \
    X(OpLoadImmUInt, 65, (K::UInt), "push the value")                                              \
    X(OpLoadImmFloat, 66, (K::FloatIndex), "push the float constant")                              \
    X(OpTagToString, 67, (K::StringOffset), "tag the string constant once; current text = it")     \
    X(OpLoadImmString, 68, (K::StringOffset), "current text = the string constant")                \
    X(OpLoadImmIdent, 69, (K::Ident), "current text = the identifier")                             \
    X(OpCallFuncResolve, 70, (K::Ident, K::Ident, K::CallType),                                    \
      "resolve the function once, then call it")                                                   \
    X(OpCallFunc, 71, (K::Ident, K::Ident, K::CallType),                                           \
      "call the function (name, namespace or resolved entry, call type)")                          \
    X(OpUnused72, 72, (), "nothing")                                                               \
    X(OpAdvanceString, 73, (), "string stack: advance")                                            \
    X(OpAdvanceStringAppendChar, 74, (K::Char), "string stack: advance, appending the character")  \
    X(OpAdvanceStringComma, 75, (), "string stack: advance, appending \"_\"")                      \
    X(OpAdvanceStringNul, 76, (), "string stack: advance, appending a NUL")                        \
    X(OpRewindString, 77, (), "string stack: rewind")                                              \
    X(OpTerminateRewindString, 78, (), "string stack: terminate and rewind")                       \
    X(OpCompareString, 79, (), "push the string compare of the last two texts")                    \
    X(OpPush, 80, (), "push the current text as an argument")                                      \
    X(OpPushFrame, 81, (), "open an argument frame")                                               \
    X(OpBreak, 82, (), "breakpoint marker: note the place in the call frame")                      \
    X(OpInvalid, 83, (), "leave, as OpReturn")

enum Opcode : U32 {
#define ENV_OPCODE_ENUMERATOR(name, number, operands, meaning) name = number,
    ENV_SCRIPT_OPCODES(ENV_OPCODE_ENUMERATOR)
#undef ENV_OPCODE_ENUMERATOR
};

struct OpcodeInfo {
    const char* name;
    Opcode number;
    OperandKind operands[MaxOperands]; // in order, None after the last
    const char* meaning;
};

namespace OpcodeList {
using K = OperandKind;
#define ENV_OPCODE_OPERANDS(...) __VA_ARGS__
#define ENV_OPCODE_ROW(name, number, operands, meaning)                                            \
    {#name, name, {ENV_OPCODE_OPERANDS operands}, meaning},
inline constexpr OpcodeInfo Rows[] = {ENV_SCRIPT_OPCODES(ENV_OPCODE_ROW)};
#undef ENV_OPCODE_ROW
#undef ENV_OPCODE_OPERANDS

// The row of each opcode stands at its number.
constexpr bool rowsInNumberOrder() {
    for (U32 i = 0; i < sizeof(Rows) / sizeof(Rows[0]); ++i) {
        if (Rows[i].number != i) {
            return false;
        }
    }
    return true;
}
static_assert(rowsInNumberOrder(), "the instruction list runs in number order without gaps");
} // namespace OpcodeList

constexpr U32 OpcodeCount = sizeof(OpcodeList::Rows) / sizeof(OpcodeList::Rows[0]);
static_assert(OpcodeCount == OpInvalid + 1, "OpInvalid is the last opcode");

// The row of an opcode; null for a word that is no opcode.
inline const OpcodeInfo* findOpcode(CodeWord word) {
    return word < OpcodeCount ? &OpcodeList::Rows[word] : nullptr;
}

// The word of an instruction's operand: position counts from the first word after the
// opcode.
constexpr U32 operandIp(U32 opcodeIp, U32 position) {
    return opcodeIp + 1 + position;
}

// Operand positions of the instructions whose operands are read out of order. A script
// function's code offset is the position of its OpFuncDecl's name operand, so a function's
// words are read from there.
namespace FuncDeclOperand {
enum : U32 { Name, Namespace, Package, HasBody, EndIp, ParameterCount, Parameters };
}
// OpCallFunc and OpCallFuncResolve.
namespace CallOperand {
enum : U32 { Name, Namespace, CallType, Count };
}
// The call-type operand.
namespace CallType {
enum : U32 { Function = 0, Method = 1, Parent = 2 };
}

namespace OpcodeList {
constexpr OperandKind operandOf(Opcode op, U32 position) {
    return Rows[op].operands[position];
}
static_assert(operandOf(OpFuncDecl, FuncDeclOperand::Name) == K::Ident &&
                  operandOf(OpFuncDecl, FuncDeclOperand::HasBody) == K::Flag &&
                  operandOf(OpFuncDecl, FuncDeclOperand::EndIp) == K::Ip &&
                  operandOf(OpFuncDecl, FuncDeclOperand::ParameterCount) == K::IdentList,
              "OpFuncDecl's operand positions match its row");
static_assert(operandOf(OpCallFunc, CallOperand::Namespace) == K::Ident &&
                  operandOf(OpCallFunc, CallOperand::CallType) == K::CallType &&
                  operandOf(OpCallFunc, CallOperand::Count) == K::None &&
                  operandOf(OpCallFuncResolve, CallOperand::CallType) == K::CallType,
              "the call instructions' operand positions match their rows");
} // namespace OpcodeList

// The number of words of the instruction at ip (opcode and operands), with an identifier
// list counted from its count word; 0 when the word at ip is no opcode or the instruction
// runs past codeSize.
U32 instructionSize(const CodeWord* code, U32 codeSize, U32 ip);
