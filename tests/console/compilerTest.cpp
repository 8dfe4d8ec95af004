// Code generation: listings of compiled programs for every expression and statement form,
// constants and their tables, the compiler's warnings, agreement of the two passes, and
// the identifier table of code written for a compiled file.
#include "console/compiler.h"

#include "console/ast.h"
#include "console/codeBlock.h"
#include "console/compileJob.h"
#include "console/opcodes.h"
#include "console/scriptLexer.h"
#include "console/scriptParser.h"
#include "core/chunkAllocator.h"
#include "core/stringTable.h"
#include "platform/platformMemory.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// The listing of source compiled under fileName (null for an anonymous text).
std::string listingOf(const std::string& source, const char* fileName = "test.cs") {
    CodeBlock block;
    StringTableEntry name = fileName ? internString(fileName, true) : nullptr;
    // A failure is recorded with the source, but the function goes on, since ASSERT_TRUE would
    // need a void return type.
    EXPECT_TRUE(block.compileText(name, source.c_str())) << source;
    Vector<char> text;
    block.dump(text);
    // The text is read up to its NUL and copied before the vector is destroyed.
    return text.data();
}

// The listing is compared whole, header and last line break included, so a change in one
// instruction's size shows in the indexes after it as well.
struct ListingCase {
    const char* source;
    const char* listing;
};

// The count is passed along because an array parameter is only a pointer. The trace names the
// source, as all rows fail at the same line.
void expectListings(const ListingCase* cases, U32 count) {
    for (U32 i = 0; i < count; ++i) {
        SCOPED_TRACE(cases[i].source);
        EXPECT_EQ(listingOf(cases[i].source), cases[i].listing);
    }
}

} // namespace

