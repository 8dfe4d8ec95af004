// The script syntax tree: the statement and expression nodes the parser builds and code
// generation walks.
//
// Nodes live in the arena of their compilation (console/compileJob.h) and go with it in
// one piece; they are never freed one by one and own nothing. A list of statements,
// arguments, parameters, slots or child objects is linked through the nodes' next fields.
// Names are interned strings; string constants are copies in the arena. The parser gives
// every node the file name and the token line the scanner held when it was made; if, loop
// and case nodes the line of their keyword instead. Offsets, indexes, opcodes and value
// types marked "code generation" are zero until code generation fills them.
//
// Code generation (console/compiler.h) walks a tree twice through the virtual operations
// of the nodes, each given the compilation: precompileStmt or precompile returns the exact
// number of code words the node will write and enters its constants in the compilation's
// tables; compileStmt or compile then writes those words from ip and returns the ip after
// them.
#pragma once

#include "platform/types.h"

#include <cstddef>

// The class of a node, for walking a tree.
enum class NodeKind : U8 {
    BreakStmt,
    ContinueStmt,
    ReturnStmt,
    IfStmt,
    LoopStmt,
    TTagSetStmt,
    FunctionDeclStmt,
    Int,
    Float,
    StrConst,
    Constant,
    Var,
    IntUnaryExpr,
    FloatUnaryExpr,
    ConditionalExpr,
    AssignExpr,
    AssignOpExpr,
    TTagDeref,
    TTagExpr,
    FuncCallExpr,
    SlotAccess,
    SlotAssign,
    SlotAssignOp,
    ObjectDecl,
    FloatBinaryExpr,
    IntBinaryExpr,
    StreqExpr,
    StrcatExpr,
    CommaCatExpr,
};

// The value type an expression is compiled to.
enum ExprType : U32 {
    ExprTypeNone = 0,
    ExprTypeUInt = 1,
    ExprTypeFloat = 2,
    ExprTypeString = 3,
};

class ChunkAllocator;
class CompileJob;

struct StmtNode {
    explicit StmtNode(NodeKind kind);

    // Nodes are made with new (arena) T(...), in their compilation's arena; delete gives
    // nothing back.
    static void* operator new(std::size_t bytes, ChunkAllocator& arena);
    static void operator delete(void*, ChunkAllocator&) {}
    static void operator delete(void*) {}

    // Links node behind the last node of the list that starts at list.
    static void append(StmtNode* list, StmtNode* node);

    // loopDepth counts the loops around the statement within its function (or the top
    // level); break and continue outside every loop write nothing.
    virtual U32 precompileStmt(CompileJob& job, U32 loopDepth) = 0;
    // continueIp and breakIp are the targets of continue and break, Compiler::NoLoopIp
    // outside every loop.
    virtual U32 compileStmt(CompileJob& job, U32 ip, U32 continueIp, U32 breakIp) = 0;
    // Marks a function declaration as belonging to a package; other statements ignore it.
    virtual void setPackage(StringTableEntry packageName);

    NodeKind kind;
    StmtNode* next = nullptr;
    const char* fileName;
    S32 lineNumber;
};

struct BreakStmtNode : StmtNode {
    BreakStmtNode();
    U32 precompileStmt(CompileJob& job, U32 loopDepth) override;
    U32 compileStmt(CompileJob& job, U32 ip, U32 continueIp, U32 breakIp) override;
};

struct ContinueStmtNode : StmtNode {
    ContinueStmtNode();
    U32 precompileStmt(CompileJob& job, U32 loopDepth) override;
    U32 compileStmt(CompileJob& job, U32 ip, U32 continueIp, U32 breakIp) override;
};

struct ExprNode;
struct VarNode;

struct ReturnStmtNode : StmtNode {
    explicit ReturnStmtNode(ExprNode* expr);
    U32 precompileStmt(CompileJob& job, U32 loopDepth) override;
    U32 compileStmt(CompileJob& job, U32 ip, U32 continueIp, U32 breakIp) override;
    ExprNode* expr; // null for a bare "return"
};

struct IfStmtNode : StmtNode {
    IfStmtNode(ExprNode* testExpr, StmtNode* ifBlock, StmtNode* elseBlock, bool propagate);
    U32 precompileStmt(CompileJob& job, U32 loopDepth) override;
    U32 compileStmt(CompileJob& job, U32 ip, U32 continueIp, U32 breakIp) override;
    ExprNode* testExpr;
    StmtNode* ifBlock;   // may be null
    StmtNode* elseBlock; // may be null
    U32 endifOffset = 0; // code generation
    U32 elseOffset = 0;  // code generation
    bool integer = false;
    bool propagate; // the else-block is the next case of a switch
};

