// Construction of syntax-tree nodes in their compilation's arena.
#include "console/ast.h"

#include "console/scriptLexer.h"
#include "core/chunkAllocator.h"

StmtNode::StmtNode(NodeKind kind) : kind(kind), fileName(nullptr), lineNumber(0) {}

// The new-expression supplies the size of the concrete class, so this one function serves every
// node type. A member that owned heap memory would leak, because the arena goes without destroying
// its nodes.
void* StmtNode::operator new(std::size_t bytes, ChunkAllocator& arena) {
    return arena.allocate(static_cast<U32>(bytes));
}

// The list must not be null, since its head is read at once. Each call walks the whole list, so a
// list of 4 nodes takes three steps. A node that already heads a chain brings its followers along,
// but appending one already in the list would close a cycle and make later walks endless.
void StmtNode::append(StmtNode* list, StmtNode* node) {
    StmtNode* last = list;
    while (last->next) {
        last = last->next;
    }
    last->next = node;
}

// The empty default lets a caller mark any statement without testing its kind first.
void StmtNode::setPackage(StringTableEntry) {}

BreakStmtNode::BreakStmtNode() : StmtNode(NodeKind::BreakStmt) {}

ContinueStmtNode::ContinueStmtNode() : StmtNode(NodeKind::ContinueStmt) {}

ReturnStmtNode::ReturnStmtNode(ExprNode* expr) : StmtNode(NodeKind::ReturnStmt), expr(expr) {}

IfStmtNode::IfStmtNode(ExprNode* testExpr, StmtNode* ifBlock, StmtNode* elseBlock, bool propagate)
    : StmtNode(NodeKind::IfStmt), testExpr(testExpr), ifBlock(ifBlock), elseBlock(elseBlock),
      propagate(propagate) {}

// The parameters follow the order of a "for" header, while the initialisers follow the members'
// declaration order, test first. All three expressions have the same type, so the compiler would
// not notice swapped arguments.
LoopStmtNode::LoopStmtNode(ExprNode* initExpr, ExprNode* testExpr, ExprNode* endLoopExpr,
                           StmtNode* loopBlock)
    : StmtNode(NodeKind::LoopStmt), testExpr(testExpr), initExpr(initExpr),
      endLoopExpr(endLoopExpr), loopBlock(loopBlock) {}

TTagSetStmtNode::TTagSetStmtNode(StringTableEntry tag, ExprNode* valueExpr, ExprNode* stringExpr)
    : StmtNode(NodeKind::TTagSetStmt), tag(tag), valueExpr(valueExpr), stringExpr(stringExpr) {}

FunctionDeclStmtNode::FunctionDeclStmtNode(StringTableEntry fnName, StringTableEntry nameSpace,
                                           VarNode* args, StmtNode* stmts)
    : StmtNode(NodeKind::FunctionDeclStmt), fnName(fnName), args(args), stmts(stmts),
      nameSpace(nameSpace), argc(0) {
    // The parameters must be fully linked before construction, as one appended later would not be
    // counted. A declaration with (%a, %b, %c) gets argc 3, and a null list leaves 0.
    for (StmtNode* arg = args; arg; arg = arg->next) {
        ++argc;
    }
}

// Only the declaration itself is marked; the statements in its body are not visited.
void FunctionDeclStmtNode::setPackage(StringTableEntry packageName) {
    package = packageName;
}

IntNode::IntNode(S32 value) : ExprNode(NodeKind::Int), value(value) {}

FloatNode::FloatNode(F64 value) : ExprNode(NodeKind::Float), value(value) {}

// Keeps the pointer, not a copy, so the text must live as long as the node.
StrConstNode::StrConstNode(const char* str, bool tag)
    : ExprNode(NodeKind::StrConst), str(str), tag(tag) {}

ConstantNode::ConstantNode(StringTableEntry value) : ExprNode(NodeKind::Constant), value(value) {}

VarNode::VarNode(StringTableEntry varName, ExprNode* arrayIndex)
    : ExprNode(NodeKind::Var), varName(varName), arrayIndex(arrayIndex) {}

IntUnaryExprNode::IntUnaryExprNode(S32 op, ExprNode* expr)
    : ExprNode(NodeKind::IntUnaryExpr), op(op), expr(expr) {}

FloatUnaryExprNode::FloatUnaryExprNode(S32 op, ExprNode* expr)
    : ExprNode(NodeKind::FloatUnaryExpr), op(op), expr(expr) {}

ConditionalExprNode::ConditionalExprNode(ExprNode* testExpr, ExprNode* trueExpr,
                                         ExprNode* falseExpr)
    : ExprNode(NodeKind::ConditionalExpr), testExpr(testExpr), trueExpr(trueExpr),
      falseExpr(falseExpr) {}

