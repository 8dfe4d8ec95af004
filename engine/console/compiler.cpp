// The helpers every node's code generation shares.
#include "console/compiler.h"

#include "console/compileJob.h"
#include "core/log.h"
#include "platform/platformAssert.h"
#include "platform/platformString.h"

#include <cstdlib>

namespace {

// No conversion is needed where the table holds OpInvalid.
const Opcode Conversions[4][4] = {
    // to none, uint, float, string
    {OpInvalid, OpInvalid, OpInvalid, OpInvalid},
    {OpUIntToNone, OpInvalid, OpUIntToFloat, OpUIntToString},
    {OpFloatToNone, OpFloatToUInt, OpInvalid, OpFloatToString},
    {OpStringToNone, OpStringToUInt, OpStringToFloat, OpInvalid},
};

// The table has four rows and four columns, so a type above ExprTypeString would read outside it;
// the assert guards both subscripts.
Opcode conversionOp(ExprType from, ExprType to) {
    AssertFatal(from <= ExprTypeString && to <= ExprTypeString, "Compiler: bad value type");
    // An integer wanted as a string gives OpUIntToString, while string to string and any
    // conversion from none give OpInvalid, which callers take as no code.
    return Conversions[from][to];
}

// The numeric value a constant's text has when it is not 0.
F64 nonZeroNumber(const char* text) {
    // A text with a point skips the integer reading, which could yield 1 for "1.5" and lose the
    // fraction.
    if (!stringFindChar(text, '.')) {
        S32 value = stringToInt(text);
        if (value != 0) {
            return value;
        }
    }
    // Also reached when the integer reading gives 0; strtod returns 0 for a text that starts with
    // no number, which leaves the word for constantNumber to examine.
    return std::strtod(text, nullptr);
}

} // namespace

namespace Compiler {

// ---- Values -----------------------------------------------------------------------------

U32 conversionSize(ExprType from, ExprType to) {
    return conversionOp(from, to) == OpInvalid ? 0 : 1;
}

// Writes one word exactly where conversionSize counts one, since both ask conversionOp; a size
// that differed would shift the targets computed from it.
U32 compileConversion(CompileJob& job, U32 ip, ExprType from, ExprType to) {
    Opcode op = conversionOp(from, to);
    return op == OpInvalid ? ip : job.put(ip, op);
}

F64 constantNumber(const char* text, const StmtNode* node) {
    F64 value = nonZeroNumber(text);
    if (value != 0) {
        return value;
    }
    if (stringCompareNoCase(text, "true") == 0) {
        return 1;
    }
    // Without a file name nothing is logged, but the value is still 0.
    if (stringCompareNoCase(text, "false") != 0 && node->fileName) {
        Con::logWarning("%s (%d): string always evaluates to 0: \"%s\"", node->fileName,
                        node->lineNumber, text);
    }
    return 0;
}

ExprType testType(ExprNode* test) {
    return test->preferredType() == ExprTypeUInt ? ExprTypeUInt : ExprTypeFloat;
}

Opcode jumpIfFalse(ExprType test) {
    return test == ExprTypeUInt ? OpJumpIfFalse : OpJumpIfFloatFalse;
}

Opcode jumpIfTrue(ExprType test) {
    return test == ExprTypeUInt ? OpJumpIfTrue : OpJumpIfFloatTrue;
}

const char* messageFileName(const StmtNode* node) {
    return node->fileName ? node->fileName : "<input>";
}

// ---- Statement lists --------------------------------------------------------------------

U32 precompileBlock(CompileJob& job, StmtNode* list, U32 loopDepth) {
    U32 size = 0;
    for (StmtNode* stmt = list; stmt; stmt = stmt->next) {
        size += stmt->precompileStmt(job, loopDepth);
    }
    return size;
}

// The list must be walked as precompileBlock walked it, each statement starting where the one
// before ended; an empty list returns ip unchanged.
U32 compileBlock(CompileJob& job, StmtNode* list, U32 ip, U32 continueIp, U32 breakIp) {
    for (StmtNode* stmt = list; stmt; stmt = stmt->next) {
        ip = stmt->compileStmt(job, ip, continueIp, breakIp);
    }
    return ip;
}

} // namespace Compiler