// The number before each instruction is its word index, so operands show as gaps: in "$a = 1;" the
// load fills words 0 and 1 and the next instruction starts at 2. The three bytes of global strings
// are "$a" and its NUL.
TEST(CodeGeneration, ExpressionsProduceTheTypeTheirContextAsks) {
    // Arithmetic and comparisons load the right operand first, so 1.5 comes before 2.5 in the
    // second row. Joined strings are built from left to right, each part being kept by an
    // OpAdvanceString form until OpRewindString. In the row with "||" and "&&" both jumps go to
    // 23, where the assignment takes whichever value decided the result. String offsets count
    // NULs: "7" takes two bytes, which puts "2.5" at 2.
    const ListingCase cases[] = {
        {"$a = 1;",
         R"(code 7 words; global strings 3 bytes, 0 floats; function strings 0 bytes, 0 floats
0: OpLoadImmUInt 1
2: OpSetCurVarCreate $a
4: OpSaveVarUInt
5: OpUIntToNone
6: OpReturn
)"},
        // A string constant in a float context becomes a float constant.
        {"$a = 2.5 + \"1.5\";",
         R"(code 10 words; global strings 3 bytes, 2 floats; function strings 0 bytes, 0 floats
0: OpLoadImmFloat [0] 1.5
2: OpLoadImmFloat [1] 2.5
4: OpAdd
5: OpSetCurVarCreate $a
7: OpSaveVarFloat
8: OpFloatToNone
9: OpReturn
)"},
        {"$a = 7 @ 2.5;",
         R"(code 11 words; global strings 9 bytes, 0 floats; function strings 0 bytes, 0 floats
0: OpLoadImmString [0] "7"
2: OpAdvanceString
3: OpLoadImmString [2] "2.5"
5: OpRewindString
6: OpSetCurVarCreate $a
8: OpSaveVarString
9: OpStringToNone
10: OpReturn
)"},
        {"$a = word SPC \"s\";",
         R"(code 12 words; global strings 10 bytes, 0 floats; function strings 0 bytes, 0 floats
0: OpLoadImmIdent word
2: OpAdvanceStringAppendChar ' '
4: OpLoadImmString [5] "s"
6: OpRewindString
7: OpSetCurVarCreate $a
9: OpSaveVarString
10: OpStringToNone
11: OpReturn
)"},
        {"$a = %b[1, %c];",
         R"(code 18 words; global strings 11 bytes, 0 floats; function strings 0 bytes, 0 floats
0: OpLoadImmIdent %b
2: OpAdvanceString
3: OpLoadImmString [3] "1"
5: OpAdvanceStringComma
6: OpSetCurVar %c
8: OpLoadVarString
9: OpRewindString
10: OpRewindString
11: OpSetCurVarArray
12: OpLoadVarString
13: OpSetCurVarCreate $a
15: OpSaveVarString
16: OpStringToNone
17: OpReturn
)"},
        // "!" of a string tests it as a float; "~" works on integers.
        {"$a = !\"x\" + ~%b - -%c;",
         R"(code 20 words; global strings 9 bytes, 1 floats; function strings 0 bytes, 0 floats
0: OpSetCurVar %c
2: OpLoadVarFloat
3: OpNeg
4: OpSetCurVar %b
6: OpLoadVarUInt
7: OpComplement
8: OpUIntToFloat
9: OpLoadImmFloat [0] 0
11: OpNotFloat
12: OpUIntToFloat
13: OpAdd
14: OpSub
15: OpSetCurVarCreate $a
17: OpSaveVarFloat
18: OpFloatToNone
19: OpReturn
)"},
        // Comparisons work on floats, "%" on integers; "&&" and "||" keep the deciding value.
        {"$a = %b < 3 || %c == %d && %e % 2;",
         R"(code 28 words; global strings 15 bytes, 1 floats; function strings 0 bytes, 0 floats
0: OpLoadImmFloat [0] 3
2: OpSetCurVar %b
4: OpLoadVarFloat
5: OpCmpLess
6: OpJumpIfTrueKeep @23
8: OpSetCurVar %d
10: OpLoadVarFloat
11: OpSetCurVar %c
13: OpLoadVarFloat
14: OpCmpEq
15: OpJumpIfFalseKeep @23
17: OpLoadImmUInt 2
19: OpSetCurVar %e
21: OpLoadVarUInt
22: OpMod
23: OpSetCurVarCreate $a
25: OpSaveVarUInt
26: OpUIntToNone
27: OpReturn
)"},
        // Branches of different preferred types are compiled as the assignment's string.
        {"$a = %b $= \"x\" ? \"y\" : 5;",
         R"(code 20 words; global strings 12 bytes, 0 floats; function strings 0 bytes, 0 floats
0: OpSetCurVar %b
2: OpLoadVarString
3: OpAdvanceStringNul
4: OpLoadImmString [3] "x"
6: OpCompareString
7: OpJumpIfFalse @13
9: OpLoadImmString [5] "y"
11: OpJump @15
13: OpLoadImmString [7] "5"
15: OpSetCurVarCreate $a
17: OpSaveVarString
18: OpStringToNone
19: OpReturn
)"},
        {"$a = \"q\" !$= %b NL 3;",
         R"(code 19 words; global strings 10 bytes, 0 floats; function strings 0 bytes, 0 floats
0: OpLoadImmString [0] "q"
2: OpAdvanceStringNul
3: OpSetCurVar %b
5: OpLoadVarString
6: OpCompareString
7: OpNot
8: OpUIntToString
9: OpAdvanceStringAppendChar '\n'
11: OpLoadImmString [5] "3"
13: OpRewindString
14: OpSetCurVarCreate $a
16: OpSaveVarString
17: OpStringToNone
18: OpReturn
)"},
        {"$a = (%b = 4) * 2;",
         R"(code 14 words; global strings 6 bytes, 1 floats; function strings 0 bytes, 0 floats
0: OpLoadImmFloat [0] 2
2: OpLoadImmUInt 4
4: OpSetCurVarCreate %b
6: OpSaveVarUInt
7: OpUIntToFloat
8: OpMul
9: OpSetCurVarCreate $a
11: OpSaveVarFloat
12: OpFloatToNone
13: OpReturn
)"},
        // Prefix "*" has no code of its own; a number context gets 0.
        {"$a = *%b + 1;",
         R"(code 10 words; global strings 3 bytes, 2 floats; function strings 0 bytes, 0 floats
0: OpLoadImmFloat [0] 1
2: OpLoadImmFloat [1] 0
4: OpAdd
5: OpSetCurVarCreate $a
7: OpSaveVarFloat
8: OpFloatToNone
9: OpReturn
)"},
    };
    // The count comes from the array itself, so a new row is run without any other change.
    expectListings(cases, sizeof(cases) / sizeof(cases[0]));
}