// The index comes before the value here but after it among the members; both are expressions, so a
// swap would compile.
AssignExprNode::AssignExprNode(StringTableEntry varName, ExprNode* arrayIndex, ExprNode* expr)
    : ExprNode(NodeKind::AssignExpr), varName(varName), expr(expr), arrayIndex(arrayIndex) {}

// The operator is kept as parsed, and operand stays 0 until code generation chooses the opcode.
AssignOpExprNode::AssignOpExprNode(StringTableEntry varName, ExprNode* arrayIndex, S32 op,
                                   ExprNode* expr)
    : ExprNode(NodeKind::AssignOpExpr), varName(varName), expr(expr), arrayIndex(arrayIndex),
      op(op) {}

TTagDerefNode::TTagDerefNode(ExprNode* expr) : ExprNode(NodeKind::TTagDeref), expr(expr) {}

TTagExprNode::TTagExprNode(StringTableEntry tag) : ExprNode(NodeKind::TTagExpr), tag(tag) {}

// Nothing here checks callType against args: whoever makes a MethodCall must put the object at the
// head of the list.
FuncCallExprNode::FuncCallExprNode(StringTableEntry funcName, StringTableEntry nameSpace,
                                   ExprNode* args, CallType callType)
    : ExprNode(NodeKind::FuncCallExpr), funcName(funcName), nameSpace(nameSpace), args(args),
      callType(callType) {}

SlotAccessNode::SlotAccessNode(ExprNode* objectExpr, ExprNode* arrayExpr, StringTableEntry slotName)
    : ExprNode(NodeKind::SlotAccess), objectExpr(objectExpr), arrayExpr(arrayExpr),
      slotName(slotName) {}

SlotAssignNode::SlotAssignNode(ExprNode* objectExpr, ExprNode* arrayExpr, StringTableEntry slotName,
                               ExprNode* valueExpr)
    : ExprNode(NodeKind::SlotAssign), objectExpr(objectExpr), arrayExpr(arrayExpr),
      slotName(slotName), valueExpr(valueExpr) {}

SlotAssignOpNode::SlotAssignOpNode(ExprNode* objectExpr, ExprNode* arrayExpr,
                                   StringTableEntry slotName, S32 op, ExprNode* valueExpr)
    : ExprNode(NodeKind::SlotAssignOp), objectExpr(objectExpr), arrayExpr(arrayExpr),
      slotName(slotName), op(op), valueExpr(valueExpr) {}

// The arguments, slots and child objects are three separate chains. A node has a single next
// field, so it can stand in only one of them.
ObjectDeclNode::ObjectDeclNode(ExprNode* classNameExpr, StringTableEntry parentObject,
                               ExprNode* objectNameExpr, ExprNode* argList,
                               SlotAssignNode* slotDecls, ObjectDeclNode* subObjects,
                               bool isDatablock)
    : ExprNode(NodeKind::ObjectDecl), classNameExpr(classNameExpr), parentObject(parentObject),
      objectNameExpr(objectNameExpr), argList(argList), slotDecls(slotDecls),
      subObjects(subObjects), isDatablock(isDatablock) {}

// The derived class supplies the kind, which lets the binary operators share these fields and
// still be told apart in a walk.
BinaryExprNode::BinaryExprNode(NodeKind kind, S32 op, ExprNode* left, ExprNode* right)
    : ExprNode(kind), op(op), left(left), right(right) {}

FloatBinaryExprNode::FloatBinaryExprNode(S32 op, ExprNode* left, ExprNode* right)
    : BinaryExprNode(NodeKind::FloatBinaryExpr, op, left, right) {}

IntBinaryExprNode::IntBinaryExprNode(S32 op, ExprNode* left, ExprNode* right)
    : BinaryExprNode(NodeKind::IntBinaryExpr, op, left, right) {}

// The operator is derived from eq, true giving StrEqual and false StrNotEqual. Both are stored, so
// code that changes one must change the other.
StreqExprNode::StreqExprNode(ExprNode* left, ExprNode* right, bool eq)
    : BinaryExprNode(NodeKind::StreqExpr, eq ? Token::StrEqual : Token::StrNotEqual, left, right),
      eq(eq) {}

// The operator is Token::Concat for "@", "NL", "TAB" and "SPC" alike; only appendChar tells them
// apart.
StrcatExprNode::StrcatExprNode(ExprNode* left, ExprNode* right, S32 appendChar)
    : BinaryExprNode(NodeKind::StrcatExpr, Token::Concat, left, right), appendChar(appendChar) {}

CommaCatExprNode::CommaCatExprNode(ExprNode* left, ExprNode* right)
    : BinaryExprNode(NodeKind::CommaCatExpr, ',', left, right) {}
