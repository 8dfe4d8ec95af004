// The script parser: tree shapes of every precedence level and statement form, the
// lowering of switch, syntax errors and their report, and the nesting limit.
#include "console/scriptParser.h"

#include "console/ast.h"
#include "console/astDump.h"
#include "console/compileJob.h"
#include "console/scriptErrorNotice.h"
#include "console/scriptLexer.h"
#include "core/stringTable.h"
#include "support/capturedLog.h"

#include "console/consoleVariables.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Log lines without time stamps, so report lines compare whole.
class ScriptParser : public testing::Test {
protected:
    // Errors are appended to $ScriptError, so text left by an earlier test would end up in front
    // of the one checked here. The stamp mode is global too and is saved for TearDown.
    void SetUp() override {
        mSavedStampMode = Con::getLogTimeStampMode();
        Con::setLogTimeStampMode(0);
        Con::setVariableValue("$ScriptError", "");
    }
    void TearDown() override {
        Con::setLogTimeStampMode(mSavedStampMode);
        mJob.reset();
    }

    // Parses source; mText keeps it alive for the scanner, mJob the tree.
    StmtNode* parse(const std::string& source, bool* ok, const char* fileName = "test.cs") {
        // Each call replaces the text and the job, so a tree returned by an earlier call must not
        // be used after the next one.
        mText = source;
        mJob = std::make_unique<CompileJob>(mText.c_str(), fileName, CompilePurpose::Run);
        *ok = mJob->parse();
        // Returned after a failed parse as well: the list then holds the statements read before
        // the error, which the tests of errors count.
        return mJob->statements();
    }

    // The result is built from a bare pointer, so it relies on the dump ending in a zero byte.
    // After a failed parse it shows the kept statements only, which is why callers check ok as
    // well.
    std::string dumpOf(const std::string& source, bool* ok) {
        StmtNode* statements = parse(source, ok);
        Vector<char> text;
        dumpSyntaxTree(statements, text);
        return text.data();
    }

    // Follows the next links of one list. Statements inside a block or function body are not
    // counted, and a null list gives 0.
    static U32 countOf(const StmtNode* list) {
        U32 count = 0;
        for (; list; list = list->next) {
            ++count;
        }
        return count;
    }

private:
    // Declared before mJob on purpose: members are destroyed in reverse order, so the text
    // outlives the job that points into it.
    std::string mText;
    std::unique_ptr<CompileJob> mJob;
    S32 mSavedStampMode = 1;
};

// Names are interned ignoring case, and the spelling the program saw first is the one
// kept, so trees compare ignoring case.
struct TreeCase {
    const char* source;
    // The whole expected dump, with two spaces for each level of depth, labels such as "test:"
    // before a child, and the final line feed.
    const char* tree;
};

} // namespace

