// The state of one compilation and the helpers every node's code generation shares.
#include "console/compiler.h"

#include "core/log.h"
#include "platform/platformAssert.h"
#include "platform/platformString.h"

#include <cstdlib>

namespace {

struct LineTableState {
    bool inFunction = false;
    U32 count = 0;
    CodeWord* pairs = nullptr;
    U32 capacity = 0;
    U32 filled = 0;
};

struct CompileState {
    CompilerStringTable globalStrings;
    CompilerStringTable functionStrings;
    CompilerFloatTable globalFloats;
    CompilerFloatTable functionFloats;
    CompilerIdentTable identTable;
    CompilerStringTable* currentStrings = &globalStrings;
    CompilerFloatTable* currentFloats = &globalFloats;
    Compiler::IdentForm identForm = Compiler::IdentForm::Pointer;
    LineTableState lines;
};

CompileState& state() {
    static CompileState compileState;
    return compileState;
}

// No conversion is needed where the table holds OpInvalid.
const Opcode Conversions[4][4] = {
    // to none, uint, float, string
    {OpInvalid, OpInvalid, OpInvalid, OpInvalid},
    {OpUIntToNone, OpInvalid, OpUIntToFloat, OpUIntToString},
    {OpFloatToNone, OpFloatToUInt, OpInvalid, OpFloatToString},
    {OpStringToNone, OpStringToUInt, OpStringToFloat, OpInvalid},
};

Opcode conversionOp(ExprType from, ExprType to) {
    AssertFatal(from <= ExprTypeString && to <= ExprTypeString, "Compiler: bad value type");
    return Conversions[from][to];
}

// The numeric value a constant's text has when it is not 0.
F64 nonZeroNumber(const char* text) {
    if (!stringFindChar(text, '.')) {
        S32 value = stringToInt(text);
        if (value != 0) {
            return value;
        }
    }
    return std::strtod(text, nullptr);
}

} // namespace

namespace Compiler {

void setIdentForm(IdentForm form) {
    state().identForm = form;
}

CompilerStringTable& globalStrings() {
    return state().globalStrings;
}

CompilerStringTable& functionStrings() {
    return state().functionStrings;
}

CompilerFloatTable& globalFloats() {
    return state().globalFloats;
}

CompilerFloatTable& functionFloats() {
    return state().functionFloats;
}

CompilerIdentTable& identTable() {
    return state().identTable;
}

CompilerStringTable& currentStrings() {
    return *state().currentStrings;
}

CompilerFloatTable& currentFloats() {
    return *state().currentFloats;
}

void resetTables() {
    CompileState& s = state();
    s.globalStrings.reset();
    s.functionStrings.reset();
    s.globalFloats.reset();
    s.functionFloats.reset();
    s.identTable.reset();
    s.currentStrings = &s.globalStrings;
    s.currentFloats = &s.globalFloats;
    s.lines = LineTableState();
}

void enterFunction() {
    CompileState& s = state();
    s.currentStrings = &s.functionStrings;
    s.currentFloats = &s.functionFloats;
    s.lines.inFunction = true;
}

void leaveFunction() {
    CompileState& s = state();
    s.currentStrings = &s.globalStrings;
    s.currentFloats = &s.globalFloats;
    s.lines.inFunction = false;
}

// ---- Line table -------------------------------------------------------------------------

void countBreakLine() {
    if (state().lines.inFunction) {
        ++state().lines.count;
    }
}

U32 breakLineCount() {
    return state().lines.count;
}

void beginLineTable(CodeWord* pairs, U32 capacity) {
    LineTableState& lines = state().lines;
    lines.pairs = pairs;
    lines.capacity = capacity;
    lines.filled = 0;
}

void addBreakLine(S32 line, U32 ip) {
    LineTableState& lines = state().lines;
    if (!lines.inFunction) {
        return;
    }
    if (lines.filled < lines.capacity) {
        lines.pairs[2 * lines.filled] = static_cast<U32>(line);
        lines.pairs[2 * lines.filled + 1] = ip;
    }
    ++lines.filled;
}

bool lineTableComplete() {
    return state().lines.filled == state().lines.capacity;
}

// ---- Identifiers ------------------------------------------------------------------------

void precompileIdent(StringTableEntry ident) {
    if (ident) {
        globalStrings().add(ident, false, false);
    }
}

CodeWord compileIdent(StringTableEntry ident, U32 ip) {
    if (!ident) {
        return 0;
    }
    if (state().identForm == IdentForm::Pointer) {
        return identWord(ident);
    }
    identTable().add(ident, ip);
    return 0;
}

// ---- Values -----------------------------------------------------------------------------

U32 conversionSize(ExprType from, ExprType to) {
    return conversionOp(from, to) == OpInvalid ? 0 : 1;
}

U32 compileConversion(CodeBuffer& code, U32 ip, ExprType from, ExprType to) {
    Opcode op = conversionOp(from, to);
    return op == OpInvalid ? ip : code.put(ip, op);
}

F64 constantNumber(const char* text, const StmtNode* node) {
    F64 value = nonZeroNumber(text);
    if (value != 0) {
        return value;
    }
    if (stringCompareNoCase(text, "true") == 0) {
        return 1;
    }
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

U32 precompileBlock(StmtNode* list, U32 loopDepth) {
    U32 size = 0;
    for (StmtNode* stmt = list; stmt; stmt = stmt->next) {
        size += stmt->precompileStmt(loopDepth);
    }
    return size;
}

U32 compileBlock(StmtNode* list, CodeBuffer& code, U32 ip, U32 continueIp, U32 breakIp) {
    for (StmtNode* stmt = list; stmt; stmt = stmt->next) {
        ip = stmt->compileStmt(code, ip, continueIp, breakIp);
    }
    return ip;
}

} // namespace Compiler
