// Code block lifetime, the list of loaded blocks, compilation into a block and the line
// table.
#include "console/codeBlock.h"

#include "console/compileJob.h"
#include "console/compiledFile.h"
#include "console/codeBlockRuns.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"


// Keeps compiled script code in CodeBlock objects along with the tables that go with it.
// compileText names the block, which links it into the static list, then compile parses and
// generateCode measures, allocates and emits; makeLineTableReady must follow before lines are
// looked up. checkCode examines finished code and derives local slots and fused operations from
// it. releaseCode drops the code with everything derived from it, both before regeneration and at
// destruction.
CodeBlock* CodeBlock::smCurrentCodeBlock = nullptr;
CodeBlock* CodeBlock::smCodeBlockList = nullptr;

namespace {

// The text before the first "/" of a name, interned; the empty text without one.
StringTableEntry modPathOf(StringTableEntry name) {
    // Only the part before the first slash counts: "mod/ui/a.cs" gives "mod".
    const char* slash = name ? stringFindChar(name, '/') : nullptr;
    if (!slash) {
        return internString("");
    }
    return StringTable::global()->internN(name, static_cast<U32>(slash - name), false);
}

} // namespace

CodeBlock::CodeBlock(StringTableEntry fileName)
    : mFileName(fileName), mModPath(modPathOf(fileName)),
      mRunningFile(fileName ? internString(fileName, false) : nullptr) {}

CodeBlock::~CodeBlock() {
    if (mFileName) {
        removeFromCodeBlockList();
    }
    releaseCode();
}

// ---- The list of loaded blocks ----------------------------------------------------------

void CodeBlock::addToCodeBlockList() {
    // An older block of the same file name is unlinked, not deleted. Names are compared by
    // pointer, so they must be interned.
    for (CodeBlock* walk = smCodeBlockList; walk; walk = walk->mNext) {
        if (walk == this || walk->mFileName == mFileName) {
            walk->removeFromCodeBlockList();
            break;
        }
    }
    mNext = smCodeBlockList;
    smCodeBlockList = this;
}

void CodeBlock::removeFromCodeBlockList() {
    // link points at the pointer that leads to the current block, so the head needs no special
    // case. A block that is not listed is left alone.
    for (CodeBlock** link = &smCodeBlockList; *link; link = &(*link)->mNext) {
        if (*link == this) {
            *link = mNext;
            mNext = nullptr;
            return;
        }
    }
}

// ---- Compilation ------------------------------------------------------------------------

void CodeBlock::setName(StringTableEntry name) {
    mFileName = name;
    mModPath = modPathOf(name);
    mRunningFile = name ? internString(name, false) : nullptr;
    if (name) {
        addToCodeBlockList();
    }
}

bool CodeBlock::compile(CompileJob& job) {
    if (!job.hasCodeToGenerate(job.parse())) {
        return false;
    }
    if (!generateCode(job, job.statements())) {
        // The code may hold words no instruction wrote; it is neither run nor stored.
        Con::logMessage(job.sizeMismatchLevel(), Con::LogSystem::General,
                        "precompile size mismatch");
        return false;
    }
    return true;
}

bool CodeBlock::compileText(StringTableEntry name, const char* text) {
    CompileJob job(text, name, CompilePurpose::Run);
    // Naming comes before compiling, so the block is listed even when compile fails.
    setName(name);
    if (!compile(job)) {
        return false;
    }
    makeLineTableReady();
    return true;
}

bool CodeBlock::generateCode(CompileJob& job, StmtNode* statements) {
    releaseCode();
    // The first pass measures the code; the break-line count and constant tables are read only
    // after it. The extra word is for the final OpReturn: 40 measured words give codeSize 41.
    U32 codeSize = Compiler::precompileBlock(job, statements, 0) + 1;
    U32 lineCount = job.breakLineCount();
    takeConstantTables(job);
    allocateCode(codeSize, lineCount);
    job.beginCode(mCode, codeSize, mLineBreakPairs, lineCount);
    U32 end = Compiler::compileBlock(job, statements, 0, Compiler::NoLoopIp, Compiler::NoLoopIp);
    end = job.put(end, OpReturn);
    // The second pass must end exactly where the first predicted; any other end means that the two
    // disagree.
    return end == codeSize && !job.overflowed() && job.lineTableComplete();
}

