// The integer texts among a block's string constants, read once when its code is checked:
// a load of one then makes the integer current without reading the digits again.
#include "console/codeBlock.h"
#include "console/codeBlockRuns.h"
#include "console/scriptNumbers.h"

#include <algorithm>
#include <vector>

namespace {

// The number of value in integers, added when new; false when there is no room.
bool integerIndex(Vector<S32>& integers, S32 value, U32* index) {
    for (U32 i = 0; i < integers.size(); ++i) {
        if (integers[i] == value) {
            *index = i;
            return true;
        }
    }
    if (integers.size() == FusedCode::MaxIntegerTexts) {
        return false;
    }
    *index = integers.size();
    integers.pushBack(value);
    return true;
}

} // namespace

// Only function bodies are marked: their constants are in the function table, which stays
// with the code, while top-level code runs once and its table goes after the run.
// Declarations may nest, each body ending at its declaration's end ip. A constant that a
// tagged load shares (a compiled file may share them) is written over when tagged, and
// stays a plain load.
void CodeBlock::markIntegerConstants() {
    std::vector<U32> openEnds;
    std::vector<U32> loads;
    std::vector<CodeWord> tagged;
    for (U32 ip = 0; ip < mCodeSize; ip += instructionSize(mCode, mCodeSize, ip)) {
        while (!openEnds.empty() && ip >= openEnds.back()) {
            openEnds.pop_back();
        }
        CodeWord op = mCode[ip];
        if (op == OpFuncDecl) {
            openEnds.push_back(static_cast<U32>(mCode[operandIp(ip, FuncDeclOperand::EndIp)]));
        } else if (op == OpTagToString) {
            tagged.push_back(mCode[operandIp(ip, 0)]);
        } else if (op == OpLoadImmString && !openEnds.empty() &&
                   mOperations[ip] == OpLoadImmString) { // not taken by a run
            loads.push_back(ip);
        }
    }
    for (U32 ip : loads) {
        CodeWord offset = mCode[operandIp(ip, 0)];
        S32 integer = 0;
        U32 index = 0;
        if (offset < mFunctionStringsSize && integerOfText(mFunctionStrings + offset, &integer) &&
            std::find(tagged.begin(), tagged.end(), offset) == tagged.end() &&
            integerIndex(mIntegerConstants, integer, &index)) {
            mOperations[ip] = FusedCode::IntegerText;
            mOperations[operandIp(ip, 0)] = static_cast<U8>(index);
        }
    }
}
