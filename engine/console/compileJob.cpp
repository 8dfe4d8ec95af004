// The state of one compilation.
#include "console/compileJob.h"

#include "console/scriptParser.h"
#include "core/log.h"

// Holds the state the compiler's two passes work on: constants go to the tables the current
// pointers select, identifiers become words in the form the purpose asks for, and line entries are
// counted first and written later. enterFunction and leaveFunction switch the tables and the line
// counting together. beginCode must come before the first put or addBreakLine of the second pass,
// since it supplies the buffers and limits they check.
CompileJob::CompileJob(const char* text, StringTableEntry fileName, CompilePurpose purpose)
    : mPurpose(purpose), mArena(CompileArenaBlockSize), mScanner(mArena), mGlobalStrings(mArena),
      mFunctionStrings(mArena), mGlobalFloats(mArena), mFunctionFloats(mArena),
      mIdentTable(mArena, mGlobalStrings), mCurrentStrings(&mGlobalStrings),
      mCurrentFloats(&mGlobalFloats) {
    mScanner.setScanInput(text, fileName);
}

bool CompileJob::parse() {
    return parseScript(mScanner, mArena, &mStatements);
}

bool CompileJob::hasCodeToGenerate(bool parsed) const {
    return mPurpose == CompilePurpose::File ? parsed : mStatements != nullptr;
}

U32 CompileJob::sizeMismatchLevel() const {
    return mPurpose == CompilePurpose::File ? Con::LevelError : Con::LevelWarn;
}

void CompileJob::enterFunction() {
    mCurrentStrings = &mFunctionStrings;
    mCurrentFloats = &mFunctionFloats;
    mInFunction = true;
}

void CompileJob::leaveFunction() {
    mCurrentStrings = &mGlobalStrings;
    mCurrentFloats = &mGlobalFloats;
    mInFunction = false;
}

// ---- Identifiers ------------------------------------------------------------------------

void CompileJob::precompileIdent(StringTableEntry ident) {
    if (ident) {
        mGlobalStrings.add(ident, false, false);
    }
}

CodeWord CompileJob::compileIdent(StringTableEntry ident, U32 ip) {
    if (!ident) {
        return 0;
    }
    if (mPurpose == CompilePurpose::Run) {
        return identWord(ident);
    }
    // The file gets 0 here; the recorded ip is how the writer later tells where this name belongs.
    mIdentTable.add(ident, ip);
    return 0;
}

// ---- The line table ---------------------------------------------------------------------

void CompileJob::countBreakLine() {
    if (mInFunction) {
        ++mLineCount;
    }
}

void CompileJob::addBreakLine(S32 line, U32 ip) {
    if (!mInFunction) {
        return;
    }
    // An entry past the capacity is not stored but still counted, so with room for 2 a third call
    // leaves mLinesFilled at 3 and lineTableComplete reports the mismatch.
    if (mLinesFilled < mLineCapacity) {
        mLinePairs[2 * mLinesFilled] = static_cast<U32>(line);
        mLinePairs[2 * mLinesFilled + 1] = ip;
    }
    ++mLinesFilled;
}

// ---- Code -------------------------------------------------------------------------------

void CompileJob::beginCode(CodeWord* words, U32 size, CodeWord* linePairs, U32 lineCapacity) {
    mWords = words;
    mSize = size;
    mOverflowed = false;
    mLinePairs = linePairs;
    mLineCapacity = lineCapacity;
    mLinesFilled = 0;
}

U32 CompileJob::put(U32 ip, CodeWord word) {
    if (ip >= mSize) {
        mOverflowed = true;
        // The index advances even for a dropped word, so the pass runs on to its own final size.
        return ip + 1;
    }
    mWords[ip] = word;
    return ip + 1;
}
