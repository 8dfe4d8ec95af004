// Code generation of expressions. Each node writes its value in the type its context asks
// for, converting from the type it produces when the two differ; binary operators write
// the right operand first, so the left one ends on top of the stack.
//
// Sections: expressions as statements; constants; variables; unary and binary operators;
// the conditional; assignments; slots; calls; objects; tags.
#include "console/ast.h"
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
U32 compileImmediate(CodeBuffer& code, U32 ip, ExprType type, U32 value, U32 index,
                     Opcode stringOp) {
    switch (type) {
    case ExprTypeUInt:
        ip = code.put(ip, OpLoadImmUInt);
        return code.put(ip, value);
    case ExprTypeFloat:
        ip = code.put(ip, OpLoadImmFloat);
        return code.put(ip, index);
    case ExprTypeString:
        ip = code.put(ip, stringOp);
        return code.put(ip, index);
    default:
        return ip;
    }
}

U32 immediateSize(ExprType type) {
    return type == ExprTypeNone ? 0 : 2;
}

// The U32 word of a number compiled as an integer: truncated toward zero.
U32 uintWord(F64 value) {
    return static_cast<U32>(truncateToS32(value));
}

// A constant text compiled as a number: its value, and a float table index when asked.
U32 precompileNumericText(const char* text, const StmtNode* node, ExprType type, F64* value,
                          U32* index) {
    if (type == ExprTypeUInt || type == ExprTypeFloat) {
        *value = constantNumber(text, node);
    }
    if (type == ExprTypeFloat) {
        *index = currentFloats().add(*value);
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
    for (U32 i = 0; i < count; ++i) {
        if (table[i].op == op) {
            return table[i];
        }
    }
    AssertFatal(false, "Compiler: operator without an opcode");
    return table[0];
}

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

bool isLogicalOperator(S32 op) {
    return op == Token::AndAnd || op == Token::OrOr;
}

// The selection of an array variable: its name and index joined into one text.
U32 precompileArrayVar(StringTableEntry name, ExprNode* index) {
    precompileIdent(name);
    return index->precompile(ExprTypeString) + 5;
}

U32 compileArrayVar(CodeBuffer& code, U32 ip, StringTableEntry name, ExprNode* index,
                    Opcode select) {
    ip = code.put(ip, OpLoadImmIdent);
    ip = code.put(ip, compileIdent(name, ip));
    ip = code.put(ip, OpAdvanceString);
    ip = index->compile(code, ip, ExprTypeString);
    ip = code.put(ip, OpRewindString);
    return code.put(ip, select);
}

// The selection of a slot: [index, advance,] object, OpSetCurObject, OpSetCurField
// [, terminate, OpSetCurFieldArray].
U32 precompileSlot(ExprNode* object, ExprNode* index, StringTableEntry slotName) {
    precompileIdent(slotName);
    U32 size = object->precompile(ExprTypeString) + 3;
    if (index) {
        size += index->precompile(ExprTypeString) + 3;
    }
    return size;
}

U32 compileSlot(CodeBuffer& code, U32 ip, ExprNode* object, ExprNode* index,
                StringTableEntry slotName) {
    if (index) {
        ip = index->compile(code, ip, ExprTypeString);
        ip = code.put(ip, OpAdvanceString);
    }
    ip = object->compile(code, ip, ExprTypeString);
    ip = code.put(ip, OpSetCurObject);
    ip = code.put(ip, OpSetCurField);
    ip = code.put(ip, compileIdent(slotName, ip));
    if (index) {
        ip = code.put(ip, OpTerminateRewindString);
        ip = code.put(ip, OpSetCurFieldArray);
    }
    return ip;
}

// The values of a list, each as a string followed by OpPush.
U32 precompileArguments(ExprNode* list) {
    U32 size = 0;
    for (ExprNode* arg = list; arg; arg = arg->nextExpr()) {
        size += arg->precompile(ExprTypeString) + 1;
    }
    return size;
}

U32 compileArguments(CodeBuffer& code, U32 ip, ExprNode* list) {
    for (ExprNode* arg = list; arg; arg = arg->nextExpr()) {
        ip = arg->compile(code, ip, ExprTypeString);
        ip = code.put(ip, OpPush);
    }
    return ip;
}

// Tag values have no code of their own. A context that asks for a value gets 0 or the
// empty text, so its stacks stay balanced.
U32 precompileTagValue(ExprType type, U32* index) {
    if (type == ExprTypeFloat) {
        *index = currentFloats().add(0);
    } else if (type == ExprTypeString) {
        *index = currentStrings().add("", true, false);
    }
    return immediateSize(type);
}

} // namespace

