// Code generation of expressions. Each node writes its value in the type its context asks
// for, converting from the type it produces when the two differ; binary operators write
// the right operand first, so the left one ends on top of the stack.
//
// Sections: expressions as statements; constants; variables; unary and binary operators;
// the conditional; assignments; slots; calls; objects; tags.
#include "console/ast.h"
#include "console/compileJob.h"
#include "console/compiler.h"
#include "console/scriptLexer.h"
#include "console/scriptNumbers.h"
#include "core/log.h"
#include "platform/platformAssert.h"

#include <iterator>

using namespace Compiler;

namespace {

// The words of an immediate value: OpLoadImmUInt value, OpLoadImmFloat index, or
// stringOp offset; nothing for ExprTypeNone.
U32 compileImmediate(CompileJob& job, U32 ip, ExprType type, U32 value, U32 index,
                     Opcode stringOp) {
    // The type must be the one the node's precompile was given: index then holds a float table
    // index or a string offset, while value is used for integers alone.
    switch (type) {
    case ExprTypeUInt:
        ip = job.put(ip, OpLoadImmUInt);
        return job.put(ip, value);
    case ExprTypeFloat:
        ip = job.put(ip, OpLoadImmFloat);
        return job.put(ip, index);
    case ExprTypeString:
        ip = job.put(ip, stringOp);
        return job.put(ip, index);
    default:
        return ip;
    }
}

// Counts the opcode and its operand, the two words compileImmediate writes; the two functions must
// change together.
U32 immediateSize(ExprType type) {
    return type == ExprTypeNone ? 0 : 2;
}

// The U32 word of a number compiled as an integer: truncated toward zero.
U32 uintWord(F64 value) {
    // The signed result is stored bit for bit as a U32: 2.9 becomes 2, and -1 becomes 4294967295.
    return static_cast<U32>(truncateToS32(value));
}

// A constant text compiled as a number: its value, and a float table index when asked.
U32 precompileNumericText(CompileJob& job, const char* text, const StmtNode* node, ExprType type,
                          F64* value, U32* index) {
    // For ExprTypeNone the text is not evaluated, so constantNumber logs no warning about a value
    // nobody asked for, and value and index stay as they were.
    if (type == ExprTypeUInt || type == ExprTypeFloat) {
        *value = constantNumber(text, node);
    }
    // An integer travels in the code word itself; a float needs a table entry, whose index compile
    // writes later.
    if (type == ExprTypeFloat) {
        *index = job.currentFloats().add(*value);
    }
    return immediateSize(type);
}

Opcode loadVarOp(ExprType type) {
    switch (type) {
    case ExprTypeUInt:
        return OpLoadVarUInt;
    case ExprTypeFloat:
        return OpLoadVarFloat;
    default:
        return OpLoadVarString;
    }
}

// ExprTypeNone would fall to the string opcode, so AssignExprNode replaces it before it picks a
// save.
Opcode saveVarOp(ExprType type) {
    switch (type) {
    case ExprTypeUInt:
        return OpSaveVarUInt;
    case ExprTypeFloat:
        return OpSaveVarFloat;
    default:
        return OpSaveVarString;
    }
}

// SlotAccessNode returns early for ExprTypeNone, so the default case stands for strings here.
Opcode loadFieldOp(ExprType type) {
    switch (type) {
    case ExprTypeUInt:
        return OpLoadFieldUInt;
    case ExprTypeFloat:
        return OpLoadFieldFloat;
    default:
        return OpLoadFieldString;
    }
}

// An operator's opcode and the type its operands are computed in.
struct OperatorCode {
    S32 op;
    Opcode opcode;
    ExprType type;
};

const OperatorCode AssignOperators[] = {
    {'+', OpAdd, ExprTypeFloat},
    {'-', OpSub, ExprTypeFloat},
    {'*', OpMul, ExprTypeFloat},
    {'/', OpDiv, ExprTypeFloat},
    {'%', OpMod, ExprTypeUInt},
    {'&', OpBitAnd, ExprTypeUInt},
    {'|', OpBitOr, ExprTypeUInt},
    {'^', OpXor, ExprTypeUInt},
    {Token::ShiftLeft, OpShiftLeft, ExprTypeUInt},
    {Token::ShiftRight, OpShiftRight, ExprTypeUInt},
};

// The parser hands over only operators of the table, so a miss is our own mistake.
const OperatorCode& findOperatorCode(const OperatorCode* table, U32 count, S32 op) {
    // Each operator appears once per table, so the first match is the only one.
    for (U32 i = 0; i < count; ++i) {
        if (table[i].op == op) {
            return table[i];
        }
    }
    AssertFatal(false, "Compiler: operator without an opcode");
    return table[0];
}

// Compound assignments are looked up by the plain operator: '+' finds OpAdd computed on floats,
// '%' finds OpMod computed on integers.
const OperatorCode& findAssignOperator(S32 op) {
    return findOperatorCode(AssignOperators, U32(std::size(AssignOperators)), op);
}

// Operators of IntBinaryExprNode other than "&&" and "||".
const OperatorCode IntBinaryOperators[] = {
    {'<', OpCmpLess, ExprTypeFloat},
    {'>', OpCmpGreater, ExprTypeFloat},
    {Token::LessEqual, OpCmpLessEq, ExprTypeFloat},
    {Token::GreaterEqual, OpCmpGreaterEq, ExprTypeFloat},
    {Token::Equal, OpCmpEq, ExprTypeFloat},
    {Token::NotEqual, OpCmpNotEq, ExprTypeFloat},
    {'%', OpMod, ExprTypeUInt},
    {'&', OpBitAnd, ExprTypeUInt},
    {'|', OpBitOr, ExprTypeUInt},
    {'^', OpXor, ExprTypeUInt},
    {Token::ShiftLeft, OpShiftLeft, ExprTypeUInt},
    {Token::ShiftRight, OpShiftRight, ExprTypeUInt},
};

const OperatorCode& findIntBinaryOperator(S32 op) {
    return findOperatorCode(IntBinaryOperators, U32(std::size(IntBinaryOperators)), op);
}

// Whatever is not '+', '-' or '*' becomes a division, so a new float operator needs its own case
// here.
Opcode floatBinaryOpcode(S32 op) {
    switch (op) {
    case '+':
        return OpAdd;
    case '-':
        return OpSub;
    case '*':
        return OpMul;
    default:
        return OpDiv;
    }
}

// Neither operator is in IntBinaryOperators, so IntBinaryExprNode must ask this before the table
// lookup, which would assert.
bool isLogicalOperator(S32 op) {
    return op == Token::AndAnd || op == Token::OrOr;
}

// The selection of an array variable: its name and index joined into one text.
U32 precompileArrayVar(CompileJob& job, StringTableEntry name, ExprNode* index) {
    job.precompileIdent(name);
    // The five words are OpLoadImmIdent, the name, OpAdvanceString, OpRewindString and the select
    // opcode.
    return index->precompile(job, ExprTypeString) + 5;
}

U32 compileArrayVar(CompileJob& job, U32 ip, StringTableEntry name, ExprNode* index,
                    Opcode select) {
    ip = job.put(ip, OpLoadImmIdent);
    // compileIdent gets the ip of the name's own word, one past the opcode, because the identifier
    // table lists the places where names go.
    ip = job.put(ip, job.compileIdent(name, ip));
    // The name is set aside so that the index text is written after it: the name $x and the index
    // 3 join to $x3.
    ip = job.put(ip, OpAdvanceString);
    ip = index->compile(job, ip, ExprTypeString);
    ip = job.put(ip, OpRewindString);
    return job.put(ip, select);
}

// The selection of a slot: [index, advance,] object, OpSetCurObject, OpSetCurField
// [, terminate, OpSetCurFieldArray].
U32 precompileSlot(CompileJob& job, ExprNode* object, ExprNode* index, StringTableEntry slotName) {
    job.precompileIdent(slotName);
    // Three words for OpSetCurObject, OpSetCurField and the slot name; an index adds
    // OpAdvanceString, OpTerminateRewindString and OpSetCurFieldArray.
    U32 size = object->precompile(job, ExprTypeString) + 3;
    if (index) {
        size += index->precompile(job, ExprTypeString) + 3;
    }
    return size;
}

U32 compileSlot(CompileJob& job, U32 ip, ExprNode* object, ExprNode* index,
                StringTableEntry slotName) {
    // The object is computed as a string too, so the index text written first has to be set aside;
    // OpTerminateRewindString returns to it for OpSetCurFieldArray.
    if (index) {
        ip = index->compile(job, ip, ExprTypeString);
        ip = job.put(ip, OpAdvanceString);
    }
    ip = object->compile(job, ip, ExprTypeString);
    ip = job.put(ip, OpSetCurObject);
    ip = job.put(ip, OpSetCurField);
    ip = job.put(ip, job.compileIdent(slotName, ip));
    if (index) {
        ip = job.put(ip, OpTerminateRewindString);
        ip = job.put(ip, OpSetCurFieldArray);
    }
    return ip;
}

// The values of a list, each as a string followed by OpPush.
U32 precompileArguments(CompileJob& job, ExprNode* list) {
    U32 size = 0;
    // An empty list adds no words, so a call without arguments is just its frame and the call.
    for (ExprNode* arg = list; arg; arg = arg->nextExpr()) {
        size += arg->precompile(job, ExprTypeString) + 1;
    }
    return size;
}

U32 compileArguments(CompileJob& job, U32 ip, ExprNode* list) {
    for (ExprNode* arg = list; arg; arg = arg->nextExpr()) {
        // OpPush follows each value at once, before the next argument can replace the current
        // string.
        ip = arg->compile(job, ip, ExprTypeString);
        ip = job.put(ip, OpPush);
    }
    return ip;
}

// Tag values have no code of their own. A context that asks for a value gets 0 or the
// empty text, so its stacks stay balanced.
U32 precompileTagValue(CompileJob& job, ExprType type, U32* index) {
    // ExprTypeUInt needs no entry because compile passes the literal 0; index is set for a float
    // or a string alone, matching the word compileImmediate reads.
    if (type == ExprTypeFloat) {
        *index = job.currentFloats().add(0);
    } else if (type == ExprTypeString) {
        *index = job.currentStrings().add("", true, false);
    }
    return immediateSize(type);
}

} // namespace

