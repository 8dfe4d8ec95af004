// Compiled script files: their format numbers, and the check a compiled file's code must
// pass before it may run.
//
// Layout; every number is a little-endian U32 unless said otherwise:
//
//     version                 34 when written; 33 and 34 are read
//     global strings size G   then G bytes: the NUL-terminated texts at their offsets
//     global float count      then that many IEEE 754 doubles, 8 bytes each
//     function strings size   then the bytes
//     function float count    then the doubles
//     code size C
//     line entry count L
//     code                    C words; version 33 stores each as one byte, or as the
//                             byte 0xFF followed by a U32
//     line table              L pairs (source line, instruction index)
//     identifier count I      then per identifier: the offset of its text in the global
//                             strings, a count R and R instruction indexes
//
// Words that name identifiers hold 0 in the file; the identifier table says which text
// goes into each. The file carries no checks of its own, so a reader trusts nothing in
// it: every count must fit the bytes left, and the code must be a sound instruction
// sequence (CompiledCodeMap) before identifiers are patched in.
#pragma once

#include "console/opcodes.h"
#include "core/vector.h"

namespace CompiledFile {

constexpr U32 Version = 34;
// The older form, whose code words are mostly single bytes.
constexpr U32 ByteCodeVersion = 33;
// In a version 33 file, the byte before a word stored in four bytes.
constexpr U8 WideWordMark = 0xFF;

inline bool isReadableVersion(U32 version) {
    return version == Version || version == ByteCodeVersion;
}

} // namespace CompiledFile

// The role of every word of loaded code, found by walking its instructions from the
// first. Code passes when:
// - the words form whole instructions back to back, the last being OpReturn;
// - every jump, loop end and failure target is the first word of an instruction;
// - call types are 0 to 2, and no OpCallFunc has call type 0 (its namespace word would
//   be taken for a resolved call site, which only the interpreter may write);
// - every identifier word holds 0, waiting for its text from the identifier table (only
//   for code read from a file; code in memory holds the interned names).
class CompiledCodeMap {
public:
    enum class IdentifierWords : U8 { Zero, Any };

    // False when the code does not pass; problem() then says why.
    bool build(const CodeWord* code, U32 codeSize,
               IdentifierWords identifiers = IdentifierWords::Zero);
    const char* problem() const { return mProblem; }

    bool startsInstruction(U32 ip) const {
        return ip < mRoles.size() && mRoles[ip] == InstructionStart;
    }
    bool namesIdentifier(U32 ip) const;

private:
    enum Role : U8 {
        OperandWord = 0,
        InstructionStart = 1,
        IdentifierWord = 2,
    };

    bool markInstructions(const CodeWord* code, U32 codeSize);
    void markIdentifiers(const CodeWord* code, U32 ip);
    bool checkOperands(const CodeWord* code, U32 ip);
    bool checkOperand(OperandKind kind, const CodeWord* code, U32 ip, U32 at);
    bool fail(U32 ip, const char* what);

    Vector<U8> mRoles;
    IdentifierWords mIdentifiers = IdentifierWords::Zero;
    char mProblem[96] = "";
};
