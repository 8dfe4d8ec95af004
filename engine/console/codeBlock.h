// CodeBlock: one compiled script unit (a file or a text): its code words, the string and
// float constants of its top level and of its function bodies, and its line table.
// Functions defined by a unit hold a reference on it, so its code outlives the text it
// came from.
//
// Layout: the code is codeSize words followed directly by the line table, one pair of
// words (line word, instruction index) per statement inside a function, in instruction
// order. Once a block is ready to run, a line word holds (line << 8) | the opcode at its
// instruction. Offsets in code words index the string table in use (the function one
// inside a function body, else the global one), indexes the float table likewise.
#pragma once

#include "console/codeBlockRuns.h"
#include "console/dictionary.h"
#include "console/namespace.h"
#include "console/opcodes.h"
#include "console/stringStack.h"
#include "core/vector.h"
#include "platform/types.h"

#include <cstdarg>
#include <memory>

class AbstractClassRep;
class CompileJob;
class CompiledCodeMap;
class CompilerIdentTable;
class Namespace;
class Stream;
class StringTable;
struct CompiledImage;
struct StmtNode;
namespace Interpreter {
struct Registers;
}

class CodeBlock {
public:
    // The file or line of an instruction: line 0 and OpInvalid when none is known.
    struct BreakLine {
        U32 line;
        U32 opcode;
    };

    explicit CodeBlock(StringTableEntry fileName = nullptr);
    ~CodeBlock();
    CodeBlock(const CodeBlock&) = delete;
    CodeBlock& operator=(const CodeBlock&) = delete;

    void incRefCount() { ++mRefCount; }
    // Drops one reference; the unit deletes itself when the last one goes.
    void decRefCount() {
        if (mRefCount > 0 && --mRefCount == 0) {
            delete this;
        }
    }
    U32 refCount() const { return mRefCount; }

    StringTableEntry fileName() const { return mFileName; }
    // The first path component of the name, or the empty interned text.
    StringTableEntry modPath() const { return mModPath; }

    // The unit whose code runs now; null when no script runs.
    static CodeBlock* current() { return smCurrentCodeBlock; }
    static void setCurrent(CodeBlock* block) { smCurrentCodeBlock = block; }

    // Named units are listed from creation until destruction, newest first; a unit of a
    // name already listed replaces the older one in the list (which lives on while
    // referenced).
    static CodeBlock* firstInList() { return smCodeBlockList; }
    CodeBlock* nextInList() const { return mNext; }
    void addToCodeBlockList();
    void removeFromCodeBlockList();

    // Parses text under name and compiles what was parsed before any syntax error into
    // this unit, ready to run. False when there was nothing to compile or the passes of
    // the compiler disagreed (logged).
    bool compileText(StringTableEntry name, const char* text);
    // The route of every compilation: parses the job's text and, when that leaves code to
    // generate for the job's purpose, both passes into this unit. False when it does not,
    // or when the passes disagree ("precompile size mismatch", at the purpose's level).
    bool compile(CompileJob& job);
    // Both compiler passes over statements into this unit: constant tables, code, and the
    // line table with plain line numbers; identifier words in the form of the job's
    // purpose. False when the passes disagree on the code's size.
    bool generateCode(CompileJob& job, StmtNode* statements);

    // Compiles text, named sourceName in messages, into this unit and writes it as the
    // compiled file compiledName through the resource manager (layout in compiledFile.h).
    // False, with nothing written, after a syntax error or when the file cannot be
    // written.
    bool compileToFile(const char* compiledName, StringTableEntry sourceName, const char* text);
    // Reads the rest of a compiled file whose version word the caller has read and makes
    // it this unit's code, under name. A file that fails the checks of compiledFile.h is
    // refused with a warning and the unit is left as it was.
    bool loadCompiled(StringTableEntry name, Stream& stream, U32 version);