void CodeBlock::takeConstantTables(CompileJob& job) {
    mGlobalStrings = job.globalStrings().build();
    mGlobalStringsSize = job.globalStrings().totalSize();
    mFunctionStrings = job.functionStrings().build();
    mFunctionStringsSize = job.functionStrings().totalSize();
    mGlobalFloats = job.globalFloats().build();
    mGlobalFloatCount = job.globalFloats().count();
    mFunctionFloats = job.functionFloats().build();
    mFunctionFloatCount = job.functionFloats().count();
}

void CodeBlock::allocateCode(U32 codeSize, U32 lineCount) {
    // Code and line pairs share one allocation: 41 words and 3 lines need 41 + 2 * 3 = 47 words,
    // with the pairs starting at word 41. The 64-bit arithmetic keeps large sizes from wrapping.
    U64 bytes = (U64(codeSize) + 2 * U64(lineCount)) * sizeof(CodeWord);
    mCode = static_cast<CodeWord*>(memoryAlloc(bytes, __FILE__, __LINE__));
    memorySet(mCode, 0, bytes);
    mCodeSize = codeSize;
    mLineBreakPairs = mCode + codeSize;
    mLineBreakPairCount = lineCount;
}

CodeBlock::CallSite* CodeBlock::newCallSite(Namespace* space, Namespace::Entry* entry) {
    // Each site is allocated on its own, so its address stays valid while mCallSites grows. It
    // lives until releaseCode.
    CallSite* site = new CallSite{space, entry, Namespace::generation()};
    mCallSites.pushBack(site);
    return site;
}

void CodeBlock::releaseCode() {
    for (CallSite* site : mCallSites) {
        delete site;
    }
    mCallSites.clear();
    memoryFree(mGlobalStrings);
    memoryFree(mFunctionStrings);
    memoryFree(mGlobalFloats);
    memoryFree(mFunctionFloats);
    memoryFree(mCode);
    mGlobalStrings = nullptr;
    mFunctionStrings = nullptr;
    mGlobalFloats = nullptr;
    mFunctionFloats = nullptr;
    mCode = nullptr;
    // This pointed into the mCode allocation, so it is cleared without a free of its own.
    mLineBreakPairs = nullptr;
    mGlobalStringsSize = 0;
    mFunctionStringsSize = 0;
    mGlobalFloatCount = 0;
    mFunctionFloatCount = 0;
    mCodeSize = 0;
    mLineBreakPairCount = 0;
    // What checkCode derived is tied to positions in the old code and goes with it; mCodeChecked
    // drops back as well.
    mCodeMap.reset();
    mCodeChecked = false;
    mLocalSlots.clear();
    mOperations.clear();
    mNumberCalls.clear();
    mNumberMethodSites.clear();
    mIntegerConstants.clear();
}

namespace {

// A function declaration whose body the walk of numberLocals is in.
struct OpenFunction {
    // The word of the name operand; the slot table entry at this index receives the function's
    // local count.
    U32 nameIp;
    U32 endIp;
    U32 count;
    Vector<StringTableEntry> names;
};

// The number of a local in its function, given when first named; 0 beyond the slots.
U16 localNumber(OpenFunction& function, StringTableEntry name) {
    for (U32 i = 0; i < function.count; ++i) {
        if (function.names[i] == name) {
            return static_cast<U16>(i + 1);
        }
    }
    // Numbers start at 1 so that 0 can mean "no slot". The names a, b, a give 1, 2, 1; once
    // MaxLocalSlots names are taken, a further name gets 0 and is not recorded.
    if (function.count == CodeBlock::MaxLocalSlots) {
        return 0;
    }
    function.names.pushBack(name);
    ++function.count;
    return static_cast<U16>(function.count);
}

// The parameters are a function's first locals; a call binds each to its slot, which is
// localSlots()[ip] of the parameter's word. When every one has a slot, the declaration's
// namespace word says so (CodeBlock::bindsInSlots).
void numberParameters(const CodeWord* code, Vector<U16>& slots, OpenFunction& function) {
    U32 first = function.nameIp + FuncDeclOperand::Parameters;
    U32 count = static_cast<U32>(code[function.nameIp + FuncDeclOperand::ParameterCount]);
    bool allInSlots = true;
    for (U32 i = 0; i < count; ++i) {
        StringTableEntry name = wordIdent(code[first + i]);
        // A name starting with '$' is global and keeps the 0 of the cleared table. That 0, like
        // one from a full function, turns allInSlots off; a declaration without parameters leaves
        // it on.
        if (name && name[0] != '$') {
            slots[first + i] = localNumber(function, name);
        }
        allInSlots = allInSlots && slots[first + i] != 0;
    }
    slots[function.nameIp + FuncDeclOperand::Namespace] = allInSlots ? 1 : 0;
}

} // namespace