struct LoopStmtNode : StmtNode {
    LoopStmtNode(ExprNode* initExpr, ExprNode* testExpr, ExprNode* endLoopExpr,
                 StmtNode* loopBlock);
    U32 precompileStmt(CompileJob& job, U32 loopDepth) override;
    U32 compileStmt(CompileJob& job, U32 ip, U32 continueIp, U32 breakIp) override;
    ExprNode* testExpr;
    ExprNode* initExpr;    // null for "while"
    ExprNode* endLoopExpr; // null for "while"
    StmtNode* loopBlock;
    bool isDoLoop = false; // the language has no do-loop
    U32 breakOffset = 0;   // code generation
    U32 continueOffset = 0;
    U32 loopBlockStartOffset = 0;
    bool integer = false;
};

struct TTagSetStmtNode : StmtNode {
    TTagSetStmtNode(StringTableEntry tag, ExprNode* valueExpr, ExprNode* stringExpr);
    U32 precompileStmt(CompileJob& job, U32 loopDepth) override;
    U32 compileStmt(CompileJob& job, U32 ip, U32 continueIp, U32 breakIp) override;
    StringTableEntry tag;
    ExprNode* valueExpr;
    ExprNode* stringExpr; // may be null
};

struct FunctionDeclStmtNode : StmtNode {
    FunctionDeclStmtNode(StringTableEntry fnName, StringTableEntry nameSpace, VarNode* args,
                         StmtNode* stmts);
    U32 precompileStmt(CompileJob& job, U32 loopDepth) override;
    U32 compileStmt(CompileJob& job, U32 ip, U32 continueIp, U32 breakIp) override;
    void setPackage(StringTableEntry packageName) override;
    StringTableEntry fnName;
    VarNode* args;              // parameters, linked through next
    StmtNode* stmts;            // the body; may be null
    StringTableEntry nameSpace; // null for a global function
    StringTableEntry package = nullptr;
    U32 endOffset = 0; // code generation
    U32 argc;
};

// An expression; as a StmtNode it may stand in a statement list.
struct ExprNode : StmtNode {
    explicit ExprNode(NodeKind kind) : StmtNode(kind) {}
    // As a statement: a line-table entry, and the value compiled as ExprTypeNone.
    U32 precompileStmt(CompileJob& job, U32 loopDepth) override;
    U32 compileStmt(CompileJob& job, U32 ip, U32 continueIp, U32 breakIp) override;
    // The value as type; ExprTypeNone evaluates it for its effects only.
    virtual U32 precompile(CompileJob& job, ExprType type) = 0;
    virtual U32 compile(CompileJob& job, U32 ip, ExprType type) = 0;
    // The type the value is naturally produced in; ExprTypeNone when it has none.
    virtual ExprType preferredType() = 0;
    // The next expression of an argument or value list.
    ExprNode* nextExpr() const { return static_cast<ExprNode*>(next); }
};

struct IntNode : ExprNode {
    explicit IntNode(S32 value);
    U32 precompile(CompileJob& job, ExprType type) override;
    U32 compile(CompileJob& job, U32 ip, ExprType type) override;
    ExprType preferredType() override;
    S32 value;
    U32 index = 0; // code generation
};

struct FloatNode : ExprNode {
    explicit FloatNode(F64 value);
    U32 precompile(CompileJob& job, ExprType type) override;
    U32 compile(CompileJob& job, U32 ip, ExprType type) override;
    ExprType preferredType() override;
    F64 value;
    U32 index = 0; // code generation
};

struct StrConstNode : ExprNode {
    StrConstNode(const char* str, bool tag);
    U32 precompile(CompileJob& job, ExprType type) override;
    U32 compile(CompileJob& job, U32 ip, ExprType type) override;
    ExprType preferredType() override;
    const char* str;
    F64 fVal = 0; // code generation
    U32 index = 0;
    bool tag; // single-quoted
};

// A bare identifier used as a value, or "break".
struct ConstantNode : ExprNode {
    explicit ConstantNode(StringTableEntry value);
    U32 precompile(CompileJob& job, ExprType type) override;
    U32 compile(CompileJob& job, U32 ip, ExprType type) override;
    ExprType preferredType() override;
    StringTableEntry value;
    F64 fVal = 0; // code generation
    U32 index = 0;
};

struct VarNode : ExprNode {
    VarNode(StringTableEntry varName, ExprNode* arrayIndex);
    U32 precompile(CompileJob& job, ExprType type) override;
    U32 compile(CompileJob& job, U32 ip, ExprType type) override;
    ExprType preferredType() override;
    StringTableEntry varName; // with its "$" or "%"
    ExprNode* arrayIndex;     // may be null
};