// A compound assignment evaluates its right side first, then selects the target once and both
// loads and saves through that selection. An array name is therefore built only once for "$a[%i]
// <<= 1".
TEST(CodeGeneration, AssignmentsToArraysAndSlots) {
    // The operator sets the type: "*=" and "-=" work on floats, "<<=" on integers. A plain
    // assignment to a field stores text, so the 1 in "%o.f[2] = 1" is the string "1". It sits at
    // offset 2 because the field name "f" with its NUL comes first in the table.
    const ListingCase cases[] = {
        // A string value is set aside while the array name is built.
        {"%v[%i] = \"s\";",
         R"(code 15 words; global strings 8 bytes, 0 floats; function strings 0 bytes, 0 floats
0: OpLoadImmString [0] "s"
2: OpAdvanceString
3: OpLoadImmIdent %v
5: OpAdvanceString
6: OpSetCurVar %i
8: OpLoadVarString
9: OpRewindString
10: OpSetCurVarArrayCreate
11: OpTerminateRewindString
12: OpSaveVarString
13: OpStringToNone
14: OpReturn
)"},
        {"%v *= 4;",
         R"(code 9 words; global strings 3 bytes, 1 floats; function strings 0 bytes, 0 floats
0: OpLoadImmFloat [0] 4
2: OpSetCurVarCreate %v
4: OpLoadVarFloat
5: OpMul
6: OpSaveVarFloat
7: OpFloatToNone
8: OpReturn
)"},
        {"$a[%i] <<= 1;",
         R"(code 15 words; global strings 6 bytes, 0 floats; function strings 0 bytes, 0 floats
0: OpLoadImmUInt 1
2: OpLoadImmIdent $a
4: OpAdvanceString
5: OpSetCurVar %i
7: OpLoadVarString
8: OpRewindString
9: OpSetCurVarArrayCreate
10: OpLoadVarUInt
11: OpShiftLeft
12: OpSaveVarUInt
13: OpUIntToNone
14: OpReturn
)"},
        {"%o.f[2] = 1;",
         R"(code 18 words; global strings 9 bytes, 0 floats; function strings 0 bytes, 0 floats
0: OpLoadImmString [2] "1"
2: OpAdvanceString
3: OpLoadImmString [4] "2"
5: OpAdvanceString
6: OpSetCurVar %o
8: OpLoadVarString
9: OpSetCurObject
10: OpSetCurField f
12: OpTerminateRewindString
13: OpSetCurFieldArray
14: OpTerminateRewindString
15: OpSaveFieldString
16: OpStringToNone
17: OpReturn
)"},
        {"%o.g -= %h;",
         R"(code 14 words; global strings 8 bytes, 0 floats; function strings 0 bytes, 0 floats
0: OpSetCurVar %h
2: OpLoadVarFloat
3: OpSetCurVar %o
5: OpLoadVarString
6: OpSetCurObject
7: OpSetCurField g
9: OpLoadFieldFloat
10: OpSub
11: OpSaveFieldFloat
12: OpFloatToNone
13: OpReturn
)"},
        {"$a = %o.f + 1;",
         R"(code 15 words; global strings 8 bytes, 1 floats; function strings 0 bytes, 0 floats
0: OpLoadImmFloat [0] 1
2: OpSetCurVar %o
4: OpLoadVarString
5: OpSetCurObject
6: OpSetCurField f
8: OpLoadFieldFloat
9: OpAdd
10: OpSetCurVarCreate $a
12: OpSaveVarFloat
13: OpFloatToNone
14: OpReturn
)"},
    };
    expectListings(cases, sizeof(cases) / sizeof(cases[0]));
}

// Each call opens a frame, pushes its arguments as strings and then takes four words itself, so
// the instruction after the one at 7 is at 11. The result is a string, which OpStringToNone drops
// when the call is a statement.
TEST(CodeGeneration, CallsOfFunctionsMethodsAndParents) {
    // Only the calls that look up a plain or namespaced function use the Resolve form; methods and
    // Parent calls are written as OpCallFunc. A method's object is pushed as its first argument.
    // In the nested call both frames are open at once, and the OpPush at 6 hands the inner result
    // to the outer frame.
    const ListingCase cases[] = {
        {"f(1, \"a\");",
         R"(code 13 words; global strings 6 bytes, 0 floats; function strings 0 bytes, 0 floats
0: OpPushFrame
1: OpLoadImmString [2] "1"
3: OpPush
4: OpLoadImmString [4] "a"
6: OpPush
7: OpCallFuncResolve f - function
11: OpStringToNone
12: OpReturn
)"},
        {"%o.m();",
         R"(code 11 words; global strings 5 bytes, 0 floats; function strings 0 bytes, 0 floats
0: OpPushFrame
1: OpSetCurVar %o
3: OpLoadVarString
4: OpPush
5: OpCallFunc m - method
9: OpStringToNone
10: OpReturn
)"},
        {"Ns::g(Parent::h());",
         R"(code 13 words; global strings 14 bytes, 0 floats; function strings 0 bytes, 0 floats
0: OpPushFrame
1: OpPushFrame
2: OpCallFunc h Parent parent
6: OpPush
7: OpCallFuncResolve g Ns function
11: OpStringToNone
12: OpReturn
)"},
    };
    expectListings(cases, sizeof(cases) / sizeof(cases[0]));
}

