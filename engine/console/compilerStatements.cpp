// Code generation of statements: return, break and continue, if, loops and function
// declarations. Offsets kept in a node are counted from the node's first word.
#include "console/ast.h"
#include "console/compiler.h"
#include "core/log.h"

using namespace Compiler;

namespace {

// Break or continue outside every loop writes nothing; the first pass says so.
bool outsideLoop(const StmtNode* node, U32 loopDepth, const char* word) {
    if (loopDepth > 0) {
        return false;
    }
    Con::logWarning("%s (%d): %s outside of loop... ignoring.", messageFileName(node),
                    node->lineNumber, word);
    return true;
}

} // namespace

// ---- Break and continue -----------------------------------------------------------------

U32 BreakStmtNode::precompileStmt(U32 loopDepth) {
    if (outsideLoop(this, loopDepth, "break")) {
        return 0;
    }
    countBreakLine();
    return 2;
}

U32 BreakStmtNode::compileStmt(CodeBuffer& code, U32 ip, U32, U32 breakIp) {
    if (breakIp == NoLoopIp) {
        return ip;
    }
    addBreakLine(lineNumber, ip);
    ip = code.put(ip, OpJump);
    return code.put(ip, breakIp);
}

U32 ContinueStmtNode::precompileStmt(U32 loopDepth) {
    if (outsideLoop(this, loopDepth, "continue")) {
        return 0;
    }
    countBreakLine();
    return 2;
}

U32 ContinueStmtNode::compileStmt(CodeBuffer& code, U32 ip, U32 continueIp, U32) {
    if (continueIp == NoLoopIp) {
        return ip;
    }
    addBreakLine(lineNumber, ip);
    ip = code.put(ip, OpJump);
    return code.put(ip, continueIp);
}

// ---- Return -----------------------------------------------------------------------------

U32 ReturnStmtNode::precompileStmt(U32) {
    countBreakLine();
    return (expr ? expr->precompile(ExprTypeString) : 0) + 1;
}

U32 ReturnStmtNode::compileStmt(CodeBuffer& code, U32 ip, U32, U32) {
    addBreakLine(lineNumber, ip);
    if (expr) {
        ip = expr->compile(code, ip, ExprTypeString);
    }
    return code.put(ip, OpReturn);
}

// ---- If ---------------------------------------------------------------------------------

// test, jump-if-false to the else part or the end, if-block[, OpJump to the end,
// else-block]
U32 IfStmtNode::precompileStmt(U32 loopDepth) {
    countBreakLine();
    ExprType type = testType(testExpr);
    integer = type == ExprTypeUInt;
    U32 size = testExpr->precompile(type) + 2 + precompileBlock(ifBlock, loopDepth);
    if (!elseBlock) {
        endifOffset = size;
        return endifOffset;
    }
    elseOffset = size + 2;
    endifOffset = elseOffset + precompileBlock(elseBlock, loopDepth);
    return endifOffset;
}

U32 IfStmtNode::compileStmt(CodeBuffer& code, U32 ip, U32 continueIp, U32 breakIp) {
    U32 start = ip;
    addBreakLine(lineNumber, ip);
    ExprType type = integer ? ExprTypeUInt : ExprTypeFloat;
    ip = testExpr->compile(code, ip, type);
    ip = code.put(ip, jumpIfFalse(type));
    ip = code.put(ip, start + (elseBlock ? elseOffset : endifOffset));
    ip = compileBlock(ifBlock, code, ip, continueIp, breakIp);
    if (!elseBlock) {
        return ip;
    }
    ip = code.put(ip, OpJump);
    ip = code.put(ip, start + endifOffset);
    return compileBlock(elseBlock, code, ip, continueIp, breakIp);
}

// ---- Loops ------------------------------------------------------------------------------

// init; test, jump-if-false to the end; loop block; end expression; test again,
// jump-if-true to the loop block. Continue goes to the end expression.
U32 LoopStmtNode::precompileStmt(U32 loopDepth) {
    countBreakLine();
    ExprType type = testType(testExpr);
    integer = type == ExprTypeUInt;
    U32 initSize = initExpr ? initExpr->precompile(ExprTypeNone) : 0;
    // The test is written twice from one sizing: both copies are the same words.
    U32 testSize = testExpr->precompile(type);
    U32 blockSize = precompileBlock(loopBlock, loopDepth + 1);
    U32 endSize = endLoopExpr ? endLoopExpr->precompile(ExprTypeNone) : 0;
    loopBlockStartOffset = initSize + testSize + 2;
    continueOffset = loopBlockStartOffset + blockSize;
    breakOffset = continueOffset + endSize + testSize + 2;
    return breakOffset;
}

U32 LoopStmtNode::compileStmt(CodeBuffer& code, U32 ip, U32, U32) {
    U32 start = ip;
    addBreakLine(lineNumber, ip);
    ExprType type = integer ? ExprTypeUInt : ExprTypeFloat;
    if (initExpr) {
        ip = initExpr->compile(code, ip, ExprTypeNone);
    }
    ip = testExpr->compile(code, ip, type);
    ip = code.put(ip, jumpIfFalse(type));
    ip = code.put(ip, start + breakOffset);
    ip = compileBlock(loopBlock, code, ip, start + continueOffset, start + breakOffset);
    if (endLoopExpr) {
        ip = endLoopExpr->compile(code, ip, ExprTypeNone);
    }
    ip = testExpr->compile(code, ip, type);
    ip = code.put(ip, jumpIfTrue(type));
    return code.put(ip, start + loopBlockStartOffset);
}

// ---- Tags -------------------------------------------------------------------------------

U32 TTagSetStmtNode::precompileStmt(U32) {
    return 0;
}

U32 TTagSetStmtNode::compileStmt(CodeBuffer&, U32 ip, U32, U32) {
    return ip;
}

// ---- Function declarations --------------------------------------------------------------

// OpFuncDecl name namespace package has-body end-ip count parameters...; body; OpReturn.
// The body's constants live in the function tables and its statements get line entries.
U32 FunctionDeclStmtNode::precompileStmt(U32) {
    precompileIdent(fnName);
    precompileIdent(nameSpace);
    precompileIdent(package);
    for (StmtNode* arg = args; arg; arg = arg->next) {
        precompileIdent(static_cast<VarNode*>(arg)->varName);
    }
    enterFunction();
    U32 bodySize = precompileBlock(stmts, 0);
    leaveFunction();
    endOffset = bodySize + argc + 8;
    return endOffset;
}

U32 FunctionDeclStmtNode::compileStmt(CodeBuffer& code, U32 ip, U32, U32) {
    U32 start = ip;
    ip = code.put(ip, OpFuncDecl);
    ip = code.put(ip, compileIdent(fnName, ip));
    ip = code.put(ip, compileIdent(nameSpace, ip));
    ip = code.put(ip, compileIdent(package, ip));
    ip = code.put(ip, stmts ? 1 : 0);
    ip = code.put(ip, start + endOffset);
    ip = code.put(ip, argc);
    for (StmtNode* arg = args; arg; arg = arg->next) {
        ip = code.put(ip, compileIdent(static_cast<VarNode*>(arg)->varName, ip));
    }
    enterFunction();
    ip = compileBlock(stmts, code, ip, NoLoopIp, NoLoopIp);
    leaveFunction();
    return code.put(ip, OpReturn);
}