// ---- Expressions as statements ----------------------------------------------------------

U32 ExprNode::precompileStmt(CompileJob& job, U32) {
    // Counts the entry that compileStmt adds with addBreakLine; the two calls must stay paired for
    // the count to match.
    job.countBreakLine();
    return precompile(job, ExprTypeNone);
}

U32 ExprNode::compileStmt(CompileJob& job, U32 ip, U32, U32) {
    // Recorded before any code is written, so ip is the statement's first word; for an expression
    // that emits nothing, such as a lone variable, it is where the next code goes.
    job.addBreakLine(lineNumber, ip);
    return compile(job, ip, ExprTypeNone);
}

// ---- Constants --------------------------------------------------------------------------

U32 IntNode::precompile(CompileJob& job, ExprType type) {
    // index has two meanings, a float table index or a string table offset, so compile must be
    // called with the same type as precompile.
    if (type == ExprTypeFloat) {
        index = job.currentFloats().add(value);
    } else if (type == ExprTypeString) {
        index = job.currentStrings().addInt(value);
    }
    return immediateSize(type);
}

U32 IntNode::compile(CompileJob& job, U32 ip, ExprType type) {
    return compileImmediate(job, ip, type, static_cast<U32>(value), index, OpLoadImmString);
}

ExprType IntNode::preferredType() {
    return ExprTypeUInt;
}