// ---- Expressions as statements ----------------------------------------------------------

U32 ExprNode::precompileStmt(U32) {
    countBreakLine();
    return precompile(ExprTypeNone);
}

U32 ExprNode::compileStmt(CodeBuffer& code, U32 ip, U32, U32) {
    addBreakLine(lineNumber, ip);
    return compile(code, ip, ExprTypeNone);
}

// ---- Constants --------------------------------------------------------------------------

U32 IntNode::precompile(ExprType type) {
    if (type == ExprTypeFloat) {
        index = currentFloats().add(value);
    } else if (type == ExprTypeString) {
        index = currentStrings().addInt(value);
    }
    return immediateSize(type);
}

U32 IntNode::compile(CodeBuffer& code, U32 ip, ExprType type) {
    return compileImmediate(code, ip, type, static_cast<U32>(value), index, OpLoadImmString);
}

ExprType IntNode::preferredType() {
    return ExprTypeUInt;
}

U32 FloatNode::precompile(ExprType type) {
    if (type == ExprTypeFloat) {
        index = currentFloats().add(value);
    } else if (type == ExprTypeString) {
        index = currentStrings().addFloat(value);
    }
    return immediateSize(type);
}

U32 FloatNode::compile(CodeBuffer& code, U32 ip, ExprType type) {
    return compileImmediate(code, ip, type, uintWord(value), index, OpLoadImmString);
}

ExprType FloatNode::preferredType() {
    return ExprTypeFloat;
}

U32 StrConstNode::precompile(ExprType type) {
    if (type == ExprTypeString) {
        index = currentStrings().add(str, true, tag);
        return immediateSize(type);
    }
    return precompileNumericText(str, this, type, &fVal, &index);
}

U32 StrConstNode::compile(CodeBuffer& code, U32 ip, ExprType type) {
    Opcode stringOp = tag ? OpTagToString : OpLoadImmString;
    return compileImmediate(code, ip, type, uintWord(fVal), index, stringOp);
}

ExprType StrConstNode::preferredType() {
    return ExprTypeString;
}

U32 ConstantNode::precompile(ExprType type) {
    if (type == ExprTypeString) {
        precompileIdent(value);
        return immediateSize(type);
    }
    return precompileNumericText(value, this, type, &fVal, &index);
}

U32 ConstantNode::compile(CodeBuffer& code, U32 ip, ExprType type) {
    if (type != ExprTypeString) {
        return compileImmediate(code, ip, type, uintWord(fVal), index, OpLoadImmIdent);
    }
    ip = code.put(ip, OpLoadImmIdent);
    return code.put(ip, compileIdent(value, ip));
}

ExprType ConstantNode::preferredType() {
    return ExprTypeString;
}

// ---- Variables --------------------------------------------------------------------------

// OpSetCurVar name, or the array selection; then the load of the asked type.
U32 VarNode::precompile(ExprType type) {
    if (type == ExprTypeNone) {
        return 0;
    }
    if (arrayIndex) {
        return precompileArrayVar(varName, arrayIndex) + 1;
    }
    precompileIdent(varName);
    return 3;
}

U32 VarNode::compile(CodeBuffer& code, U32 ip, ExprType type) {
    if (type == ExprTypeNone) {
        return ip;
    }
    if (arrayIndex) {
        ip = compileArrayVar(code, ip, varName, arrayIndex, OpSetCurVarArray);
    } else {
        ip = code.put(ip, OpSetCurVar);
        ip = code.put(ip, compileIdent(varName, ip));
    }
    return code.put(ip, loadVarOp(type));
}

ExprType VarNode::preferredType() {
    return ExprTypeNone;
}

// ---- Unary and binary operators ---------------------------------------------------------

// "!" of a value that prefers a float or a string tests it as a float.
U32 IntUnaryExprNode::precompile(ExprType type) {
    ExprType operandType = expr->preferredType();
    integer = op != '!' || (operandType != ExprTypeFloat && operandType != ExprTypeString);
    return expr->precompile(integer ? ExprTypeUInt : ExprTypeFloat) + 1 +
           conversionSize(ExprTypeUInt, type);
}

