// The recursive-descent script parser: one function per grammar rule, each opening with
// the rule it reads. Binary operators are read by precedence climbing.
//
// Every function returns null (or false) once the parse has failed; the first failure
// reports the syntax error at the token in hand. Functions whose result may be null on
// success (empty lists) are followed by a check of failed().
//
// Sections: tokens; declarations; statements; switch; objects; expressions.
#include "console/scriptParser.h"

#include "console/ast.h"
#include "console/scriptErrorReport.h"
#include "console/scriptLexer.h"
#include "core/chunkAllocator.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "core/vector.h"
#include "platform/platformString.h"

#include <utility>

namespace {

// The lowest binary level; the conditional sits below it.
constexpr S32 LowestBinaryLevel = 2;

struct BinaryOperator {
    S32 kind;
    S32 level;
};

const BinaryOperator BinaryOperators[] = {
    {Token::OrOr, 2},
    {Token::AndAnd, 3},
    {'|', 4},
    {'^', 5},
    {'&', 6},
    {Token::Equal, 7},
    {Token::NotEqual, 7},
    {'<', 8},
    {'>', 8},
    {Token::GreaterEqual, 8},
    {Token::LessEqual, 8},
    {Token::Concat, 9},
    {Token::StrEqual, 9},
    {Token::StrNotEqual, 9},
    {Token::ShiftLeft, 10},
    {Token::ShiftRight, 10},
    {'+', 11},
    {'-', 11},
    {'*', 12},
    {'/', 12},
    {'%', 12},
};

// The level of a binary operator token; 0 for any other token.
S32 binaryLevel(S32 kind) {
    for (const BinaryOperator& op : BinaryOperators) {
        if (op.kind == kind) {
            return op.level;
        }
    }
    return 0;
}

struct AssignOperator {
    S32 kind;
    S32 op;        // the operator stored in the node
    bool hasValue; // false for "++" and "--", whose value is 1
};

const AssignOperator ScriptParserAssignOperators[] = {
    {Token::PlusPlus, '+', false},
    {Token::MinusMinus, '-', false},
    {Token::PlusAssign, '+', true},
    {Token::MinusAssign, '-', true},
    {Token::MulAssign, '*', true},
    {Token::DivAssign, '/', true},
    {Token::ModAssign, '%', true},
    {Token::AndAssign, '&', true},
    {Token::XorAssign, '^', true},
    {Token::OrAssign, '|', true},
    {Token::ShiftLeftAssign, Token::ShiftLeft, true},
    {Token::ShiftRightAssign, Token::ShiftRight, true},
};

const AssignOperator* scriptParserFindAssignOperator(S32 kind) {
    for (const AssignOperator& op : ScriptParserAssignOperators) {
        if (op.kind == kind) {
            return &op;
        }
    }
    return nullptr;
}

// Makes nodes in the compilation's arena, at the scanner's file and token line.
class NodeMaker {
public:
    NodeMaker(ScriptScanner& scanner, ChunkAllocator& arena) : mScanner(scanner), mArena(arena) {}

    template <class T, class... Args> T* make(Args&&... args) {
        T* node = new (mArena) T(std::forward<Args>(args)...);
        node->fileName = mScanner.fileName();
        node->lineNumber = mScanner.tokenLine();
        return node;
    }
    // A node that records the line of its keyword.
    template <class T, class... Args> T* makeAt(S32 line, Args&&... args) {
        T* node = make<T>(std::forward<Args>(args)...);
        node->lineNumber = line;
        return node;
    }
    ChunkAllocator& arena() { return mArena; }

private:
    ScriptScanner& mScanner;
    ChunkAllocator& mArena;
};

ExprNode* makeBinary(NodeMaker& nodes, S32 kind, const TokenValue& value, ExprNode* left,
                     ExprNode* right) {
    switch (kind) {
    case '+':
    case '-':
    case '*':
    case '/':
        return nodes.make<FloatBinaryExprNode>(kind, left, right);
    case Token::Concat:
        return nodes.make<StrcatExprNode>(left, right, value.op);
    case Token::StrEqual:
        return nodes.make<StreqExprNode>(left, right, true);
    case Token::StrNotEqual:
        return nodes.make<StreqExprNode>(left, right, false);
    default:
        return nodes.make<IntBinaryExprNode>(kind, left, right);
    }
}

// The comparison of a switch subject with one case value.
ExprNode* compareCase(NodeMaker& nodes, ExprNode* subject, ExprNode* value, bool textual) {
    if (textual) {
        return nodes.make<StreqExprNode>(subject, value, true);
    }
    return nodes.make<IntBinaryExprNode>(Token::Equal, subject, value);
}

// The word "break" as a value. Its text is the value, so it keeps its own spelling.
ConstantNode* newBreakWord(NodeMaker& nodes) {
    return nodes.make<ConstantNode>(internString("break", true));
}

const char* emptyArenaText(NodeMaker& nodes) {
    char* text = static_cast<char*>(nodes.arena().allocate(1));
    text[0] = '\0';
    return text;
}

// Only these forms may stand as a statement.
bool isStmtExprKind(NodeKind kind) {
    return kind == NodeKind::FuncCallExpr || kind == NodeKind::ObjectDecl ||
           kind == NodeKind::AssignExpr || kind == NodeKind::AssignOpExpr ||
           kind == NodeKind::SlotAssign || kind == NodeKind::SlotAssignOp;
}

// A list being built: its first and last node.
struct NodeList {
    StmtNode* head = nullptr;
    StmtNode* tail = nullptr;