U32 FloatNode::precompile(CompileJob& job, ExprType type) {
    // The integer case adds nothing to a table because compile derives its word from value through
    // uintWord.
    if (type == ExprTypeFloat) {
        index = job.currentFloats().add(value);
    } else if (type == ExprTypeString) {
        index = job.currentStrings().addFloat(value);
    }
    return immediateSize(type);
}

U32 FloatNode::compile(CompileJob& job, U32 ip, ExprType type) {
    return compileImmediate(job, ip, type, uintWord(value), index, OpLoadImmString);
}

ExprType FloatNode::preferredType() {
    return ExprTypeFloat;
}

U32 StrConstNode::precompile(CompileJob& job, ExprType type) {
    // The text is added case-sensitively and with its tag flag, since a tagged and an untagged
    // entry of the same text are kept apart.
    if (type == ExprTypeString) {
        index = job.currentStrings().add(str, true, tag);
        return immediateSize(type);
    }
    // fVal is filled here and read again by compile, so the text is parsed, and a warning logged,
    // in this pass alone.
    return precompileNumericText(job, str, this, type, &fVal, &index);
}

U32 StrConstNode::compile(CompileJob& job, U32 ip, ExprType type) {
    // The tag matters for a string alone; asked for as a number, a tagged text is an ordinary
    // immediate value.
    Opcode stringOp = tag ? OpTagToString : OpLoadImmString;
    return compileImmediate(job, ip, type, uintWord(fVal), index, stringOp);
}

ExprType StrConstNode::preferredType() {
    return ExprTypeString;
}

U32 ConstantNode::precompile(CompileJob& job, ExprType type) {
    // As a string the constant is an identifier, kept in the global string table and tracked by
    // location, so no index is stored; as a number it takes the same path as StrConstNode.
    if (type == ExprTypeString) {
        job.precompileIdent(value);
        return immediateSize(type);
    }
    return precompileNumericText(job, value, this, type, &fVal, &index);
}

U32 ConstantNode::compile(CompileJob& job, U32 ip, ExprType type) {
    // OpLoadImmIdent is passed just to fill the parameter: strings are excluded here, and
    // compileImmediate uses stringOp for them alone.
    if (type != ExprTypeString) {
        return compileImmediate(job, ip, type, uintWord(fVal), index, OpLoadImmIdent);
    }
    ip = job.put(ip, OpLoadImmIdent);
    return job.put(ip, job.compileIdent(value, ip));
}

ExprType ConstantNode::preferredType() {
    return ExprTypeString;
}

// ---- Variables --------------------------------------------------------------------------

// OpSetCurVar name, or the array selection; then the load of the asked type.
U32 VarNode::precompile(CompileJob& job, ExprType type) {
    // A variable read for no value emits nothing at all, and its index expression is skipped too,
    // so a call inside the index does not run. compile must return early in the same case.
    if (type == ExprTypeNone) {
        return 0;
    }
    if (arrayIndex) {
        return precompileArrayVar(job, varName, arrayIndex) + 1;
    }
    job.precompileIdent(varName);
    // Three words: OpSetCurVar, the name and the load.
    return 3;
}

U32 VarNode::compile(CompileJob& job, U32 ip, ExprType type) {
    if (type == ExprTypeNone) {
        return ip;
    }
    if (arrayIndex) {
        ip = compileArrayVar(job, ip, varName, arrayIndex, OpSetCurVarArray);
    } else {
        ip = job.put(ip, OpSetCurVar);
        ip = job.put(ip, job.compileIdent(varName, ip));
    }
    return job.put(ip, loadVarOp(type));
}