U32 IntUnaryExprNode::compile(CodeBuffer& code, U32 ip, ExprType type) {
    ip = expr->compile(code, ip, integer ? ExprTypeUInt : ExprTypeFloat);
    Opcode opcode = !integer ? OpNotFloat : op == '!' ? OpNot : OpComplement;
    ip = code.put(ip, opcode);
    return compileConversion(code, ip, ExprTypeUInt, type);
}

ExprType IntUnaryExprNode::preferredType() {
    return ExprTypeUInt;
}

U32 FloatUnaryExprNode::precompile(ExprType type) {
    return expr->precompile(ExprTypeFloat) + 1 + conversionSize(ExprTypeFloat, type);
}

U32 FloatUnaryExprNode::compile(CodeBuffer& code, U32 ip, ExprType type) {
    ip = expr->compile(code, ip, ExprTypeFloat);
    ip = code.put(ip, OpNeg);
    return compileConversion(code, ip, ExprTypeFloat, type);
}

ExprType FloatUnaryExprNode::preferredType() {
    return ExprTypeFloat;
}

U32 FloatBinaryExprNode::precompile(ExprType type) {
    return right->precompile(ExprTypeFloat) + left->precompile(ExprTypeFloat) + 1 +
           conversionSize(ExprTypeFloat, type);
}

U32 FloatBinaryExprNode::compile(CodeBuffer& code, U32 ip, ExprType type) {
    ip = right->compile(code, ip, ExprTypeFloat);
    ip = left->compile(code, ip, ExprTypeFloat);
    ip = code.put(ip, floatBinaryOpcode(op));
    return compileConversion(code, ip, ExprTypeFloat, type);
}

ExprType FloatBinaryExprNode::preferredType() {
    return ExprTypeFloat;
}

// "&&" and "||": left, a jump that keeps the deciding value, right. Others: right, left,
// the opcode.
U32 IntBinaryExprNode::precompile(ExprType type) {
    U32 conversion = conversionSize(ExprTypeUInt, type);
    if (isLogicalOperator(op)) {
        subType = ExprTypeUInt;
        operand = op == Token::AndAnd ? OpJumpIfFalseKeep : OpJumpIfTrueKeep;
        return left->precompile(subType) + 2 + right->precompile(subType) + conversion;
    }
    const OperatorCode& entry = findIntBinaryOperator(op);
    subType = entry.type;
    operand = entry.opcode;
    return right->precompile(subType) + left->precompile(subType) + 1 + conversion;
}

U32 IntBinaryExprNode::compile(CodeBuffer& code, U32 ip, ExprType type) {
    if (isLogicalOperator(op)) {
        ip = left->compile(code, ip, subType);
        ip = code.put(ip, operand);
        U32 targetAt = ip;
        ip = right->compile(code, ip + 1, subType);
        code.put(targetAt, ip);
    } else {
        ip = right->compile(code, ip, subType);
        ip = left->compile(code, ip, subType);
        ip = code.put(ip, operand);
    }
    return compileConversion(code, ip, ExprTypeUInt, type);
}

ExprType IntBinaryExprNode::preferredType() {
    return ExprTypeUInt;
}

U32 StreqExprNode::precompile(ExprType type) {
    return left->precompile(ExprTypeString) + 1 + right->precompile(ExprTypeString) + 1 +
           (eq ? 0 : 1) + conversionSize(ExprTypeUInt, type);
}

U32 StreqExprNode::compile(CodeBuffer& code, U32 ip, ExprType type) {
    ip = left->compile(code, ip, ExprTypeString);
    ip = code.put(ip, OpAdvanceStringNul);
    ip = right->compile(code, ip, ExprTypeString);
    ip = code.put(ip, OpCompareString);
    if (!eq) {
        ip = code.put(ip, OpNot);
    }
    return compileConversion(code, ip, ExprTypeUInt, type);
}

ExprType StreqExprNode::preferredType() {
    return ExprTypeUInt;
}

U32 StrcatExprNode::precompile(ExprType type) {
    U32 size = left->precompile(ExprTypeString) + (appendChar ? 2 : 1) +
               right->precompile(ExprTypeString) + 1;
    return size + (type == ExprTypeUInt || type == ExprTypeFloat ? 1 : 0);
}