// A loop's condition is compiled twice: once in front, to skip a loop that never runs, and once at
// the end, to jump back. For the outer loop these are 14 to 21 and 71 to 78, and each further
// round starts at 23.
TEST(CodeGeneration, NestedLoopsWithBreakAndContinue) {
    // The text starts right behind the opening parenthesis, because the "line" entries count from
    // the first character: a leading line break would raise each of them by one. The "%i = 0" is
    // stored as an integer while "%i++" adds a float 1, so the two use different save
    // instructions.
    const char* source = R"(function loops(%n) {
   for (%i = 0; %i < %n; %i++) {
      while (%j) {
         if (%j == 2)
            break;
         continue;
      }
      if (%i & 1)
         continue;
      else
         %k = 1;
   }
}
)";
    // The inner break leaves the while (45), its continue tests again (40); the outer
    // continue goes to "%i++" (63), the loop's end is 80.
    EXPECT_EQ(
        listingOf(source),
        R"(code 82 words; global strings 18 bytes, 0 floats; function strings 0 bytes, 2 floats
0: OpFuncDecl loops - - 1 @81 1 %n
8: OpLoadImmUInt 0
10: OpSetCurVarCreate %i
12: OpSaveVarUInt
13: OpUIntToNone
14: OpSetCurVar %n
16: OpLoadVarFloat
17: OpSetCurVar %i
19: OpLoadVarFloat
20: OpCmpLess
21: OpJumpIfFalse @80
23: OpSetCurVar %j
25: OpLoadVarFloat
26: OpJumpIfFloatFalse @45
28: OpLoadImmFloat [0] 2
30: OpSetCurVar %j
32: OpLoadVarFloat
33: OpCmpEq
34: OpJumpIfFalse @38
36: OpJump @45
38: OpJump @40
40: OpSetCurVar %j
42: OpLoadVarFloat
43: OpJumpIfFloatTrue @28
45: OpLoadImmUInt 1
47: OpSetCurVar %i
49: OpLoadVarUInt
50: OpBitAnd
51: OpJumpIfFalse @57
53: OpJump @63
55: OpJump @63
57: OpLoadImmUInt 1
59: OpSetCurVarCreate %k
61: OpSaveVarUInt
62: OpUIntToNone
63: OpLoadImmFloat [1] 1
65: OpSetCurVarCreate %i
67: OpLoadVarFloat
68: OpAdd
69: OpSaveVarFloat
70: OpFloatToNone
71: OpSetCurVar %n
73: OpLoadVarFloat
74: OpSetCurVar %i
76: OpLoadVarFloat
77: OpCmpLess
78: OpJumpIfTrue @23
80: OpReturn
81: OpReturn
line 2 at 8
line 3 at 23
line 4 at 28
line 5 at 36
line 6 at 38
line 8 at 45
line 9 at 53
line 11 at 57
)");
}

// A switch is no loop, so its break belongs to the while around it: the jump at 21 goes to 30,
// behind the loop, and not to 26, where the switch ends.
TEST(CodeGeneration, BreakInASwitchLeavesTheEnclosingLoop) {
    // The jump at 23 is the one each case gets to skip the rest of the switch. It is written even
    // though the break before it means it is not reached here. The default's return becomes the
    // OpReturn at 25, while 30 ends the body and 31 the top level.
    const char* source = R"(function pick(%v) {
   while (1) {
      switch$ (%v) {
         case "a":
            break;
         default:
            return;
      }
   }
}
)";
    EXPECT_EQ(listingOf(source),
              R"(code 32 words; global strings 8 bytes, 0 floats; function strings 2 bytes, 0 floats
0: OpFuncDecl pick - - 1 @31 1 %v
8: OpLoadImmUInt 1
10: OpJumpIfFalse @30
12: OpSetCurVar %v
14: OpLoadVarString
15: OpAdvanceStringNul
16: OpLoadImmString [0] "a"
18: OpCompareString
19: OpJumpIfFalse @25
21: OpJump @30
23: OpJump @26
25: OpReturn
26: OpLoadImmUInt 1
28: OpJumpIfTrue @12
30: OpReturn
31: OpReturn
line 2 at 8
line 4 at 12
line 5 at 21
line 7 at 25
)");
}

// OpFuncDecl takes seven words plus one for each parameter: hit with two spans 0 to 8, helper with
// none 18 to 24, and name with one 26 to 33. Its target is the first word behind the body, where
// the top level goes on.
TEST(CodeGeneration, FunctionsInPackagesAndNamespaces) {
    const char* source = R"(package Tools {
   function Player::hit(%this, %damage) {
      return %damage * 1.5;
   }
   function helper() {}
};
function Player::name(%this) {
   %s = "Bob";
   return %s @ "Bob";
}
$x = "Bob";
)";
    // A body's constants go to the function tables, once each; the top level's "Bob" is
    // stored again in the global table. An empty body declares a function without code.
    EXPECT_EQ(
        listingOf(source),
        R"(code 56 words; global strings 53 bytes, 0 floats; function strings 4 bytes, 1 floats
0: OpFuncDecl hit Player Tools 1 @18 2 %this %damage
9: OpLoadImmFloat [0] 1.5
11: OpSetCurVar %damage
13: OpLoadVarFloat
14: OpMul
15: OpFloatToString
16: OpReturn
17: OpReturn
18: OpFuncDecl helper - Tools 0 @26 0
25: OpReturn
26: OpFuncDecl name Player - 1 @49 1 %this
34: OpLoadImmString [0] "Bob"
36: OpSetCurVarCreate %s
38: OpSaveVarString
39: OpStringToNone
40: OpSetCurVar %s
42: OpLoadVarString
43: OpAdvanceString
44: OpLoadImmString [0] "Bob"
46: OpRewindString
47: OpReturn
48: OpReturn
49: OpLoadImmString [46] "Bob"
51: OpSetCurVarCreate $x
53: OpSaveVarString
54: OpStringToNone
55: OpReturn
line 3 at 9
line 8 at 34
line 9 at 40
)");
}

