// The operations the interpreter dispatches on, and the runs of instructions it takes in
// one step (see codeBlockRuns.h).
#include "console/codeBlockRuns.h"

#include "platform/platformMemory.h"

namespace FusedCode {

namespace {

struct Code {
    const CodeWord* words;
    U32 size;
    const U16* localSlots;
    U32 floatCount; // of the functions' float table

    // The opcode at ip, OpInvalid past the end.
    U32 op(U32 ip) const { return ip < size ? static_cast<U32>(words[ip]) : U32(OpInvalid); }
    // Whether ip selects a numbered local.
    bool selectsLocal(U32 ip) const {
        return (op(ip) == OpSetCurVar || op(ip) == OpSetCurVarCreate) && localSlots[ip] != 0;
    }
    // Whether an array element numbered by a local is selected at ip (8 words).
    bool selectsElement(U32 ip, U32 selectOp) const {
        return op(ip) == OpLoadImmIdent && op(ip + 2) == OpAdvanceString && selectsLocal(ip + 3) &&
               op(ip + 5) == OpLoadVarString && op(ip + 6) == OpRewindString &&
               op(ip + 7) == selectOp;
    }
    // A float operand at ip: its source and the ip after it; false for none.
    bool source(U32 ip, Source* kind, U32* next) const {
        if (op(ip) == OpLoadImmFloat && ip + 1 < size && U64(words[ip + 1]) < floatCount) {
            *kind = Const;
            *next = ip + 2;
            return true;
        }
        if (selectsLocal(ip) && op(ip + 2) == OpLoadVarFloat) {
            *kind = Local;
            *next = ip + 3;
            return true;
        }
        if (selectsElement(ip, OpSetCurVarArray) && op(ip + 8) == OpLoadVarFloat) {
            *kind = Element;
            *next = ip + 9;
            return true;
        }
        if (selectsLocal(ip) && op(ip + 2) == OpLoadVarString && op(ip + 3) == OpSetCurObject &&
            op(ip + 4) == OpSetCurField && op(ip + 6) == OpLoadFieldFloat) {
            *kind = Field;
            *next = ip + 7;
            return true;
        }
        return false;
    }
};

bool isComparison(U32 op) {
    return op >= OpCmpEq && op <= OpCmpNotEq;
}

bool isArithmetic(U32 op) {
    return op == OpAdd || op == OpSub || op == OpMul || op == OpDiv;
}

bool isIntegerOperation(U32 op) {
    switch (op) {
    case OpXor:
    case OpMod:
    case OpBitAnd:
    case OpBitOr:
    case OpShiftRight:
    case OpShiftLeft:
    case OpAnd:
    case OpOr:
        return true;
    default:
        return false;
    }
}

// Whether a local's select, OpSaveVarUInt and OpUIntToNone are at ip.
bool storesUInt(const Code& code, U32 ip) {
    return code.selectsLocal(ip) && code.op(ip + 2) == OpSaveVarUInt &&
           code.op(ip + 3) == OpUIntToNone;
}

// Whether the text the conversion at ip makes is stored in a field of the object a local
// names (see StoreInField).
bool storesInField(const Code& code, U32 ip, U32 conversion) {
    return code.op(ip) == conversion && storesInLocalObjectField(code.words, code.size, ip + 1) &&
           code.selectsLocal(ip + 2) && code.op(ip + 10) == OpStringToNone;
}

// A float operand pair at ip (see pairOf); next is the ip after them.
bool operandPair(const Code& code, U32 ip, Source* right, Source* left, U32* next) {
    U32 afterRight = 0;
    if (!code.source(ip, right, &afterRight) || !code.source(afterRight, left, next)) {
        return false;
    }
    return takesPair(*right, *left);
}

U8 constantIntegerRun(const Code& code, U32 ip) {
    if (code.op(ip) != OpLoadImmUInt) {
        return None;
    }
    U32 load = ip + 2;
    U32 kind = LocalUInt;
    U32 end = 0;
    Source right;
    Source left;
    if (code.selectsLocal(load) && code.op(load + 2) == OpLoadVarUInt) {
        end = load + 3;
    } else if (operandPair(code, load, &right, &left, &end) && isArithmetic(code.op(end)) &&
               code.op(end + 1) == OpFloatToUInt) {
        kind = pairOf(right, left);
        end += 2;
    } else {
        return None;
    }
    if (!isIntegerOperation(code.op(end))) {
        return None;
    }
    IntegerResult result = PushInteger;
    if (storesUInt(code, end + 1)) {
        result = StoreInLocal;
    } else if (storesInField(code, end + 1, OpUIntToString)) {
        result = StoreInField;
    }
    // The arithmetic is the instruction before OpFloatToUInt.
    if (kind == pairOf(Local, Local) && result == StoreInLocal &&
        carriesIntegerOperation(code.op(end))) {
        return U8(integerStatementKind(code.op(end - 2), code.op(end)));
    }
    return U8(constantIntegerKind(kind, result));
}

// argumentEnds: for each conversion that ends an argument of a call of numbers, its
// call's index + 1, and 0 elsewhere: the run keeps its result on the stack there, and
// *endingArgument is set to the conversion's ip.
U8 twoOperandRun(const Code& code, U32 ip, const U32* argumentEnds, U32* endingArgument) {
    Source right;
    Source left;
    U32 afterLeft = 0;
    if (!operandPair(code, ip, &right, &left, &afterLeft)) {
        return None;
    }
    U32 op = code.op(afterLeft);
    U32 next = afterLeft + 1;
    if (isComparison(op)) {
        U32 jump = code.op(next);
        return jump == OpJumpIfTrue || jump == OpJumpIfFalse ? U8(compareKind(right, left))
                                                             : U8(None);
    }
    if (!isArithmetic(op)) {
        return None;
    }
    Result result = Push;
    if (code.op(next) == OpFloatToUInt) {
        result = PushToUInt;
    } else if (code.op(next) == OpFloatToString) {
        result = argumentEnds[next] ? Push : SetText;
        *endingArgument = argumentEnds[next] ? next : 0;
        if (result == SetText && withField(right, left) &&
            storesInField(code, next, OpFloatToString)) {
            result = TextInField;
        }
    } else if (code.op(next) == OpSaveVarFloat && code.op(next + 1) == OpFloatToNone) {
        result = SaveCurrent;
    } else if (code.selectsLocal(next) && code.op(next + 2) == OpSaveVarFloat &&
               code.op(next + 3) == OpFloatToNone) {
        result = StoreLocal;
    }
    return U8(arithmeticKind(result, right, left));
}

// A local's step at ip (see StepThenCompare), given the step's kind: the kind of the step
// and the comparison after it, or the step's kind alone when none of the local follows.
U8 stepThenCompare(const Code& code, U32 ip, U8 stepKind) {
    if (stepKind != arithmeticKind(SaveCurrent, Const, Local)) {
        return stepKind;
    }
    U32 compareIp = ip + 8; // the constant, the local's select and load, the operation, the save
    Source right;
    Source left;
    U32 afterLeft = 0;
    if (!operandPair(code, compareIp, &right, &left, &afterLeft) || left != Local ||
        (right != Const && right != Local) || !isComparison(code.op(afterLeft)) ||
        (code.op(afterLeft + 1) != OpJumpIfTrue && code.op(afterLeft + 1) != OpJumpIfFalse)) {
        return stepKind;
    }
    // The left local's select is the last operand's, three words before its end.
    if (code.localSlots[afterLeft - 3] != code.localSlots[ip + 2]) {
        return stepKind;
    }
    return U8(
        stepThenCompareKind(right, code.op(afterLeft), code.op(afterLeft + 1) == OpJumpIfTrue));
}

U8 localRun(const Code& code, U32 ip) {
    if (isIntegerOperation(code.op(ip))) {
        return storesUInt(code, ip + 1) ? U8(IntegerStore) : U8(None);
    }
    if (!code.selectsLocal(ip)) {
        return None;
    }
    switch (code.op(ip + 2)) {
    case OpLoadVarFloat:
        return LoadFloat;
    case OpLoadVarUInt:
        return LoadUInt;
    case OpSaveVarUInt:
        return code.op(ip + 3) == OpUIntToNone ? U8(StoreUInt) : U8(None);
    case OpSaveVarFloat:
        return code.op(ip + 3) == OpFloatToNone ? U8(StoreFloat) : U8(None);
    default:
        return None;
    }
}

U8 elementRun(const Code& code, U32 ip) {
    if (code.selectsElement(ip, OpSetCurVarArray)) {
        return SelectElement;
    }
    return code.selectsElement(ip, OpSetCurVarArrayCreate) ? U8(SelectElementCreate) : U8(None);
}

// Whether the interpreter may find the instruction in the operations: it is never
// rewritten while the code runs.
bool isFixed(U32 op) {
    switch (op) {
    case OpFuncDecl:        // 0, which marks no run
    case OpTagToString:     // becomes OpLoadImmString
    case OpCallFuncResolve: // becomes OpCallFunc
    case OpCallFunc:
        return false;
    default:
        return op < OpInvalid;
    }
}

// Whether an argument's instruction leaves texts alone: number operations, constants and
// reads of variables as numbers.
bool touchesNoText(U32 op) {
    return (op >= OpCmpEq && op <= OpNeg) || op == OpSetCurVar || op == OpLoadVarUInt ||
           op == OpLoadVarFloat || op == OpFloatToUInt || op == OpUIntToFloat ||
           op == OpLoadImmUInt || op == OpLoadImmFloat;
}

// The kind of the argument that ends at ip with its OpPush; false for none. previousIp is
// the instruction before ip.
bool argumentEnd(const Code& code, U32 ip, U32 previousIp, U32* kind) {
    if (code.op(ip + 1) != OpPush) {
        return false;
    }
    switch (code.op(ip)) {
    case OpFloatToString:
        *kind = FloatArgument;
        return true;
    case OpUIntToString:
        *kind = IntegerArgument;
        return true;
    case OpLoadVarString:
        *kind = LocalArgument;
        return previousIp + 2 == ip && code.op(previousIp) == OpSetCurVar &&
               code.selectsLocal(previousIp);
    default:
        return false;
    }
}

// Whether a field of the object a numbered local names is read as a number at ip (the
// local's select, OpLoadVarString, OpSetCurObject, OpSetCurField and OpLoadFieldFloat or
// OpLoadFieldUInt): its instructions leave the object's id as the current text, which no
// argument of a call of numbers is read from.
bool readsFieldNumber(const Code& code, U32 ip) {
    return code.selectsLocal(ip) && code.op(ip + 2) == OpLoadVarString &&
           code.op(ip + 3) == OpSetCurObject && code.op(ip + 4) == OpSetCurField &&
           (code.op(ip + 6) == OpLoadFieldFloat || code.op(ip + 6) == OpLoadFieldUInt);
}
constexpr U32 FieldNumberReadSize = 7;

// Whether a field's text of the object a variable names is pushed at ip (see
// FieldTextArgument).
bool pushesFieldText(const Code& code, U32 ip) {
    return (code.op(ip) == OpSetCurVar || code.op(ip) == OpSetCurVarCreate) &&
           code.op(ip + 2) == OpLoadVarString && code.op(ip + 3) == OpSetCurObject &&
           code.op(ip + 4) == OpSetCurField && code.op(ip + 6) == OpLoadFieldString &&
           code.op(ip + 7) == OpPush;
}
static_assert(FieldTextArgumentSize == 8, "the select, four instructions and the push");

bool findNumberCall(const Code& code, U32 frameIp, NumberCallSite* site) {
    site->frameIp = frameIp;
    site->count = 0;
    site->kinds = 0;
    site->keepsText = false;
    U32 previousIp = frameIp;
    U32 firstIp = frameIp + 1;
    if (pushesFieldText(code, firstIp)) {
        site->kinds = FieldTextArgument;
        site->keepsText = true;
        site->argumentEnds[site->count++] = firstIp + FieldTextArgumentSize - 1;
        previousIp = firstIp + FieldTextArgumentSize - 1;
        firstIp += FieldTextArgumentSize;
    }
    for (U32 ip = firstIp; ip < code.size;) {
        U32 op = code.op(ip);
        if (op == OpCallFunc || op == OpCallFuncResolve) {
            site->callIp = ip;
            return instructionSize(code.words, code.size, ip) == 1 + CallOperand::Count;
        }
        U32 kind = 0;
        if (argumentEnd(code, ip, previousIp, &kind)) {
            if (site->count == MaxNumberArguments) {
                return false;
            }
            site->kinds |= kind << (2 * site->count);
            site->argumentEnds[site->count++] = ip;
            previousIp = ip + 1;
            ip += 2;
            continue;
        }
        if (readsFieldNumber(code, ip)) {
            site->keepsText = true;
            previousIp = ip + FieldNumberReadSize - 1;
            ip += FieldNumberReadSize;
            continue;
        }
        U32 size = touchesNoText(op) ? instructionSize(code.words, code.size, ip) : 0;
        if (size == 0) {
            return false;
        }
        previousIp = ip;
        ip += size;
    }
    return false;
}

// The calls of numbers of sound code, and the conversions that end their arguments (see
// twoOperandRun).
void findNumberCalls(const Code& code, Vector<NumberCallSite>& sites, Vector<U32>& ends) {
    ends.setSize(code.size);
    memorySet(ends.data(), 0, code.size * sizeof(U32));
    for (U32 ip = 0; ip < code.size;) {
        U32 size = instructionSize(code.words, code.size, ip);
        if (size == 0) {
            return;
        }
        NumberCallSite site = {};
        if (code.op(ip) == OpPushFrame && sites.size() < MaxNumberCalls &&
            findNumberCall(code, ip, &site)) {
            sites.pushBack(site);
            for (U32 i = 0; i < site.count; ++i) {
                ends[site.argumentEnds[i]] = sites.size();
            }
        }
        ip += size;
    }
}

void markNumberCall(const NumberCallSite& site, U32 index, U8* ops) {
    ops[site.frameIp] = site.keepsText ? NumberFrameKeepingText : NumberFrame;
    for (U32 i = 0; i < site.count; ++i) {
        bool fieldText = argumentKind(site.kinds, i) == FieldTextArgument;
        ops[site.argumentEnds[i]] = fieldText ? NumberFieldArgument : NumberArgument;
    }
    if (site.count > 0 && argumentKind(site.kinds, 0) == FieldTextArgument) {
        ops[site.frameIp + 1] = NumberFieldText;
    }
    ops[site.callIp] = site.keepsText ? NumberCallKeepingText : NumberCall;
    ops[site.callIp + 1] = static_cast<U8>(index);
    ops[site.callIp + 2] = static_cast<U8>(index >> 8);
}

// The operation of an instruction that is no run's start.
U8 plainOperation(const CodeWord* code, U32 ip) {
    U32 op = static_cast<U32>(code[ip]);
    return isFixed(op) ? static_cast<U8>(op) : U8(ReadCode);
}

} // namespace

void takeApart(const CodeWord* code, const NumberCallSite& site, U8* ops) {
    if (ops[site.callIp] != NumberCall && ops[site.callIp] != NumberCallKeepingText) {
        return; // taken apart already
    }
    ops[site.frameIp] = plainOperation(code, site.frameIp);
    if (site.count > 0 && argumentKind(site.kinds, 0) == FieldTextArgument) {
        ops[site.frameIp + 1] = plainOperation(code, site.frameIp + 1);
    }
    for (U32 i = 0; i < site.count; ++i) {
        ops[site.argumentEnds[i]] = plainOperation(code, site.argumentEnds[i]);
    }
    ops[site.callIp] = plainOperation(code, site.callIp);
    ops[site.callIp + 1] = ReadCode;
    ops[site.callIp + 2] = ReadCode;
    for (U32 i = 0; i < site.textRunCount; ++i) {
        ops[site.textRuns[i]] += (SetText - Push) * PairCount;
    }
}

void buildOperations(const CodeWord* code, U32 codeSize, const U16* localSlots, U32 floatCount,
                     U8* ops, Vector<NumberCallSite>& numberCalls) {
    memorySet(ops, ReadCode, codeSize);
    Code view = {code, codeSize, localSlots, floatCount};
    Vector<U32> argumentEnds;
    if (localSlots) {
        findNumberCalls(view, numberCalls, argumentEnds);
    }
    for (U32 ip = 0; ip < codeSize;) {
        U32 size = instructionSize(code, codeSize, ip);
        if (size == 0) {
            return;
        }
        U32 op = static_cast<U32>(code[ip]);
        U8 kind = None;
        if (localSlots) {
            kind = constantIntegerRun(view, ip);
            U32 endingArgument = 0;
            if (kind == None) {
                kind = twoOperandRun(view, ip, argumentEnds.data(), &endingArgument);
                kind = stepThenCompare(view, ip, kind);
            }
            if (endingArgument != 0) {
                NumberCallSite& site = numberCalls[argumentEnds[endingArgument] - 1];
                if (site.textRunCount < MaxNumberArguments) {
                    site.textRuns[site.textRunCount++] = ip;
                }
            }
            kind = kind != None ? kind : localRun(view, ip);
            kind = kind != None ? kind : elementRun(view, ip);
        }
        if (kind == None && isFixed(op)) {
            kind = static_cast<U8>(op);
        }
        ops[ip] = kind != None ? kind : U8(ReadCode);
        ip += size;
    }
    for (U32 i = 0; i < numberCalls.size(); ++i) {
        markNumberCall(numberCalls[i], i, ops);
    }
}

} // namespace FusedCode