U32 StrcatExprNode::compile(CodeBuffer& code, U32 ip, ExprType type) {
    ip = left->compile(code, ip, ExprTypeString);
    if (appendChar) {
        ip = code.put(ip, OpAdvanceStringAppendChar);
        ip = code.put(ip, static_cast<U32>(appendChar));
    } else {
        ip = code.put(ip, OpAdvanceString);
    }
    ip = right->compile(code, ip, ExprTypeString);
    ip = code.put(ip, OpRewindString);
    if (type == ExprTypeUInt || type == ExprTypeFloat) {
        ip = compileConversion(code, ip, ExprTypeString, type);
    }
    return ip;
}

ExprType StrcatExprNode::preferredType() {
    return ExprTypeString;
}

U32 CommaCatExprNode::precompile(ExprType type) {
    bool numeric = type == ExprTypeUInt || type == ExprTypeFloat;
    if (numeric) {
        Con::logWarning("%s (%d): converting comma string to a number... probably wrong.",
                        messageFileName(this), lineNumber);
    }
    return left->precompile(ExprTypeString) + 1 + right->precompile(ExprTypeString) + 1 +
           (numeric ? 1 : 0);
}

U32 CommaCatExprNode::compile(CodeBuffer& code, U32 ip, ExprType type) {
    ip = left->compile(code, ip, ExprTypeString);
    ip = code.put(ip, OpAdvanceStringComma);
    ip = right->compile(code, ip, ExprTypeString);
    ip = code.put(ip, OpRewindString);
    if (type == ExprTypeUInt || type == ExprTypeFloat) {
        ip = compileConversion(code, ip, ExprTypeString, type);
    }
    return ip;
}

ExprType CommaCatExprNode::preferredType() {
    return ExprTypeString;
}

// ---- The conditional --------------------------------------------------------------------

// test, jump-if-false to the false part, true part, OpJump to the end, false part.
U32 ConditionalExprNode::precompile(ExprType type) {
    ExprType test = testType(testExpr);
    integer = test == ExprTypeUInt;
    return testExpr->precompile(test) + 2 + trueExpr->precompile(type) + 2 +
           falseExpr->precompile(type);
}

U32 ConditionalExprNode::compile(CodeBuffer& code, U32 ip, ExprType type) {
    ExprType test = integer ? ExprTypeUInt : ExprTypeFloat;
    ip = testExpr->compile(code, ip, test);
    ip = code.put(ip, jumpIfFalse(test));
    U32 falseTargetAt = ip;
    ip = trueExpr->compile(code, ip + 1, type);
    ip = code.put(ip, OpJump);
    U32 endTargetAt = ip;
    ip = falseExpr->compile(code, ip + 1, type);
    code.put(falseTargetAt, endTargetAt + 1);
    code.put(endTargetAt, ip);
    return ip;
}

ExprType ConditionalExprNode::preferredType() {
    ExprType type = trueExpr->preferredType();
    return type == falseExpr->preferredType() ? type : ExprTypeNone;
}

// ---- Assignments ------------------------------------------------------------------------

// value; OpSetCurVarCreate name, or the array selection (a string value is set aside
// around it); the save; the conversion.
U32 AssignExprNode::precompile(ExprType type) {
    subType = expr->preferredType();
    if (subType == ExprTypeNone) {
        subType = type == ExprTypeNone ? ExprTypeString : type;
    }
    U32 size = expr->precompile(subType) + 1 + conversionSize(subType, type);
    if (!arrayIndex) {
        precompileIdent(varName);
        return size + 2;
    }
    return size + precompileArrayVar(varName, arrayIndex) + (subType == ExprTypeString ? 2 : 0);
}

U32 AssignExprNode::compile(CodeBuffer& code, U32 ip, ExprType type) {
    ip = expr->compile(code, ip, subType);
    if (!arrayIndex) {
        ip = code.put(ip, OpSetCurVarCreate);
        ip = code.put(ip, compileIdent(varName, ip));
    } else {
        bool keepText = subType == ExprTypeString;
        if (keepText) {
            ip = code.put(ip, OpAdvanceString);
        }
        ip = compileArrayVar(code, ip, varName, arrayIndex, OpSetCurVarArrayCreate);
        if (keepText) {
            ip = code.put(ip, OpTerminateRewindString);
        }
    }
    ip = code.put(ip, saveVarOp(subType));
    return compileConversion(code, ip, subType, type);
}

ExprType AssignExprNode::preferredType() {
    return expr->preferredType();
}