// An object's own fields are set before its OpAddObject, and its children are created after it.
// Here x is set at 16 to 24, Foo is added at 25 and the SimSet starts at 27. Changing that order
// would add an object before its fields have their values.
TEST(CodeGeneration, ObjectsAndDatablocks) {
    // The 0 loaded at the start stands below the root object, and the second operand of
    // OpCreateObject tells a datablock (1) from an ordinary object (0). The constructor argument 1
    // and the field value 1 are the same text and share offset 21. The datablock is a statement,
    // so its id is dropped by the OpUIntToNone at 88.
    const char* source = R"(%o = new ScriptObject(Foo : Bar, 1) {
   x = 1;
   new SimSet() { k[2] = 3; };
};
datablock ItemData(Gem) { shape = "g.dts"; };
)";
    // Each OpCreateObject fails over to the ip after its own OpEndObject; the root's id
    // stays on the stack (OpEndObject 1), the child's is popped (OpEndObject 0).
    EXPECT_EQ(
        listingOf(source),
        R"(code 90 words; global strings 67 bytes, 0 floats; function strings 0 bytes, 0 floats
0: OpLoadImmUInt 0
2: OpPushFrame
3: OpLoadImmIdent ScriptObject
5: OpPush
6: OpLoadImmIdent Foo
8: OpPush
9: OpLoadImmString [21] "1"
11: OpPush
12: OpCreateObject Bar 0 @58
16: OpLoadImmString [21] "1"
18: OpAdvanceString
19: OpSetCurObjectNew
20: OpSetCurField x
22: OpTerminateRewindString
23: OpSaveFieldString
24: OpStringToNone
25: OpAddObject 1
27: OpPushFrame
28: OpLoadImmIdent SimSet
30: OpPush
31: OpLoadImmString [25] ""
33: OpPush
34: OpCreateObject "" 0 @56
38: OpLoadImmString [35] "3"
40: OpAdvanceString
41: OpLoadImmString [37] "2"
43: OpAdvanceString
44: OpSetCurObjectNew
45: OpSetCurField k
47: OpTerminateRewindString
48: OpSetCurFieldArray
49: OpTerminateRewindString
50: OpSaveFieldString
51: OpStringToNone
52: OpAddObject 0
54: OpEndObject 0
56: OpEndObject 1
58: OpSetCurVarCreate %o
60: OpSaveVarUInt
61: OpUIntToNone
62: OpLoadImmUInt 0
64: OpPushFrame
65: OpLoadImmIdent ItemData
67: OpPush
68: OpLoadImmIdent Gem
70: OpPush
71: OpCreateObject "" 1 @88
75: OpLoadImmString [61] "g.dts"
77: OpAdvanceString
78: OpSetCurObjectNew
79: OpSetCurField shape
81: OpTerminateRewindString
82: OpSaveFieldString
83: OpStringToNone
84: OpAddObject 1
86: OpEndObject 1
88: OpUIntToNone
89: OpReturn
)");
}

TEST(CodeGeneration, StringConstantsAsNumbers) {
    struct Case {
        const char* source;
        // Null compiles the source as anonymous text.
        const char* fileName;
        const char* loaded; // the left operand's constant
        // Null when the constant must be converted without a warning.
        const char* warning;
    };
    // The right operand 1 is loaded first and becomes float 0, so the constant under test gets
    // index 1, unless it is itself 1 and shares index 0. Leading digits are enough for a number,
    // as "12abc" gives 12. "FALSE" also gives 0, but as a known word, so it is not reported.
    const Case cases[] = {
        {"$a = \"abc\" + 1;", "test.cs", "OpLoadImmFloat [1] 0",
         "test.cs (1): string always evaluates to 0: \"abc\""},
        {"$a = \"1.5\" + 1;", "test.cs", "OpLoadImmFloat [1] 1.5", nullptr},
        {"$a = \"12abc\" + 1;", "test.cs", "OpLoadImmFloat [1] 12", nullptr},
        {"$a = \"FALSE\" + 1;", "test.cs", "OpLoadImmFloat [1] 0", nullptr},
        {"$a = \"True\" + 1;", "test.cs", "OpLoadImmFloat [0] 1", nullptr}, // shares 1
        // Without a file name nothing is reported.
        {"$a = \"abc\" + 1;", nullptr, "OpLoadImmFloat [1] 0", nullptr},
        // An identifier as a number follows the same rule.
        {"$a = abc + 1;", "test.cs", "OpLoadImmFloat [1] 0",
         "test.cs (1): string always evaluates to 0: \"abc\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // The log has to be in place before the compilation, as the warning is given while the
        // code is generated.
        CapturedLog log;
        std::string listing = listingOf(c.source, c.fileName);
        // The line break in front ties the match to word 2; without it, "12: " would match too.
        EXPECT_NE(listing.find(std::string("\n2: ") + c.loaded + "\n"), std::string::npos)
            << listing;
        auto warnings = log.containing("string always evaluates to 0");
        if (!c.warning) {
            EXPECT_TRUE(warnings.empty());
            continue;
        }
        // Stops the test here when there is no warning, since the next line reads the first one.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].text, std::string("[Wrn][General] ") + c.warning);
    }
}

// The offsets follow from the order of storing: "f", "%a" and "%b" take 2 + 3 + 3 bytes, so the
// global "s" is at 8 and "1.5" at 10. In "$h = 1.5 + 2" the right operand is stored first, which
// makes 2 float 0 and 1.5 float 1.
TEST(CodeGeneration, ConstantsAreStoredOncePerTable) {
    const char* source = R"(function f() {
   %a = "s" @ "s";
   %b = 1.5 * 1.5;
}
$g = "s" @ 1.5;
$h = 1.5 + 2;
)";
    // The body's "s" and 1.5 are stored once in the function tables; the top level
    // stores its own "s" and 1.5 in the global tables.
    EXPECT_EQ(
        listingOf(source),
        R"(code 47 words; global strings 20 bytes, 2 floats; function strings 2 bytes, 1 floats
0: OpFuncDecl f - - 1 @27 0
7: OpLoadImmString [0] "s"
9: OpAdvanceString
10: OpLoadImmString [0] "s"
12: OpRewindString
13: OpSetCurVarCreate %a
15: OpSaveVarString
16: OpStringToNone
17: OpLoadImmFloat [0] 1.5
19: OpLoadImmFloat [0] 1.5
21: OpMul
22: OpSetCurVarCreate %b
24: OpSaveVarFloat
25: OpFloatToNone
26: OpReturn
27: OpLoadImmString [8] "s"
29: OpAdvanceString
30: OpLoadImmString [10] "1.5"
32: OpRewindString
33: OpSetCurVarCreate $g
35: OpSaveVarString
36: OpStringToNone
37: OpLoadImmFloat [0] 2
39: OpLoadImmFloat [1] 1.5
41: OpAdd
42: OpSetCurVarCreate $h
44: OpSaveVarFloat
45: OpFloatToNone
46: OpReturn
line 2 at 7
line 3 at 17
)");
}