// No preference lets the context choose: an assignment from a variable, used as a statement,
// copies it as a string.
ExprType VarNode::preferredType() {
    return ExprTypeNone;
}

// ---- Unary and binary operators ---------------------------------------------------------

// "!" of a value that prefers a float or a string tests it as a float.
U32 IntUnaryExprNode::precompile(CompileJob& job, ExprType type) {
    ExprType operandType = expr->preferredType();
    // Decided here and kept for compile. Reading "0.5" as an integer would give 0 and make "!"
    // true, so strings and floats are tested as floats; a variable, which prefers nothing, is
    // tested as an integer.
    integer = op != '!' || (operandType != ExprTypeFloat && operandType != ExprTypeString);
    return expr->precompile(job, integer ? ExprTypeUInt : ExprTypeFloat) + 1 +
           conversionSize(ExprTypeUInt, type);
}

U32 IntUnaryExprNode::compile(CompileJob& job, U32 ip, ExprType type) {
    ip = expr->compile(job, ip, integer ? ExprTypeUInt : ExprTypeFloat);
    Opcode opcode = !integer ? OpNotFloat : op == '!' ? OpNot : OpComplement;
    ip = job.put(ip, opcode);
    // OpNotFloat also leaves an integer, so the conversion starts from ExprTypeUInt whatever the
    // operand's type was.
    return compileConversion(job, ip, ExprTypeUInt, type);
}

ExprType IntUnaryExprNode::preferredType() {
    return ExprTypeUInt;
}

U32 FloatUnaryExprNode::precompile(CompileJob& job, ExprType type) {
    // Negating a plain variable as a string takes 5 words: 3 to load it, OpNeg and
    // OpFloatToString.
    return expr->precompile(job, ExprTypeFloat) + 1 + conversionSize(ExprTypeFloat, type);
}

U32 FloatUnaryExprNode::compile(CompileJob& job, U32 ip, ExprType type) {
    ip = expr->compile(job, ip, ExprTypeFloat);
    ip = job.put(ip, OpNeg);
    return compileConversion(job, ip, ExprTypeFloat, type);
}

ExprType FloatUnaryExprNode::preferredType() {
    return ExprTypeFloat;
}

U32 FloatBinaryExprNode::precompile(CompileJob& job, ExprType type) {
    return right->precompile(job, ExprTypeFloat) + left->precompile(job, ExprTypeFloat) + 1 +
           conversionSize(ExprTypeFloat, type);
}

U32 FloatBinaryExprNode::compile(CompileJob& job, U32 ip, ExprType type) {
    // For 7 - 2 the 2 is written first and the 7 ends on top, where OpSub takes its left operand;
    // swapping the two lines would compute 2 - 7.
    ip = right->compile(job, ip, ExprTypeFloat);
    ip = left->compile(job, ip, ExprTypeFloat);
    ip = job.put(ip, floatBinaryOpcode(op));
    return compileConversion(job, ip, ExprTypeFloat, type);
}

ExprType FloatBinaryExprNode::preferredType() {
    return ExprTypeFloat;
}

// "&&" and "||": left, a jump that keeps the deciding value, right. Others: right, left,
// the opcode.
U32 IntBinaryExprNode::precompile(CompileJob& job, ExprType type) {
    U32 conversion = conversionSize(ExprTypeUInt, type);
    if (isLogicalOperator(op)) {
        subType = ExprTypeUInt;
        // The kept value is the result when the right side is skipped: a false left operand
        // decides "&&", a true one decides "||".
        operand = op == Token::AndAnd ? OpJumpIfFalseKeep : OpJumpIfTrueKeep;
        // The 2 counts the jump and its target word.
        return left->precompile(job, subType) + 2 + right->precompile(job, subType) + conversion;
    }
    const OperatorCode& entry = findIntBinaryOperator(op);
    // Comparisons compute their operands as floats yet yield an integer, so subType describes the
    // operands and the conversion starts from ExprTypeUInt.
    subType = entry.type;
    operand = entry.opcode;
    return right->precompile(job, subType) + left->precompile(job, subType) + 1 + conversion;
}

U32 IntBinaryExprNode::compile(CompileJob& job, U32 ip, ExprType type) {
    if (isLogicalOperator(op)) {
        ip = left->compile(job, ip, subType);
        ip = job.put(ip, operand);
        // The target is unknown until the right operand is written, so its word is skipped and
        // filled in afterwards. With code starting at 10 and two plain variables, the left takes
        // 10 to 12, the jump 13, the target 14 and the right 15 to 17, so word 14 receives 18.
        U32 targetAt = ip;
        ip = right->compile(job, ip + 1, subType);
        // The target lies before the conversion, so the kept value is converted even when the
        // right operand is skipped; the return value is dropped because ip is already past this
        // word.
        job.put(targetAt, ip);
    } else {
        ip = right->compile(job, ip, subType);
        ip = left->compile(job, ip, subType);
        ip = job.put(ip, operand);
    }
    return compileConversion(job, ip, ExprTypeUInt, type);
}

