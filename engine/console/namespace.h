// Namespace: a named table of functions with a parent link. Plain functions live in the
// global namespace, methods in one namespace per class name (its parent is the parent
// class's), and each active package adds a layer of the same name. Lookups walk the
// chain, or use a flattened table of the whole chain once tables are switched on.
#pragma once

#include "console/consoleFunctions.h"
#include "core/vector.h"

class AbstractClassRep;
class CodeBlock;
class ScriptEvalState;

class Namespace {
public:
    struct Entry {
        enum Kind : S32 {
            GroupBeginKind = -3,
            GroupEndKind = -2,
            InvalidKind = -1,
            ScriptKind = 0,
            StringKind = 1,
            IntKind = 2,
            FloatKind = 3,
            VoidKind = 4,
            BoolKind = 5,
        };

        bool isNative() const { return kind >= StringKind; }
        // Calls the entry; see Namespace.cpp for the argument-count rule.
        const char* invoke(S32 argc, const char** argv, ScriptEvalState* state);
        // The same passing integer arguments on as integers, to script and to natives of an
        // Arguments form.
        const char* invoke(ConsoleArguments& args, ScriptEvalState* state);
        void clearCode();

        Namespace* owner;
        Entry* next;
        StringTableEntry name;
        S32 kind;
        S32 minArgs;
        S32 maxArgs;
        const char* usage;
        StringTableEntry package;
        CodeBlock* codeBlock;
        U32 codeOffset;
        NativeCallback callback;
        // A native entry whose callback reads ConsoleArguments (an Arguments form).
        bool takesArguments;
    };

    static void initGlobal();
    static Namespace* global();
    // The namespace of (name, package), created when absent.
    static Namespace* findOrCreate(StringTableEntry name, StringTableEntry package);
    static Namespace* first() { return smFirst; }
    Namespace* next() const { return mNext; }

    Entry* entryFor(StringTableEntry name);
    void addStringEntry(StringTableEntry name, StringCallback cb, const char* usage, S32 minArgs,
                        S32 maxArgs);
    void addIntEntry(StringTableEntry name, IntCallback cb, const char* usage, S32 minArgs,
                     S32 maxArgs);
    void addFloatEntry(StringTableEntry name, FloatCallback cb, const char* usage, S32 minArgs,
                       S32 maxArgs);
    void addVoidEntry(StringTableEntry name, VoidCallback cb, const char* usage, S32 minArgs,
                      S32 maxArgs);
    void addBoolEntry(StringTableEntry name, BoolCallback cb, const char* usage, S32 minArgs,
                      S32 maxArgs);
    // A native entry of kind (StringKind ... BoolKind) calling callback, its form
    // takesArguments says.
    void addNativeFunction(StringTableEntry name, S32 kind, NativeCallback callback,
                           bool takesArguments, const char* usage, S32 minArgs, S32 maxArgs);
    void addScriptEntry(StringTableEntry name, CodeBlock* codeBlock, U32 codeOffset,
                        StringTableEntry package);
    void addGroupBegin(const char* groupName, const char* usage);
    void addGroupEnd(const char* groupName, const char* usage);
    // A function declaration of script: goes to the namespace that holds the package's
    // entries now.
    static void addScriptFunction(StringTableEntry package, StringTableEntry namespaceName,
                                  StringTableEntry functionName, CodeBlock* codeBlock,
                                  U32 codeOffset);

    bool setParent(Namespace* newParent);
    bool unlinkParent(Namespace* parent);

    Entry* lookupEntry(StringTableEntry name);
    // Raises the generation: every table is rebuilt by its next lookup.
    static void invalidateTables();
    // Tables are off until the mods' main scripts and "doStart" have run.
    static void setTablesEnabled(bool enabled);
    static bool tablesEnabled() { return smTablesEnabled; }
    // Raised by every change that can alter a lookup (definitions, links, packages).
    static S32 generation() { return smGeneration; }

    void collectEntries(Vector<Entry*>& entries);
    static void dumpMethods(Namespace* space);
    static void dumpMethodCounts(Namespace* space);
    const char* tabComplete(const char* prevText, S32 baseLength, bool forward);
    // The names along the parent chain joined with " -> ".
    static const char* describeChain(Namespace* space);
    // Drops every entry's code-block reference (console shutdown).
    static void releaseAllCode();

    StringTableEntry name() const { return mName; }
    StringTableEntry package() const { return mPackage; }
    Namespace* parent() const { return mParent; }
    Entry* entries() const { return mEntries; }
    AbstractClassRep* classRep() const { return mClassRep; }
    void setClassRep(AbstractClassRep* rep) { mClassRep = rep; }
    S32 linkCount() const { return mLinkCount; }
    U32 tableSize() const { return mTableSize; }

    // Packages: activation puts the package's layer on top of every namespace it defines
    // functions in; deactivation takes that layer and every later one off again.
    static constexpr U32 MaxActivePackages = 512;
    static void activatePackage(StringTableEntry name);
    static void deactivatePackage(StringTableEntry name);
    static bool isPackage(StringTableEntry name);

    // Package activation swaps entry lists and parents between layers.
    void setEntries(Entry* entries) { mEntries = entries; }
    void setParentDirect(Namespace* parent) { mParent = parent; }

private:
    Namespace() = default;
    Entry* addNativeEntry(StringTableEntry name, S32 kind, const char* usage, S32 minArgs,
                          S32 maxArgs);
    Namespace* linkTarget();
    void flattenEntries();
    Entry* lookupLinear(StringTableEntry name) const;
    U32 countMethodsNotInParent(Vector<Entry*>& entries);

    Namespace* mNext = nullptr;
    Entry* mEntries = nullptr;
    Entry** mTable = nullptr;
    U32 mTableSize = 0;
    U64 mTableReciprocal = 0; // of mTableSize, for fastModulo
    S32 mTableGeneration = -1;
    const char* mLastGroupUsage = nullptr;
    StringTableEntry mName = nullptr;
    StringTableEntry mPackage = nullptr;
    Namespace* mParent = nullptr;
    AbstractClassRep* mClassRep = nullptr;
    S32 mLinkCount = 0;

    static Namespace* smFirst;
    static Namespace* smGlobal;
    static S32 smGeneration;
    static bool smTablesEnabled;
};

namespace Con {
Namespace* namespaceByName(const char* name);
bool linkNamespacesByName(const char* parentName, const char* childName);
bool unlinkNamespacesByName(const char* parentName, const char* childName);
bool setNamespaceParent(Namespace* parent, Namespace* child);
bool isFunctionDefined(const char* name);

void attachFunctionRecords();
void beginFunctionGroup(const char* className, const char* groupName, const char* usage);
void endFunctionGroup(const char* className, const char* groupName, const char* usage);
} // namespace Con
