// CodeBlock: one compiled script unit. Functions defined by a unit hold a reference on it,
// so its code outlives the text it came from.
#pragma once

#include "platform/types.h"

class CodeBlock {
public:
    explicit CodeBlock(StringTableEntry fileName);
    ~CodeBlock();
    CodeBlock(const CodeBlock&) = delete;
    CodeBlock& operator=(const CodeBlock&) = delete;

    void incRefCount() { ++mRefCount; }
    // Drops one reference; the unit deletes itself when the last one goes.
    void decRefCount();
    U32 refCount() const { return mRefCount; }

    StringTableEntry fileName() const { return mFileName; }

    // The unit whose code runs now; null when no script runs.
    static CodeBlock* current() { return smCurrentCodeBlock; }
    static void setCurrent(CodeBlock* block) { smCurrentCodeBlock = block; }

private:
    StringTableEntry mFileName;
    U32 mRefCount = 0;

    static CodeBlock* smCurrentCodeBlock;
};
