// What the interpreter dispatches on in sound code: one byte per code word beside the
// code. At an instruction that starts a run of instructions taken in one step it is the
// kind of the run (below); at any other instruction it is the opcode, except where the
// interpreter may rewrite the instruction while it runs (tagged strings, calls: an opcode
// that is rewritten must be listed in isFixed) and at function declarations: there, and at
// operand words, it is ReadCode, and the loop reads the opcode from the code (a call of
// numbers, below, keeps its own data in its operand words' bytes, and gets its
// instructions' own operations back when it is taken apart). The code
// itself is never changed by this, so ips, jumps, line numbers and listings stay those of
// the code, and a jump into the middle of a run lands on that instruction and runs on from
// there.
//
// Every run works on locals found in their slots and on float constants alone; when a run
// meets anything else at run time (a local not found yet, a value stack too full or too
// empty for the run) its instructions run one by one, as if there were no run. A float
// constant outside the function's table makes no run: locals are numbered only inside
// functions, so a run that finds its locals runs with the function's table.
#pragma once

#include "console/opcodes.h"
#include "core/vector.h"
#include "platform/types.h"

namespace FusedCode {

// A float operand of a run: "const" is OpLoadImmFloat; "local" is OpSetCurVar or
// OpSetCurVarCreate of a numbered local followed by OpLoadVarFloat; "element" is an array
// element numbered by a local (the instructions of a SelectElement run, below) followed by
// OpLoadVarFloat; "field" is a field of the object a numbered local names: the local's
// select, OpLoadVarString, OpSetCurObject, OpSetCurField and OpLoadFieldFloat.
enum Source : U32 { Const = 0, Local = 1, Element = 2, Field = 3 };
constexpr U32 SourceCount = 4;

// Runs on elements or fields touch texts and objects: they are taken apart from the loop,
// and the instruction after them is checked.
constexpr bool withElement(Source right, Source left) {
    return right == Element || left == Element;
}
constexpr bool withField(Source right, Source left) {
    return right == Field || left == Field;
}
constexpr bool runsApart(Source right, Source left) {
    return withElement(right, left) || withField(right, left);
}
// Whether a run takes the pair of operands, the right one first: at least one local, or an
// element or a field with a local or a constant, or two fields.
constexpr bool takesPair(Source right, Source left) {
    if (withElement(right, left)) {
        return right != left && !withField(right, left);
    }
    return withField(right, left) || right == Local || left == Local;
}

// The pairs a run takes, numbered in this order: the kinds of runs count only these.
struct Pair {
    Source right;
    Source left;
};
constexpr Pair TakenPairs[] = {
    {Const, Local},   {Local, Const},   {Local, Local},   {Element, Local},
    {Local, Element}, {Element, Const}, {Const, Element}, {Field, Local},
    {Local, Field},   {Field, Const},   {Const, Field},   {Field, Field},
};
constexpr U32 PairCount = sizeof(TakenPairs) / sizeof(TakenPairs[0]);
// The place of a pair in a list of count pairs; count when it is not listed.
template <U32 Count>
constexpr U32 placeOfPair(const Pair (&pairs)[Count], Source right, Source left) {
    for (U32 i = 0; i < Count; ++i) {
        if (pairs[i].right == right && pairs[i].left == left) {
            return i;
        }
    }
    return Count;
}
// The number of a pair a run takes; PairCount for any other.
constexpr U32 pairOf(Source right, Source left) {
    return placeOfPair(TakenPairs, right, left);
}
constexpr bool listsEveryPairTaken() {
    U32 taken = 0;
    for (U32 right = 0; right < SourceCount; ++right) {
        for (U32 left = 0; left < SourceCount; ++left) {
            bool listed = pairOf(Source(right), Source(left)) < PairCount;
            if (listed != takesPair(Source(right), Source(left))) {
                return false;
            }
            taken += listed;
        }
    }
    return taken == PairCount;
}
static_assert(listsEveryPairTaken(), "the pairs listed are the pairs taken, each once");

// What an arithmetic run (two float operands, then OpAdd, OpSub, OpMul or OpDiv) does with
// its result.
enum Result : U32 {
    Push = 0,        // nothing more
    PushToUInt = 1,  // OpFloatToUInt
    SaveCurrent = 2, // OpSaveVarFloat, OpFloatToNone: into the last variable read
    StoreLocal = 3,  // a local's select, OpSaveVarFloat, OpFloatToNone
    SetText = 4,     // OpFloatToString
    // OpFloatToString, its store in a field of the object a numbered local names and
    // OpStringToNone, as StoreInField below has them: a pair with a field alone, numbered
    // apart from the others (textInFieldKind) so that the kinds fit their byte
    TextInField = 5,
};
// The results every pair has.
constexpr U32 ResultCount = 5;

// The pairs with a field, which alone make TextInField runs, numbered in this order.
constexpr Pair FieldPairs[] = {
    {Field, Local}, {Local, Field}, {Field, Const}, {Const, Field}, {Field, Field},
};
constexpr U32 FieldPairCount = sizeof(FieldPairs) / sizeof(FieldPairs[0]);
constexpr U32 fieldPairOf(Source right, Source left) {
    return placeOfPair(FieldPairs, right, left);
}

// The load of the left operand of an integer operation with a constant: an arithmetic run
// of a pair truncated to an integer (Arithmetic + PushToUInt * PairCount + the pair), or
// a local's OpLoadVarUInt.
constexpr U32 LocalUInt = PairCount;
constexpr U32 IntegerLoadCount = LocalUInt + 1;

// What an integer operation with a constant does with its result.
enum IntegerResult : U32 {
    PushInteger = 0,
    StoreInLocal = 1, // a local's select, OpSaveVarUInt and OpUIntToNone
    // OpUIntToString, its store in a field of the object a numbered local names (OpAdvanceString,
    // the local's select, OpLoadVarString, OpSetCurObject, OpSetCurField,
    // OpTerminateRewindString, OpSaveFieldString) and OpStringToNone
    StoreInField = 2,
};
constexpr U32 IntegerResultCount = 3;

// A call of numbers: OpPushFrame, then arguments that touch no text (number operations,
// constants, variables and fields of objects locals name read as numbers), each ending in
// OpFloatToString or OpUIntToString and OpPush, or a numbered local read as its text (its
// select, OpLoadVarString and OpPush), then OpCallFunc or OpCallFuncResolve. The first
// argument may also be a field's text, of the object a variable names (the variable's
// select, OpLoadVarString, OpSetCurObject, OpSetCurField, OpLoadFieldString and OpPush), as
// the object of a method call mostly is. The numbers stay on their stacks, the locals are
// only noted and the field's text is kept aside, and a script function (or a native of an
// Arguments form whose result becomes the current text) takes them from there without an
// argument frame; any other call makes the frame from them, and the call is taken apart
// (takeApart): from then on it runs as any other.
constexpr U32 MaxNumberArguments = 8;
// What each argument is, two bits each, the first argument lowest.
enum ArgumentKind : U32 {
    FloatArgument = 0,
    IntegerArgument = 1,
    LocalArgument = 2,
    FieldTextArgument = 3, // the first argument only
};
// The words of a first argument read as a field's text, from the variable's select to its
// OpPush.
constexpr U32 FieldTextArgumentSize = 8;
constexpr U32 argumentKind(U32 kinds, U32 index) {
    return (kinds >> (2 * index)) & 3u;
}
struct NumberCallSite {
    U32 frameIp;
    U32 callIp;
    U32 count;
    U32 kinds; // argumentKind of each
    // The instruction before each argument's OpPush; a field's text's OpPush itself.
    U32 argumentEnds[MaxNumberArguments];
    // Whether an argument reads a field, whose instructions leave texts current: the text
    // current before the call is then kept at its frame (NumberFrameKeepingText), and is
    // current again when the call is made (NumberCallKeepingText), as a frame keeps it.
    bool keepsText;
    // The arithmetic runs whose OpFloatToString ends an argument, which keep their result
    // on the stack; taken apart, they make it the current text again.
    U32 textRunCount;
    U32 textRuns[MaxNumberArguments];
};
// A block's calls of numbers are numbered in the operation bytes of the call's first two
// operand words, the low byte first.
constexpr U32 MaxNumberCalls = 0x10000;
// The distinct integers a block's IntegerText loads make current; a constant beyond them
// stays a plain load.
constexpr U32 MaxIntegerTexts = 256;

// The comparisons, OpCmpEq to OpCmpNotEq, which a kind may carry.
constexpr U32 ComparisonCount = U32(OpCmpNotEq) - U32(OpCmpEq) + 1;

enum Kind : U8 {
    None = 0, // while the runs are sought
    // The OpPushFrame of a call of numbers, which opens no frame.
    NumberFrame = 90,
    // The conversion or local's text load, and the OpPush, that end an argument of a call
    // of numbers: the number stays on its stack, the local is noted.
    NumberArgument,
    // The call of numbers, numbered in its operand words' bytes (MaxNumberCalls).
    NumberCall,
    // OpLoadImmString of a constant that is an integer's text (integerOfText): the
    // integer, derived when the block is checked, is numbered in its operand word's byte
    // (below MaxIntegerTexts; CodeBlock::integerConstant).
    IntegerText,
    // The OpPush that ends a first argument read as a field's text (FieldTextArgument):
    // the text, current, is kept aside for the call of numbers.
    NumberFieldArgument,
    // The OpPush of a call of numbers whose arguments read fields (keepsText).
    NumberFrameKeepingText,
    // The call of numbers whose arguments read fields (keepsText), numbered as NumberCall:
    // the text current before it is made current again first.
    NumberCallKeepingText,
    // The variable's select that starts a first argument read as a field's text: the
    // argument in one step, when the variable is a local naming its object by id and the
    // field is one found lately.
    NumberFieldText,
    // A local's select and OpLoadVarFloat, OpLoadVarUInt, OpSaveVarUInt with
    // OpUIntToNone, or OpSaveVarFloat with OpFloatToNone.
    LoadFloat = 100,
    LoadUInt,
    StoreUInt,
    StoreFloat,
    // An integer operation (OpXor to OpOr) and a local's select, OpSaveVarUInt and
    // OpUIntToNone.
    IntegerStore,
    // Two float operands, a comparison and OpJumpIfTrue or OpJumpIfFalse: Compare + pair.
    Compare = 105,
    // Two float operands and an arithmetic opcode: Arithmetic + result * PairCount + pair.
    Arithmetic = Compare + PairCount,
    // OpLoadImmUInt, an integer's load (above), an integer operation (OpXor to OpOr) and
    // what is done with its result: ConstantInteger + load * IntegerResultCount + result.
    ConstantInteger = Arithmetic + ResultCount * PairCount,
    // OpLoadImmIdent, OpAdvanceString, a local's select, OpLoadVarString, OpRewindString
    // and OpSetCurVarArray or OpSetCurVarArrayCreate: an array element numbered by a local.
    SelectElement = ConstantInteger + IntegerLoadCount * IntegerResultCount,
    SelectElementCreate,
    // A local's step, as a for loop ends its turn ("%i++", "%i -= 2": an arithmetic run of
    // a constant and the local, saved back into it), and right after it the comparison run
    // of the local, on the left, with a constant or another local ("%i < 10", "%i < %n"),
    // and its jump: stepThenCompareKind.
    StepThenCompare,
    StepThenCompareEnd = StepThenCompare + 2 * ComparisonCount * 2,
    // A whole "%a = (%b op %c) op const" statement on locals (an integer operation with a
    // constant whose load is an arithmetic run of two locals, stored in a local), with its
    // operations, OpAdd to OpDiv and OpMod or OpBitAnd: integerStatementKind.
    IntegerStatement = StepThenCompareEnd,
    IntegerStatementEnd = IntegerStatement + 4 * 2,
    // An arithmetic run of a pair with a field whose result's text is stored in a field
    // (TextInField): TextInFieldRun + fieldPairOf.
    TextInFieldRun = IntegerStatementEnd,
    TextInFieldEnd = TextInFieldRun + FieldPairCount,
    ReadCode = 255,
};
static_assert(TextInFieldEnd <= ReadCode, "the kinds fit their byte");
static_assert(U32(OpInvalid) < U32(NumberFrame) && U32(NumberFieldText) < U32(LoadFloat),
              "the kinds stay clear of the opcodes");

constexpr U32 constantIntegerKind(U32 load, IntegerResult result) {
    return ConstantInteger + load * IntegerResultCount + result;
}
constexpr U32 compareKind(Source right, Source left) {
    return Compare + pairOf(right, left);
}
constexpr U32 arithmeticKind(Result result, Source right, Source left) {
    return result == TextInField ? TextInFieldRun + fieldPairOf(right, left)
                                 : Arithmetic + result * PairCount + pairOf(right, left);
}
// Whether an integer statement carries the operations: arithmetic is OpAdd to OpDiv.
constexpr bool carriesIntegerOperation(U32 integer) {
    return integer == OpMod || integer == OpBitAnd;
}
constexpr U32 integerStatementKind(U32 arithmetic, U32 integer) {
    return IntegerStatement + (arithmetic - OpAdd) * 2 + (integer == OpBitAnd);
}
static_assert(OpSub == OpAdd + 1 && OpMul == OpAdd + 2 && OpDiv == OpAdd + 3,
              "the arithmetic opcodes follow each other");
// The comparison's right operand is Const or Local; jumpIfTrue for OpJumpIfTrue.
constexpr U32 stepThenCompareKind(Source right, U32 comparison, bool jumpIfTrue) {
    return StepThenCompare + ((right == Local) * ComparisonCount + (comparison - OpCmpEq)) * 2 +
           jumpIfTrue;
}

// Whether the 9 words at ip store the text before them in a field of the object a local
// names, "%object.field = <number>" as compiled: OpAdvanceString, OpSetCurVar of the local,
// OpLoadVarString, OpSetCurObject, OpSetCurField, OpTerminateRewindString and
// OpSaveFieldString.
inline bool storesInLocalObjectField(const CodeWord* code, U32 codeSize, U32 ip) {
    return U64(ip) + 9 <= codeSize && code[ip] == OpAdvanceString &&
           code[ip + 1] == OpSetCurVar && code[ip + 3] == OpLoadVarString &&
           code[ip + 4] == OpSetCurObject && code[ip + 5] == OpSetCurField &&
           code[ip + 7] == OpTerminateRewindString && code[ip + 8] == OpSaveFieldString;
}

// Fills ops (codeSize bytes) for sound code whose locals are numbered by localSlots, and
// whose functions have floatCount float constants, and numberCalls with its calls of
// numbers.
void buildOperations(const CodeWord* code, U32 codeSize, const U16* localSlots, U32 floatCount,
                     U8* ops, Vector<NumberCallSite>& numberCalls);
// The index of the call of numbers at callIp.
inline U32 numberCallIndex(const U8* ops, U32 callIp) {
    return ops[callIp + 1] | U32(ops[callIp + 2]) << 8;
}
// Gives the call of numbers its instructions' own operations back.
void takeApart(const CodeWord* code, const NumberCallSite& site, U8* ops);

} // namespace FusedCode