// Most cases set two neighbouring levels side by side, and the looser operator must become the
// root. From loosest to tightest: ||, &&, |, ^, &, equality, ordering, joining, shifts, sums,
// products.
TEST_F(ScriptParser, BinaryOperatorsFollowTheirLevels) {
    // Joining and the string comparisons $= and !$= share one level and group from the left, so "a
    // $= b @ c" is (a $= b) @ c. The numeric == is looser, so "a @ b == c" compares the joined
    // text. Sums are tighter than joining: "1 + 2 @ 3" joins 3 and 3.
    const TreeCase cases[] = {
        {"return a || b && c;", R"(Return
  IntBinary ||
    Constant a
    IntBinary &&
      Constant b
      Constant c
)"},
        {"return a && b | c;", R"(Return
  IntBinary &&
    Constant a
    IntBinary |
      Constant b
      Constant c
)"},
        {"return a | b ^ c;", R"(Return
  IntBinary |
    Constant a
    IntBinary ^
      Constant b
      Constant c
)"},
        {"return a ^ b & c;", R"(Return
  IntBinary ^
    Constant a
    IntBinary &
      Constant b
      Constant c
)"},
        {"return a & b == c;", R"(Return
  IntBinary &
    Constant a
    IntBinary ==
      Constant b
      Constant c
)"},
        {"return a != b <= c > d;", R"(Return
  IntBinary !=
    Constant a
    IntBinary >
      IntBinary <=
        Constant b
        Constant c
      Constant d
)"},
        {"return a < b @ c >= d;", R"(Return
  IntBinary >=
    IntBinary <
      Constant a
      Strcat @
        Constant b
        Constant c
    Constant d
)"},
        {"return a @ b << c;", R"(Return
  Strcat @
    Constant a
    IntBinary <<
      Constant b
      Constant c
)"},
        {"return a >> b !$= c;", R"(Return
  Streq !$=
    IntBinary >>
      Constant a
      Constant b
    Constant c
)"},
        {"return a << b + c;", R"(Return
  IntBinary <<
    Constant a
    FloatBinary +
      Constant b
      Constant c
)"},
        {"return a + b * c;", R"(Return
  FloatBinary +
    Constant a
    FloatBinary *
      Constant b
      Constant c
)"},
        {"return a - b - c;", R"(Return
  FloatBinary -
    FloatBinary -
      Constant a
      Constant b
    Constant c
)"},
        {"return a % b / c;", R"(Return
  FloatBinary /
    IntBinary %
      Constant a
      Constant b
    Constant c
)"},
        {"return 1 + 2 @ 3;", R"(Return
  Strcat @
    FloatBinary +
      Int 1
      Int 2
    Int 3
)"},
        {"return a @ b == c;", R"(Return
  IntBinary ==
    Strcat @
      Constant a
      Constant b
    Constant c
)"},
        {"return a $= b @ c;", R"(Return
  Strcat @
    Streq $=
      Constant a
      Constant b
    Constant c
)"},
        {"return a NL b TAB c SPC d;", R"(Return
  Strcat SPC
    Strcat TAB
      Strcat NL
        Constant a
        Constant b
      Constant c
    Constant d
)"},
    };
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.source);
        // Starts as the wrong answer, so a pass can only come from the parse itself.
        bool ok = false;
        EXPECT_STRCASEEQ(dumpOf(c.source, &ok).c_str(), c.tree);
        EXPECT_TRUE(ok);
    }
}

// The conditional groups from the left, unlike in C: "1 ? 0 : 1 ? 2 : 3" is (1 ? 0 : 1) ? 2 : 3
// and gives 3, where C gives 0. A nested conditional between ? and : needs no parentheses.
TEST_F(ScriptParser, PrefixConditionalAndAssignmentGroupAsTheLanguageSays) {
    // An assignment may stand as the right operand of a tighter operator and then takes the whole
    // rest: "a + %b = c ? d : e" adds a to the result of assigning the conditional to %b. A minus
    // sign applies after a field access but before a product. "%i++" becomes an AssignOp that adds
    // 1, with nothing in the tree to mark it as postfix.
    const TreeCase cases[] = {
        {"return -a * b;", R"(Return
  FloatBinary *
    FloatUnary -
      Constant a
    Constant b
)"},
        {"return -a.b;", R"(Return
  FloatUnary -
    SlotAccess b
      object: Constant a
)"},
        {"return !a == b;", R"(Return
  IntBinary ==
    IntUnary !
      Constant a
    Constant b
)"},
        {"return ~*%x;", R"(Return
  IntUnary ~
    TTagDeref
      Var %x
)"},
        {"return a ? b : c ? d : e;", R"(Return
  Conditional
    Conditional
      Constant a
      Constant b
      Constant c
    Constant d
    Constant e
)"},
        {"return a ? b ? c : d : e;", R"(Return
  Conditional
    Constant a
    Conditional
      Constant b
      Constant c
      Constant d
    Constant e
)"},
        {"return a || b ? c : d + e;", R"(Return
  Conditional
    IntBinary ||
      Constant a
      Constant b
    Constant c
    FloatBinary +
      Constant d
      Constant e
)"},
        {"%a = %b = 1;", R"(Assign %a
  value: Assign %b
    value: Int 1
)"},
        {"%x = a + %b = c ? d : e;", R"(Assign %x
  value: FloatBinary +
    Constant a
    Assign %b
      value: Conditional
        Constant c
        Constant d
        Constant e
)"},
        {"%x = -%y = 2;", R"(Assign %x
  value: FloatUnary -
    Assign %y
      value: Int 2
)"},
        {"%x = %i++ * 2;", R"(Assign %x
  value: FloatBinary *
    AssignOp %i +
      value: Float 1
    Int 2
)"},
    };
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.source);
        bool ok = false;
        EXPECT_STRCASEEQ(dumpOf(c.source, &ok).c_str(), c.tree);
        EXPECT_TRUE(ok);
    }
}

