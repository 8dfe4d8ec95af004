// Running a code block: compile-and-run of a text, runFrom, which runs a block's top level
// or one of its functions (CodeBlock::run, in interpreterCalls.cpp), and the running
// block's file named in "$Con::File" and "$Con::Root".
#include "console/codeBlock.h"

#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "console/dictionary.h"
#include "console/scriptEvalState.h"
#include "console/stringStack.h"
#include "core/stringTable.h"
#include "platform/platformMemory.h"

namespace {

// One of "$Con::File" and "$Con::Root": its name, interned once for the string table in
// use, and its entry among the globals while no global has been removed since it was found.
struct RunningFileVariable {
    const char* text;
    StringTableEntry name = nullptr;
    Dictionary::Entry* entry = nullptr;
    U32 removalCount = 0;

    explicit RunningFileVariable(const char* variableText) : text(variableText) {}

    Dictionary::Entry* find() {
        Dictionary& globals = gEvalState.globalVars;
        if (entry && removalCount == globals.removalCount()) {
            return entry;
        }
        entry = globals.lookup(name);
        removalCount = globals.removalCount();
        return entry;
    }

    // Sets the variable to text at every call, so a callee sees its own file even after
    // script overwrote it. Bound as TypeString (as the console binds it), the variable
    // takes the text's case-insensitive intern, which is what that type's store would
    // intern; otherwise the text is stored as any script store does.
    StringTableEntry* set(StringTableEntry value, StringTableEntry internedNoCase) {
        Dictionary::Entry* found = find();
        if (found && found->type == TypeString && found->nativeData) {
            StringTableEntry* bound = static_cast<StringTableEntry*>(found->nativeData);
            *bound = internedNoCase;
            return bound;
        }
        gEvalState.globalVars.setVariable(name, value);
        return nullptr;
    }
};

struct RunningFileVariables {
    const StringTable* table = nullptr;
    RunningFileVariable file{"$Con::File"};
    RunningFileVariable root{"$Con::Root"};
};

RunningFileVariables gRunningFileVariables;

RunningFileVariables& runningFileVariables() {
    RunningFileVariables& variables = gRunningFileVariables;
    if (variables.table != StringTable::global()) {
        variables.file = RunningFileVariable("$Con::File");
        variables.root = RunningFileVariable("$Con::Root");
        variables.file.name = internString(variables.file.text, false);
        variables.root.name = internString(variables.root.text, false);
        variables.table = StringTable::global();
    }
    return variables;
}

} // namespace

const char* CodeBlock::compileAndRun(StringTableEntry name, const char* text, bool noCalls) {
    if (!compileText(name, text)) {
        delete this;
        return "";
    }
    return runFrom(0, name, nullptr, 0, nullptr, noCalls, nullptr);
}

const char* CodeBlock::runFrom(U32 ip, StringTableEntry functionName, Namespace* thisNamespace,
                               U32 argc, const char** argv, bool noCalls,
                               StringTableEntry packageName,
                               const StringStack::ArgumentIntegers* integers) {
    if (!run(ip, functionName, thisNamespace, argc, argv, noCalls, packageName, integers)) {
        return "";
    }
    return gStringStack.getStringValue();
}

// Top-level code runs once; its constants are not needed after it.
void CodeBlock::freeGlobalTables() {
    memoryFree(mGlobalStrings);
    memoryFree(mGlobalFloats);
    mGlobalStrings = nullptr;
    mGlobalFloats = nullptr;
    mGlobalStringsSize = 0;
    mGlobalFloatCount = 0;
}

CodeBlock::RunningFileBinding CodeBlock::smRunningFileBinding;

void CodeBlock::nameRunningFile(CodeBlock* block) {
    RunningFileVariables& variables = runningFileVariables();
    StringTableEntry* fileText = variables.file.set(block->mFileName, block->mRunningFile);
    StringTableEntry* rootText = variables.root.set(block->mModPath, block->mModPath);
    RunningFileBinding& binding = smRunningFileBinding;
    binding.fileText = fileText;
    binding.rootText = rootText;
    binding.boundFor = fileText && rootText ? gEvalState.globalVars.removalCount()
                                            : RunningFileBinding::NotBound;
    binding.table = variables.table;
}