struct IntUnaryExprNode : ExprNode {
    IntUnaryExprNode(S32 op, ExprNode* expr);
    U32 precompile(CompileJob& job, ExprType type) override;
    U32 compile(CompileJob& job, U32 ip, ExprType type) override;
    ExprType preferredType() override;
    S32 op; // '!' or '~'
    ExprNode* expr;
    bool integer = false; // code generation
};

struct FloatUnaryExprNode : ExprNode {
    FloatUnaryExprNode(S32 op, ExprNode* expr);
    U32 precompile(CompileJob& job, ExprType type) override;
    U32 compile(CompileJob& job, U32 ip, ExprType type) override;
    ExprType preferredType() override;
    S32 op; // '-'
    ExprNode* expr;
};

struct ConditionalExprNode : ExprNode {
    ConditionalExprNode(ExprNode* testExpr, ExprNode* trueExpr, ExprNode* falseExpr);
    U32 precompile(CompileJob& job, ExprType type) override;
    U32 compile(CompileJob& job, U32 ip, ExprType type) override;
    ExprType preferredType() override;
    ExprNode* testExpr;
    ExprNode* trueExpr;
    ExprNode* falseExpr;
    bool integer = false; // code generation
};

struct AssignExprNode : ExprNode {
    AssignExprNode(StringTableEntry varName, ExprNode* arrayIndex, ExprNode* expr);
    U32 precompile(CompileJob& job, ExprType type) override;
    U32 compile(CompileJob& job, U32 ip, ExprType type) override;
    ExprType preferredType() override;
    StringTableEntry varName;
    ExprNode* expr;
    ExprNode* arrayIndex;            // may be null
    ExprType subType = ExprTypeNone; // code generation
};

// Operators of compound assignments: '+', '-', '*', '/', '%', '&', '^', '|',
// Token::ShiftLeft, Token::ShiftRight. "++" and "--" are '+' and '-' with a FloatNode 1.
struct AssignOpExprNode : ExprNode {
    AssignOpExprNode(StringTableEntry varName, ExprNode* arrayIndex, S32 op, ExprNode* expr);
    U32 precompile(CompileJob& job, ExprType type) override;
    U32 compile(CompileJob& job, U32 ip, ExprType type) override;
    ExprType preferredType() override;
    StringTableEntry varName;
    ExprNode* expr;
    ExprNode* arrayIndex; // may be null
    S32 op;
    U32 operand = 0; // code generation: the opcode
    ExprType subType = ExprTypeNone;
};

// Prefix "*".
struct TTagDerefNode : ExprNode {
    explicit TTagDerefNode(ExprNode* expr);
    U32 precompile(CompileJob& job, ExprType type) override;
    U32 compile(CompileJob& job, U32 ip, ExprType type) override;
    ExprType preferredType() override;
    ExprNode* expr;
    U32 index = 0; // code generation: the constant standing for the value
};

struct TTagExprNode : ExprNode {
    explicit TTagExprNode(StringTableEntry tag);
    U32 precompile(CompileJob& job, ExprType type) override;
    U32 compile(CompileJob& job, U32 ip, ExprType type) override;
    ExprType preferredType() override;
    StringTableEntry tag;
    U32 index = 0; // code generation: the constant standing for the value
};

struct FuncCallExprNode : ExprNode {
    enum CallType : U32 {
        FunctionCall = 0,
        MethodCall = 1, // the first argument is the object
        ParentCall = 2, // "Parent::" in any case
    };
    FuncCallExprNode(StringTableEntry funcName, StringTableEntry nameSpace, ExprNode* args,
                     CallType callType);
    U32 precompile(CompileJob& job, ExprType type) override;
    U32 compile(CompileJob& job, U32 ip, ExprType type) override;
    ExprType preferredType() override;
    StringTableEntry funcName;
    StringTableEntry nameSpace; // may be null
    ExprNode* args;             // linked through next; may be null
    CallType callType;
};

struct SlotAccessNode : ExprNode {
    SlotAccessNode(ExprNode* objectExpr, ExprNode* arrayExpr, StringTableEntry slotName);
    U32 precompile(CompileJob& job, ExprType type) override;
    U32 compile(CompileJob& job, U32 ip, ExprType type) override;
    ExprType preferredType() override;
    ExprNode* objectExpr;
    ExprNode* arrayExpr; // may be null
    StringTableEntry slotName;
};