// Covers the forms that change shape on the way into the tree. A method call becomes a function
// call with the object as its first argument, "Parent::" is recognised in any case and sets a
// flag, and ++ and -- turn into AssignOp or SlotAssignOp with the value 1.
TEST_F(ScriptParser, BuildsValuesAssignmentsAndCalls) {
    // Literals are converted while parsing: 0x1F is Int 31, 2e3 is Float 2000 and true is Int 1.
    // Several indices fold from the left, so [1, 2, 3] is CommaCat(CommaCat(1, 2), 3). A list in
    // braces gives one SlotAssign with several values. The word break is an ordinary constant
    // where an expression is expected.
    const TreeCase cases[] = {
        {"%a = \"x\\ty\" @ 'tag' @ 0x1F @ 2e3 @ true;", R"(Assign %a
  value: Strcat @
    Strcat @
      Strcat @
        Strcat @
          StrConst "x\ty"
          StrConst 'tag'
        Int 31
      Float 2000
    Int 1
)"},
        {"%a--;", R"(AssignOp %a -
  value: Float 1
)"},
        {"$a[1, 2, 3] <<= 4;", R"(AssignOp $a <<
  index: CommaCat
    CommaCat
      Int 1
      Int 2
    Int 3
  value: Int 4
)"},
        {"$a[%i] = $b[%j];", R"(Assign $a
  index: Var %i
  value: Var $b
    index: Var %j
)"},
        {"%o.f[%i] |= 4;", R"(SlotAssignOp f |
  object: Var %o
  index: Var %i
  value: Int 4
)"},
        {"%o.f = {1, 2, 3};", R"(SlotAssign f
  object: Var %o
  value: Int 1
  value: Int 2
  value: Int 3
)"},
        {"a.b[1].c = 1.5;", R"(SlotAssign c
  object: SlotAccess b
    object: Constant a
    index: Int 1
  value: Float 1.5
)"},
        {"%o.n++;", R"(SlotAssignOp n +
  object: Var %o
  value: Float 1
)"},
        {"f();", "FuncCall f\n"},
        {"A::f(1, \"x\");", R"(FuncCall A::f
  arg: Int 1
  arg: StrConst "x"
)"},
        {"Parent::onAdd(%this);", R"(FuncCall parent Parent::onAdd
  arg: Var %this
)"},
        {"pArEnT::f();", "FuncCall parent Parent::f\n"},
        {"%o.m(1);", R"(FuncCall method m
  arg: Var %o
  arg: Int 1
)"},
        {"Obj.m().n();", R"(FuncCall method n
  arg: FuncCall method m
    arg: Constant Obj
)"},
        {"f(break);", R"(FuncCall f
  arg: Constant break
)"},
        {"break.m();", R"(FuncCall method m
  arg: Constant break
)"},
        {"(%o).x = 1;", R"(SlotAssign x
  object: Var %o
  value: Int 1
)"},
    };
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.source);
        bool ok = false;
        EXPECT_STRCASEEQ(dumpOf(c.source, &ok).c_str(), c.tree);
        EXPECT_TRUE(ok);
    }
}

// A missing name becomes an empty string constant, not a null node, even when arguments follow it
// as in "new A(, 5)". The class may be an expression if it stands in parentheses.
TEST_F(ScriptParser, BuildsObjectsAndDatablocks) {
    // Slots in the body carry no object node, since they belong to the declaration around them.
    // Nested objects are listed apart from the slots, as children, and datablock is accepted as a
    // slot name although it is also a keyword.
    const TreeCase cases[] = {
        {"new A();", R"(ObjectDecl
  class: Constant A
  name: StrConst ""
)"},
        {"new A(B : C, 1, 2) { x = 1; y[1] = 2; datablock = D; new E() {}; };",
         R"(ObjectDecl parent=C
  class: Constant A
  name: Constant B
  arg: Int 1
  arg: Int 2
  slot: SlotAssign x
    value: Int 1
  slot: SlotAssign y
    index: Int 1
    value: Int 2
  slot: SlotAssign datablock
    value: Constant D
  child: ObjectDecl
    class: Constant E
    name: StrConst ""
)"},
        {"%o = new (%cls)(%n @ 1, 5);", R"(Assign %o
  value: ObjectDecl
    class: Var %cls
    name: Strcat @
      Var %n
      Int 1
    arg: Int 5
)"},
        {"new A(, 5);", R"(ObjectDecl
  class: Constant A
  name: StrConst ""
  arg: Int 5
)"},
        {"datablock A(B : C) { x = 1; };", R"(ObjectDecl datablock parent=C
  class: Constant A
  name: Constant B
  slot: SlotAssign x
    value: Int 1
)"},
    };
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.source);
        bool ok = false;
        EXPECT_STRCASEEQ(dumpOf(c.source, &ok).c_str(), c.tree);
        EXPECT_TRUE(ok);
    }
}