// value; the variable selection; load, operator, save in the operator's type.
U32 AssignOpExprNode::precompile(ExprType type) {
    const OperatorCode& entry = findAssignOperator(op);
    subType = entry.type;
    operand = entry.opcode;
    U32 size = expr->precompile(subType) + 3 + conversionSize(subType, type);
    if (!arrayIndex) {
        precompileIdent(varName);
        return size + 2;
    }
    return size + precompileArrayVar(varName, arrayIndex);
}

U32 AssignOpExprNode::compile(CodeBuffer& code, U32 ip, ExprType type) {
    ip = expr->compile(code, ip, subType);
    if (!arrayIndex) {
        ip = code.put(ip, OpSetCurVarCreate);
        ip = code.put(ip, compileIdent(varName, ip));
    } else {
        ip = compileArrayVar(code, ip, varName, arrayIndex, OpSetCurVarArrayCreate);
    }
    ip = code.put(ip, loadVarOp(subType));
    ip = code.put(ip, operand);
    ip = code.put(ip, saveVarOp(subType));
    return compileConversion(code, ip, subType, type);
}

ExprType AssignOpExprNode::preferredType() {
    return findAssignOperator(op).type;
}

// ---- Slots ------------------------------------------------------------------------------

U32 SlotAccessNode::precompile(ExprType type) {
    if (type == ExprTypeNone) {
        return 0;
    }
    return precompileSlot(objectExpr, arrayExpr, slotName) + 1;
}

U32 SlotAccessNode::compile(CodeBuffer& code, U32 ip, ExprType type) {
    if (type == ExprTypeNone) {
        return ip;
    }
    ip = compileSlot(code, ip, objectExpr, arrayExpr, slotName);
    return code.put(ip, loadFieldOp(type));
}

ExprType SlotAccessNode::preferredType() {
    return ExprTypeNone;
}

// value, advance; [index, advance]; object and OpSetCurObject, or OpSetCurObjectNew in an
// object body; OpSetCurField [, terminate, OpSetCurFieldArray]; terminate; the save.
U32 SlotAssignNode::precompile(ExprType type) {
    precompileIdent(slotName);
    U32 size =
        valueExpr->precompile(ExprTypeString) + 1 + 2 + 2 + conversionSize(ExprTypeString, type);
    if (arrayExpr) {
        size += arrayExpr->precompile(ExprTypeString) + 1 + 2;
    }
    return size + (objectExpr ? objectExpr->precompile(ExprTypeString) + 1 : 1);
}

U32 SlotAssignNode::compile(CodeBuffer& code, U32 ip, ExprType type) {
    ip = valueExpr->compile(code, ip, ExprTypeString);
    ip = code.put(ip, OpAdvanceString);
    if (arrayExpr) {
        ip = arrayExpr->compile(code, ip, ExprTypeString);
        ip = code.put(ip, OpAdvanceString);
    }
    if (objectExpr) {
        ip = objectExpr->compile(code, ip, ExprTypeString);
        ip = code.put(ip, OpSetCurObject);
    } else {
        ip = code.put(ip, OpSetCurObjectNew);
    }
    ip = code.put(ip, OpSetCurField);
    ip = code.put(ip, compileIdent(slotName, ip));
    if (arrayExpr) {
        ip = code.put(ip, OpTerminateRewindString);
        ip = code.put(ip, OpSetCurFieldArray);
    }
    ip = code.put(ip, OpTerminateRewindString);
    ip = code.put(ip, OpSaveFieldString);
    return compileConversion(code, ip, ExprTypeString, type);
}

ExprType SlotAssignNode::preferredType() {
    return ExprTypeString;
}

// value; the slot selection; load, operator, save in the operator's type.
U32 SlotAssignOpNode::precompile(ExprType type) {
    const OperatorCode& entry = findAssignOperator(op);
    subType = entry.type;
    operand = entry.opcode;
    return valueExpr->precompile(subType) + precompileSlot(objectExpr, arrayExpr, slotName) + 3 +
           conversionSize(subType, type);
}

