// The opcode table.
#include "console/opcodes.h"

namespace {

using K = OperandKind;

const OpcodeInfo Opcodes[OpcodeCount] = {
    {"OpFuncDecl",
     {K::Ident, K::Ident, K::Ident, K::Flag, K::Ip, K::IdentList},
     "define function (name, namespace, package, has body, end, parameters) unless calls are "
     "off; go on at the end"},
    {"OpCreateObject",
     {K::Ident, K::Flag, K::Ip},
     "create the object of the argument frame (parent, datablock, failure ip)"},
    {"OpUnused2", {}, "nothing"},
    {"OpUnused3", {}, "nothing"},
    {"OpAddObject", {K::Flag}, "register the object being built and place it (at root)"},
    {"OpEndObject", {K::Flag}, "end the object; pop its id unless kept"},
    {"OpJumpIfFloatFalse", {K::Ip}, "pop a float; jump when it is 0"},
    {"OpJumpIfFalse", {K::Ip}, "pop an integer; jump when it is 0"},
    {"OpJumpIfFloatTrue", {K::Ip}, "pop a float; jump when it is not 0"},
    {"OpJumpIfTrue", {K::Ip}, "pop an integer; jump when it is not 0"},
    {"OpJumpIfFalseKeep", {K::Ip}, "integer top 0: jump keeping it; else pop it"},
    {"OpJumpIfTrueKeep", {K::Ip}, "integer top not 0: jump keeping it; else pop it"},
    {"OpJump", {K::Ip}, "jump"},
    {"OpReturn", {}, "leave; the result is the current text"},
    {"OpCmpEq", {}, "pop two floats, push left == right"},
    {"OpCmpGreater", {}, "pop two floats, push left > right"},
    {"OpCmpGreaterEq", {}, "pop two floats, push left >= right"},
    {"OpCmpLess", {}, "pop two floats, push left < right"},
    {"OpCmpLessEq", {}, "pop two floats, push left <= right"},
    {"OpCmpNotEq", {}, "pop two floats, push left != right"},
    {"OpXor", {}, "integers: left ^ right"},
    {"OpMod", {}, "integers: left % right, unsigned"},
    {"OpBitAnd", {}, "integers: left & right"},
    {"OpBitOr", {}, "integers: left | right"},
    {"OpNot", {}, "integer top = 1 when it is 0, else 0"},
    {"OpNotFloat", {}, "pop a float, push 1 when it is 0, else 0"},
    {"OpComplement", {}, "integer top = its bitwise complement"},
    {"OpShiftRight", {}, "integers: left >> right, logical"},
    {"OpShiftLeft", {}, "integers: left << right"},
    {"OpAnd", {}, "integers: 1 when both are not 0"},
    {"OpOr", {}, "integers: 1 when either is not 0"},
    {"OpAdd", {}, "floats: left + right"},
    {"OpSub", {}, "floats: left - right"},
    {"OpMul", {}, "floats: left * right"},
    {"OpDiv", {}, "floats: left / right"},
    {"OpNeg", {}, "float top = its negation"},
    {"OpSetCurVar", {K::Ident}, "current variable = the variable named, or none"},
    {"OpSetCurVarCreate", {K::Ident}, "current variable = the variable named, created"},
    {"OpSetCurVarArray", {}, "current variable = the variable named by the current text"},
    {"OpSetCurVarArrayCreate", {}, "as OpSetCurVarArray, creating the variable"},
    {"OpLoadVarUInt", {}, "push the current variable's integer value"},
    {"OpLoadVarFloat", {}, "push the current variable's float value"},
    {"OpLoadVarString", {}, "current text = the current variable's text"},
    {"OpSaveVarUInt", {}, "current variable = integer top (kept)"},
    {"OpSaveVarFloat", {}, "current variable = float top (kept)"},
    {"OpSaveVarString", {}, "current variable = current text"},
    {"OpSetCurObject", {}, "current object = the object named by the current text"},
    {"OpSetCurObjectNew", {}, "current object = the object being built"},
    {"OpSetCurField", {K::Ident}, "current field = the name; no field index"},
    {"OpSetCurFieldArray", {}, "field index = the current text"},
    {"OpLoadFieldUInt", {}, "push the current field's integer value"},
    {"OpLoadFieldFloat", {}, "push the current field's float value"},
    {"OpLoadFieldString", {}, "current text = the current field's text"},
    {"OpSaveFieldUInt", {}, "current field = integer top (kept)"},
    {"OpSaveFieldFloat", {}, "current field = float top (kept)"},
    {"OpSaveFieldString", {}, "current field = current text"},
    {"OpStringToUInt", {}, "push the integer value of the current text"},
    {"OpStringToFloat", {}, "push the float value of the current text"},
    {"OpStringToNone", {}, "nothing"},
    {"OpFloatToUInt", {}, "pop a float, push it truncated toward zero"},
    {"OpFloatToString", {}, "pop a float; current text = its text"},
    {"OpFloatToNone", {}, "pop a float"},
    {"OpUIntToFloat", {}, "pop an integer, push it as a float"},
    {"OpUIntToString", {}, "pop an integer; current text = its text"},
    {"OpUIntToNone", {}, "pop an integer"},
    {"OpLoadImmUInt", {K::UInt}, "push the value"},
    {"OpLoadImmFloat", {K::FloatIndex}, "push the float constant"},
    {"OpTagToString", {K::StringOffset}, "tag the string constant once; current text = it"},
    {"OpLoadImmString", {K::StringOffset}, "current text = the string constant"},
    {"OpLoadImmIdent", {K::Ident}, "current text = the identifier"},
    {"OpCallFuncResolve",
     {K::Ident, K::Ident, K::CallType},
     "resolve the function once, then call it"},
    {"OpCallFunc",
     {K::Ident, K::Ident, K::CallType},
     "call the function (name, namespace or resolved entry, call type)"},
    {"OpUnused72", {}, "nothing"},
    {"OpAdvanceString", {}, "string stack: advance"},
    {"OpAdvanceStringAppendChar", {K::Char}, "string stack: advance, appending the character"},
    {"OpAdvanceStringComma", {}, "string stack: advance, appending \"_\""},
    {"OpAdvanceStringNul", {}, "string stack: advance, appending a NUL"},
    {"OpRewindString", {}, "string stack: rewind"},
    {"OpTerminateRewindString", {}, "string stack: terminate and rewind"},
    {"OpCompareString", {}, "push the string compare of the last two texts"},
    {"OpPush", {}, "push the current text as an argument"},
    {"OpPushFrame", {}, "open an argument frame"},
    {"OpBreak", {}, "breakpoint marker: note the place in the call frame"},
    {"OpInvalid", {}, "leave, as OpReturn"},
};

} // namespace

const OpcodeInfo* findOpcode(CodeWord word) {
    return word < OpcodeCount ? &Opcodes[word] : nullptr;
}

U32 instructionSize(const CodeWord* code, U32 codeSize, U32 ip) {
    const OpcodeInfo* info = ip < codeSize ? findOpcode(code[ip]) : nullptr;
    if (!info) {
        return 0;
    }
    U64 size = 1;
    for (U32 i = 0; i < MaxOperands && info->operands[i] != OperandKind::None; ++i) {
        if (info->operands[i] == OperandKind::IdentList) {
            if (ip + size >= codeSize || code[ip + size] > codeSize) {
                return 0;
            }
            size += code[ip + size];
        }
        ++size;
    }
    return ip + size <= codeSize ? static_cast<U32>(size) : 0;
}