// An else belongs to the nearest if, and an empty else block leaves no else branch at all. Both
// while and for give a Loop node; for only adds init and end.
TEST_F(ScriptParser, BuildsStatementsFunctionsAndPackages) {
    // A package has no node of its own: its functions join the top-level list, each marked with
    // the package name, so a walk over that list meets them like any other function.
    const TreeCase cases[] = {
        {"if (a) if (b) f(); else g();", R"(If
  test: Constant a
  then: If
    test: Constant b
    then: FuncCall f
    else: FuncCall g
)"},
        {"if (a) f(); else if (b) { g(); h(); } else {}", R"(If
  test: Constant a
  then: FuncCall f
  else: If
    test: Constant b
    then: FuncCall g
    then: FuncCall h
)"},
        {"while (%i < 3) { %i++; break; continue; }", R"(Loop
  test: IntBinary <
    Var %i
    Int 3
  body: AssignOp %i +
    value: Float 1
  body: Break
  body: Continue
)"},
        {"for (%i = 0; %i < 3; %i++) f(%i);", R"(Loop
  init: Assign %i
    value: Int 0
  test: IntBinary <
    Var %i
    Int 3
  end: AssignOp %i +
    value: Float 1
  body: FuncCall f
    arg: Var %i
)"},
        {"return; f();", "Return\nFuncCall f\n"},
        {"function f(%a, %b) { return %a; }", R"(FunctionDecl f
  param: Var %a
  param: Var %b
  body: Return
    Var %a
)"},
        {"function A::f() {}", "FunctionDecl A::f\n"},
        {"package P { function f() {} function B::g() {} }; f();",
         "FunctionDecl f package=P\nFunctionDecl B::g package=P\nFuncCall f\n"},
    };
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.source);
        bool ok = false;
        EXPECT_STRCASEEQ(dumpOf(c.source, &ok).c_str(), c.tree);
        EXPECT_TRUE(ok);
    }
}

// A switch leaves no node behind: it becomes a chain of If nodes in which each later case is the
// else of the one before, and default is the last else. A plain switch compares with ==, switch$
// with $=.
TEST_F(ScriptParser, LowersSwitchToComparisonsOfTheSubject) {
    // Alternatives nest to the right: "1 or 2 or 3" is 1 || (2 || 3), unlike a written ||, which
    // groups by its operands. The propagate mark is on an If whose else holds a further case, so a
    // lone case or the last one goes without it. An empty case body gives an If with no then part.
    const TreeCase cases[] = {
        {"switch (%x) { case 1 or 2: f(); case 3: g(); default: h(); }", R"(If propagate
  test: IntBinary ||
    IntBinary ==
      Var %x
      Int 1
    IntBinary ==
      Var %x
      Int 2
  then: FuncCall f
  else: If
    test: IntBinary ==
      Var %x
      Int 3
    then: FuncCall g
    else: FuncCall h
)"},
        {"switch$ (%s) { case \"a\": return 1; }", R"(If
  test: Streq $=
    Var %s
    StrConst "a"
  then: Return
    Int 1
)"},
        {"switch (%x) { case 1 or 2 or 3: }", R"(If
  test: IntBinary ||
    IntBinary ==
      Var %x
      Int 1
    IntBinary ||
      IntBinary ==
        Var %x
        Int 2
      IntBinary ==
        Var %x
        Int 3
)"},
    };
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.source);
        bool ok = false;
        EXPECT_STRCASEEQ(dumpOf(c.source, &ok).c_str(), c.tree);
        EXPECT_TRUE(ok);
    }
}