ExprType IntBinaryExprNode::preferredType() {
    return ExprTypeUInt;
}

U32 StreqExprNode::precompile(CompileJob& job, ExprType type) {
    // The two single words are OpAdvanceStringNul and OpCompareString; "not equal" adds OpNot.
    return left->precompile(job, ExprTypeString) + 1 + right->precompile(job, ExprTypeString) + 1 +
           (eq ? 0 : 1) + conversionSize(ExprTypeUInt, type);
}

U32 StreqExprNode::compile(CompileJob& job, U32 ip, ExprType type) {
    // Unlike in the arithmetic operators, the left text comes first and is set aside before the
    // right one is written, so both exist when OpCompareString runs.
    ip = left->compile(job, ip, ExprTypeString);
    ip = job.put(ip, OpAdvanceStringNul);
    ip = right->compile(job, ip, ExprTypeString);
    ip = job.put(ip, OpCompareString);
    if (!eq) {
        ip = job.put(ip, OpNot);
    }
    return compileConversion(job, ip, ExprTypeUInt, type);
}

ExprType StreqExprNode::preferredType() {
    return ExprTypeUInt;
}

U32 StrcatExprNode::precompile(CompileJob& job, ExprType type) {
    // An appended character takes a second word for itself; appendChar 0 means a plain join with
    // OpAdvanceString.
    U32 size = left->precompile(job, ExprTypeString) + (appendChar ? 2 : 1) +
               right->precompile(job, ExprTypeString) + 1;
    // For ExprTypeNone the result is left as it is, although conversionSize would count one word
    // for OpStringToNone, so compile must make the same test before it calls compileConversion.
    return size + (type == ExprTypeUInt || type == ExprTypeFloat ? 1 : 0);
}

U32 StrcatExprNode::compile(CompileJob& job, U32 ip, ExprType type) {
    ip = left->compile(job, ip, ExprTypeString);
    if (appendChar) {
        ip = job.put(ip, OpAdvanceStringAppendChar);
        ip = job.put(ip, static_cast<U32>(appendChar));
    } else {
        ip = job.put(ip, OpAdvanceString);
    }
    ip = right->compile(job, ip, ExprTypeString);
    ip = job.put(ip, OpRewindString);
    if (type == ExprTypeUInt || type == ExprTypeFloat) {
        ip = compileConversion(job, ip, ExprTypeString, type);
    }
    return ip;
}

ExprType StrcatExprNode::preferredType() {
    return ExprTypeString;
}

U32 CommaCatExprNode::precompile(CompileJob& job, ExprType type) {
    bool numeric = type == ExprTypeUInt || type == ExprTypeFloat;
    // Logged in this pass and not in compile; the code is still generated and the joined text is
    // converted.
    if (numeric) {
        Con::logWarning("%s (%d): converting comma string to a number... probably wrong.",
                        messageFileName(this), lineNumber);
    }
    return left->precompile(job, ExprTypeString) + 1 + right->precompile(job, ExprTypeString) + 1 +
           (numeric ? 1 : 0);
}

U32 CommaCatExprNode::compile(CompileJob& job, U32 ip, ExprType type) {
    ip = left->compile(job, ip, ExprTypeString);
    ip = job.put(ip, OpAdvanceStringComma);
    ip = right->compile(job, ip, ExprTypeString);
    ip = job.put(ip, OpRewindString);
    // For ExprTypeNone no conversion word is written, as the size returned by precompile expects.
    if (type == ExprTypeUInt || type == ExprTypeFloat) {
        ip = compileConversion(job, ip, ExprTypeString, type);
    }
    return ip;
}

ExprType CommaCatExprNode::preferredType() {
    return ExprTypeString;
}

// ---- The conditional --------------------------------------------------------------------

// test, jump-if-false to the false part, true part, OpJump to the end, false part.
U32 ConditionalExprNode::precompile(CompileJob& job, ExprType type) {
    // The choice is stored in integer so that compile asks the test for the type it was sized and
    // prepared for.
    ExprType test = testType(testExpr);
    integer = test == ExprTypeUInt;
    // Each 2 is a jump and its target word; both parts are sized for the same type, so the code
    // after them finds the same kind of value whichever ran.
    return testExpr->precompile(job, test) + 2 + trueExpr->precompile(job, type) + 2 +
           falseExpr->precompile(job, type);
}

U32 ConditionalExprNode::compile(CompileJob& job, U32 ip, ExprType type) {
    ExprType test = integer ? ExprTypeUInt : ExprTypeFloat;
    ip = testExpr->compile(job, ip, test);
    ip = job.put(ip, jumpIfFalse(test));
    U32 falseTargetAt = ip;
    ip = trueExpr->compile(job, ip + 1, type);
    ip = job.put(ip, OpJump);
    U32 endTargetAt = ip;
    ip = falseExpr->compile(job, ip + 1, type);
    // The false part starts right after the end target's word. With code from 0 and two words for
    // each of the three expressions, the false target at 3 receives 8 and the end target at 7
    // receives 10.
    job.put(falseTargetAt, endTargetAt + 1);
    job.put(endTargetAt, ip);
    return ip;
}