// A loop statement without a loop is reported but does not fail the compilation, since listingOf
// expects success for each of these sources.
TEST(CodeGeneration, BreakAndContinueOutsideLoopsAreIgnored) {
    struct Case {
        const char* source;
        const char* warning;
    };
    const Case cases[] = {
        {"break;", "test.cs (1): break outside of loop... ignoring."},
        {"continue;", "test.cs (1): continue outside of loop... ignoring."},
        {"function f() {\n   if (1)\n      break;\n}",
         "test.cs (3): break outside of loop... ignoring."},
        // A function body starts outside every loop, even when declared after one.
        {"while (1) { }\nfunction f() { continue; }",
         "test.cs (2): continue outside of loop... ignoring."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        CapturedLog log;
        std::string listing = listingOf(c.source);
        // The space after the name matters: the "if" and the "while" rightly produce OpJumpIf
        // forms, which this search must not find.
        EXPECT_EQ(listing.find("OpJump "), std::string::npos) << listing;
        auto warnings = log.containing("outside of loop");
        // Code is generated in two passes, yet the warning may appear only once.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].text, std::string("[Wrn][General] ") + c.warning);
    }
}

TEST(CodeGeneration, CommaStringAsANumberWarns) {
    // The parser builds comma strings only for array indexes, which are texts; a node
    // compiled as a number still says what it does.
    CompileJob job("", internString("test.cs"), CompilePurpose::Run);
    CapturedLog log;
    ChunkAllocator& arena = job.arena();
    // The nodes are built by hand in the job's arena and are never deleted one by one; they last
    // as long as the job.
    CommaCatExprNode* node =
        new (arena) CommaCatExprNode(new (arena) IntNode(1), new (arena) IntNode(2));
    // No parser has seen this node, so its file name has to be set here.
    node->fileName = "test.cs";
    // The terms are the load of "1", the OpAdvanceStringComma, the load of "2", the OpRewindString
    // and the conversion to a float. Only the first pass is run, as the warning is expected from
    // it.
    EXPECT_EQ(node->precompile(job, ExprTypeFloat), 2u + 1u + 2u + 1u + 1u);
    EXPECT_EQ(log.containing("converting comma string to a number... probably wrong.").size(), 1u);
}

// ---- Agreement of the two passes --------------------------------------------------------

namespace {

// A node whose passes disagree: it announces one word and writes written words.
struct MismatchedNode : ExprNode {
    explicit MismatchedNode(U32 written) : ExprNode(NodeKind::Int), written(written) {}
    // One word is announced whatever written says, so the passes agree only when written is 1.
    U32 precompile(CompileJob&, ExprType) override { return 1; }
    U32 compile(CompileJob& job, U32 ip, ExprType) override {
        for (U32 i = 0; i < written; ++i) {
            // The index goes on counting past the announced size, so it is left to put to keep
            // such words out of the code array.
            ip = job.put(ip, OpAdvanceString);
        }
        return ip;
    }
    ExprType preferredType() override { return ExprTypeNone; }
    U32 written;
};

} // namespace

TEST(CodeGeneration, PassesThatDisagreeAreRefusedWithoutWritingPastTheCode) {
    // 0 writes less than announced, 5 and 100 write more; the large one would reach far behind a
    // code array of two words.
    for (U32 written : {0u, 5u, 100u}) {
        SCOPED_TRACE(written);
        CompileJob job("", nullptr, CompilePurpose::Run);
        CodeBlock block;
        EXPECT_FALSE(block.generateCode(job, new (job.arena()) MismatchedNode(written)));
        // The size comes from the first pass: one announced word and the closing OpReturn. It
        // stays at that even when generation is refused.
        EXPECT_EQ(block.codeSize(), 2u);
    }
    CompileJob job("", nullptr, CompilePurpose::Run);
    CodeBlock block;
    // The same node with matching passes is accepted, so the refusals above come from the count
    // and not from the node.
    EXPECT_TRUE(block.generateCode(job, new (job.arena()) MismatchedNode(1)));
}

TEST(CodeGeneration, EveryInstructionHasTheOperandsOfItsTableRow) {
    // Walking by the table's operand forms must land exactly on the end of the code.
    const char* source =
        R"(package Pack { function Alpha::f(%x, %y) { return %x ? 'tag' : -1.5; } };
for ($i = 0; $i < 3; $i++) { %o = new ScriptObject() { a = %i; }; %o.b[$i] = $i SPC "x"; }
)";
    CodeBlock block;
    ASSERT_TRUE(block.compileText(internString("walk.cs", true), source));
    U32 ip = 0;
    U32 instructions = 0;
    while (ip < block.codeSize()) {
        U32 size = instructionSize(block.code(), block.codeSize(), ip);
        // A size of 0 stands for an unknown or cut instruction. The test has to stop there,
        // because ip would no longer move and the loop would not end.
        ASSERT_GT(size, 0u) << "at " << ip;
        ip += size;
        ++instructions;
    }
    // Ending exactly here means that no instruction claimed more or fewer operands than were
    // written.
    EXPECT_EQ(ip, block.codeSize());
    // Keeps the walk from passing on a program that has become too short to cover many instruction
    // kinds.
    EXPECT_GT(instructions, 40u);
}