TEST_F(ScriptParser, SwitchSharesOneSubjectNodeAndCasesKeepTheirLines) {
    bool ok = false;
    StmtNode* tree = parse("switch (f())\n{\ncase 1:\n  g();\ncase 2 or 3:\n  h();\n}", &ok);
    ASSERT_TRUE(ok);
    auto first = static_cast<IfStmtNode*>(tree);
    auto second = static_cast<IfStmtNode*>(first->elseBlock);
    // The cast above is unchecked. This must hold before any field that only an If node has is
    // read through it.
    ASSERT_EQ(second->kind, NodeKind::IfStmt);
    EXPECT_EQ(first->lineNumber, 3);
    EXPECT_EQ(second->lineNumber, 5);
    EXPECT_TRUE(first->propagate);
    EXPECT_FALSE(second->propagate);
    // The subject is evaluated by each comparison made: f may run once per case tried.
    ExprNode* subject = static_cast<BinaryExprNode*>(first->testExpr)->left;
    auto orTest = static_cast<BinaryExprNode*>(second->testExpr);
    EXPECT_EQ(subject->kind, NodeKind::FuncCallExpr);
    // Pointers are compared, not shapes: the three comparisons hold the very same node. Code that
    // changes the subject under one of them changes it for the others too, and a walk over the
    // tree meets it several times.
    EXPECT_EQ(static_cast<BinaryExprNode*>(orTest->left)->left, subject);
    EXPECT_EQ(static_cast<BinaryExprNode*>(orTest->right)->left, subject);
}

TEST_F(ScriptParser, NodesRecordFileAndKeywordLines) {
    bool ok = false;
    StmtNode* tree = parse("f();\nwhile (1)\n{\n  if\n  (a) g();\n}\n", &ok, "lines.cs");
    ASSERT_TRUE(ok);
    auto loop = static_cast<LoopStmtNode*>(tree->next);
    auto ifStmt = static_cast<IfStmtNode*>(loop->loopBlock);
    EXPECT_STREQ(tree->fileName, "lines.cs");
    EXPECT_EQ(tree->lineNumber, 1);
    EXPECT_EQ(loop->lineNumber, 2);
    EXPECT_EQ(ifStmt->lineNumber, 4);
    EXPECT_EQ(ifStmt->ifBlock->lineNumber, 5);
}

TEST_F(ScriptParser, KeepsTheWordBreakAndCountsParameters) {
    // Puts another spelling into the string table first. The parser must still hand on "break" as
    // written in the language, not whichever spelling the table saw first.
    internString("BREAK");
    bool ok = false;
    StmtNode* tree = parse("f(break); function g(%a, %b, %c) {}", &ok);
    ASSERT_TRUE(ok);
    auto word = static_cast<ConstantNode*>(static_cast<FuncCallExprNode*>(tree)->args);
    // Compared with case, unlike the tree dumps, since the spelling is the point here.
    EXPECT_STREQ(word->value, "break");
    EXPECT_EQ(static_cast<FunctionDeclStmtNode*>(tree->next)->argc, 3u);
    // Null marks a function declared outside a package.
    EXPECT_EQ(static_cast<FunctionDeclStmtNode*>(tree->next)->package, nullptr);
}