// Walks the instructions of sound code; declarations may nest, each body ending at its
// declaration's end ip.
void CodeBlock::numberLocals() {
    // One entry per code word, of differing meaning: a local's number at a variable instruction or
    // parameter word, a count at a name word, a flag at a namespace word. Words given no value
    // must read 0, hence the clearing.
    mLocalSlots.setSize(mCodeSize);
    memorySet(mLocalSlots.data(), 0, mCodeSize * sizeof(U16));
    Vector<OpenFunction> open;
    for (U32 ip = 0; ip < mCodeSize; ip += instructionSize(mCode, mCodeSize, ip)) {
        // A body ends before the instruction at endIp, so closing comes first. The loop handles
        // nested functions that end together: with both ends at 90, ip 90 closes the inner, then
        // the outer.
        while (!open.empty() && ip >= open.last().endIp) {
            mLocalSlots[open.last().nameIp] = static_cast<U16>(open.last().count);
            open.popBack();
        }
        CodeWord op = mCode[ip];
        if (op == OpFuncDecl) {
            OpenFunction function;
            function.nameIp = operandIp(ip, FuncDeclOperand::Name);
            function.endIp = static_cast<U32>(mCode[operandIp(ip, FuncDeclOperand::EndIp)]);
            function.count = 0;
            numberParameters(mCode, mLocalSlots, function);
            open.pushBack(std::move(function));
        } else if ((op == OpSetCurVar || op == OpSetCurVarCreate) && !open.empty()) {
            StringTableEntry name = wordIdent(mCode[operandIp(ip, 0)]);
            if (name && name[0] != '$') {
                mLocalSlots[ip] = localNumber(open.last(), name);
            }
        }
    }
    // Functions whose body runs to the end of the code are closed here, as no later ip does it.
    while (!open.empty()) {
        mLocalSlots[open.last().nameIp] = static_cast<U16>(open.last().count);
        open.popBack();
    }
}

namespace {

// Every constant is a whole text inside its table when the table ends with a NUL.
bool endsWithNul(const char* strings, U32 size) {
    return size == 0 || strings[size - 1] == '\0';
}

} // namespace

void CodeBlock::checkCode() {
    // Set whatever the outcome; a null mCodeMap afterwards marks code that did not pass.
    mCodeChecked = true;
    mCodeMap = std::make_unique<CompiledCodeMap>();
    if (endsWithNul(mGlobalStrings, mGlobalStringsSize) &&
        endsWithNul(mFunctionStrings, mFunctionStringsSize) &&
        mCodeMap->build(mCode, mCodeSize, CompiledCodeMap::IdentifierWords::Any)) {
        // The order matters: numberLocals relies on build having accepted the code,
        // buildOperations takes the slots, and mNumberMethodSites is sized from mNumberCalls after
        // that.
        numberLocals();
        mOperations.setSize(mCodeSize);
        FusedCode::buildOperations(mCode, mCodeSize, localSlots(), mFunctionFloatCount,
                                   mOperations.data(), mNumberCalls);
        mNumberMethodSites.setSize(mNumberCalls.size());
        for (CallSite& site : mNumberMethodSites) {
            site = {nullptr, nullptr, 0, false, false};
        }
        markIntegerConstants();
    } else {
        mCodeMap.reset();
    }
}

void CodeBlock::takeApartNumberCallFramedAt(U32 frameIp) {
    for (U32 i = 0; i < mNumberCalls.size(); ++i) {
        if (mNumberCalls[i].frameIp == frameIp) {
            takeApartNumberCall(i);
            return;
        }
    }
}

// ---- The line table ---------------------------------------------------------------------