ExprType ConditionalExprNode::preferredType() {
    ExprType type = trueExpr->preferredType();
    // When the parts disagree, such as an integer and a string, neither is preferred and the
    // context decides.
    return type == falseExpr->preferredType() ? type : ExprTypeNone;
}

// ---- Assignments ------------------------------------------------------------------------

// value; OpSetCurVarCreate name, or the array selection (a string value is set aside
// around it); the save; the conversion.
U32 AssignExprNode::precompile(CompileJob& job, ExprType type) {
    subType = expr->preferredType();
    // A value without a preference takes the type the context wants, which saves a conversion, or
    // a string in a statement. So $a = $b copies a string as a statement and a float inside an
    // addition.
    if (subType == ExprTypeNone) {
        subType = type == ExprTypeNone ? ExprTypeString : type;
    }
    U32 size = expr->precompile(job, subType) + 1 + conversionSize(subType, type);
    if (!arrayIndex) {
        job.precompileIdent(varName);
        return size + 2;
    }
    // The 2 is the OpAdvanceString and OpTerminateRewindString pair around the selection.
    return size + precompileArrayVar(job, varName, arrayIndex) +
           (subType == ExprTypeString ? 2 : 0);
}

U32 AssignExprNode::compile(CompileJob& job, U32 ip, ExprType type) {
    // The value comes before the selection because its own code may select other variables, which
    // would replace the current one.
    ip = expr->compile(job, ip, subType);
    if (!arrayIndex) {
        ip = job.put(ip, OpSetCurVarCreate);
        ip = job.put(ip, job.compileIdent(varName, ip));
    } else {
        // The array name is joined as text where a string value would lie, so the value is set
        // aside first and brought back for the save; integer and float values are not in the way.
        bool keepText = subType == ExprTypeString;
        if (keepText) {
            ip = job.put(ip, OpAdvanceString);
        }
        ip = compileArrayVar(job, ip, varName, arrayIndex, OpSetCurVarArrayCreate);
        if (keepText) {
            ip = job.put(ip, OpTerminateRewindString);
        }
    }
    // The saved value remains as the result of the expression. As a statement, $a = 5 takes 6
    // words: two for the 5, OpSetCurVarCreate and the name, OpSaveVarUInt and OpUIntToNone.
    ip = job.put(ip, saveVarOp(subType));
    return compileConversion(job, ip, subType, type);
}

ExprType AssignExprNode::preferredType() {
    return expr->preferredType();
}

// value; the variable selection; load, operator, save in the operator's type.
U32 AssignOpExprNode::precompile(CompileJob& job, ExprType type) {
    const OperatorCode& entry = findAssignOperator(op);
    subType = entry.type;
    operand = entry.opcode;
    U32 size = expr->precompile(job, subType) + 3 + conversionSize(subType, type);
    if (!arrayIndex) {
        job.precompileIdent(varName);
        return size + 2;
    }
    return size + precompileArrayVar(job, varName, arrayIndex);
}

U32 AssignOpExprNode::compile(CompileJob& job, U32 ip, ExprType type) {
    ip = expr->compile(job, ip, subType);
    if (!arrayIndex) {
        ip = job.put(ip, OpSetCurVarCreate);
        ip = job.put(ip, job.compileIdent(varName, ip));
    } else {
        ip = compileArrayVar(job, ip, varName, arrayIndex, OpSetCurVarArrayCreate);
    }
    // The variable is loaded after the value and so is the left operand on top: $x -= 2 writes 2,
    // then $x, then OpSub, giving $x - 2.
    ip = job.put(ip, loadVarOp(subType));
    ip = job.put(ip, operand);
    ip = job.put(ip, saveVarOp(subType));
    return compileConversion(job, ip, subType, type);
}

ExprType AssignOpExprNode::preferredType() {
    // The table is asked again because subType is set by precompile, while a parent such as
    // AssignExprNode calls preferredType before that.
    return findAssignOperator(op).type;
}

// ---- Slots ------------------------------------------------------------------------------

U32 SlotAccessNode::precompile(CompileJob& job, ExprType type) {
    // As with a variable, no value asked for means no code, and the object and index expressions
    // do not run.
    if (type == ExprTypeNone) {
        return 0;
    }
    return precompileSlot(job, objectExpr, arrayExpr, slotName) + 1;
}

U32 SlotAccessNode::compile(CompileJob& job, U32 ip, ExprType type) {
    if (type == ExprTypeNone) {
        return ip;
    }
    ip = compileSlot(job, ip, objectExpr, arrayExpr, slotName);
    return job.put(ip, loadFieldOp(type));
}

ExprType SlotAccessNode::preferredType() {
    return ExprTypeNone;
}

