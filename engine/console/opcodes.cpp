// Instruction sizes, read from the instruction list.
#include "console/opcodes.h"

// Measures one instruction by walking its row's operand kinds, one word per operand plus a list's
// own identifiers, and answers 0 when it does not fit.
U32 instructionSize(const CodeWord* code, U32 codeSize, U32 ip) {
    const OpcodeInfo* info = ip < codeSize ? findOpcode(code[ip]) : nullptr;
    if (!info) {
        return 0;
    }
    U64 size = 1;
    for (U32 i = 0; i < MaxOperands && info->operands[i] != OperandKind::None; ++i) {
        if (info->operands[i] == OperandKind::IdentList) {
            // Capping the count at codeSize keeps the 64-bit sum from wrapping.
            if (ip + size >= codeSize || code[ip + size] > codeSize) {
                return 0;
            }
            size += code[ip + size];
        }
        ++size;
    }
    return ip + size <= codeSize ? static_cast<U32>(size) : 0;
}