void CodeBlock::makeLineTableReady() {
    for (U32 i = 0; i < mLineBreakPairCount; ++i) {
        CodeWord ip = mLineBreakPairs[2 * i + 1];
        CodeWord opcode = ip < mCodeSize ? mCode[ip] : CodeWord(OpInvalid);
        mLineBreakPairs[2 * i] = (mLineBreakPairs[2 * i] << 8) | (opcode & 0xFF);
    }
}

CodeBlock::BreakLine CodeBlock::findBreakLine(U32 ip) const {
    BreakLine none = {0, OpInvalid};
    U32 count = mLineBreakPairCount;
    if (count == 0 || ip < mLineBreakPairs[1] || ip > mLineBreakPairs[2 * count - 1]) {
        return none;
    }
    // The last entry at or before ip.
    U32 low = 0;
    U32 high = count - 1;
    while (low < high) {
        // Rounded up, since a rounded-down middle would stay at low forever when high is low + 1.
        // For entries at 0, 10, 25 and ip 12, middle 1 fits and middle 2 does not, leaving entry
        // 1.
        U32 middle = low + (high - low + 1) / 2;
        if (mLineBreakPairs[2 * middle + 1] <= ip) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    CodeWord word = mLineBreakPairs[2 * low];
    return {static_cast<U32>(word >> 8), static_cast<U32>(word & 0xFF)};
}

const char* CodeBlock::getFileLine(U32 ip) const {
    // One buffer serves all calls, so the text must be used or copied before the next one.
    static char buffer[256];
    formatBuffer(buffer, sizeof(buffer), "%s (%u)", mFileName ? mFileName : "<input>",
                 findBreakLine(ip).line);
    return buffer;
}

void CodeBlock::logAtV(const CodeBlock* block, U32 ip, U32 level, const char* format,
                       va_list arguments) {
    char message[Con::LogLineBufferSize];
    // Formatted once here and logged through "%s", so percent signs in the message are not read as
    // conversions again.
    formatBufferV(message, sizeof(message), format, arguments);
    if (block) {
        Con::logMessage(level, Con::LogSystem::Script, "%s: %s", block->getFileLine(ip), message);
    } else {
        Con::logMessage(level, Con::LogSystem::Script, "%s", message);
    }
}

void CodeBlock::getFunctionArgs(U32 ip, char* buffer, U32 sizeBytes) const {
    if (sizeBytes == 0) {
        return;
    }
    buffer[0] = '\0';
    U32 count = 0;
    if (!declaredParameterCount(ip, &count)) {
        return;
    }
    for (U32 i = 0; i < count; ++i) {
        StringTableEntry name = wordIdent(mCode[ip + FuncDeclOperand::Parameters + i]);
        // The first character is skipped, so %a and %b come out as "var a, var b".
        const char* shown = name && name[0] ? name + 1 : "JUNK";
        U32 used = stringLength(buffer);
        formatBuffer(buffer + used, sizeBytes - used, "%svar %s", i ? ", " : "", shown);
    }
}

// ---- Tagged strings ---------------------------------------------------------------------

bool CodeBlock::storeTagId(char* strings, U32 stringsSize, U32 offset, U32 id) {
    if (offset >= stringsSize) {
        Con::logError("CodeBlock::storeTagId: offset %u outside the %u bytes of strings", offset,
                      stringsSize);
        return false;
    }
    U32 available = stringsSize - offset;
    U32 textLength = 0;
    while (textLength < available && strings[offset + textLength]) {
        ++textLength;
    }
    // The id may take over the bytes of the text and its NUL, or TagReserveBytes if that is more,
    // but nothing past the end of the table.
    U32 room = textLength + 1;
    if (room < CompilerStringTable::TagReserveBytes) {
        room = CompilerStringTable::TagReserveBytes;
    }
    if (room > available) {
        room = available;
    }
    char digits[16];
    U32 digitCount = static_cast<U32>(formatBuffer(digits, sizeof(digits), "%u", id));
    // Marker, digits and NUL: id 42 needs 4 bytes. Writing starts only after this check, so a
    // failure leaves the strings unchanged.
    if (1 + digitCount + 1 > room) {
        Con::logError("CodeBlock::storeTagId: tag id %u does not fit the %u bytes of \"%.*s\"", id,
                      room, static_cast<S32>(textLength), strings + offset);
        return false;
    }
    strings[offset] = 1;
    memoryCopy(strings + offset + 1, digits, digitCount + 1);
    return true;
}