// A compilation keeps its scanner, tree and tables to itself: one started before another
// runs whole comes out as it would alone.
TEST(CodeGeneration, ACompilationRunningInsideAnotherLeavesItAlone) {
    const char* outer = "function f(%a) { return %a @ \"outer\" @ 2.5; }";
    const char* inner = "$x = \"inner\" @ 7.25; while ($x) { $x--; }";
    // Both reference listings are made before the outer job exists, so neither compilation has
    // another one around it.
    std::string alone = listingOf(outer, "outer.cs");
    std::string innerAlone = listingOf(inner, "inner.cs");

    CompileJob job(outer, internString("outer.cs"), CompilePurpose::Run);
    // The outer job stops halfway: its tree is built, but its tables are not filled yet. Anything
    // shared with the inner compilation would now be disturbed.
    ASSERT_TRUE(job.parse());
    EXPECT_EQ(listingOf(inner, "inner.cs"), innerAlone);
    CodeBlock block;
    // The tree parsed before the inner run is used only now, so damage done to it or to the job's
    // tables would show in this code.
    ASSERT_TRUE(block.generateCode(job, job.statements()));
    Vector<char> text;
    block.dump(text);
    // The listing of a block not made ready shows its lines as written; compare the code.
    std::string listing = text.data();
    // Both texts are cut at their first line entry, which leaves the header and the instructions.
    // If one had no such entry, find would return npos and the whole text would be compared.
    EXPECT_EQ(listing.substr(0, listing.find("line ")), alone.substr(0, alone.find("line ")));
}

// ---- Code for compiled files ------------------------------------------------------------

TEST(CodeGeneration, IdentifiersOfCompiledFilesGoToThePatchList) {
    const char* source = "$a = $b; $a = $b; $a = 1;";
    // The purpose decides this: with CompilePurpose::Run the identifiers are not left to the list.
    CompileJob job(source, internString("patch.cs"), CompilePurpose::File);
    ASSERT_TRUE(job.parse());
    CodeBlock block;
    ASSERT_TRUE(block.generateCode(job, job.statements()));

    // $b is named at 1 and 8, $a at 4, 11 and 17; those words hold 0.
    for (U32 ip : {1u, 4u, 8u, 11u, 17u}) {
        EXPECT_EQ(block.code()[ip], 0u) << ip;
    }
    // Newest identifier first; each keeps its first place first and takes later ones
    // second, newest first. Offsets are those of the global strings ("$b" 0, "$a" 3).
    struct Expected {
        U32 offset;
        std::vector<U32> ips;
    };
    // For $a, 4 comes first, 11 is put behind it, and 17 is then put between the two, giving 4,
    // 17, 11. $b was met before $a, so it is the second entry, though its text has the lower
    // offset.
    const Expected expected[] = {{3, {4, 17, 11}}, {0, {1, 8}}};
    const CompilerIdentTable::Entry* entry = job.identTable().first();
    for (const Expected& e : expected) {
        // The entry is read right away, so a list that is too short has to end the test here.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->offset, e.offset);
        std::vector<U32> ips;
        for (auto* at = entry->locations; at; at = at->next) {
            ips.push_back(at->ip);
        }
        EXPECT_EQ(ips, e.ips);
        EXPECT_EQ(entry->count, e.ips.size());
        entry = entry->next;
    }
    // Two names give two entries: repeated use adds a place to the entry and not a new entry.
    EXPECT_EQ(entry, nullptr);
}