    // Compiles text and runs its top level; returns the result text. The unit must come
    // from new: it deletes itself once nothing references it.
    const char* compileAndRun(StringTableEntry name, const char* text, bool noCalls);
    // Runs the top level (no arguments) or the function declared at ip (argv[0] is the
    // function's name, argv[1...] its arguments) in a new call frame.
    // integers, when given, tells which arguments are the decimal texts of integers.
    const char* runFrom(U32 ip, StringTableEntry functionName, Namespace* thisNamespace, U32 argc,
                        const char** argv, bool noCalls, StringTableEntry packageName,
                        const StringStack::ArgumentIntegers* integers = nullptr);
    // The same for a script call: the result is left as the string stack's current text
    // (an integer's digits maybe unwritten). False, with the text untouched, when ip
    // declares no function. Arguments in integers.unwritten are read as their integers.
    // Defined inline in interpreterCalls.cpp, the file of the script call, its one caller.
    bool runFunction(U32 ip, StringTableEntry functionName, Namespace* thisNamespace, U32 argc,
                     const char** argv, StringTableEntry packageName,
                     const StringStack::ArgumentIntegers& integers);
    // Whether a call of the function declared at ip (a Namespace::Entry's code offset) may
    // bind its arguments straight into its parameters' slots (runWithNumbers): the code is
    // sound and every parameter is a local with a slot.
    bool bindsInSlots(U32 ip) const {
        return ip + FuncDeclOperand::Namespace < mLocalSlots.size() &&
               mLocalSlots[ip + FuncDeclOperand::Namespace] != 0;
    }
    // The same, the code checked first when it has not run yet (inline in
    // interpreterCalls.cpp).
    bool bindsInSlotsOnceChecked(U32 ip);
    // A script call of a call of numbers of the caller's code (site) to such a function,
    // untraced: its arguments go off the number stacks and out of the caller's registers
    // into the parameters' slots, as their texts would. The result is left as runFunction
    // leaves it. Inline in interpreterCalls.cpp, the file of the script call.
    void runWithNumbers(const Namespace::Entry& entry, StringTableEntry functionName,
                        Interpreter::Registers& caller, const FusedCode::NumberCallSite& site);
    // A call from native code of the script function of the entry (its code offset and
    // this block): argument i is args' (argv[0] the function's name), an integer passed as
    // one bound by its integer. Untraced, to a function whose parameters all have slots,
    // the arguments go straight into the slots; otherwise the call runs as runFrom runs
    // it. The result is runFrom's.
    const char* runWithArguments(const Namespace::Entry& entry, ConsoleArguments& args);

    BreakLine findBreakLine(U32 ip) const;
    // "file (line)" of an instruction, "<input>" for a unit without name; the text lives
    // in a static buffer until the next call.
    const char* getFileLine(U32 ip) const;
    // Logs through the script system; with a block, the message starts with the file and
    // line of its instruction at ip.
    static void logAtV(const CodeBlock* block, U32 ip, U32 level, const char* format,
                       va_list arguments);
    // "var a, var b" of the parameters of the function declared at ip.
    void getFunctionArgs(U32 ip, char* buffer, U32 sizeBytes) const;

    // Writes the run-time form of a tagged string constant (byte 1 and the decimal id)
    // over the constant at offset of a string table, within the bytes the compiler
    // reserved for it (its text and NUL, at least CompilerStringTable::TagReserveBytes).
    // An id that does not fit is refused with an error and the constant left unchanged.
    static bool storeTagId(char* strings, U32 stringsSize, U32 offset, U32 id);

    // A listing of the unit: sizes, one instruction per line with its operands decoded,
    // then the line table (see codeBlockDump.cpp).
    void dump(Vector<char>& text) const;

    U32 codeSize() const { return mCodeSize; }
    const CodeWord* code() const { return mCode; }

    // A resolved function call of this block's code: the namespace it is looked up in and
    // the entry found there, valid while the namespace generation is unchanged.
    struct CallSite {
        Namespace* space;
        Namespace::Entry* entry;
        S32 generation;
        // Whether a call of numbers binds straight into the entry's parameters (see
        // bindsInSlots), found with the entry.
        bool direct = false;
        // Whether a method call of numbers runs the entry, a native of an Arguments form, in
        // place (see takesNumberArguments), found with the entry.
        bool inPlace = false;
        // The native method and object class a method call of numbers last found to pass
        // callNative's checks (nativeCallFits), while no definition, link or package has
        // changed since: a repeat call with an object of that class skips them.
        const Namespace::Entry* fitNative = nullptr;
        const AbstractClassRep* fitClass = nullptr;
        S32 fitGeneration = 0;
    };
    // A new call site owned by this block, freed with its code.
    CallSite* newCallSite(Namespace* space, Namespace::Entry* entry);
    U32 lineBreakPairCount() const { return mLineBreakPairCount; }

