// Code generation of statements: return, break and continue, if, loops and function
// declarations. Offsets kept in a node are counted from the node's first word.
#include "console/ast.h"
#include "console/compileJob.h"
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

U32 BreakStmtNode::precompileStmt(CompileJob& job, U32 loopDepth) {
    if (outsideLoop(this, loopDepth, "break")) {
        return 0;
    }
    job.countBreakLine();
    return 2;
}

U32 BreakStmtNode::compileStmt(CompileJob& job, U32 ip, U32, U32 breakIp) {
    if (breakIp == NoLoopIp) {
        return ip;
    }
    job.addBreakLine(lineNumber, ip);
    ip = job.put(ip, OpJump);
    return job.put(ip, breakIp);
}

U32 ContinueStmtNode::precompileStmt(CompileJob& job, U32 loopDepth) {
    if (outsideLoop(this, loopDepth, "continue")) {
        return 0;
    }
    job.countBreakLine();
    return 2;
}

U32 ContinueStmtNode::compileStmt(CompileJob& job, U32 ip, U32 continueIp, U32) {
    if (continueIp == NoLoopIp) {
        return ip;
    }
    job.addBreakLine(lineNumber, ip);
    ip = job.put(ip, OpJump);
    return job.put(ip, continueIp);
}

// ---- Return -----------------------------------------------------------------------------

U32 ReturnStmtNode::precompileStmt(CompileJob& job, U32) {
    job.countBreakLine();
    return (expr ? expr->precompile(job, ExprTypeString) : 0) + 1;
}

U32 ReturnStmtNode::compileStmt(CompileJob& job, U32 ip, U32, U32) {
    job.addBreakLine(lineNumber, ip);
    if (expr) {
        ip = expr->compile(job, ip, ExprTypeString);
    }
    return job.put(ip, OpReturn);
}

// ---- If ---------------------------------------------------------------------------------

// test, jump-if-false to the else part or the end, if-block[, OpJump to the end,
// else-block]
U32 IfStmtNode::precompileStmt(CompileJob& job, U32 loopDepth) {
    job.countBreakLine();
    ExprType type = testType(testExpr);
    integer = type == ExprTypeUInt;
    U32 size = testExpr->precompile(job, type) + 2 + precompileBlock(job, ifBlock, loopDepth);
    if (!elseBlock) {
        endifOffset = size;
        return endifOffset;
    }
    elseOffset = size + 2;
    endifOffset = elseOffset + precompileBlock(job, elseBlock, loopDepth);
    return endifOffset;
}

U32 IfStmtNode::compileStmt(CompileJob& job, U32 ip, U32 continueIp, U32 breakIp) {
    U32 start = ip;
    job.addBreakLine(lineNumber, ip);
    ExprType type = integer ? ExprTypeUInt : ExprTypeFloat;
    ip = testExpr->compile(job, ip, type);
    ip = job.put(ip, jumpIfFalse(type));
    ip = job.put(ip, start + (elseBlock ? elseOffset : endifOffset));
    ip = compileBlock(job, ifBlock, ip, continueIp, breakIp);
    if (!elseBlock) {
        return ip;
    }
    ip = job.put(ip, OpJump);
    ip = job.put(ip, start + endifOffset);
    return compileBlock(job, elseBlock, ip, continueIp, breakIp);
}

// ---- Loops ------------------------------------------------------------------------------

// init; test, jump-if-false to the end; loop block; end expression; test again,
// jump-if-true to the loop block. Continue goes to the end expression.
U32 LoopStmtNode::precompileStmt(CompileJob& job, U32 loopDepth) {
    job.countBreakLine();
    ExprType type = testType(testExpr);
    integer = type == ExprTypeUInt;
    U32 initSize = initExpr ? initExpr->precompile(job, ExprTypeNone) : 0;
    // The test is written twice from one sizing: both copies are the same words.
    U32 testSize = testExpr->precompile(job, type);
    U32 blockSize = precompileBlock(job, loopBlock, loopDepth + 1);
    U32 endSize = endLoopExpr ? endLoopExpr->precompile(job, ExprTypeNone) : 0;
    loopBlockStartOffset = initSize + testSize + 2;
    continueOffset = loopBlockStartOffset + blockSize;
    breakOffset = continueOffset + endSize + testSize + 2;
    return breakOffset;
}

U32 LoopStmtNode::compileStmt(CompileJob& job, U32 ip, U32, U32) {
    U32 start = ip;
    job.addBreakLine(lineNumber, ip);
    ExprType type = integer ? ExprTypeUInt : ExprTypeFloat;
    if (initExpr) {
        ip = initExpr->compile(job, ip, ExprTypeNone);
    }
    ip = testExpr->compile(job, ip, type);
    ip = job.put(ip, jumpIfFalse(type));
    ip = job.put(ip, start + breakOffset);
    ip = compileBlock(job, loopBlock, ip, start + continueOffset, start + breakOffset);
    if (endLoopExpr) {
        ip = endLoopExpr->compile(job, ip, ExprTypeNone);
    }
    ip = testExpr->compile(job, ip, type);
    ip = job.put(ip, jumpIfTrue(type));
    return job.put(ip, start + loopBlockStartOffset);
}

// ---- Tags -------------------------------------------------------------------------------

U32 TTagSetStmtNode::precompileStmt(CompileJob& job, U32) {
    return 0;
}

U32 TTagSetStmtNode::compileStmt(CompileJob&, U32 ip, U32, U32) {
    return ip;
}

// ---- Function declarations --------------------------------------------------------------

// OpFuncDecl name namespace package has-body end-ip count parameters...; body; OpReturn.
// The body's constants live in the function tables and its statements get line entries.
U32 FunctionDeclStmtNode::precompileStmt(CompileJob& job, U32) {
    job.precompileIdent(fnName);
    job.precompileIdent(nameSpace);
    job.precompileIdent(package);
    for (StmtNode* arg = args; arg; arg = arg->next) {
        job.precompileIdent(static_cast<VarNode*>(arg)->varName);
    }
    job.enterFunction();
    U32 bodySize = precompileBlock(job, stmts, 0);
    job.leaveFunction();
    endOffset = bodySize + argc + 8;
    return endOffset;
}

U32 FunctionDeclStmtNode::compileStmt(CompileJob& job, U32 ip, U32, U32) {
    U32 start = ip;
    ip = job.put(ip, OpFuncDecl);
    ip = job.put(ip, job.compileIdent(fnName, ip));
    ip = job.put(ip, job.compileIdent(nameSpace, ip));
    ip = job.put(ip, job.compileIdent(package, ip));
    ip = job.put(ip, stmts ? 1 : 0);
    ip = job.put(ip, start + endOffset);
    ip = job.put(ip, argc);
    for (StmtNode* arg = args; arg; arg = arg->next) {
        ip = job.put(ip, job.compileIdent(static_cast<VarNode*>(arg)->varName, ip));
    }
    job.enterFunction();
    ip = compileBlock(job, stmts, ip, NoLoopIp, NoLoopIp);
    job.leaveFunction();
    return job.put(ip, OpReturn);
}
