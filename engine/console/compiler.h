// Code generation state shared by the nodes of one compilation: the constant tables, the
// identifier table, the line table being filled and the words being written. One
// compilation runs at a time, on the main thread; its tables keep their entries in the
// compile arena.
//
// String and float constants of function bodies go to the function tables, all others to
// the global tables; identifiers always go to the global string table, whose offsets the
// identifier table of a compiled file refers to.
#pragma once

#include "console/ast.h"
#include "console/opcodes.h"

// The string constants of one table: each distinct text once, at a byte offset, followed
// by its NUL. A tagged text reserves at least TagReserveBytes, room for the form it takes
// at run time: byte 1, the decimal tag id and a NUL.
class CompilerStringTable {
public:
    static constexpr U32 TagReserveBytes = 7;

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

    Entry* mFirst = nullptr;
    Entry* mLast = nullptr;
    U32 mTotalSize = 0;
};

class CompilerFloatTable {
public:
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

    void reset();
    void add(StringTableEntry ident, U32 ip);
    const Entry* first() const { return mFirst; }

private:
    Entry* mFirst = nullptr;
};

// The words of one compilation. A write past the size the first pass gave is dropped
// and noted, so passes that disagree never write past the block.
class CodeBuffer {
public:
    CodeBuffer(CodeWord* words, U32 size) : mWords(words), mSize(size) {}

    // Writes word at ip; returns ip + 1.
    U32 put(U32 ip, CodeWord word);
    bool overflowed() const { return mOverflowed; }

private:
    CodeWord* mWords;
    U32 mSize;
    bool mOverflowed = false;
};

namespace Compiler {

// The continue and break target outside every loop.
constexpr U32 NoLoopIp = U32_MAX;

// How identifier words are written: the interned pointer (code run from memory), or 0
// with the place noted in the identifier table (code written to a compiled file).
enum class IdentForm : U8 {
    Pointer,
    PatchList,
};

void setIdentForm(IdentForm form);

CompilerStringTable& globalStrings();
CompilerStringTable& functionStrings();
CompilerFloatTable& globalFloats();
CompilerFloatTable& functionFloats();
CompilerIdentTable& identTable();
// The tables constants go to now: the function tables inside a function body.
CompilerStringTable& currentStrings();
CompilerFloatTable& currentFloats();

// Empties every table, selects the global ones and clears the line-table state.
void resetTables();
// Inside a function body constants go to the function tables and statements get
// line-table entries.
void enterFunction();
void leaveFunction();

// The first pass counts the line-table entries, the second writes them (source line,
// instruction index) into the pairs it is given.
void countBreakLine();
U32 breakLineCount();
void beginLineTable(CodeWord* pairs, U32 capacity);
void addBreakLine(S32 line, U32 ip);
// Whether the second pass wrote exactly the entries the first counted.
bool lineTableComplete();

// Enters an identifier's text in the global string table (a null one is skipped).
void precompileIdent(StringTableEntry ident);
// The word for ident standing at ip, in the current form; 0 for a null ident.
CodeWord compileIdent(StringTableEntry ident, U32 ip);

// The words of the conversion from one value type to another: none when equal.
U32 conversionSize(ExprType from, ExprType to);
U32 compileConversion(CodeBuffer& code, U32 ip, ExprType from, ExprType to);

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
U32 precompileBlock(StmtNode* list, U32 loopDepth);
U32 compileBlock(StmtNode* list, CodeBuffer& code, U32 ip, U32 continueIp, U32 breakIp);

} // namespace Compiler