    // The locals a run keeps by slot, as many as a slot number holds; further ones (never
    // in a real function) are always looked up by name.
    static constexpr U32 MaxLocalSlots = 0xFFFF;
    // The local variables of each function of sound code are numbered from 1, its
    // parameters first, then in the order the code first names them. localSlots()[ip] of a
    // parameter word of a declaration, or of an OpSetCurVar or OpSetCurVarCreate in a
    // function body, is its variable's number (0: none); at a function's name operand it is
    // the function's count, and at its namespace operand 1 when every parameter is a local
    // with a slot (see bindsInSlots). Null for code not known to be sound.
    const U16* localSlots() const { return mLocalSlots.empty() ? nullptr : mLocalSlots.data(); }
    // What the interpreter dispatches on in sound code, a byte per code word (see
    // codeBlockRuns.h). Null for code not known to be sound.
    const U8* operations() const { return mOperations.empty() ? nullptr : mOperations.data(); }
    // The calls of numbers of sound code (FusedCode::NumberCall), by their index.
    const FusedCode::NumberCallSite& numberCall(U32 index) const { return mNumberCalls[index]; }
    // The method entry a method call of numbers found last, by the object's namespace (or
    // the entry a parent call of numbers found, by the running function's namespace): its
    // call site's own, beside numberCall(index); space is null until the first lookup.
    CallSite& numberMethodSite(U32 index) { return mNumberMethodSites[index]; }
    void takeApartNumberCall(U32 index) {
        FusedCode::takeApart(mCode, mNumberCalls[index], mOperations.data());
    }
    // The same for the call of numbers whose OpPushFrame is at frameIp.
    void takeApartNumberCallFramedAt(U32 frameIp);
    // The integer an IntegerText load makes current (FusedCode::IntegerText).
    S32 integerConstant(U32 index) const { return mIntegerConstants[index]; }

private:
    // The interpreter: runs the code of the registers from their ip until OpReturn, leaving
    // the result as the string stack's current text (inline in interpreterCalls.cpp, the
    // file of the runs; the dispatch loop is interpreter.cpp's). Sound code runs on its
    // operations (ops); without them every instruction is checked.
    void interpret(Interpreter::Registers& r, const U8* ops);

    void setName(StringTableEntry name);
    bool writeCompiled(Stream& stream, const CompilerIdentTable& identifiers) const;
    // Makes the parts of a checked compiled file this unit's code, under name.
    void takeCompiledImage(StringTableEntry name, CompiledImage& image);
    void releaseCode();
    void takeConstantTables(CompileJob& job);
    void allocateCode(U32 codeSize, U32 lineCount);
    // Line words become (line << 8) | the opcode at their instruction.
    void makeLineTableReady();

