// The syntax tree listing: a header line per node, then its children.
#include "console/astDump.h"

#include "console/ast.h"
#include "console/scriptEscapes.h"
#include "console/scriptLexer.h"
#include "platform/platformString.h"

#include <cstdarg>

namespace {

// Turns a linked syntax tree into indented text by walking it depth first. dumpSyntaxTree clears
// the caller's vector and starts a TreeDumper, whose one prints a node's line through header and
// then hands the node to children, which comes back to one or list a level deeper. header and
// children dispatch on node->kind and cast to the matching class, so kind has to agree with the
// real type. The output vector is the shared state: text is appended strictly in visiting order
// and the NUL is added last.
const char* operatorText(S32 op) {
    switch (op) {
    case Token::Equal:
        return "==";
    case Token::NotEqual:
        return "!=";
    case Token::GreaterEqual:
        return ">=";
    case Token::LessEqual:
        return "<=";
    case Token::AndAnd:
        return "&&";
    case Token::OrOr:
        return "||";
    case Token::ShiftLeft:
        return "<<";
    case Token::ShiftRight:
        return ">>";
    case Token::StrEqual:
        return "$=";
    case Token::StrNotEqual:
        return "!$=";
    default:
        return nullptr;
    }
}

// Names the separator that a concatenation puts between its operands. A value other than newline,
// tab or blank, 0 included, is listed as "@".
const char* separatorText(S32 appendChar) {
    switch (appendChar) {
    case '\n':
        return "NL";
    case '\t':
        return "TAB";
    case ' ':
        return "SPC";
    default:
        return "@";
    }
}

// The trailing blank is part of the word, so the caller can put the name straight after it; a
// plain call adds nothing and reads "FuncCall f".
const char* callTypeText(FuncCallExprNode::CallType callType) {
    switch (callType) {
    case FuncCallExprNode::MethodCall:
        return "method ";
    case FuncCallExprNode::ParentCall:
        return "parent ";
    default:
        return "";
    }
}

// Its only state is the output reference, so the vector must outlive the dumper. Indentation
// travels as the depth argument, and the recursion goes as deep as the tree is nested.
class TreeDumper {
public:
    explicit TreeDumper(Vector<char>& out) : mOut(out) {}

    // Follows the next links and gives each sibling the same role and depth. An empty list prints
    // nothing, so an If without an else has no "else" line.
    void list(const char* role, const StmtNode* nodes, U32 depth) {
        for (const StmtNode* node = nodes; node; node = node->next) {
            one(role, node, depth);
        }
    }

    // The node's line and its children; nothing for a null node.
    void one(const char* role, const StmtNode* node, U32 depth) {
        // Optional children such as a missing array index arrive here as null, which lets children
        // pass them on unchecked. Only this node is printed: its next link is left to list.
        if (!node) {
            return;
        }
        // Two blanks per level: a node at depth 2 starts after four blanks.
        for (U32 i = 0; i < depth; ++i) {
            put("  ");
        }
        if (role) {
            put(role);
            put(": ");
        }
        header(node);
        put("\n");
        children(node, depth + 1);
    }

private:
    // Copies up to the NUL without storing it, so the pieces join and dumpSyntaxTree can terminate
    // the whole. text must not be null; header tests the optional names before calling.
    void put(const char* text) {
        for (; *text; ++text) {
            mOut.pushBack(*text);
        }
    }

    // The attribute counts the hidden this as argument 1, hence format is 2 and the first variable
    // argument 3.
    void putf(const char* format, ...) ENV_PRINTF_FORMAT(2, 3) {
        // Meant for numbers: "Int -2147483648", the longest Int text, takes 15 characters plus the
        // NUL. Script text of any length goes through put instead.
        char buffer[64];
        va_list arguments;
        va_start(arguments, format);
        formatBufferV(buffer, sizeof(buffer), format, arguments);
        va_end(arguments);
        put(buffer);
    }

    void putOperator(S32 op) {
        // operatorText knows operators longer than one character. For others it returns null and
        // the token value itself is the character, so '+' is appended as "+".
        if (const char* text = operatorText(op)) {
            put(text);
            return;
        }
        mOut.pushBack(static_cast<char>(op));
    }

    void putQuoted(const char* text, char quote) {
        Vector<char> escaped;
        // Reserves four output characters for each input character plus one for the NUL: "ab" gets
        // 2 * 4 + 1 = 9 bytes. The size must be set beforehand because expandEscape writes through
        // a bare pointer.
        escaped.setSize(stringLength(text) * 4 + 1);
        expandEscape(escaped.data(), text, -1);
        mOut.pushBack(quote);
        put(escaped.data());
        mOut.pushBack(quote);
    }

    void header(const StmtNode* node);
    void children(const StmtNode* node, U32 depth);