U32 SlotAssignOpNode::compile(CodeBuffer& code, U32 ip, ExprType type) {
    ip = valueExpr->compile(code, ip, subType);
    ip = compileSlot(code, ip, objectExpr, arrayExpr, slotName);
    ip = code.put(ip, subType == ExprTypeFloat ? OpLoadFieldFloat : OpLoadFieldUInt);
    ip = code.put(ip, operand);
    ip = code.put(ip, subType == ExprTypeFloat ? OpSaveFieldFloat : OpSaveFieldUInt);
    return compileConversion(code, ip, subType, type);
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
U32 FuncCallExprNode::precompile(ExprType type) {
    precompileIdent(funcName);
    precompileIdent(nameSpace);
    return 1 + precompileArguments(args) + 4 + conversionSize(ExprTypeString, type);
}

U32 FuncCallExprNode::compile(CodeBuffer& code, U32 ip, ExprType type) {
    ip = code.put(ip, OpPushFrame);
    ip = compileArguments(code, ip, args);
    ip = code.put(ip, callType == FunctionCall ? OpCallFuncResolve : OpCallFunc);
    ip = code.put(ip, compileIdent(funcName, ip));
    ip = code.put(ip, compileIdent(nameSpace, ip));
    ip = code.put(ip, callType);
    return compileConversion(code, ip, ExprTypeString, type);
}

ExprType FuncCallExprNode::preferredType() {
    return ExprTypeString;
}

// ---- Objects ----------------------------------------------------------------------------

// OpLoadImmUInt 0 (replaced by the object's id), then the object as root.
U32 ObjectDeclNode::precompile(ExprType type) {
    return 2 + precompileObject() + conversionSize(ExprTypeUInt, type);
}

U32 ObjectDeclNode::compile(CodeBuffer& code, U32 ip, ExprType type) {
    ip = code.put(ip, OpLoadImmUInt);
    ip = code.put(ip, 0);
    ip = compileObject(code, ip, true);
    return compileConversion(code, ip, ExprTypeUInt, type);
}

ExprType ObjectDeclNode::preferredType() {
    return ExprTypeUInt;
}

// OpPushFrame; class name, object name and arguments pushed; OpCreateObject parent
// datablock failure-ip; the slots; OpAddObject root; the children; OpEndObject keep.
U32 ObjectDeclNode::precompileObject() {
    precompileIdent(parentObject);
    U32 size = 1 + classNameExpr->precompile(ExprTypeString) + 1 +
               objectNameExpr->precompile(ExprTypeString) + 1 + precompileArguments(argList) + 4;
    for (StmtNode* slot = slotDecls; slot; slot = slot->next) {
        size += static_cast<SlotAssignNode*>(slot)->precompile(ExprTypeNone);
    }
    size += 2;
    for (StmtNode* child = subObjects; child; child = child->next) {
        size += static_cast<ObjectDeclNode*>(child)->precompileObject();
    }
    failOffset = size + 2;
    return failOffset;
}

U32 ObjectDeclNode::compileObject(CodeBuffer& code, U32 ip, bool root) {
    U32 start = ip;
    ip = code.put(ip, OpPushFrame);
    ip = classNameExpr->compile(code, ip, ExprTypeString);
    ip = code.put(ip, OpPush);
    ip = objectNameExpr->compile(code, ip, ExprTypeString);
    ip = code.put(ip, OpPush);
    ip = compileArguments(code, ip, argList);
    ip = code.put(ip, OpCreateObject);
    ip = code.put(ip, compileIdent(parentObject, ip));
    ip = code.put(ip, isDatablock ? 1 : 0);
    ip = code.put(ip, start + failOffset);
    for (StmtNode* slot = slotDecls; slot; slot = slot->next) {
        ip = static_cast<SlotAssignNode*>(slot)->compile(code, ip, ExprTypeNone);
    }
    ip = code.put(ip, OpAddObject);
    ip = code.put(ip, root ? 1 : 0);
    for (StmtNode* child = subObjects; child; child = child->next) {
        ip = static_cast<ObjectDeclNode*>(child)->compileObject(code, ip, false);
    }
    ip = code.put(ip, OpEndObject);
    return code.put(ip, root || isDatablock ? 1 : 0);
}

// ---- Tags -------------------------------------------------------------------------------

// Tag values have no code of their own; see precompileTagValue.
U32 TTagDerefNode::precompile(ExprType type) {
    return precompileTagValue(type, &index);
}

U32 TTagDerefNode::compile(CodeBuffer& code, U32 ip, ExprType type) {
    return compileImmediate(code, ip, type, 0, index, OpLoadImmString);
}

ExprType TTagDerefNode::preferredType() {
    return ExprTypeNone;
}

U32 TTagExprNode::precompile(ExprType type) {
    return precompileTagValue(type, &index);
}

U32 TTagExprNode::compile(CodeBuffer& code, U32 ip, ExprType type) {
    return compileImmediate(code, ip, type, 0, index, OpLoadImmString);
}

ExprType TTagExprNode::preferredType() {
    return ExprTypeNone;
}