// value, advance; [index, advance]; object and OpSetCurObject, or OpSetCurObjectNew in an
// object body; OpSetCurField [, terminate, OpSetCurFieldArray]; terminate; the save.
U32 SlotAssignNode::precompile(CompileJob& job, ExprType type) {
    job.precompileIdent(slotName);
    // Besides the value, the words are OpAdvanceString, OpSetCurField and its name,
    // OpTerminateRewindString and OpSaveFieldString.
    U32 size = valueExpr->precompile(job, ExprTypeString) + 1 + 2 + 2 +
               conversionSize(ExprTypeString, type);
    if (arrayExpr) {
        // An index adds its own OpAdvanceString, then OpTerminateRewindString and
        // OpSetCurFieldArray after the field is selected.
        size += arrayExpr->precompile(job, ExprTypeString) + 1 + 2;
    }
    return size + (objectExpr ? objectExpr->precompile(job, ExprTypeString) + 1 : 1);
}

U32 SlotAssignNode::compile(CompileJob& job, U32 ip, ExprType type) {
    ip = valueExpr->compile(job, ip, ExprTypeString);
    // The value is set aside first and the index second, so they come back in reverse: the first
    // OpTerminateRewindString returns to the index, the last one to the value for the save.
    ip = job.put(ip, OpAdvanceString);
    if (arrayExpr) {
        ip = arrayExpr->compile(job, ip, ExprTypeString);
        ip = job.put(ip, OpAdvanceString);
    }
    // objectExpr is null for a slot in an object body; both forms end in one opcode, which is why
    // precompile adds 1 either way.
    if (objectExpr) {
        ip = objectExpr->compile(job, ip, ExprTypeString);
        ip = job.put(ip, OpSetCurObject);
    } else {
        ip = job.put(ip, OpSetCurObjectNew);
    }
    ip = job.put(ip, OpSetCurField);
    ip = job.put(ip, job.compileIdent(slotName, ip));
    if (arrayExpr) {
        ip = job.put(ip, OpTerminateRewindString);
        ip = job.put(ip, OpSetCurFieldArray);
    }
    ip = job.put(ip, OpTerminateRewindString);
    ip = job.put(ip, OpSaveFieldString);
    return compileConversion(job, ip, ExprTypeString, type);
}

ExprType SlotAssignNode::preferredType() {
    return ExprTypeString;
}

// value; the slot selection; load, operator, save in the operator's type.
U32 SlotAssignOpNode::precompile(CompileJob& job, ExprType type) {
    const OperatorCode& entry = findAssignOperator(op);
    subType = entry.type;
    operand = entry.opcode;
    return valueExpr->precompile(job, subType) +
           precompileSlot(job, objectExpr, arrayExpr, slotName) + 3 + conversionSize(subType, type);
}

U32 SlotAssignOpNode::compile(CompileJob& job, U32 ip, ExprType type) {
    // The value is computed as a number, so the strings compileSlot builds do not disturb it, and
    // it needs no OpAdvanceString as in SlotAssignNode.
    ip = valueExpr->compile(job, ip, subType);
    ip = compileSlot(job, ip, objectExpr, arrayExpr, slotName);
    // AssignOperators holds ExprTypeFloat and ExprTypeUInt alone, so the two-way choice covers its
    // entries.
    ip = job.put(ip, subType == ExprTypeFloat ? OpLoadFieldFloat : OpLoadFieldUInt);
    ip = job.put(ip, operand);
    ip = job.put(ip, subType == ExprTypeFloat ? OpSaveFieldFloat : OpSaveFieldUInt);
    return compileConversion(job, ip, subType, type);
}

ExprType SlotAssignOpNode::preferredType() {
    return findAssignOperator(op).type;
}

// ---- Calls ------------------------------------------------------------------------------

static_assert(U32(FuncCallExprNode::FunctionCall) == CallType::Function &&
                  U32(FuncCallExprNode::MethodCall) == CallType::Method &&
                  U32(FuncCallExprNode::ParentCall) == CallType::Parent,
              "the call types of the tree are those of the code");

// OpPushFrame; each argument and OpPush; the call with name, namespace and call type.
U32 FuncCallExprNode::precompile(CompileJob& job, ExprType type) {
    job.precompileIdent(funcName);
    job.precompileIdent(nameSpace);
    // foo(1) as a statement takes 9 words: OpPushFrame, two for the 1 and its OpPush, four for the
    // call, and OpStringToNone.
    return 1 + precompileArguments(job, args) + 4 + conversionSize(ExprTypeString, type);
}

U32 FuncCallExprNode::compile(CompileJob& job, U32 ip, ExprType type) {
    // The frame is opened before the arguments, so a call nested in an argument pushes into a
    // frame of its own.
    ip = job.put(ip, OpPushFrame);
    ip = compileArguments(job, ip, args);
    // A plain function call uses OpCallFuncResolve, method and parent calls use OpCallFunc; the
    // call type is written in both cases.
    ip = job.put(ip, callType == FunctionCall ? OpCallFuncResolve : OpCallFunc);
    ip = job.put(ip, job.compileIdent(funcName, ip));
    ip = job.put(ip, job.compileIdent(nameSpace, ip));
    ip = job.put(ip, callType);
    return compileConversion(job, ip, ExprTypeString, type);
}

ExprType FuncCallExprNode::preferredType() {
    return ExprTypeString;
}