    // Adds nodes (one node, or a list) at the end.
    void add(StmtNode* nodes) {
        if (tail) {
            StmtNode::append(tail, nodes);
        } else {
            head = nodes;
        }
        for (tail = nodes; tail->next; tail = tail->next) {
        }
    }
};

class Parser {
public:
    Parser(ScriptScanner& scanner, ChunkAllocator& arena)
        : mScanner(scanner), mNodes(scanner, arena) {}

    bool parseScript(StmtNode** statements);

private:
    // Counts one level of nesting while it lives; ok is false past MaxNestingDepth.
    struct Nesting {
        explicit Nesting(Parser* parser) : parser(parser), ok(parser->enterNesting()) {}
        ~Nesting() { --parser->mDepth; }
        Parser* parser;
        bool ok;
    };

    S32 peek();
    TokenValue take();
    bool accept(S32 kind);
    bool expect(S32 kind);
    bool expectName(S32 kind, StringTableEntry* name);
    bool fail();
    bool failed() const { return mFailed; }
    bool enterNesting();

    StmtNode* parseDecl();
    StmtNode* parsePackageDecl();
    FunctionDeclStmtNode* parseFnDecl();
    VarNode* parseParamList();

    StmtNode* parseStmtList();
    StmtNode* parseStmt();
    StmtNode* parseStmtBlock();
    StmtNode* parseBreakStmt();
    StmtNode* parseReturnStmt();
    StmtNode* parseExprStmt(ExprNode* leadingWord);
    IfStmtNode* parseIfStmt();
    IfStmtNode* parseIfClause();
    StmtNode* parseWhileStmt();
    StmtNode* parseForStmt();

    StmtNode* parseSwitchStmt();
    IfStmtNode* parseCaseBlock(ExprNode* subject, bool textual);
    IfStmtNode* parseCase(ExprNode* subject, bool textual);
    ExprNode* parseCaseExpr(ExprNode* subject, bool textual);

    StmtNode* parseDatablockDecl();
    ObjectDeclNode* parseObjectDecl();
    ExprNode* parseClassName();
    ExprNode* parseObjectName();
    bool parseParent(StringTableEntry* parent);
    bool parseObjectBody(SlotAssignNode** slots, ObjectDeclNode** children);
    SlotAssignNode* parseSlotList();
    SlotAssignNode* parseSlot();

    ExprNode* parseExpr();
    ExprNode* parseExprBefore(S32 closer);
    ExprNode* parseExprFrom(ExprNode* first);
    ExprNode* parseConditional(ExprNode* test);
    ExprNode* parseBinary(S32 minLevel);
    ExprNode* parseBinaryRest(ExprNode* left, S32 minLevel);
    ExprNode* parseUnary();
    ExprNode* parsePostfix(ExprNode* object);
    ExprNode* parseMethodCall(ExprNode* object, StringTableEntry name);
    ExprNode* parseSlotRef(ExprNode* object, StringTableEntry name);
    ExprNode* parseSlotAssign(ExprNode* object, ExprNode* index, StringTableEntry name);
    bool parseAssignOp(S32* op, ExprNode** value);
    ExprNode* parsePrimary();
    ExprNode* parseParenthesized();
    ExprNode* parseIdentifier();
    ExprNode* parseCall(StringTableEntry name, StringTableEntry nameSpace,
                        FuncCallExprNode::CallType callType);
    bool parseArgs(ExprNode** args);
    ExprNode* parseExprList();
    ExprNode* parseVariable();
    bool parseOptionalIndex(ExprNode** index);
    ExprNode* parseIndexExpr();