// Parsing ends at the first error and does not resume: what follows is neither kept nor reported,
// so each source gives one report.
TEST_F(ScriptParser, RejectsWhatTheGrammarDoesNotHoldAndKeepsEarlierStatements) {
    // The number kept counts complete top-level statements before the error. In "f(); g(); h(" it
    // is 2, and a package that never gets its closing semicolon keeps none of its functions.
    struct Case { const char* source; U32 kept; };
    // Among the rules held here: a statement made of an expression must be a call, an assignment
    // or an object declaration, and parentheses around a call rule it out. A bare block or a lone
    // semicolon is no statement. A for needs all three parts, functions stand only at top level or
    // in a package, slots come before child objects, a datablock has no children, and a switch
    // needs a case and has its default last.
    const Case cases[] = {
        {"x;", 0},
        {"1;", 0},
        {"f(); %a + 1;", 1},
        {"f() + 1;", 0},
        {"(f());", 0},
        {"(%a = 1);", 0},
        {";", 0},
        {"{ f(); }", 0},
        {"Foo = 1;", 0},
        {"a::b;", 0},
        {"$a[1][2] = 1;", 0},
        {"a.b[1][2] = 1;", 0},
        {"f()[1];", 0},
        {"f(a,);", 0},
        {"%a = {1};", 0},
        {"a.b = {};", 0},
        {"%x = *;", 0},
        {"%a = a ? b;", 0},
        {"return 1", 0},
        {"if a) f();", 0},
        {"if (a) f(); else", 0},
        {"for (;;) {}", 0},
        {"for (%i = 0; %i < 1) {}", 0},
        {"while (1) function f() {}", 0},
        {"function f() { function g() {} }", 0},
        {"function f(%a,) {}", 0},
        {"function f() {}} g();", 1},
        {"package P { function f() {} }", 0},
        {"package P {};", 0},
        {"datablock A(B) {};", 0},
        {"datablock A(B) { new C(); };", 0},
        {"new A() {}", 0},
        {"new A(B) { x = 1; new C(); y = 2; };", 0},
        {"switch (%a) { default: f(); }", 0},
        {"switch (%a) { case 1: f(); default: g(); case 2: h(); }", 0},
        {"switch (%a) { }", 0},
        {"else f();", 0},
        {"case 1: f();", 0},
        {"f(); g(); h(", 2},
        {"#", 0},
        {"$1a = 1;", 0},
        {"\"abc", 0},
        // A bad escape is an error, not a silent end of the text.
        {"f(); %a = \"\\cz\"; g();", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        CapturedLog log;
        bool ok = true;
        StmtNode* kept = parse(c.source, &ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(countOf(kept), c.kept);
        EXPECT_EQ(log.containing("] test.cs Line: 1 - Syntax error.").size(), 1u);
    }
}

// A token that does not fit is not cut short: the scanner gives its reason, and the parse then
// fails with the ordinary syntax error for the same line, keeping what came before.
TEST_F(ScriptParser, AnOverlongTokenFailsTheParseWithItsReason) {
    CapturedLog log;
    bool ok = true;
    StmtNode* kept =
        parse("f();\n%a = \"" + std::string(TokenBufferSize, 'z') + "\";\ng();", &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(countOf(kept), 1u);
    // The size is written out while the source is built from TokenBufferSize, so a change to that
    // constant needs a change here.
    EXPECT_EQ(log.containing("CMDlex: Token buffer overflow: a token of 4098 bytes at line 2")
                  .size(),
              1u);
    EXPECT_EQ(log.containing("] test.cs Line: 2 - Syntax error.").size(), 1u);
}

TEST_F(ScriptParser, ReportsTheErrorWithLinesAndContext) {
    CapturedLog log;
    bool ok = true;
    StmtNode* kept = parse("f();\n\ng(;\nh();\n", &ok, "scripts/main.cs");
    EXPECT_FALSE(ok);
    EXPECT_EQ(countOf(kept), 1u);
    std::vector<std::string> texts;
    // Takes over the lines with their level and category, in order, so the comparison below also
    // notices a line that is missing, added or moved. It relies on SetUp having turned the time
    // stamps off.
    for (const CapturedLog::Line& line : log.lines()) {
        texts.push_back(line.text);
    }
    // The error is seen at ";", line 3; the reader has read up to it, and the character
    // after it is the one between the markers.
    const std::vector<std::string> expected = {
        "[Err][Script ] scripts/main.cs Line: 3 - Syntax error.",
        "[Wrn][Script ] >>> Advanced script error report.  Line 3.",
        "[Wrn][Script ] >>> Some error context, with ## on sides of error halt:",
        "[Err][Script ] f();\n\ng(;##\n##h();\n",
        "[Wrn][Script ] >>> Error report complete.\n",
        "[Wrn][General] ScriptError: scripts/main.cs Line: 3 - Syntax error.",
    };
    EXPECT_EQ(texts, expected);
}

TEST_F(ScriptParser, EachErrorIsAddedToScriptError) {
    bool ok = true;
    parse("a(;", &ok, "one.cs");
    parse("\nb(;", &ok, "two.cs");
    // The variable is not cleared between the two parses. The second error is joined to the first
    // by a line feed, with none before the first or after the last.
    EXPECT_STREQ(Con::getVariableValue("$ScriptError"),
                 "one.cs Line: 1 - Syntax error.\ntwo.cs Line: 2 - Syntax error.");
}

TEST_F(ScriptParser, ContextStopsAtLineBreaksAndItsLimits) {
    std::string source;
    for (U32 i = 0; i < 40; ++i) {
        source += "f(" + std::to_string(i) + ");\r";
    }
    // The run of 300 is longer than what may follow the error, so the limit ends the context here
    // and not the line feed.
    source += "g(;" + std::string(300, 'x') + "\n";
    CapturedLog log;
    bool ok = true;
    parse(source, &ok, "long.cs");
    EXPECT_FALSE(ok);
    std::vector<CapturedLog::Line> context = log.containing("##");
    // The heading of the report contains ## as well, so the context itself is the second match.
    ASSERT_EQ(context.size(), 2u);
    const std::string prefix = "[Err][Script ] ";
    std::string text = context[1].text.substr(prefix.size());
    // Whole lines before the error (lone carriage returns shown as line feeds), at most
    // 128 characters after it.
    EXPECT_EQ(text.find('\r'), std::string::npos);
    // A cut in the middle of a line would start with a digit or a bracket instead.
    EXPECT_EQ(text.substr(0, 2), "f(");
    EXPECT_GT(text.find("##x##"), 64u);
    // The 8 is the length of "g(;##x##", so what remains is the text after the second marker.
    EXPECT_EQ(text.size() - text.find("g(;##x##") - 8, 128u);
    // The 4 stands for the two ## markers, which are not part of the 248 characters of source.
    EXPECT_LE(text.size(), 248u + 4u);
    EXPECT_EQ(log.containing(">>> Advanced script error report.  Line 41.").size(), 1u);
}

// Without a file name the report is a single line, with no line number and no context.
TEST_F(ScriptParser, TextWithoutFileNameGetsTheShortReport) {
    CapturedLog log;
    bool ok = true;
    parse("f(", &ok, nullptr);
    EXPECT_FALSE(ok);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "[Err][Script ] Syntax error in input. (no scope)");
}

// The parser calls itself for nested input, so the depth must be bounded by a count before the
// stack runs out. The limit is 350: 300 parentheses pass and 400 do not.
TEST_F(ScriptParser, RefusesDeepNestingWithoutExhaustingTheStack) {
    struct Case { std::string source; bool ok; };
    auto repeat = [](const char* piece, U32 count) {
        std::string text;
        for (U32 i = 0; i < count; ++i) {
            text += piece;
        }
        return text;
    };
    // Several of the deep sources are never closed and would fail anyway. What sets them apart is
    // the message checked below, which shows that the limit stopped them and not the end of the
    // text.
    const std::vector<Case> cases = {
        {"%a = " + repeat("(", 300) + "1" + repeat(")", 300) + ";", true},
        {"%a = " + repeat("(", 400) + "1" + repeat(")", 400) + ";", false},
        {"%a = " + repeat("(", 100000), false},
        {"%a = " + repeat("!", 100000) + "1;", false},
        {repeat("if (1) ", 100000) + "f();", false},
        {repeat("new A() { ", 100000), false},
        {"%a = " + repeat("f(", 100000), false},
        // Chains read in loops cost no depth.
        {"if (0) f();" + repeat(" else if (0) f();", 5000), true},
        {"switch (%x) {" + repeat(" case 1: f();", 5000) + "}", true},
        {"%a = 1" + repeat(" + 1", 5000) + ";", true},
    };
    for (const Case& c : cases) {
        // Shortened because the sources run to hundreds of thousands of characters.
        SCOPED_TRACE(c.source.substr(0, 24));
        CapturedLog log;
        // Starts as the opposite of what is expected, so the comparison cannot pass on the initial
        // value.
        bool ok = !c.ok;
        parse(c.source, &ok);
        EXPECT_EQ(ok, c.ok);
        // One message for each refused source, even though many levels are open when the limit is
        // hit.
        EXPECT_EQ(log.containing("nested deeper than 350").size(), c.ok ? 0u : 1u);
    }
}

// The new error goes after the previous text and a line feed, or stands alone when there was none.
// What does not fit is cut from the end, so a long previous text can push the new error out
// completely.
TEST(ScriptErrorText, JoinsThePreviousErrorAndFitsTheBuffer) {
    struct Case { std::string previous; std::string text; };
    // Must be at least ScriptErrorTextBytes - 1 characters long. If the buffer grew beyond that,
    // part of the new error would fit and the expected text of the last case would be wrong.
    const std::string longText(300, 'p');
    const Case cases[] = {
        {"", "a.cs Line: 7 - Syntax error."},
        {"old", "old\na.cs Line: 7 - Syntax error."},
        {longText, longText.substr(0, ScriptErrorTextBytes - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.previous.substr(0, 8));
        char buffer[ScriptErrorTextBytes];
        formatScriptErrorText(buffer, sizeof(buffer), c.previous.c_str(), "a.cs", 7);
        // Building the string needs a zero byte inside the buffer, so the cut case also checks
        // that the last byte is kept for it.
        EXPECT_EQ(std::string(buffer), c.text);
    }
}
