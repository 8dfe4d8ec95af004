// CompileJob: everything one compilation of script text holds, from the scanner to the
// words of the second pass. The job owns the scanner over its text, the arena its syntax
// tree and tables live in, the constant and identifier tables, the line table being
// filled and the code being written, and is handed to every node the compiler walks; its
// arena goes with it. Two jobs share nothing, so one compilation cannot see another's
// state.
//
// What differs between a text compiled to run at once and one compiled into a compiled
// file is the job's purpose (see CompilePurpose).
#pragma once

#include "console/compiler.h"
#include "console/scriptLexer.h"
#include "core/chunkAllocator.h"

constexpr S32 CompileArenaBlockSize = 16376;

enum class CompilePurpose : U8 {
    // Code run from memory: identifier words hold interned pointers; the statements
    // parsed before a syntax error are compiled; passes that disagree are a warning.
    Run,
    // Code written to a compiled file: identifier words hold 0, with their places in the
    // identifier table; a syntax error leaves nothing to write; passes that disagree are an
    // error.
    File,
};

class CompileJob {
public:
    // The text must stay unchanged while the job lives; fileName (null for an anonymous
    // text) names it in messages and in the nodes.
    CompileJob(const char* text, StringTableEntry fileName, CompilePurpose purpose);
    CompileJob(const CompileJob&) = delete;
    CompileJob& operator=(const CompileJob&) = delete;

    CompilePurpose purpose() const { return mPurpose; }
    ChunkAllocator& arena() { return mArena; }
    ScriptScanner& scanner() { return mScanner; }

    // Parses the whole text once. False after a syntax error, which is reported;
    // statements() then holds the declarations before it.
    bool parse();
    StmtNode* statements() const { return mStatements; }
    // Whether the parse left code to generate for the purpose: a run compiles what came
    // before a syntax error and needs at least one statement; a compiled file is written
    // only for a text without syntax errors, even an empty one.
    bool hasCodeToGenerate(bool parsed) const;
    // The level at which passes that disagree on the code's size are reported.
    U32 sizeMismatchLevel() const;

    // ---- Constants ----
    CompilerStringTable& globalStrings() { return mGlobalStrings; }
    CompilerStringTable& functionStrings() { return mFunctionStrings; }
    CompilerFloatTable& globalFloats() { return mGlobalFloats; }
    CompilerFloatTable& functionFloats() { return mFunctionFloats; }
    CompilerIdentTable& identTable() { return mIdentTable; }
    // The tables constants go to now: the function tables inside a function body.
    CompilerStringTable& currentStrings() { return *mCurrentStrings; }
    CompilerFloatTable& currentFloats() { return *mCurrentFloats; }
    // Inside a function body constants go to the function tables and statements get
    // line-table entries.
    void enterFunction();
    void leaveFunction();

    // ---- Identifiers ----
    // Enters an identifier's text in the global string table (a null one is skipped).
    void precompileIdent(StringTableEntry ident);
    // The word for ident standing at ip, in the purpose's form; 0 for a null ident.
    CodeWord compileIdent(StringTableEntry ident, U32 ip);

    // ---- The line table ----
    // The first pass counts the entries, the second writes them (source line, instruction
    // index) into the pairs given to beginCode.
    void countBreakLine();
    U32 breakLineCount() const { return mLineCount; }
    void addBreakLine(S32 line, U32 ip);
    // Whether the second pass wrote exactly the entries the first counted.
    bool lineTableComplete() const { return mLinesFilled == mLineCapacity; }

    // ---- Code ----
    // The second pass writes size words and lineCapacity line-table pairs.
    void beginCode(CodeWord* words, U32 size, CodeWord* linePairs, U32 lineCapacity);
    // Writes word at ip; returns ip + 1. A write past the size the first pass gave is
    // dropped and noted, so passes that disagree never write past the block.
    U32 put(U32 ip, CodeWord word);
    bool overflowed() const { return mOverflowed; }

private:
    CompilePurpose mPurpose;
    ChunkAllocator mArena;
    ScriptScanner mScanner;
    StmtNode* mStatements = nullptr;

    CompilerStringTable mGlobalStrings;
    CompilerStringTable mFunctionStrings;
    CompilerFloatTable mGlobalFloats;
    CompilerFloatTable mFunctionFloats;
    CompilerIdentTable mIdentTable;
    CompilerStringTable* mCurrentStrings;
    CompilerFloatTable* mCurrentFloats;

    bool mInFunction = false;
    U32 mLineCount = 0;
    CodeWord* mLinePairs = nullptr;
    U32 mLineCapacity = 0;
    U32 mLinesFilled = 0;

    CodeWord* mWords = nullptr;
    U32 mSize = 0;
    bool mOverflowed = false;
};