// ---- Tables -----------------------------------------------------------------------------

TEST(CompilerStringTable, SharesEqualEntriesOfTheSameKind) {
    struct Case {
        const char* text;
        bool caseSensitive;
        bool tag;
        U32 offset;
    };
    // Tagged entries reserve 7 bytes; a long one its own length.
    const Case cases[] = {
        {"abc", true, false, 0},  {"abc", true, false, 0},        {"ABC", true, false, 4},
        {"aBc", false, false, 0}, {"abc", true, true, 8},         {"abc", false, true, 8},
        {"x", true, false, 15},   {"longer tag", true, true, 17}, {"", true, false, 28},
    };
    ChunkAllocator arena(CompileArenaBlockSize);
    CompilerStringTable table(arena);
    // The rows build on each other and have to stay in this order. "abc" and "ABC" take four bytes
    // each, the tagged "abc" seven from 8 on, "x" two from 15, and "longer tag" with its NUL
    // eleven from 17, so the empty text lands at 28.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(table.add(c.text, c.caseSensitive, c.tag), c.offset);
    }
    // Numbers are stored as their text: "-7" takes three bytes from 29 and "0.25" five from 32,
    // which makes 37 in all.
    EXPECT_EQ(table.addInt(-7), 29u);
    EXPECT_EQ(table.addFloat(0.25), 32u);
    EXPECT_EQ(table.addInt(-7), 29u);
    // The total is used as the length of the copy below, so a wrong one ends the test first.
    ASSERT_EQ(table.totalSize(), 37u);
    char* built = table.build();
    // The length is given because the texts contain NULs, and a plain C string would end after the
    // first "abc".
    const std::string bytes(built, table.totalSize());
    // The literal is split in front of "0.25" on purpose: joined, the 0 would be read as part of
    // the octal escape before it.
    EXPECT_EQ(bytes, std::string("abc\0ABC\0abc\0\0\0\0x\0longer tag\0\0-7\0"
                                 "0.25\0",
                                 37));
    // The built bytes come from neither the arena nor the table's own storage; the caller has to
    // free them.
    memoryFree(built);
}

TEST(CompilerFloatTable, SharesExactlyEqualValues) {
    ChunkAllocator arena(CompileArenaBlockSize);
    CompilerFloatTable table(arena);
    // add returns an index into the table, not a byte offset as the string table does.
    EXPECT_EQ(table.add(1.5), 0u);
    // In double arithmetic the sum is slightly above 0.3, so the two values differ in their last
    // bits.
    EXPECT_EQ(table.add(0.1 + 0.2), 1u);
    EXPECT_EQ(table.add(0.3), 2u); // not exactly 0.1 + 0.2
    EXPECT_EQ(table.add(1.5), 0u);
    EXPECT_EQ(table.count(), 3u);
}

// ---- The opcode table -------------------------------------------------------------------

TEST(OpcodeTable, NumbersNamesAndOperandForms) {
    std::set<std::string> names;
    for (U32 op = 0; op < OpcodeCount; ++op) {
        const OpcodeInfo* info = findOpcode(op);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(std::string(info->name).rfind("Op", 0), 0u) << op;
        // insert reports false in second when the name is already in the set, which finds two rows
        // with the same name.
        EXPECT_TRUE(names.insert(info->name).second) << info->name;
    }
    // The count itself is the first number without a row.
    EXPECT_EQ(findOpcode(OpcodeCount), nullptr);

    struct Case {
        U32 op;
        const char* name;
    };
    // Compiled files store these numbers, so a row added or removed in the middle would change
    // what existing files mean. Fixed points spread over the table reveal such a shift.
    const Case anchors[] = {
        {OpFuncDecl, "OpFuncDecl"},
        {2, "OpUnused2"},
        {OpAddObject, "OpAddObject"},
        {29, "OpAnd"},
        {OpNeg, "OpNeg"},
        {OpLoadImmUInt, "OpLoadImmUInt"},
        {72, "OpUnused72"},
        {OpPushFrame, "OpPushFrame"},
        {83, "OpInvalid"},
    };
    for (const Case& c : anchors) {
        EXPECT_STREQ(findOpcode(c.op)->name, c.name);
    }

    // OpFuncDecl counts its parameter list; a truncated instruction has no size.
    const CodeWord decl[] = {OpFuncDecl, 0, 0, 0, 1, 10, 2, 0, 0};
    // Seven fixed words and the two parameters counted in word 6 make nine. With a limit of eight
    // the last parameter is missing, and the size is 0.
    EXPECT_EQ(instructionSize(decl, 9, 0), 9u);
    EXPECT_EQ(instructionSize(decl, 8, 0), 0u);
    const CodeWord jump[] = {OpJump};
    // The opcode is valid, but its target word would lie behind the end of the code.
    EXPECT_EQ(instructionSize(jump, 1, 0), 0u);
    const CodeWord bad[] = {84};
    // A number without a row has no size either, so a walk stops at it in the same way as at a cut
    // instruction.
    EXPECT_EQ(instructionSize(bad, 1, 0), 0u);
}
