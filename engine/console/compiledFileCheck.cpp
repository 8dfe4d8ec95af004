// The check of a compiled file's code: the roles of its words and the operands that could
// lead the interpreter astray.
#include "console/compiledFile.h"

#include "platform/platformString.h"

// Checks loaded code in two walks over its words. The first splits the code into instructions and
// gives each word its role in mRoles; the second tests the operands of each instruction against
// those roles. The walks cannot be merged, because a jump may lead forward to a word whose role is
// not yet known. The roles stay after build, so that the loader can ask where instructions start
// and which words name identifiers.
bool CompiledCodeMap::build(const CodeWord* code, U32 codeSize, IdentifierWords identifiers) {
    mProblem[0] = '\0';
    mIdentifiers = identifiers;
    mRoles.clear();
    mRoles.setSize(codeSize);
    if (!markInstructions(code, codeSize)) {
        return false;
    }
    for (U32 ip = 0; ip < codeSize; ++ip) {
        if (mRoles[ip] == InstructionStart && !checkOperands(code, ip)) {
            return false;
        }
    }
    return true;
}

bool CompiledCodeMap::namesIdentifier(U32 ip) const {
    return ip < mRoles.size() && mRoles[ip] == IdentifierWord;
}

bool CompiledCodeMap::markInstructions(const CodeWord* code, U32 codeSize) {
    if (codeSize == 0) {
        return fail(0, "no code");
    }
    U32 last = 0;
    for (U32 ip = 0; ip < codeSize;) {
        U32 size = instructionSize(code, codeSize, ip);
        if (size == 0) {
            // Stopping at size 0 also keeps the loop from standing still on the same word.
            return fail(ip, "a word that is no whole instruction");
        }
        mRoles[ip] = InstructionStart;
        markIdentifiers(code, ip);
        last = ip;
        ip += size;
    }
    // last is the start of the final instruction, so an operand that happens to equal OpReturn
    // does not pass for one.
    if (code[last] != OpReturn) {
        return fail(last, "code that does not end with OpReturn");
    }
    return true;
}

// The operand words of the instruction at ip, which instructionSize has found whole.
void CompiledCodeMap::markIdentifiers(const CodeWord* code, U32 ip) {
    const OpcodeInfo* info = findOpcode(code[ip]);
    U32 at = ip + 1;
    for (U32 i = 0; i < MaxOperands && info->operands[i] != OperandKind::None; ++i) {
        if (info->operands[i] == OperandKind::IdentList) {
            // The list is a count word followed by its identifiers: with at = 10 and a count of 3,
            // words 11 to 13 are marked, and the next operand is at 14.
            U32 count = static_cast<U32>(code[at]);
            for (U32 j = 1; j <= count; ++j) {
                mRoles[at + j] = IdentifierWord;
            }
            at += count;
        } else if (info->operands[i] == OperandKind::Ident) {
            mRoles[at] = IdentifierWord;
        }
        ++at;
    }
}

bool CompiledCodeMap::checkOperands(const CodeWord* code, U32 ip) {
    const OpcodeInfo* info = findOpcode(code[ip]);
    U32 at = ip + 1;
    for (U32 i = 0; i < MaxOperands && info->operands[i] != OperandKind::None; ++i) {
        if (info->operands[i] == OperandKind::IdentList) {
            U32 count = static_cast<U32>(code[at]);
            for (U32 j = 1; j <= count; ++j) {
                // Listed words follow the same rule as a single identifier; the count word before
                // them is only used to step over the list.
                if (!checkOperand(OperandKind::Ident, code, ip, at + j)) {
                    return false;
                }
            }
            at += count;
        } else if (!checkOperand(info->operands[i], code, ip, at)) {
            return false;
        }
        ++at;
    }
    return true;
}

bool CompiledCodeMap::checkOperand(OperandKind kind, const CodeWord* code, U32 ip, U32 at) {
    CodeWord word = code[at];
    switch (kind) {
    case OperandKind::Ident:
        return word == 0 || mIdentifiers == IdentifierWords::Any ||
               fail(ip, "an identifier word that is not 0");
    case OperandKind::Ip:
        // A target equal to the code size fails as well, since startsInstruction accepts only
        // indexes inside the code.
        return startsInstruction(static_cast<U32>(word)) ||
               fail(ip, "a target that is no instruction");
    case OperandKind::CallType:
        if (word > CallType::Parent) {
            return fail(ip, "an unknown call type");
        }
        // Only OpCallFunc is refused with this call type; other instructions that carry a call
        // type may have it.
        return word != CallType::Function || code[ip] != OpCallFunc ||
               fail(ip, "a call already resolved");
    default:
        return true;
    }
}

bool CompiledCodeMap::fail(U32 ip, const char* what) {
    // The checks stop at the first failure, so the message names the earliest one met.
    formatBuffer(mProblem, sizeof(mProblem), "%s at instruction %u", what, ip);
    return false;
}