// ---- Objects ----------------------------------------------------------------------------

// OpLoadImmUInt 0 (replaced by the object's id), then the object as root.
U32 ObjectDeclNode::precompile(CompileJob& job, ExprType type) {
    // precompileObject also stores failOffset, so it must run before compileObject.
    return 2 + precompileObject(job) + conversionSize(ExprTypeUInt, type);
}

U32 ObjectDeclNode::compile(CompileJob& job, U32 ip, ExprType type) {
    ip = job.put(ip, OpLoadImmUInt);
    ip = job.put(ip, 0);
    // The true marks the outermost object, whose OpAddObject and OpEndObject flags become 1;
    // subobjects pass false.
    ip = compileObject(job, ip, true);
    return compileConversion(job, ip, ExprTypeUInt, type);
}

ExprType ObjectDeclNode::preferredType() {
    return ExprTypeUInt;
}

// OpPushFrame; class name, object name and arguments pushed; OpCreateObject parent
// datablock failure-ip; the slots; OpAddObject root; the children; OpEndObject keep.
U32 ObjectDeclNode::precompileObject(CompileJob& job) {
    job.precompileIdent(parentObject);
    // The 4 is OpCreateObject with its parent, datablock and failure words; the single words are
    // OpPushFrame and the OpPush after each name.
    U32 size = 1 + classNameExpr->precompile(job, ExprTypeString) + 1 +
               objectNameExpr->precompile(job, ExprTypeString) + 1 +
               precompileArguments(job, argList) + 4;
    for (StmtNode* slot = slotDecls; slot; slot = slot->next) {
        // The casts are not checked at run time, so slotDecls must hold SlotAssignNode entries and
        // subObjects ObjectDeclNode entries.
        size += static_cast<SlotAssignNode*>(slot)->precompile(job, ExprTypeNone);
    }
    size += 2;
    for (StmtNode* child = subObjects; child; child = child->next) {
        size += static_cast<ObjectDeclNode*>(child)->precompileObject(job);
    }
    // The last 2 is OpEndObject and its flag. The offset thus equals the object's whole size,
    // counted from its OpPushFrame.
    failOffset = size + 2;
    return failOffset;
}

U32 ObjectDeclNode::compileObject(CompileJob& job, U32 ip, bool root) {
    // failOffset counts from here, so start must be taken before the first word is written.
    U32 start = ip;
    ip = job.put(ip, OpPushFrame);
    ip = classNameExpr->compile(job, ip, ExprTypeString);
    ip = job.put(ip, OpPush);
    ip = objectNameExpr->compile(job, ip, ExprTypeString);
    ip = job.put(ip, OpPush);
    ip = compileArguments(job, ip, argList);
    ip = job.put(ip, OpCreateObject);
    ip = job.put(ip, job.compileIdent(parentObject, ip));
    ip = job.put(ip, isDatablock ? 1 : 0);
    // An object that cannot be created continues past its own OpEndObject, skipping its slots and
    // children: with start 12 and failOffset 20 the word holds 32. A failed child therefore goes
    // on with its next sibling or its parent's OpEndObject.
    ip = job.put(ip, start + failOffset);
    for (StmtNode* slot = slotDecls; slot; slot = slot->next) {
        // ExprTypeNone drops each saved text; precompileObject sized the slots with the same type.
        ip = static_cast<SlotAssignNode*>(slot)->compile(job, ip, ExprTypeNone);
    }
    ip = job.put(ip, OpAddObject);
    ip = job.put(ip, root ? 1 : 0);
    // Children follow the parent's OpAddObject, so the parent is added before its first child is
    // created.
    for (StmtNode* child = subObjects; child; child = child->next) {
        ip = static_cast<ObjectDeclNode*>(child)->compileObject(job, ip, false);
    }
    ip = job.put(ip, OpEndObject);
    // A datablock gets 1 even as a child, an ordinary child 0.
    return job.put(ip, root || isDatablock ? 1 : 0);
}

// ---- Tags -------------------------------------------------------------------------------

// Tag values have no code of their own; see precompileTagValue.
U32 TTagDerefNode::precompile(CompileJob& job, ExprType type) {
    return precompileTagValue(job, type, &index);
}

U32 TTagDerefNode::compile(CompileJob& job, U32 ip, ExprType type) {
    // The literal 0 serves an integer request; for a float or a string, index leads to the entry
    // that precompile added.
    return compileImmediate(job, ip, type, 0, index, OpLoadImmString);
}

ExprType TTagDerefNode::preferredType() {
    // With no preference, a tag that is assigned takes the type the assignment's own context asks
    // for, or a string in a statement.
    return ExprTypeNone;
}

U32 TTagExprNode::precompile(CompileJob& job, ExprType type) {
    // compile must be given the same type, because index is not set here for an integer or for no
    // value.
    return precompileTagValue(job, type, &index);
}

U32 TTagExprNode::compile(CompileJob& job, U32 ip, ExprType type) {
    return compileImmediate(job, ip, type, 0, index, OpLoadImmString);
}

ExprType TTagExprNode::preferredType() {
    return ExprTypeNone;
}