    ScriptScanner& mScanner;
    NodeMaker mNodes;
    S32 mKind = Token::End;
    TokenValue mValue;
    bool mHaveToken = false;
    bool mFailed = false;
    U32 mDepth = 0;
    // The expression last closed by the ")" of "(" expr ")": it may look like a statement
    // form, but in parentheses it is none.
    ExprNode* mParenthesized = nullptr;
};

// ---- Tokens ----

// The kind of the token in hand, scanning it when needed. After a failure, Token::Error,
// which no rule takes.
S32 Parser::peek() {
    if (mFailed) {
        return Token::Error;
    }
    if (!mHaveToken) {
        mKind = mScanner.CMDlex(&mValue);
        mHaveToken = true;
    }
    return mKind;
}

// Consumes the token in hand. The next one is scanned only when asked for, so nodes made
// now carry the line of the tokens read so far.
TokenValue Parser::take() {
    peek();
    mHaveToken = false;
    return mValue;
}

bool Parser::accept(S32 kind) {
    if (peek() != kind) {
        return false;
    }
    take();
    return true;
}

bool Parser::expect(S32 kind) {
    return accept(kind) || fail();
}

bool Parser::expectName(S32 kind, StringTableEntry* name) {
    if (peek() != kind) {
        return fail();
    }
    *name = take().text;
    return true;
}

bool Parser::fail() {
    if (!mFailed) {
        mFailed = true;
        reportSyntaxError(mScanner);
    }
    return false;
}

bool Parser::enterNesting() {
    ++mDepth;
    if (mDepth <= MaxNestingDepth) {
        return true;
    }
    if (!mFailed) {
        Con::logErrorIn(Con::LogSystem::Script,
                        "parseScript: constructs nested deeper than %u levels at line %d",
                        MaxNestingDepth, mScanner.tokenLine());
    }
    return fail();
}

// ---- Declarations ----

// script: declList
// declList: empty | declList decl
bool Parser::parseScript(StmtNode** statements) {
    NodeList decls;
    *statements = nullptr;
    while (peek() != Token::End) {
        StmtNode* decl = parseDecl();
        if (!decl) {
            return false;
        }
        decls.add(decl);
        *statements = decls.head;
    }
    return true;
}

// decl: stmt | fnDecl | packageDecl
StmtNode* Parser::parseDecl() {
    switch (peek()) {
    case Token::Function:
        return parseFnDecl();
    case Token::Package:
        return parsePackageDecl();
    default:
        return parseStmt();
    }
}

// packageDecl: "package" identifier "{" fnDeclList "}" ";"
// fnDeclList: fnDecl | fnDeclList fnDecl
StmtNode* Parser::parsePackageDecl() {
    take();
    StringTableEntry name = nullptr;
    if (!expectName(Token::Ident, &name) || !expect('{')) {
        return nullptr;
    }
    NodeList functions;
    do {
        FunctionDeclStmtNode* function = parseFnDecl();
        if (!function) {
            return nullptr;
        }
        function->setPackage(name);
        functions.add(function);
    } while (peek() != '}');
    take();
    return expect(';') ? functions.head : nullptr;
}

// fnDecl: "function" identifier "(" paramList ")" "{" stmtList "}"
//       | "function" identifier "::" identifier "(" paramList ")" "{" stmtList "}"
FunctionDeclStmtNode* Parser::parseFnDecl() {
    StringTableEntry nameSpace = nullptr;
    StringTableEntry name = nullptr;
    if (!expect(Token::Function) || !expectName(Token::Ident, &name)) {
        return nullptr;
    }
    if (accept(Token::ColonColon)) {
        nameSpace = name;
        if (!expectName(Token::Ident, &name)) {
            return nullptr;
        }
    }
    if (!expect('(')) {
        return nullptr;
    }
    VarNode* params = parseParamList();
    if (failed() || !expect(')') || !expect('{')) {
        return nullptr;
    }
    StmtNode* body = parseStmtList();
    if (failed() || !expect('}')) {
        return nullptr;
    }
    return mNodes.make<FunctionDeclStmtNode>(name, nameSpace, params, body);
}

// paramList: empty | variable | paramList "," variable
VarNode* Parser::parseParamList() {
    if (peek() != Token::Var) {
        return nullptr;
    }
    NodeList params;
    do {
        StringTableEntry name = nullptr;
        if (!expectName(Token::Var, &name)) {
            return nullptr;
        }
        params.add(mNodes.make<VarNode>(name, nullptr));
    } while (accept(','));
    return static_cast<VarNode*>(params.head);
}

// ---- Statements ----

// stmtList: empty | stmtList stmt
// It ends before "}", "case", "default" and the end of the text; the caller checks
// what follows.
StmtNode* Parser::parseStmtList() {
    NodeList stmts;
    for (S32 kind = peek();
         kind != '}' && kind != Token::Case && kind != Token::Default && kind != Token::End;
         kind = peek()) {
        StmtNode* stmt = parseStmt();
        if (!stmt) {
            return nullptr;
        }
        stmts.add(stmt);
    }
    return stmts.head;
}

// stmt: ifStmt | whileStmt | forStmt | switchStmt | datablockDecl | "break" ";"
//     | "continue" ";" | "return" ";" | "return" expr ";" | stmtExpr ";"
StmtNode* Parser::parseStmt() {
    Nesting nesting(this);
    if (!nesting.ok) {
        return nullptr;
    }
    switch (peek()) {
    case Token::If:
        return parseIfStmt();
    case Token::While:
        return parseWhileStmt();
    case Token::For:
        return parseForStmt();
    case Token::Switch:
    case Token::SwitchStr:
        return parseSwitchStmt();
    case Token::Datablock:
        return parseDatablockDecl();
    case Token::Break:
        return parseBreakStmt();
    case Token::Continue:
        take();
        return expect(';') ? mNodes.make<ContinueStmtNode>() : nullptr;
    case Token::Return:
        return parseReturnStmt();
    default:
        return parseExprStmt(nullptr);
    }
}

// stmtBlock: stmt | "{" stmtList "}"
StmtNode* Parser::parseStmtBlock() {
    if (!accept('{')) {
        return parseStmt();
    }
    StmtNode* stmts = parseStmtList();
    if (failed() || !expect('}')) {
        return nullptr;
    }
    return stmts;
}

// "break" ";"; any other "break" is the word in an expression (expr: "break")
StmtNode* Parser::parseBreakStmt() {
    take();
    if (accept(';')) {
        return mNodes.make<BreakStmtNode>();
    }
    return parseExprStmt(newBreakWord(mNodes));
}

// "return" ";" | "return" expr ";"
StmtNode* Parser::parseReturnStmt() {
    take();
    if (accept(';')) {
        return mNodes.make<ReturnStmtNode>(nullptr);
    }
    ExprNode* value = parseExprBefore(';');
    return value ? mNodes.make<ReturnStmtNode>(value) : nullptr;
}

// stmtExpr ";"
// stmtExpr: call | objectDecl | the assignments to variables and slots
StmtNode* Parser::parseExprStmt(ExprNode* leadingWord) {
    ExprNode* expr = leadingWord ? parseExprFrom(leadingWord) : parseExpr();
    if (!expr) {
        return nullptr;
    }
    if (!isStmtExprKind(expr->kind) || expr == mParenthesized) {
        fail();
        return nullptr;
    }
    return expect(';') ? expr : nullptr;
}

// ifStmt: "if" "(" expr ")" stmtBlock | "if" "(" expr ")" stmtBlock "else" stmtBlock
// An "else" belongs to the nearest "if". A chain of "else if" is read in this loop, so
// its length costs no nesting.
IfStmtNode* Parser::parseIfStmt() {
    IfStmtNode* first = parseIfClause();
    IfStmtNode* last = first;
    while (last && accept(Token::Else)) {
        if (peek() != Token::If) {
            last->elseBlock = parseStmtBlock();
            return failed() ? nullptr : first;
        }
        last->elseBlock = parseIfClause();
        last = static_cast<IfStmtNode*>(last->elseBlock);
    }
    return last ? first : nullptr;
}

// "if" "(" expr ")" stmtBlock
IfStmtNode* Parser::parseIfClause() {
    S32 line = take().line;
    if (!expect('(')) {
        return nullptr;
    }
    ExprNode* test = parseExprBefore(')');
    if (!test) {
        return nullptr;
    }
    StmtNode* block = parseStmtBlock();
    return failed() ? nullptr : mNodes.makeAt<IfStmtNode>(line, test, block, nullptr, false);
}

// whileStmt: "while" "(" expr ")" stmtBlock
StmtNode* Parser::parseWhileStmt() {
    S32 line = take().line;
    if (!expect('(')) {
        return nullptr;
    }
    ExprNode* test = parseExprBefore(')');
    if (!test) {
        return nullptr;
    }
    StmtNode* block = parseStmtBlock();
    return failed() ? nullptr : mNodes.makeAt<LoopStmtNode>(line, nullptr, test, nullptr, block);
}

// forStmt: "for" "(" expr ";" expr ";" expr ")" stmtBlock
StmtNode* Parser::parseForStmt() {
    S32 line = take().line;
    if (!expect('(')) {
        return nullptr;
    }
    ExprNode* init = parseExprBefore(';');
    ExprNode* test = init ? parseExprBefore(';') : nullptr;
    ExprNode* end = test ? parseExprBefore(')') : nullptr;
    if (!end) {
        return nullptr;
    }
    StmtNode* block = parseStmtBlock();
    return failed() ? nullptr : mNodes.makeAt<LoopStmtNode>(line, init, test, end, block);
}

// ---- Switch ----

// switchStmt: "switch" "(" expr ")" "{" caseBlock "}"
//           | "switch$" "(" expr ")" "{" caseBlock "}"
// The cases become a chain of IfStmtNodes comparing the subject with their values,
// numerically for "switch", as text for "switch$". All comparisons share the subject
// node, so it is evaluated once per comparison made.
StmtNode* Parser::parseSwitchStmt() {
    bool textual = peek() == Token::SwitchStr;
    take();
    if (!expect('(')) {
        return nullptr;
    }
    ExprNode* subject = parseExprBefore(')');
    if (!subject || !expect('{')) {
        return nullptr;
    }
    IfStmtNode* cases = parseCaseBlock(subject, textual);
    return cases && expect('}') ? cases : nullptr;
}

// caseBlock: "case" caseExpr ":" stmtList
//          | "case" caseExpr ":" stmtList "default" ":" stmtList
//          | "case" caseExpr ":" stmtList caseBlock
// Each case's else-block is the next case (propagate set) or the default statements.
// The cases are read in this loop, so their number costs no nesting.
IfStmtNode* Parser::parseCaseBlock(ExprNode* subject, bool textual) {
    IfStmtNode* first = nullptr;
    IfStmtNode* last = nullptr;
    do {
        IfStmtNode* next = parseCase(subject, textual);
        if (!next) {
            return nullptr;
        }
        if (last) {
            last->elseBlock = next;
            last->propagate = true;
        } else {
            first = next;
        }
        last = next;
    } while (peek() == Token::Case);
    if (accept(Token::Default)) {
        if (!expect(':')) {
            return nullptr;
        }
        last->elseBlock = parseStmtList();
    }
    return failed() ? nullptr : first;
}

// "case" caseExpr ":" stmtList
IfStmtNode* Parser::parseCase(ExprNode* subject, bool textual) {
    if (peek() != Token::Case) {
        fail();
        return nullptr;
    }
    S32 line = take().line;
    ExprNode* test = parseCaseExpr(subject, textual);
    if (!test || !expect(':')) {
        return nullptr;
    }
    StmtNode* stmts = parseStmtList();
    return failed() ? nullptr : mNodes.makeAt<IfStmtNode>(line, test, stmts, nullptr, false);
}

// caseExpr: expr | caseExpr "or" expr
// Values c1 or c2 or c3 test as (subject == c1) || ((subject == c2) || (subject == c3)).
ExprNode* Parser::parseCaseExpr(ExprNode* subject, bool textual) {
    Vector<ExprNode*> values;
    do {
        ExprNode* value = parseExpr();
        if (!value) {
            return nullptr;
        }
        values.pushBack(value);
    } while (accept(Token::Or));
    ExprNode* test = compareCase(mNodes, subject, values.last(), textual);
    for (U32 i = values.size() - 1; i-- > 0;) {
        test = mNodes.make<IntBinaryExprNode>(
            Token::OrOr, compareCase(mNodes, subject, values[i], textual), test);
    }
    return test;
}

// ---- Objects ----

// datablockDecl: "datablock" identifier "(" identifier parent ")" "{" slotList "}" ";"
StmtNode* Parser::parseDatablockDecl() {
    take();
    StringTableEntry className = nullptr;
    StringTableEntry objectName = nullptr;
    StringTableEntry parent = nullptr;
    if (!expectName(Token::Ident, &className) || !expect('(') ||
        !expectName(Token::Ident, &objectName) || !parseParent(&parent) || !expect(')') ||
        !expect('{')) {
        return nullptr;
    }
    SlotAssignNode* slots = parseSlotList();
    if (!slots && !failed()) {
        fail(); // the body holds at least one slot
    }
    if (failed() || !expect('}') || !expect(';')) {
        return nullptr;
    }
    return mNodes.make<ObjectDeclNode>(mNodes.make<ConstantNode>(className), parent,
                                       mNodes.make<ConstantNode>(objectName), nullptr, slots,
                                       nullptr, true);
}

// objectDecl: "new" className "(" objectName parent objectArgs ")"
//           | "new" className "(" objectName parent objectArgs ")" "{" objectBody "}"
// objectArgs: empty | "," exprList
ObjectDeclNode* Parser::parseObjectDecl() {
    Nesting nesting(this);
    if (!nesting.ok) {
        return nullptr;
    }
    take();
    ExprNode* className = parseClassName();
    if (!className || !expect('(')) {
        return nullptr;
    }
    ExprNode* objectName = parseObjectName();
    StringTableEntry parent = nullptr;
    if (!objectName || !parseParent(&parent)) {
        return nullptr;
    }
    ExprNode* args = accept(',') ? parseExprList() : nullptr;
    if (failed() || !expect(')')) {
        return nullptr;
    }
    SlotAssignNode* slots = nullptr;
    ObjectDeclNode* children = nullptr;
    if (accept('{') && (!parseObjectBody(&slots, &children) || !expect('}'))) {
        return nullptr;
    }
    return mNodes.make<ObjectDeclNode>(className, parent, objectName, args, slots, children, false);
}

// className: identifier | "(" expr ")"
ExprNode* Parser::parseClassName() {
    if (accept('(')) {
        return parseExprBefore(')');
    }
    StringTableEntry name = nullptr;
    return expectName(Token::Ident, &name) ? mNodes.make<ConstantNode>(name) : nullptr;
}

// objectName: empty | expr
// An empty name is the empty string constant.
ExprNode* Parser::parseObjectName() {
    S32 kind = peek();
    if (kind == ')' || kind == ':' || kind == ',') {
        return mNodes.make<StrConstNode>(emptyArenaText(mNodes), false);
    }
    return parseExpr();
}

// parent: empty | ":" identifier
// No parent is the empty interned string.
bool Parser::parseParent(StringTableEntry* parent) {
    *parent = internString("");
    return !accept(':') || expectName(Token::Ident, parent);
}

// objectBody: empty | slotList | objectList | slotList objectList
// objectList: objectDecl ";" | objectList objectDecl ";"
bool Parser::parseObjectBody(SlotAssignNode** slots, ObjectDeclNode** children) {
    *slots = parseSlotList();
    NodeList objects;
    while (!failed() && peek() == Token::New) {
        ObjectDeclNode* child = parseObjectDecl();
        if (!child || !expect(';')) {
            return false;
        }
        objects.add(child);
    }
    *children = static_cast<ObjectDeclNode*>(objects.head);
    return !failed();
}

// slotList: slot | slotList slot
// Read here as possibly empty; the datablock rule asks for one slot itself.
SlotAssignNode* Parser::parseSlotList() {
    NodeList slots;
    while (peek() == Token::Ident || peek() == Token::Datablock) {
        SlotAssignNode* slot = parseSlot();
        if (!slot) {
            return nullptr;
        }
        slots.add(slot);
    }
    return static_cast<SlotAssignNode*>(slots.head);
}

// slot: identifier "=" expr ";" | "datablock" "=" expr ";"
//     | identifier "[" indexExpr "]" "=" expr ";"
SlotAssignNode* Parser::parseSlot() {
    bool datablockSlot = peek() == Token::Datablock;
    TokenValue word = take();
    StringTableEntry name = datablockSlot ? internString("datablock") : word.text;
    ExprNode* index = nullptr;
    if ((!datablockSlot && !parseOptionalIndex(&index)) || !expect('=')) {
        return nullptr;
    }
    ExprNode* value = parseExprBefore(';');
    return value ? mNodes.make<SlotAssignNode>(nullptr, index, name, value) : nullptr;
}

// ---- Expressions ----

// expr, with everything below: the conditional, the binary operators, the prefix
// operators, member access and the primaries
ExprNode* Parser::parseExpr() {
    Nesting nesting(this);
    if (!nesting.ok) {
        return nullptr;
    }
    ExprNode* left = parseBinary(LowestBinaryLevel);
    return left ? parseConditional(left) : nullptr;
}

ExprNode* Parser::parseExprBefore(S32 closer) {
    ExprNode* expr = parseExpr();
    return expr && expect(closer) ? expr : nullptr;
}

// An expression whose first primary has been read already.
ExprNode* Parser::parseExprFrom(ExprNode* first) {
    ExprNode* left = parsePostfix(first);
    left = left ? parseBinaryRest(left, LowestBinaryLevel) : nullptr;
    return left ? parseConditional(left) : nullptr;
}

// expr: expr "?" expr ":" expr
// Left-associative: a ? b : c ? d : e is (a ? b : c) ? d : e.
ExprNode* Parser::parseConditional(ExprNode* test) {
    while (test && accept('?')) {
        ExprNode* trueExpr = parseExpr();
        if (!trueExpr || !expect(':')) {
            return nullptr;
        }
        ExprNode* falseExpr = parseBinary(LowestBinaryLevel);
        test = falseExpr ? mNodes.make<ConditionalExprNode>(test, trueExpr, falseExpr) : nullptr;
    }
    return test;
}

// expr: expr binary-operator expr, for the operators of minLevel and above
ExprNode* Parser::parseBinary(S32 minLevel) {
    ExprNode* left = parseUnary();
    return left ? parseBinaryRest(left, minLevel) : nullptr;
}

// The operators after a left operand; equal levels group to the left.
ExprNode* Parser::parseBinaryRest(ExprNode* left, S32 minLevel) {
    for (S32 kind = peek(); binaryLevel(kind) >= minLevel; kind = peek()) {
        S32 level = binaryLevel(kind);
        TokenValue op = take();
        ExprNode* right = parseBinary(level + 1);
        if (!right) {
            return nullptr;
        }
        left = makeBinary(mNodes, kind, op, left, right);
    }
    return left;
}

// expr: "-" expr | "!" expr | "~" expr | "*" expr
// Above every binary operator, below "." and "[ ]".
ExprNode* Parser::parseUnary() {
    S32 kind = peek();
    if (kind != '-' && kind != '!' && kind != '~' && kind != '*') {
        ExprNode* primary = parsePrimary();
        return primary ? parsePostfix(primary) : nullptr;
    }
    Nesting nesting(this);
    if (!nesting.ok) {
        return nullptr;
    }
    take();
    ExprNode* operand = parseUnary();
    if (!operand) {
        return nullptr;
    }
    if (kind == '-') {
        return mNodes.make<FloatUnaryExprNode>(kind, operand);
    }
    if (kind == '*') {
        return mNodes.make<TTagDerefNode>(operand);
    }
    return mNodes.make<IntUnaryExprNode>(kind, operand);
}

// slotRef: expr "." identifier | expr "." identifier "[" indexExpr "]"
// call: expr "." identifier "(" args ")"
ExprNode* Parser::parsePostfix(ExprNode* object) {
    while (object && accept('.')) {
        StringTableEntry name = nullptr;
        if (!expectName(Token::Ident, &name)) {
            return nullptr;
        }
        object = peek() == '(' ? parseMethodCall(object, name) : parseSlotRef(object, name);
    }
    return object;
}

// The object is the first argument of a method call.
ExprNode* Parser::parseMethodCall(ExprNode* object, StringTableEntry name) {
    ExprNode* args = nullptr;
    if (!parseArgs(&args)) {
        return nullptr;
    }
    object->next = args;
    return mNodes.make<FuncCallExprNode>(name, nullptr, object, FuncCallExprNode::MethodCall);
}

// expr: slotRef; stmtExpr: slotRef "=" expr | slotRef "=" "{" exprList "}" | slotRef assignOp
ExprNode* Parser::parseSlotRef(ExprNode* object, StringTableEntry name) {
    ExprNode* index = nullptr;
    if (!parseOptionalIndex(&index)) {
        return nullptr;
    }
    if (peek() == '=') {
        return parseSlotAssign(object, index, name);
    }
    if (!scriptParserFindAssignOperator(peek())) {
        return mNodes.make<SlotAccessNode>(object, index, name);
    }
    S32 op = 0;
    ExprNode* value = nullptr;
    if (!parseAssignOp(&op, &value)) {
        return nullptr;
    }
    return mNodes.make<SlotAssignOpNode>(object, index, name, op, value);
}

// slotRef "=" expr | slotRef "=" "{" exprList "}"
// For a list, the value is its first expression with the others linked behind it.
ExprNode* Parser::parseSlotAssign(ExprNode* object, ExprNode* index, StringTableEntry name) {
    take();
    ExprNode* value = nullptr;
    if (accept('{')) {
        value = parseExprList();
        value = value && expect('}') ? value : nullptr;
    } else {
        value = parseExpr();
    }
    return value ? mNodes.make<SlotAssignNode>(object, index, name, value) : nullptr;
}

// assignOp: "++" | "--" | "+=" expr | "-=" expr | "*=" expr | "/=" expr | "%=" expr
//         | "&=" expr | "^=" expr | "|=" expr | "<<=" expr | ">>=" expr
// "++" and "--" add and subtract the float 1.
bool Parser::parseAssignOp(S32* op, ExprNode** value) {
    const AssignOperator* found = scriptParserFindAssignOperator(peek());
    take();
    *op = found->op;
    *value = found->hasValue ? parseExpr() : mNodes.make<FloatNode>(1);
    return *value != nullptr;
}

// expr: "(" expr ")" | objectDecl | call | identifier | "break" | string | tagged string
//     | integer | float | variable | variable "[" indexExpr "]"
ExprNode* Parser::parsePrimary() {
    S32 kind = peek();
    switch (kind) {
    case '(':
        return parseParenthesized();
    case Token::New:
        return parseObjectDecl();
    case Token::Ident:
        return parseIdentifier();
    case Token::Var:
        return parseVariable();
    case Token::Break:
        take();
        return newBreakWord(mNodes);
    case Token::StrConst:
    case Token::TagStrConst:
        return mNodes.make<StrConstNode>(take().text, kind == Token::TagStrConst);
    case Token::IntConst:
        return mNodes.make<IntNode>(take().intValue);
    case Token::FloatConst:
        return mNodes.make<FloatNode>(take().floatValue);
    default:
        fail();
        return nullptr;
    }
}

// "(" expr ")"
ExprNode* Parser::parseParenthesized() {
    take();
    ExprNode* inner = parseExprBefore(')');
    mParenthesized = inner;
    return inner;
}

// call: identifier "(" args ")" | identifier "::" identifier "(" args ")"
// expr: identifier
// The namespace "Parent", in any case, makes a parent call.
ExprNode* Parser::parseIdentifier() {
    StringTableEntry name = take().text;
    if (peek() == '(') {
        return parseCall(name, nullptr, FuncCallExprNode::FunctionCall);
    }
    if (!accept(Token::ColonColon)) {
        return mNodes.make<ConstantNode>(name);
    }
    StringTableEntry function = nullptr;
    if (!expectName(Token::Ident, &function)) {
        return nullptr;
    }
    bool parent = stringCompareNoCase(name, "Parent") == 0;
    return parseCall(function, name,
                     parent ? FuncCallExprNode::ParentCall : FuncCallExprNode::FunctionCall);
}

ExprNode* Parser::parseCall(StringTableEntry name, StringTableEntry nameSpace,
                            FuncCallExprNode::CallType callType) {
    ExprNode* args = nullptr;
    if (!parseArgs(&args)) {
        return nullptr;
    }
    return mNodes.make<FuncCallExprNode>(name, nameSpace, args, callType);
}

// "(" args ")"
// args: empty | exprList
bool Parser::parseArgs(ExprNode** args) {
    *args = nullptr;
    if (!expect('(')) {
        return false;
    }
    if (accept(')')) {
        return true;
    }
    *args = parseExprList();
    return *args && expect(')');
}

// exprList: expr | exprList "," expr
ExprNode* Parser::parseExprList() {
    NodeList list;
    do {
        ExprNode* expr = parseExpr();
        if (!expr) {
            return nullptr;
        }
        list.add(expr);
    } while (accept(','));
    return static_cast<ExprNode*>(list.head);
}

// expr: variable | variable "[" indexExpr "]"
// stmtExpr: variable "=" expr | variable "[" indexExpr "]" "=" expr | variable assignOp
//         | variable "[" indexExpr "]" assignOp
ExprNode* Parser::parseVariable() {
    StringTableEntry name = take().text;
    ExprNode* index = nullptr;
    if (!parseOptionalIndex(&index)) {
        return nullptr;
    }
    if (accept('=')) {
        ExprNode* value = parseExpr();
        return value ? mNodes.make<AssignExprNode>(name, index, value) : nullptr;
    }
    if (!scriptParserFindAssignOperator(peek())) {
        return mNodes.make<VarNode>(name, index);
    }
    S32 op = 0;
    ExprNode* value = nullptr;
    if (!parseAssignOp(&op, &value)) {
        return nullptr;
    }
    return mNodes.make<AssignOpExprNode>(name, index, op, value);
}

// "[" indexExpr "]", when present
bool Parser::parseOptionalIndex(ExprNode** index) {
    *index = nullptr;
    if (!accept('[')) {
        return true;
    }
    *index = parseIndexExpr();
    return *index && expect(']');
}

// indexExpr: expr | indexExpr "," expr
// i, j, k becomes CommaCat(CommaCat(i, j), k).
ExprNode* Parser::parseIndexExpr() {
    ExprNode* index = parseExpr();
    while (index && accept(',')) {
        ExprNode* next = parseExpr();
        index = next ? mNodes.make<CommaCatExprNode>(index, next) : nullptr;
    }
    return index;
}

} // namespace

bool parseScript(ScriptScanner& scanner, ChunkAllocator& arena, StmtNode** statements) {
    Parser parser(scanner, arena);
    return parser.parseScript(statements);
}