    Vector<char>& mOut;
};

void TreeDumper::header(const StmtNode* node) {
    // There is no default case: a kind without a case here would print an empty name, and one
    // without a case in children would lose its subtree. A new node kind needs an entry in both
    // switches.
    switch (node->kind) {
    case NodeKind::BreakStmt:
        put("Break");
        break;
    case NodeKind::ContinueStmt:
        put("Continue");
        break;
    case NodeKind::ReturnStmt:
        put("Return");
        break;
    case NodeKind::IfStmt:
        put(static_cast<const IfStmtNode*>(node)->propagate ? "If propagate" : "If");
        break;
    case NodeKind::LoopStmt:
        put("Loop");
        break;
    case NodeKind::TTagSetStmt:
        put("TTagSet ");
        put(static_cast<const TTagSetStmtNode*>(node)->tag);
        break;
    case NodeKind::FunctionDeclStmt: {
        auto fn = static_cast<const FunctionDeclStmtNode*>(node);
        put("FunctionDecl ");
        // Namespace and package are optional and tested for null, giving for example "FunctionDecl
        // A::f package=P"; the function name is put unchecked.
        if (fn->nameSpace) {
            put(fn->nameSpace);
            put("::");
        }
        put(fn->fnName);
        if (fn->package) {
            put(" package=");
            put(fn->package);
        }
        break;
    }
    case NodeKind::Int:
        putf("Int %d", static_cast<const IntNode*>(node)->value);
        break;
    case NodeKind::Float:
        putf("Float %g", static_cast<const FloatNode*>(node)->value);
        break;
    case NodeKind::StrConst: {
        auto str = static_cast<const StrConstNode*>(node);
        put("StrConst ");
        putQuoted(str->str, str->tag ? '\'' : '"');
        break;
    }
    case NodeKind::Constant:
        put("Constant ");
        put(static_cast<const ConstantNode*>(node)->value);
        break;
    case NodeKind::Var:
        put("Var ");
        put(static_cast<const VarNode*>(node)->varName);
        break;
    case NodeKind::IntUnaryExpr:
        put("IntUnary ");
        putOperator(static_cast<const IntUnaryExprNode*>(node)->op);
        break;
    case NodeKind::FloatUnaryExpr:
        put("FloatUnary ");
        putOperator(static_cast<const FloatUnaryExprNode*>(node)->op);
        break;
    case NodeKind::ConditionalExpr:
        put("Conditional");
        break;
    case NodeKind::AssignExpr:
        put("Assign ");
        put(static_cast<const AssignExprNode*>(node)->varName);
        break;
    case NodeKind::AssignOpExpr: {
        auto assign = static_cast<const AssignOpExprNode*>(node);
        put("AssignOp ");
        put(assign->varName);
        put(" ");
        putOperator(assign->op);
        break;
    }
    case NodeKind::TTagDeref:
        put("TTagDeref");
        break;
    case NodeKind::TTagExpr:
        put("TTagExpr ");
        put(static_cast<const TTagExprNode*>(node)->tag);
        break;
    case NodeKind::FuncCallExpr: {
        auto call = static_cast<const FuncCallExprNode*>(node);
        put("FuncCall ");
        put(callTypeText(call->callType));
        if (call->nameSpace) {
            put(call->nameSpace);
            put("::");
        }
        put(call->funcName);
        break;
    }
    case NodeKind::SlotAccess:
        put("SlotAccess ");
        put(static_cast<const SlotAccessNode*>(node)->slotName);
        break;
    case NodeKind::SlotAssign:
        put("SlotAssign ");
        put(static_cast<const SlotAssignNode*>(node)->slotName);
        break;
    case NodeKind::SlotAssignOp: {
        auto assign = static_cast<const SlotAssignOpNode*>(node);
        put("SlotAssignOp ");
        put(assign->slotName);
        put(" ");
        putOperator(assign->op);
        break;
    }
    case NodeKind::ObjectDecl: {
        auto object = static_cast<const ObjectDeclNode*>(node);
        put(object->isDatablock ? "ObjectDecl datablock" : "ObjectDecl");
        // Null and empty both mean that there is no parent to show, so neither leaves a bare
        // "parent=" in the line.
        if (object->parentObject && object->parentObject[0]) {
            put(" parent=");
            put(object->parentObject);
        }
        break;
    }
    case NodeKind::FloatBinaryExpr:
    case NodeKind::IntBinaryExpr:
    case NodeKind::StreqExpr:
        put(node->kind == NodeKind::FloatBinaryExpr ? "FloatBinary "
            : node->kind == NodeKind::IntBinaryExpr ? "IntBinary "
                                                    : "Streq ");
        putOperator(static_cast<const BinaryExprNode*>(node)->op);
        break;
    case NodeKind::StrcatExpr:
        put("Strcat ");
        put(separatorText(static_cast<const StrcatExprNode*>(node)->appendChar));
        break;
    case NodeKind::CommaCatExpr:
        put("CommaCat");
        break;
    }
}

// The depth passed in is already that of the children. The order of the calls in each case is the
// order of the lines, so swapping two of them changes the listing.
void TreeDumper::children(const StmtNode* node, U32 depth) {
    switch (node->kind) {
    case NodeKind::BreakStmt:
    case NodeKind::ContinueStmt:
    case NodeKind::Int:
    case NodeKind::Float:
    case NodeKind::StrConst:
    case NodeKind::Constant:
    case NodeKind::TTagExpr:
        break;
    case NodeKind::ReturnStmt:
        one(nullptr, static_cast<const ReturnStmtNode*>(node)->expr, depth);
        break;
    case NodeKind::IfStmt: {
        auto ifStmt = static_cast<const IfStmtNode*>(node);
        one("test", ifStmt->testExpr, depth);
        list("then", ifStmt->ifBlock, depth);
        list("else", ifStmt->elseBlock, depth);
        break;
    }
    case NodeKind::LoopStmt: {
        auto loop = static_cast<const LoopStmtNode*>(node);
        one("init", loop->initExpr, depth);
        one("test", loop->testExpr, depth);
        one("end", loop->endLoopExpr, depth);
        list("body", loop->loopBlock, depth);
        break;
    }
    case NodeKind::TTagSetStmt: {
        auto tagSet = static_cast<const TTagSetStmtNode*>(node);
        one("value", tagSet->valueExpr, depth);
        one("string", tagSet->stringExpr, depth);
        break;
    }
    case NodeKind::FunctionDeclStmt: {
        auto fn = static_cast<const FunctionDeclStmtNode*>(node);
        list("param", fn->args, depth);
        list("body", fn->stmts, depth);
        break;
    }
    case NodeKind::Var:
        // Null for a variable without an index, in which case one prints nothing; the same holds
        // for the index of the assignment and slot nodes below.
        one("index", static_cast<const VarNode*>(node)->arrayIndex, depth);
        break;
    case NodeKind::IntUnaryExpr:
        one(nullptr, static_cast<const IntUnaryExprNode*>(node)->expr, depth);
        break;
    case NodeKind::FloatUnaryExpr:
        one(nullptr, static_cast<const FloatUnaryExprNode*>(node)->expr, depth);
        break;
    case NodeKind::TTagDeref:
        one(nullptr, static_cast<const TTagDerefNode*>(node)->expr, depth);
        break;
    case NodeKind::ConditionalExpr: {
        auto conditional = static_cast<const ConditionalExprNode*>(node);
        // These three carry no role, so their order is what tells them apart.
        one(nullptr, conditional->testExpr, depth);
        one(nullptr, conditional->trueExpr, depth);
        one(nullptr, conditional->falseExpr, depth);
        break;
    }
    case NodeKind::AssignExpr: {
        auto assign = static_cast<const AssignExprNode*>(node);
        one("index", assign->arrayIndex, depth);
        one("value", assign->expr, depth);
        break;
    }
    case NodeKind::AssignOpExpr: {
        auto assign = static_cast<const AssignOpExprNode*>(node);
        one("index", assign->arrayIndex, depth);
        one("value", assign->expr, depth);
        break;
    }
    case NodeKind::FuncCallExpr:
        list("arg", static_cast<const FuncCallExprNode*>(node)->args, depth);
        break;
    case NodeKind::SlotAccess: {
        auto slot = static_cast<const SlotAccessNode*>(node);
        one("object", slot->objectExpr, depth);
        one("index", slot->arrayExpr, depth);
        break;
    }
    case NodeKind::SlotAssign: {
        auto slot = static_cast<const SlotAssignNode*>(node);
        one("object", slot->objectExpr, depth);
        one("index", slot->arrayExpr, depth);
        // The value here is walked as a list, so chained expressions each get a "value" line;
        // SlotAssignOp below takes a single one.
        list("value", slot->valueExpr, depth);
        break;
    }
    case NodeKind::SlotAssignOp: {
        auto slot = static_cast<const SlotAssignOpNode*>(node);
        one("object", slot->objectExpr, depth);
        one("index", slot->arrayExpr, depth);
        one("value", slot->valueExpr, depth);
        break;
    }
    case NodeKind::ObjectDecl: {
        auto object = static_cast<const ObjectDeclNode*>(node);
        one("class", object->classNameExpr, depth);
        one("name", object->objectNameExpr, depth);
        list("arg", object->argList, depth);
        list("slot", object->slotDecls, depth);
        list("child", object->subObjects, depth);
        break;
    }
    case NodeKind::FloatBinaryExpr:
    case NodeKind::IntBinaryExpr:
    case NodeKind::StreqExpr:
    case NodeKind::StrcatExpr:
    case NodeKind::CommaCatExpr: {
        auto binary = static_cast<const BinaryExprNode*>(node);
        one(nullptr, binary->left, depth);
        one(nullptr, binary->right, depth);
        break;
    }
    }
}

} // namespace

void dumpSyntaxTree(const StmtNode* list, Vector<char>& text) {
    // Earlier contents are dropped first. A null list leaves just the NUL, so the result is still
    // a valid empty string.
    text.clear();
    TreeDumper(text).list(nullptr, list, 0);
    text.pushBack('\0');
}