struct SlotAssignNode : ExprNode {
    SlotAssignNode(ExprNode* objectExpr, ExprNode* arrayExpr, StringTableEntry slotName,
                   ExprNode* valueExpr);
    U32 precompile(CompileJob& job, ExprType type) override;
    U32 compile(CompileJob& job, U32 ip, ExprType type) override;
    ExprType preferredType() override;
    ExprNode* objectExpr; // null in an object or datablock body
    ExprNode* arrayExpr;  // may be null
    StringTableEntry slotName;
    ExprNode* valueExpr; // for "= { a, b }" the first of the list, the others behind it
};

struct SlotAssignOpNode : ExprNode {
    SlotAssignOpNode(ExprNode* objectExpr, ExprNode* arrayExpr, StringTableEntry slotName, S32 op,
                     ExprNode* valueExpr);
    U32 precompile(CompileJob& job, ExprType type) override;
    U32 compile(CompileJob& job, U32 ip, ExprType type) override;
    ExprType preferredType() override;
    ExprNode* objectExpr;
    ExprNode* arrayExpr; // may be null
    StringTableEntry slotName;
    S32 op; // as AssignOpExprNode
    ExprNode* valueExpr;
    U32 operand = 0; // code generation: the opcode
    ExprType subType = ExprTypeNone;
};

struct ObjectDeclNode : ExprNode {
    ObjectDeclNode(ExprNode* classNameExpr, StringTableEntry parentObject, ExprNode* objectNameExpr,
                   ExprNode* argList, SlotAssignNode* slotDecls, ObjectDeclNode* subObjects,
                   bool isDatablock);
    U32 precompile(CompileJob& job, ExprType type) override;
    U32 compile(CompileJob& job, U32 ip, ExprType type) override;
    ExprType preferredType() override;
    ExprNode* classNameExpr;
    StringTableEntry parentObject; // the empty string when none
    ExprNode* objectNameExpr;      // a StrConstNode "" when the declaration names none
    ExprNode* argList;             // may be null
    SlotAssignNode* slotDecls;     // may be null
    ObjectDeclNode* subObjects;    // may be null
    bool isDatablock;
    U32 failOffset = 0; // code generation: the object's size, from its OpPushFrame

    // The object's own code: from its argument frame to its OpEndObject. A root object's
    // id stays on the integer stack; a child's is popped.
    U32 precompileObject(CompileJob& job);
    U32 compileObject(CompileJob& job, U32 ip, bool root);
};

// Operators: a character, or a Token kind for the operators of two characters.
struct BinaryExprNode : ExprNode {
    BinaryExprNode(NodeKind kind, S32 op, ExprNode* left, ExprNode* right);
    S32 op;
    ExprNode* left;
    ExprNode* right;
};

// "+", "-", "*", "/".
struct FloatBinaryExprNode : BinaryExprNode {
    FloatBinaryExprNode(S32 op, ExprNode* left, ExprNode* right);
    U32 precompile(CompileJob& job, ExprType type) override;
    U32 compile(CompileJob& job, U32 ip, ExprType type) override;
    ExprType preferredType() override;
};

// Comparisons, bitwise operators, shifts, "%", "&&" and "||".
struct IntBinaryExprNode : BinaryExprNode {
    IntBinaryExprNode(S32 op, ExprNode* left, ExprNode* right);
    U32 precompile(CompileJob& job, ExprType type) override;
    U32 compile(CompileJob& job, U32 ip, ExprType type) override;
    ExprType preferredType() override;
    ExprType subType = ExprTypeNone; // code generation
    U32 operand = 0;                 // code generation: the opcode
};

// "$=" (eq) and "!$=".
struct StreqExprNode : BinaryExprNode {
    StreqExprNode(ExprNode* left, ExprNode* right, bool eq);
    U32 precompile(CompileJob& job, ExprType type) override;
    U32 compile(CompileJob& job, U32 ip, ExprType type) override;
    ExprType preferredType() override;
    bool eq;
};

// "@" (appendChar 0), "NL", "TAB", "SPC".
struct StrcatExprNode : BinaryExprNode {
    StrcatExprNode(ExprNode* left, ExprNode* right, S32 appendChar);
    U32 precompile(CompileJob& job, ExprType type) override;
    U32 compile(CompileJob& job, U32 ip, ExprType type) override;
    ExprType preferredType() override;
    S32 appendChar;
};

// The "," of an array index.
struct CommaCatExprNode : BinaryExprNode {
    CommaCatExprNode(ExprNode* left, ExprNode* right);
    U32 precompile(CompileJob& job, ExprType type) override;
    U32 compile(CompileJob& job, U32 ip, ExprType type) override;
    ExprType preferredType() override;
};
