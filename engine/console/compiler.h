// Code generation: the constant and identifier tables of a compilation and the helpers
// every node's code generation shares. The tables keep their entries in the arena of their
// compilation (console/compileJob.h), which holds them and the rest of its state.
//
// String and float constants of function bodies go to the function tables, all others to
// the global tables; identifiers always go to the global string table, whose offsets the
// identifier table of a compiled file refers to.
#pragma once

#include "console/ast.h"
#include "console/opcodes.h"

class ChunkAllocator;
class CompileJob;

// The string constants of one table: each distinct text once, at a byte offset, followed
// by its NUL. A tagged text reserves at least TagReserveBytes, room for the form it takes
// at run time: byte 1, the decimal tag id and a NUL.
class CompilerStringTable {
public:
    static constexpr U32 TagReserveBytes = 7;

    explicit CompilerStringTable(ChunkAllocator& arena) : mArena(arena) {}

    void reset();
    // The offset of an entry with the same tag flag and an equal text, else of a new
    // entry at the end.
    U32 add(const char* text, bool caseSensitive, bool tag);
    U32 addInt(S32 value);
    U32 addFloat(F64 value);
    U32 totalSize() const { return mTotalSize; }
    // A buffer from memoryAlloc of totalSize bytes, every text at its offset and zeros
    // between; null for an empty table.
    char* build() const;

private:
    struct Entry {
        char* text;
        U32 start;
        U32 length; // bytes, with the NUL and any reserve
        bool tag;
        Entry* next;
    };

    ChunkAllocator& mArena;
    Entry* mFirst = nullptr;
    Entry* mLast = nullptr;
    U32 mTotalSize = 0;
};

class CompilerFloatTable {
public:
    explicit CompilerFloatTable(ChunkAllocator& arena) : mArena(arena) {}

    void reset();
    // The index of the first entry exactly equal to value, else of a new entry.
    U32 add(F64 value);
    U32 count() const { return mCount; }
    // An array from memoryAlloc of count values; null for an empty table.
    F64* build() const;

private:
    struct Entry {
        F64 value;
        Entry* next;
    };

    ChunkAllocator& mArena;
    Entry* mFirst = nullptr;
    Entry* mLast = nullptr;
    U32 mCount = 0;
};

// Where each identifier goes in the code of a compiled file, which holds 0 in those words.
// Entries are kept newest first; an entry's first location stays first and every later
// one goes second, the order compiled files list them in.
class CompilerIdentTable {
public:
    struct Location {
        U32 ip;
        Location* next;
    };
    struct Entry {
        U32 offset; // of the text in the global string table
        U32 count;
        Location* locations;
        Entry* next;
    };

    // The identifiers' texts go to strings, the global string table.
    CompilerIdentTable(ChunkAllocator& arena, CompilerStringTable& strings)
        : mArena(arena), mStrings(strings) {}

    void reset();
    void add(StringTableEntry ident, U32 ip);
    const Entry* first() const { return mFirst; }

private:
    ChunkAllocator& mArena;
    CompilerStringTable& mStrings;
    Entry* mFirst = nullptr;
};

namespace Compiler {

// The continue and break target outside every loop.
constexpr U32 NoLoopIp = U32_MAX;

// The words of the conversion from one value type to another: none when equal.
U32 conversionSize(ExprType from, ExprType to);
U32 compileConversion(CompileJob& job, U32 ip, ExprType from, ExprType to);

// The value of a string or identifier constant compiled as a number; texts that can only
// be 0 (other than "false") are reported against node's file and line.
F64 constantNumber(const char* text, const StmtNode* node);

// A test is compiled as an integer when it prefers one, else as a float.
ExprType testType(ExprNode* test);
Opcode jumpIfFalse(ExprType test);
Opcode jumpIfTrue(ExprType test);

// The file name of a node for messages.
const char* messageFileName(const StmtNode* node);

// A statement list.
U32 precompileBlock(CompileJob& job, StmtNode* list, U32 loopDepth);
U32 compileBlock(CompileJob& job, StmtNode* list, U32 ip, U32 continueIp, U32 breakIp);

} // namespace Compiler