    // The parameter count of the function declared at ip; false when ip holds none.
    bool declaredParameterCount(U32 ip, U32* count) const {
        U64 parameters = U64(ip) + FuncDeclOperand::Parameters;
        if (parameters > mCodeSize ||
            parameters + mCode[ip + FuncDeclOperand::ParameterCount] > mCodeSize) {
            return false;
        }
        *count = static_cast<U32>(mCode[ip + FuncDeclOperand::ParameterCount]);
        return true;
    }
    // A function call: opens its call frame with the parameters bound, in their slots too,
    // and points the registers at its body and the function tables; false for an ip that
    // declares no function.
    bool enterFunction(U32 argc, const char** argv, const StringStack::ArgumentIntegers* integers,
                       StringTableEntry packageName, Interpreter::Registers& r);
    // A call whose parameters all bind in their slots, bound by bind (interpreterCalls.cpp).
    template <class Bind>
    void runBound(const Namespace::Entry& entry, StringTableEntry functionName,
                  bool fromThisBlock, Bind bind);
    // The run of registers set up for the top level or a function, with the block current;
    // fromThisBlock when a run of this block makes the call. ops as for interpret.
    void runSetUp(Interpreter::Registers& r, bool withFrame, StringTableEntry packageName,
                  bool fromThisBlock, const U8* ops);
    // Pops the call frame; a timed call that took the slow-call threshold or longer is
    // reported.
    void leaveFunction(const Interpreter::Registers& r, StringTableEntry packageName, bool timed,
                       U32 startMs);
    void freeGlobalTables();
    bool run(U32 ip, StringTableEntry functionName, Namespace* thisNamespace, U32 argc,
             const char** argv, bool noCalls, StringTableEntry packageName,
             const StringStack::ArgumentIntegers* integers);
    // run's body, inline in run and runFunction.
    bool runInline(U32 ip, StringTableEntry functionName, Namespace* thisNamespace, U32 argc,
                   const char** argv, bool noCalls, StringTableEntry packageName,
                   const StringStack::ArgumentIntegers* integers);
    // Whether the code is a sound instruction sequence (checked at the first run, as a
    // compiled file is checked when read) and ip starts one of its instructions. Sound
    // code stays sound: the interpreter rewrites instructions only into ones of the same
    // size. Unsound code runs with every instruction checked, and ends at the first fault.
    bool isSoundFrom(U32 ip);
    // The check of the code at its first run: its code map, its locals' numbers and its
    // operations, or none of them for code that is not sound.
    void checkCode();
    void numberLocals();
    // Marks the loads of integer texts among the constants of sound code (after
    // buildOperations).
    void markIntegerConstants();
    // Makes block (may be null) the running one and names its file in "$Con::File" and
    // "$Con::Root" (isSoundFrom and becomeCurrent are inline in interpreterCalls.cpp, the
    // file of the runs).
    static void becomeCurrent(CodeBlock* block);
    static void becomeCurrentAgain(CodeBlock* block);
    void nameRunningFileAgain();
    static void nameRunningFile(CodeBlock* block);

    // The program data "$Con::File" and "$Con::Root" are bound to, while the globals'
    // removal count stays boundFor (binding a variable again raises it too) and the string
    // table stays table: a run then names its file with two stores. NotBound, which no
    // count equals, while either variable is not bound to such data.
    struct RunningFileBinding {
        static constexpr U64 NotBound = ~U64(0);
        StringTableEntry* fileText = nullptr;
        StringTableEntry* rootText = nullptr;
        U64 boundFor = NotBound;
        const StringTable* table = nullptr;
    };
    static RunningFileBinding smRunningFileBinding;

    StringTableEntry mFileName;
    Vector<CallSite*> mCallSites;
    char* mGlobalStrings = nullptr;
    char* mFunctionStrings = nullptr;
    U32 mFunctionStringsSize = 0;
    U32 mGlobalStringsSize = 0;
    F64* mGlobalFloats = nullptr;
    F64* mFunctionFloats = nullptr;
    U32 mGlobalFloatCount = 0;
    U32 mFunctionFloatCount = 0;
    U32 mCodeSize = 0;
    CodeWord* mCode = nullptr;
    U32 mRefCount = 0;
    U32 mLineBreakPairCount = 0;
    CodeWord* mLineBreakPairs = nullptr;
    CodeBlock* mNext = nullptr;
    StringTableEntry mModPath = nullptr;
    std::unique_ptr<CompiledCodeMap> mCodeMap; // once checked; null for unsound code
    bool mCodeChecked = false;
    Vector<U16> mLocalSlots;
    Vector<U8> mOperations;
    Vector<FusedCode::NumberCallSite> mNumberCalls;
    Vector<CallSite> mNumberMethodSites;
    Vector<S32> mIntegerConstants;
    // The name as "$Con::File" holds it: its case-insensitive intern (the mod path is one
    // already).
    StringTableEntry mRunningFile = nullptr;

    static CodeBlock* smCurrentCodeBlock;
    static CodeBlock* smCodeBlockList;
};
